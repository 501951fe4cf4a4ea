// The game's own start in its window, straight into the gameplay scene (the menus wait for the
// player), ended at once when its first gameplay frame is on the screen: what a player waits for.
// Takes the game's command line.
#include <unistd.h>

#include <cstdio>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/Engine.h"

namespace {
// Ends the process after the frame's last system, the window's present, has run.
struct FirstGameplayFrame final : EngineSystem {
  void Render() override {
    if (Engine::Get().ActiveScene().name == "Gameplay") _exit(0);
  }
};
// The window joins the frame when the game opens it: the watcher goes in after it, at the first
// frame's start.
struct AfterTheWindow final : EngineSystem {
  FirstGameplayFrame watcher;
  void PlatformEvents() override { Engine::Get().AddSystem(&watcher); }
};
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = ParseOptions(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "start_probe: %s\n", error.c_str());
    return 2;
  }
  options->startScene = "Gameplay";
  static AfterTheWindow hook;
  Engine::Get().AddSystem(&hook);
  RunGame(*options);
  return 3;  // the gameplay scene never came (within --seconds), or no window
}
