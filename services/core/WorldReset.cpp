#include "services/core/WorldReset.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"

namespace services {
namespace {
struct Resets : EngineSystem {
  std::vector<void (*)()> fns;
  void Reset() override {
    for (auto* fn : fns) fn();
  }
};
}  // namespace

void OnWorldReset(void (*reset)()) {
  static Resets* resets = [] {
    auto* r = new Resets;  // lives for the whole process, like the engine's systems
    Engine::Get().AddSystem(r);
    return r;
  }();
  if (std::find(resets->fns.begin(), resets->fns.end(), reset) == resets->fns.end()) resets->fns.push_back(reset);
}
}  // namespace services
