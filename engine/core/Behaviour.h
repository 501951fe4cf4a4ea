#pragma once
// The scriptable component: the engine's entry points, routines and calls by name.
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class Collider2D;

namespace engine_detail {
// Behaviour's unused-pass bits: bit p for frame pass p (FixedUpdate, Update, LateUpdate), then
// the two trigger calls.
inline constexpr unsigned kNoEnters = 1u << 8, kNoExits = 1u << 9;
template <class T>
constexpr unsigned UnusedPasses();
}  // namespace engine_detail

class Behaviour : public Component {
 public:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // A behaviour whose class does not override one of these is never called for it: the engine
  // reads from the class, when the component is added, which passes and trigger calls it takes
  // part in. An override always takes part, whether or not it calls the base.
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter2D(Collider2D&) {}
  virtual void OnTriggerExit2D(Collider2D&) {}
  virtual void OnApplicationFocus(bool) {}

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  inline bool isActiveAndEnabled() const;  // in SceneObject.h, read by every frame pass
  // False when the class leaves OnTriggerEnter2D (enter) or OnTriggerExit2D as it is.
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
  friend class SceneObject;
  static constexpr unsigned kNoEnters = engine_detail::kNoEnters, kNoExits = engine_detail::kNoExits;
  bool frameCalls_ = true;
  unsigned unusedPasses_ = 0;  // bit p: the class leaves pass p as it is; also kNoEnters, kNoExits
  bool live_ = false;          // in the frame's pass lists: awake, active and enabled
  unsigned long long seq_ = 0;  // order of addition, the order of every pass
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;
  bool released_ = false;  // leaving the frame's lists in the engine's sweep, to be freed in it
  std::unordered_map<std::string, std::function<void()>> methods_;
};

// The passes and trigger calls class T leaves as they are. A member T does not declare names
// Behaviour's own, of a pointer type of Behaviour; one that T or a class between declares is of
// that class's.
template <class T>
constexpr unsigned engine_detail::UnusedPasses() {
  unsigned bits = 0;
  if constexpr (std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) bits |= 1u << 0;
  if constexpr (std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) bits |= 1u << 1;
  if constexpr (std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) bits |= 1u << 2;
  if constexpr (std::is_same_v<decltype(&T::OnTriggerEnter2D), void (Behaviour::*)(Collider2D&)>) bits |= kNoEnters;
  if constexpr (std::is_same_v<decltype(&T::OnTriggerExit2D), void (Behaviour::*)(Collider2D&)>) bits |= kNoExits;
  return bits;
}
