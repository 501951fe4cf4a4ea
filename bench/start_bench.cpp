// Start-up and exit, each a process of its own as a player starts the game:
//  - start to the first gameplay frame on the screen (probes/start_probe: the game's own start
//    in its window, with a watcher that ends the process there), on a fresh data folder and on
//    the big world; each the first start (nothing made before: no store, no cache) and a later
//    one (what the first start made is there);
//  - a bare program that opens a window, the sound and the SQLite store and shows one frame
//    (probes/bare_probe), the yardstick, started in the same ways;
//  - exit of the big world: the clean quit after some play, measured inside the game's process.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Figures.h"
#include "engine/core/Engine.h"
#include "engine/storage/Prefs.h"

namespace {

// The folders of one player: the data folder and the game's cache folder.
struct Folders {
  TempDir data, cache;
};

// Runs a program to its end with the folders' settings, in a window: on SDL's offscreen driver
// where there is no display, with SDL's silent sound device either way (this machine's sound
// server is not the game's to measure). False when it failed.
bool Run(const std::string& program, const Folders& f) {
  const std::vector<std::string> args = {program, "--data-dir", f.data.path, "--cache-dir", f.cache.path,
                                         "--seconds", "30"};
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A first start finds nothing the game made before: a fresh data folder (or one holding only
// the big world's store, as after an update of the game) and an empty cache folder. Any other
// start finds what the start before it made.
void Start(benchmark::State& state, const char* figure, const std::string& program, bool bigWorld, bool first) {
  std::unique_ptr<Folders> folders;
  auto prepare = [&] {
    folders = std::make_unique<Folders>();
    if (bigWorld) WriteBigWorldStore(folders->data.path);
  };
  prepare();
  if (!first && !Run(program, *folders)) state.SkipWithError("the probe failed");
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      prepare();
      state.ResumeTiming();
    }
    figures::Clock clock;
    const bool ok = Run(program, *folders);
    figures::Note(figure, clock.Seconds());
    if (!ok) {
      state.SkipWithError("the probe failed");
      break;
    }
  }
}

void StartBare(benchmark::State& state) { Start(state, "start bare", VP_BARE_PROBE, false, false); }
void StartDefault(benchmark::State& state) { Start(state, "start default", VP_START_PROBE, false, false); }
void StartBigWorld(benchmark::State& state) { Start(state, "start big", VP_START_PROBE, true, false); }
void FirstStartBare(benchmark::State& state) { Start(state, "first start bare", VP_BARE_PROBE, false, true); }
void FirstStartDefault(benchmark::State& state) { Start(state, "first start default", VP_START_PROBE, false, true); }
void FirstStartBigWorld(benchmark::State& state) { Start(state, "first start big", VP_START_PROBE, true, true); }
BENCHMARK(StartBare)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(StartDefault)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(StartBigWorld)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(FirstStartBare)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(FirstStartDefault)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(FirstStartBigWorld)->Unit(benchmark::kMillisecond)->Iterations(10);

// The clean quit of the big world after a few seconds of play: the store flushed, every
// object, routine and body released, the store closed. Argument: coins.
void ExitBigWorld(benchmark::State& state) {
  const int coins = int(state.range(0));
  const std::string figure = coins == kBigCoins ? "exit" : "exit " + std::to_string(coins);
  for (auto _ : state) {
    state.PauseTiming();
    {
      BigWorldGame game(kBigAnimals, coins);
      game.Load();
      for (int i = 0; i < 330; ++i) Engine::Get().Frame(1.0 / 60);  // past the first round of drops
      state.ResumeTiming();
      figures::Clock clock;
      Prefs::Save();
      Engine::Reset();
      Prefs::Close();
      figures::Note(figure, clock.Seconds());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(ExitBigWorld)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(kBigCoins)->Arg(20000);

}  // namespace
