#pragma once
// When the outside services answer. Every answer is scheduled for a point of real (unscaled)
// time and delivered at the start of a later frame (with the platform events), never inside
// the call that caused it: even an answer due at once waits for the next frame. SDK timers do
// not follow the game's time scale. Answers due in the same frame run in the order they were
// scheduled; an answer scheduled while answers are delivered waits for the next frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"

namespace services {

class Scheduler : public EngineSystem {
 public:
  using Id = uint64_t;
  static Scheduler& Get();

  // Runs `fn` at the start of the first frame at least `seconds` of real time from now.
  Id After(double seconds, std::function<void()> fn);
  // A scheduled answer that has not run yet never runs. Safe on a finished or unknown id.
  void Cancel(Id id);
  bool Pending(Id id) const;
  size_t size() const { return items_.size(); }

  void PlatformEvents() override;
  void Reset() override;  // the world was emptied: nothing scheduled survives

 private:
  struct Item {
    Id id;
    double due;
    std::function<void()> fn;
  };
  std::vector<Item> items_;
  Id next_ = 0;
};

}  // namespace services
