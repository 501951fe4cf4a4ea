// Saving an animal document of 10,000 coins, a real change every time, against writing the same
// bytes to a file with the same durability: the yardstick syncs as often as the store did on
// the game's thread (the log's copies and their syncs run beside it). Syncs are counted where
// SQLite makes them, at the C library.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Figures.h"
#include "Scripts/AnimalPrefabController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "support/Run.h"

namespace {
std::atomic<long> syncs{0};
std::atomic<long> gameThreadSyncs{0};  // of those, on the game's thread
double syncsPerSave = -1;  // on the game's thread, as the store did in the last SaveDocument run
constexpr int kSavedCoins = 10000;
}  // namespace

// Every sync of the process passes here (the store's library resolves them to the program's).
extern "C" int fsync(int fd) {
  ++syncs;
  if (gettid() == getpid()) ++gameThreadSyncs;
  return int(syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
  ++syncs;
  if (gettid() == getpid()) ++gameThreadSyncs;
  return int(syscall(SYS_fdatasync, fd));
}

namespace {

// A real change, as play makes them: by turns a coin somewhere along the list is collected (its
// record goes) and one drops (a record at the end).
void ChangeOneCoin(std::vector<CoinPopupData>& coins, size_t& turn) {
  if (++turn % 2) {
    coins.erase(coins.begin() + long((turn * 3943) % coins.size()));
  } else {
    coins.push_back({int(turn) + 1000000, {float(turn % 100) * 0.14f, 7, 0}, 0, false});
  }
}

void SaveDocument(benchmark::State& state) {
  Log::SetStderr(false);
  TempDir dir;
  Prefs::Open(dir.path + "/prefs.db");
  auto* roster = SceneObject::Create("Roster")->AddComponent<AnimalPrefabController>();
  roster->saveData = BigWorld(10, kSavedCoins);
  roster->SaveToJSON();
  size_t pick = 0;
  const long before = gameThreadSyncs, allBefore = syncs;
  for (auto _ : state) {
    ChangeOneCoin(*roster->saveData.coins, pick);
    figures::Clock clock;
    roster->SaveToJSON();
    figures::Note("save", clock.Seconds());
  }
  syncsPerSave = double(gameThreadSyncs - before) / double(state.iterations());
  state.counters["syncs/save"] = double(syncs - allBefore) / double(state.iterations());
  state.counters["on the game's thread"] = syncsPerSave;
  Engine::Reset();
  Prefs::Close();
  Log::SetStderr(true);
}
BENCHMARK(SaveDocument)->Unit(benchmark::kMicrosecond);

// The saves of long play in the big world as play makes them, enough that the store's log is
// copied back into the database many times: rounds in which every animal drops a coin in one
// frame (they were restored together), a save each, with a few pick-ups, and a short rest
// between rounds (play waits five seconds). The worst save is what a frame that saves can meet.
void SavesWithCheckpoints(benchmark::State& state) {
  Log::SetStderr(false);
  TempDir dir;
  Prefs::Open(dir.path + "/prefs.db");
  auto* roster = SceneObject::Create("Roster")->AddComponent<AnimalPrefabController>();
  roster->saveData = BigWorld();
  roster->SaveToJSON();
  size_t turn = 0;
  const long before = syncs, gameBefore = gameThreadSyncs;
  for (auto _ : state) {
    for (int i = 0; i < kBigAnimals; ++i) {
      ChangeOneCoin(*roster->saveData.coins, turn);
      figures::Clock clock;
      roster->SaveToJSON();
      figures::Note("save with checkpoints", clock.Seconds());
    }
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    state.ResumeTiming();
  }
  state.counters["syncs"] = double(syncs - before);
  state.counters["on the game's thread"] = double(gameThreadSyncs - gameBefore);
  Engine::Reset();
  Prefs::Close();
  Log::SetStderr(true);
}
BENCHMARK(SavesWithCheckpoints)->Unit(benchmark::kMillisecond)->Iterations(60);

void WriteSameBytesAlone(benchmark::State& state) {
  TempDir dir;
  const std::string bytes = WriteAnimalDocument(BigWorld(10, kSavedCoins));
  const std::string path = dir.path + "/doc.json";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const double rate = syncsPerSave < 0 ? 1 : syncsPerSave;  // alone, it syncs every write
  double owed = 0;
  for (auto _ : state) {
    figures::Clock clock;
    bool ok = fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
    for (owed += rate; ok && owed >= 1; owed -= 1) ok = ::fdatasync(fd) == 0;
    figures::Note("raw write", clock.Seconds());
    if (!ok) {
      state.SkipWithError("write failed");
      break;
    }
  }
  if (fd >= 0) ::close(fd);
  state.counters["syncs/write"] = rate;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(WriteSameBytesAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
