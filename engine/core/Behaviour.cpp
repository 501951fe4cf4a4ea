/*
 * Passes a behaviour's enabling, routines and timed calls on to the one Engine, which keeps their
 * lists; only the table of functions callable by name lives here, and the engine's due calls come
 * back through CallMethod.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void Behaviour::SetEnabled(bool on) {
  // Only a real change reaches the engine, and the flag is written first because OnEnabledChanged
  // reads it to choose between waking and disabling.
  if (enabled_ == on) return;
  enabled_ = on;
  Engine::Get().OnEnabledChanged(this);
}

RoutineHandle Behaviour::StartRoutine(Routine r) { return Engine::Get().StartRoutine(this, std::move(r)); }
void Behaviour::StopRoutine(const RoutineHandle& h) { Engine::Get().StopRoutine(h); }
void Behaviour::StopAllRoutines() { Engine::Get().StopRoutinesOf(this); }

void Behaviour::RegisterMethod(const std::string& name, std::function<void()> fn) {
  // Registering a name again replaces its function.
  methods_[name] = std::move(fn);
}

bool Behaviour::CallMethod(const std::string& name) {
  auto it = methods_.find(name);
  if (it == methods_.end()) {
    Log::Warning("Trying to call method " + name + " on " + gameObject().name +
                 ", but it has no such method.");
    return false;
  }
  auto fn = it->second;  // the call may register or remove methods
  fn();
  return true;
}

void Behaviour::Invoke(const std::string& name, float seconds) {
  // The -1 marks a call that fires once.
  Engine::Get().AddInvoke(this, name, seconds, -1);
}
void Behaviour::InvokeRepeating(const std::string& name, float first, float every) {
  Engine::Get().AddInvoke(this, name, first, every);
}
void Behaviour::CancelInvoke(const std::string& name) { Engine::Get().CancelInvokes(this, &name); }
void Behaviour::CancelInvoke() { Engine::Get().CancelInvokes(this, nullptr); }
bool Behaviour::IsInvoking(const std::string& name) const { return Engine::Get().IsInvoking(this, name); }
