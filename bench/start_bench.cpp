// Start-up and exit, each a process of its own as a player starts the game:
//  - start to the end of the first gameplay frame (probes/start_probe: the game's own start with
//    a watcher that ends the process there), on a fresh data folder and on the big world;
//  - a bare program that opens SDL and the SQLite store (probes/bare_probe), the yardstick;
//  - exit of the big world: the clean quit after some play, measured inside the game's process.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Figures.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "scenes/Scenes.h"
#include "support/Run.h"

namespace {

// Runs a program to its end; false when it failed.
bool Run(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Start(benchmark::State& state, const char* figure, const std::string& program, bool bigWorld) {
  TempDir dir;
  if (bigWorld) WriteBigWorldStore(dir.path);
  // Straight into the gameplay scene (the menus wait for the player), with a bound should it
  // never come.
  const std::vector<std::string> args = {program, "--headless", "--data-dir", dir.path, "--start-scene", "Gameplay",
                                         "--seconds", "30"};
  // One start first, so every timed one finds the store as a second start of the game does.
  if (!Run(args)) state.SkipWithError("the probe failed");
  for (auto _ : state) {
    figures::Clock clock;
    const bool ok = Run(args);
    figures::Note(figure, clock.Seconds());
    if (!ok) {
      state.SkipWithError("the probe failed");
      break;
    }
  }
}

void StartBare(benchmark::State& state) { Start(state, "start bare", VP_BARE_PROBE, false); }
void StartDefault(benchmark::State& state) { Start(state, "start default", VP_START_PROBE, false); }
void StartBigWorld(benchmark::State& state) { Start(state, "start big", VP_START_PROBE, true); }
BENCHMARK(StartBare)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(StartDefault)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(StartBigWorld)->Unit(benchmark::kMillisecond)->Iterations(10);

// The clean quit of the big world after a few seconds of play: the store flushed, every
// object, routine and body released, the store closed. Argument: coins.
void ExitBigWorld(benchmark::State& state) {
  Log::SetStderr(false);
  const int coins = int(state.range(0));
  const std::string figure = coins == kBigCoins ? "exit" : "exit " + std::to_string(coins);
  for (auto _ : state) {
    state.PauseTiming();
    TempDir dir;
    WriteBigWorldStore(dir.path, kBigAnimals, coins);
    DataFolder::SetOverride(dir.path);
    Prefs::Open(dir.path + "/prefs.db");
    Random::InitState(1);
    RegisterScenes();
    Engine::Get().LoadSceneNow(2);
    for (int i = 0; i < 330; ++i) Engine::Get().Frame(1.0 / 60);  // past the first round of drops
    state.ResumeTiming();
    figures::Clock clock;
    Prefs::Save();
    Engine::Reset();
    Prefs::Close();
    figures::Note(figure, clock.Seconds());
    state.PauseTiming();
    DataFolder::Reset();
    state.ResumeTiming();
  }
  Log::SetStderr(true);
}
BENCHMARK(ExitBigWorld)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(kBigCoins)->Arg(20000);

}  // namespace
