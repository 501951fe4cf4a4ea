// The game's own start, ended at once after its first gameplay frame: what a player waits for.
#include <unistd.h>

#include <cstdio>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/Engine.h"

namespace {
// Last in the frame's order: it sees the end of each frame.
struct FirstGameplayFrame final : EngineSystem {
  void Render() override {
    if (Engine::Get().ActiveScene().name == "Gameplay") _exit(0);
  }
};
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = ParseOptions(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "start_probe: %s\n", error.c_str());
    return 2;
  }
  static FirstGameplayFrame watcher;
  Engine::Get().AddSystem(&watcher);
  RunGame(*options);
  return 3;  // the gameplay scene never came
}
