// The big world drawn offscreen at the window's size, as the window draws every frame.
#include <benchmark/benchmark.h>

#include "Figures.h"
#include "engine/core/Engine.h"
#include "engine/render/Offscreen.h"
#include "engine/ui/UiDraw.h"

namespace {

void DrawBigWorld(benchmark::State& state) {
  BigWorldGame game;
  UiDraw::Install();
  game.Load();
  for (int i = 0; i < 60; ++i) Engine::Get().Frame(1.0 / 60);  // the restore has settled
  Offscreen frame(540, 960);
  if (!frame.ok()) state.SkipWithError("no offscreen target");
  // The window draws every frame: what it keeps from one frame to the next is made by now.
  for (int i = 0; i < 3; ++i) frame.Render();
  for (auto _ : state) {
    figures::Clock clock;
    frame.Render();
    figures::Note("draw", clock.Seconds());
  }
}
BENCHMARK(DrawBigWorld)->Unit(benchmark::kMicrosecond);

}  // namespace
