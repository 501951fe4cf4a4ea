#include "services/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace services {

Scheduler& Scheduler::Get() {
  static Scheduler* s = [] {
    auto* made = new Scheduler;  // lives for the whole process, like the engine's systems
    Engine::Get().AddSystem(made);
    return made;
  }();
  return *s;
}

Scheduler::Id Scheduler::After(double seconds, std::function<void()> fn) {
  if (!(seconds > 0)) seconds = 0;  // NaN and negatives: the next frame
  items_.push_back({++next_, Time::realtimeSinceStartup + seconds, std::move(fn)});
  return next_;
}

void Scheduler::Cancel(Id id) {
  std::erase_if(items_, [id](const Item& i) { return i.id == id; });
}

bool Scheduler::Pending(Id id) const {
  return std::any_of(items_.begin(), items_.end(), [id](const Item& i) { return i.id == id; });
}

void Scheduler::PlatformEvents() {
  // Only what was scheduled before this delivery began; each item is taken out before it runs,
  // so an answer may schedule or cancel others freely.
  const Id last = next_;
  const double now = Time::realtimeSinceStartup + 1e-9;
  for (;;) {
    auto due = items_.end();
    for (auto it = items_.begin(); it != items_.end(); ++it)
      if (it->id <= last && it->due <= now && (due == items_.end() || it->due < due->due)) due = it;
    if (due == items_.end()) break;
    auto fn = std::move(due->fn);
    items_.erase(due);
    fn();
  }
}

void Scheduler::Reset() { items_.clear(); }

}  // namespace services
