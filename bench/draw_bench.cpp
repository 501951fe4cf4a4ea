// The big world drawn offscreen at the window's size, as the window draws every frame.
#include <benchmark/benchmark.h>

#include "Figures.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Offscreen.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/UiDraw.h"
#include "scenes/Scenes.h"
#include "support/Run.h"

namespace {

void DrawBigWorld(benchmark::State& state) {
  Log::SetStderr(false);
  TempDir dir;
  WriteBigWorldStore(dir.path);
  DataFolder::SetOverride(dir.path);
  Prefs::Open(dir.path + "/prefs.db");
  Random::InitState(1);
  UiDraw::Install();
  RegisterScenes();
  Engine::Get().LoadSceneNow(2);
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
  Engine::Reset();
  Prefs::Close();
  DataFolder::Reset();
  Log::SetStderr(true);
}
BENCHMARK(DrawBigWorld)->Unit(benchmark::kMicrosecond);

}  // namespace
