#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

RoutineState::~RoutineState() = default;

void Routine::promise_type::unhandled_exception() {
  // Game code does not throw; if something does, the routine ends and says so.
  Log::Error("a routine ended with an exception");
}

namespace routine_detail {
void Suspend(RoutineState& st, RoutineState::Wait w, double amount) {
  st.wait = w;
  st.frame = Time::frameCount;
  st.ready = nullptr;
  if (w == RoutineState::Wait::GameTime) st.until = Time::time + amount;
  if (w == RoutineState::Wait::RealTime) st.until = Time::unscaledTime + amount;
}
}  // namespace routine_detail
