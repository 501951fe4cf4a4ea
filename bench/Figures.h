#pragma once
// The figures of one `make bench` run: each benchmark notes what it measured, and the run ends
// with a table of every target, the figure against its bare reference of the same run.
#include <chrono>
#include <string>
#include <vector>

#include "Scripts/AnimalSaveData.h"
#include "support/Run.h"  // TempDir

namespace figures {
// Seconds a step took, under a name ("frame", "box2d step", ...).
void Note(const std::string& name, double seconds);
double Mean(const std::string& name);  // 0 when nothing was noted
double Max(const std::string& name);
// Prints the targets' table (main calls it after the benchmarks).
void PrintTargets();

// Times one step.
class Clock {
 public:
  Clock() : t0_(std::chrono::steady_clock::now()) {}
  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count(); }

 private:
  std::chrono::steady_clock::time_point t0_;
};
}  // namespace figures

// The big world: 100 free animals in a grid and 5,000 resting coins among them.
constexpr int kBigAnimals = 100;
constexpr int kBigCoins = 5000;
AnimalSaveData BigWorld(int animals = kBigAnimals, int coins = kBigCoins);
// Writes the big world's store into a data folder, as a player's store after long play.
void WriteBigWorldStore(const std::string& folder, int animals = kBigAnimals, int coins = kBigCoins);

// The game on the big world inside the benchmark's process, as the program starts it: the store
// written into a fresh data folder and opened, the game's log kept off standard error, the
// random draws seeded and the scenes registered. Load() asks for the gameplay scene, which the
// next frame builds (as the program's first frame does) and restores. The end closes it all.
class BigWorldGame {
 public:
  explicit BigWorldGame(int animals = kBigAnimals, int coins = kBigCoins);
  ~BigWorldGame();
  BigWorldGame(const BigWorldGame&) = delete;
  BigWorldGame& operator=(const BigWorldGame&) = delete;
  void Load();

 private:
  TempDir dir_;
};
