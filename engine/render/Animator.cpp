/*
 * Runs a state machine whose states, parameters and transitions sit in vectors and refer to each
 * other by index. The vectors only grow, so a stored index stays valid. AddTransition turns names
 * into indices at once, so the states and parameters it names must be added before it. Update then
 * picks a transition with Ready, switches with Enter, moves time_ on and hands the step to
 * FireEvents, which calls the event methods by name.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace {
constexpr float kMinLoop = 0.001f;  // shortest loop, so one step fires a bounded number of events
}

// insert reports true only for a new key, so a message repeated each frame is logged once per
// animator. The set is mutable because const getters warn too.
void Animator::WarnOnce(const std::string& key, const std::string& text) const {
  if (warned_.insert(key).second) Log::Warning("Animator on " + gameObject().name + ": " + text);
}

int Animator::FindState(const std::string& name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return int(i);
  return -1;
}

int Animator::FindParam(const std::string& name) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].name == name) return int(i);
  return -1;
}

// A parameter of the other kind counts as missing, so SetBool cannot set a trigger and SetTrigger
// cannot touch a bool.
int Animator::Lookup(const std::string& name, bool trigger) const {
  int i = FindParam(name);
  if (i < 0 || params_[size_t(i)].trigger != trigger) {
    WarnOnce("param " + name, std::string("no ") + (trigger ? "trigger" : "bool") +
                                  " parameter named '" + name + "'");
    return -1;
  }
  return i;
}

void Animator::AddBool(const std::string& name, bool initial) {
  if (name.empty() || FindParam(name) >= 0) {
    Log::Warning("Animator on " + gameObject().name + ": parameter '" + name + "' is empty or defined twice");
    return;
  }
  params_.push_back({name, false, initial});
}

void Animator::AddTrigger(const std::string& name) {
  if (name.empty() || FindParam(name) >= 0) {
    Log::Warning("Animator on " + gameObject().name + ": parameter '" + name + "' is empty or defined twice");
    return;
  }
  params_.push_back({name, true, false});
}

void Animator::AddState(AnimatorState state) {
  auto refuse = [&](const std::string& why) {
    Log::Warning("Animator on " + gameObject().name + ": state '" + state.name + "' left out: " + why);
  };
  if (state.name.empty() || state.name == AnimatorTransition::AnyState || FindState(state.name) >= 0)
    return refuse("its name is empty, reserved or taken");
  // The minimum also keeps FireEvents from dividing by zero in a loop. With 0.001 s, a step of
  // 0.02 s covers about 20 loops.
  if (!std::isfinite(state.duration) || state.duration < 0 || (state.loop && state.duration < kMinLoop))
    return refuse("a looping state needs a duration of at least 0.001 s, any state one of 0 or more");
  for (const AnimationEvent& e : state.events) {
    // The end of a loop is the start of the next, so an event exactly at the duration is refused
    // there and belongs at time 0. A state that plays once may have an event at its very end. A
    // NaN time fails the first test.
    bool inside = e.time >= 0 && (state.loop ? e.time < state.duration : e.time <= state.duration);
    if (!inside || e.method.empty())
      return refuse("event '" + e.method + "' at " + Fmt::Float(e.time) + " s lies outside the state");
  }
  // The stable sort keeps events of equal time in the order they were given.
  std::stable_sort(state.events.begin(), state.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  states_.push_back(std::move(state));
  // The state must already be in the vector, since SetDefaultState finds it by name.
  if (default_ < 0) SetDefaultState(states_.back().name);
}

void Animator::SetDefaultState(const std::string& name) {
  int i = FindState(name);
  if (i < 0) {
    Log::Warning("Animator on " + gameObject().name + ": no state named '" + name + "'");
    return;
  }
  default_ = i;
  // After the first step only default_ changes and the running state plays on.
  if (!stepped_) Enter(i);
}

void Animator::AddTransition(AnimatorTransition t) {
  auto refuse = [&](const std::string& why) {
    Log::Warning("Animator on " + gameObject().name + ": transition '" + t.from + "' -> '" + t.to +
                 "' left out: " + why);
  };
  Transition tr;
  tr.from = t.from == AnimatorTransition::AnyState ? -1 : FindState(t.from);
  tr.to = FindState(t.to);
  // FindState's -1 for an unknown name is also the mark for any state, so the name itself has to
  // tell the two apart.
  if ((tr.from < 0 && t.from != AnimatorTransition::AnyState) || tr.to < 0)
    return refuse("unknown state");
  // With neither a condition nor an exit time, a transition would be ready on every step.
  if (t.conditions.empty() && (!t.hasExitTime || tr.from < 0))
    return refuse("it needs a condition, or an exit time on a state of its own");
  for (const AnimatorCondition& c : t.conditions) {
    int p = FindParam(c.parameter);
    if (p < 0) return refuse("no parameter named '" + c.parameter + "'");
    tr.conditions.push_back({p, c.value});
    // Only a condition that wants the trigger set counts, because only that kind is consumed when
    // the transition is taken.
    if (params_[size_t(p)].trigger && c.value) tr.testsTrigger = true;
  }
  tr.hasExitTime = t.hasExitTime;
  transitions_.push_back(std::move(tr));
}

void Animator::SetBool(const std::string& name, bool value) {
  if (int i = Lookup(name, false); i >= 0) params_[size_t(i)].value = value;
}
bool Animator::GetBool(const std::string& name) const {
  int i = Lookup(name, false);
  return i >= 0 && params_[size_t(i)].value;
}
void Animator::SetTrigger(const std::string& name) {
  if (int i = Lookup(name, true); i >= 0) params_[size_t(i)].value = true;
}
void Animator::ResetTrigger(const std::string& name) {
  if (int i = Lookup(name, true); i >= 0) params_[size_t(i)].value = false;
}
bool Animator::GetTrigger(const std::string& name) const {
  int i = Lookup(name, true);
  return i >= 0 && params_[size_t(i)].value;
}

const std::string& Animator::CurrentStateName() const {
  static const std::string none;
  return current_ < 0 ? none : states_[size_t(current_)].name;
}

float Animator::normalizedTime() const {
  if (current_ < 0) return 0;
  float d = states_[size_t(current_)].duration;
  // Time 5 in a state of duration 2 gives 2.5. A state of duration 0 counts as finished, which
  // also avoids the division.
  return d > 0 ? float(time_ / d) : 1.f;
}

void Animator::Enter(int state) {
  current_ = state;
  time_ = 0;
}

bool Animator::Ready(const Transition& t) const {
  if (t.from >= 0 && t.from != current_) return false;
  // Without this test, an any-state transition on a bool that stays true would restart its own
  // target on every step.
  if (t.from < 0 && t.to == current_ && !t.testsTrigger) return false;
  // time_ is not wrapped at the end of a loop, so this holds from the end of the first loop
  // onwards.
  if (t.hasExitTime && time_ < states_[size_t(current_)].duration) return false;
  for (auto [p, v] : t.conditions)
    if (params_[size_t(p)].value != v) return false;
  return true;
}

void Animator::Update() {
  if (current_ < 0) return;
  float dt = Time::deltaTime;
  // Leaving here keeps triggers set until time runs again. The negated test stops a NaN step as
  // well.
  if (!(dt > 0)) return;  // game time stands still
  stepped_ = true;

  const Transition* taken = nullptr;
  for (int pass = 0; pass < 2 && !taken; ++pass)
    for (const Transition& t : transitions_)
      if ((pass == 0) == (t.from < 0) && Ready(t)) {
        taken = &t;
        break;
      }
  if (taken) {
    // Clearing the triggers lets one SetTrigger call cause one transition. Bools keep their
    // values.
    for (auto [p, v] : taken->conditions)
      if (params_[size_t(p)].trigger && v) params_[size_t(p)].value = false;
    Enter(taken->to);
  }

  // After a transition time_ is 0, so events at time 0 of the new state fire in this same step.
  double from = time_;
  time_ += dt;
  FireEvents(size_t(current_), from, time_);
}

void Animator::FireEvents(size_t si, double from, double to) {
  if (states_[si].events.empty()) return;
  // Events lie at k * duration + time for each loop k (k = 0 only without looping); each one
  // fires when its moment falls in [from, to). The state is read afresh for every event since
  // a called method may add states.
  double d = states_[si].duration;
  bool loop = states_[si].loop;
  // Only loops that the step touches are visited. With duration 0.5 and a step from 0.9 to 1.1, k
  // runs from 1 to 2; an event at time 0 gives 0.5, which is skipped, and 1.0, which fires.
  long first = loop ? long(std::floor(from / d)) : 0;
  long last = loop ? long(std::floor(to / d)) : 0;
  for (long k = first; k <= last; ++k)
    for (size_t i = 0; i < states_[si].events.size(); ++i) {
      double at = double(k) * d + states_[si].events[i].time;
      if (at < from || at >= to) continue;
      // The name is copied because a called method may add states and so move the vector that
      // holds it.
      std::string method = states_[si].events[i].method;
      bool received = false;
      for (Behaviour* b : gameObject().GetComponents<Behaviour>()) {
        if (!isActiveAndEnabled()) return;  // an earlier call switched us off
        if (b->HasMethod(method)) {
          received = true;
          b->CallMethod(method);
        }
      }
      if (!received)
        WarnOnce("event " + states_[si].name + "/" + method,
                 "animation event '" + method + "' of state '" + states_[si].name + "' has no receiver");
    }
}
