#pragma once
// A small state machine of timed states, driven by bool and trigger parameters, advanced by game
// time in its Update. States may carry animation events: at a time into the state, a method
// registered by name (Behaviour::RegisterMethod) is called on every behaviour of the same
// object that has it. A looping state fires its events once per loop.
//
// Each Update first takes at most one transition, then advances the current state by
// Time::deltaTime and fires the events whose time falls in the step. Transitions from
// AnimatorTransition::AnyState are tried first, then those of the current state, each in the
// order added; a transition is taken when all its conditions hold and, with hasExitTime, the
// current state has run for its whole duration. The triggers it tests are consumed. An
// any-state transition never re-enters the current state unless it tests a trigger.
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Behaviour.h"

struct AnimationEvent {
  float time = 0;      // seconds into the state; within the duration of a looping state
  std::string method;  // registered method name
};

struct AnimatorState {
  std::string name;
  float duration = 1;  // seconds of one play (one loop)
  bool loop = true;
  std::vector<AnimationEvent> events;
};

// Holds when the parameter's value equals `value`; for a trigger, true means "is set".
struct AnimatorCondition {
  std::string parameter;
  bool value = true;
};

struct AnimatorTransition {
  static inline const std::string AnyState = "Any State";
  std::string from;  // a state name or AnyState
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
};

class Animator : public Behaviour {
 public:
  // Building (scene data). Bad definitions log a warning and are left out.
  void AddBool(const std::string& name, bool initial = false);
  void AddTrigger(const std::string& name);
  void AddState(AnimatorState state);       // the first state added is the default
  void SetDefaultState(const std::string& name);  // also the current one until the first step
  void AddTransition(AnimatorTransition t);

  // Parameters. An unknown name (or one of the other kind) logs a warning once and does nothing.
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetTrigger(const std::string& name) const;  // whether it is set and not yet consumed

  const std::string& CurrentStateName() const;  // empty without states
  bool IsInState(const std::string& name) const { return CurrentStateName() == name; }
  float stateTime() const { return float(time_); }  // seconds in the current state
  // Seconds in the current state over its duration: its integer part counts the loops done.
  float normalizedTime() const;

  void Update() override;

 private:
  struct Param {
    std::string name;
    bool trigger = false;
    bool value = false;
  };
  struct Transition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<std::pair<int, bool>> conditions;  // parameter index, value
    bool hasExitTime = false;
    bool testsTrigger = false;
  };

  int FindState(const std::string& name) const;
  int FindParam(const std::string& name) const;
  int Lookup(const std::string& name, bool trigger) const;  // warns once; -1 when absent
  void WarnOnce(const std::string& key, const std::string& text) const;
  bool Ready(const Transition& t) const;
  void Enter(int state);
  void FireEvents(size_t state, double from, double to);

  std::vector<Param> params_;
  std::vector<AnimatorState> states_;
  std::vector<Transition> transitions_;
  int default_ = -1;
  int current_ = -1;
  double time_ = 0;
  bool stepped_ = false;
  mutable std::unordered_set<std::string> warned_;
};
