#pragma once
// The scriptable component: the engine's entry points, routines and calls by name.
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class Collider2D;

class Behaviour : public Component {
 public:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // Left as they are, these tell the engine that the behaviour has no use for the pass: it then
  // leaves that pass for good.
  virtual void FixedUpdate() { unusedPasses_ |= 1u << 0; }
  virtual void Update() { unusedPasses_ |= 1u << 1; }
  virtual void LateUpdate() { unusedPasses_ |= 1u << 2; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Left as they are, these tell that the behaviour needs no trigger calls of that kind.
  virtual void OnTriggerEnter2D(Collider2D&) { unusedPasses_ |= kNoEnters; }
  virtual void OnTriggerExit2D(Collider2D&) { unusedPasses_ |= kNoExits; }
  virtual void OnApplicationFocus(bool) {}

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  // False once the default of OnTriggerEnter2D (enter) or OnTriggerExit2D ran.
  bool HearsTriggers(bool enter) const { return !(unusedPasses_ & (enter ? kNoEnters : kNoExits)); }

  // Runs the routine's first step now, then resumes it from the frame loop. A routine ends
  // with its object (destroyed or deactivated). Refused on an inactive object.
  RoutineHandle StartRoutine(Routine r);
  void StopRoutine(const RoutineHandle& h);
  void StopAllRoutines();

  // Members called by name: delayed calls and animation events reach what is registered here.
  void RegisterMethod(const std::string& name, std::function<void()> fn);
  bool CallMethod(const std::string& name);
  bool HasMethod(const std::string& name) const { return methods_.count(name) > 0; }
  void Invoke(const std::string& name, float seconds);
  void InvokeRepeating(const std::string& name, float first, float every);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

 protected:
  // For engine components that use none of Start, FixedUpdate, Update, LateUpdate and
  // OnApplicationFocus (colliders, bodies): called in their constructor, it keeps them out of
  // the frame's per-behaviour loops.
  void SkipFrameCalls() { frameCalls_ = false; }

 private:
  friend class Engine;
  bool frameCalls_ = true;
  static constexpr unsigned kNoEnters = 1u << 8, kNoExits = 1u << 9;
  unsigned unusedPasses_ = 0;  // bit p: the default of pass p ran; also kNoEnters, kNoExits
  bool live_ = false;          // in the frame's pass lists: awake, active and enabled
  unsigned long long seq_ = 0;  // order of addition, the order of every pass
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;
  std::unordered_map<std::string, std::function<void()>> methods_;
};
