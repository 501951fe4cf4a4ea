/*
 * Collects timings by name, prints them against their targets, and builds the big world that
 * benchmarks run in. The samples share one map for the whole process, and means, maxima and ratios
 * are worked out from it on request. BigWorldGame sets up process-wide state such as the store,
 * the data folder and the engine, so one must end before the next begins.
 */
#include "Figures.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "scenes/Scenes.h"

namespace figures {
namespace {
// Built on first use, so it is ready whenever the first note comes. Nothing locks it: notes must
// not come from two threads at once.
std::map<std::string, std::vector<double>>& All() {
  static std::map<std::string, std::vector<double>> all;
  return all;
}
}  // namespace

void Note(const std::string& name, double seconds) { All()[name].push_back(seconds); }

double Mean(const std::string& name) {
  // Uses find, as [] would add an empty entry for a name that was only asked about.
  auto it = All().find(name);
  if (it == All().end() || it->second.empty()) return 0;
  return std::accumulate(it->second.begin(), it->second.end(), 0.0) / double(it->second.size());
}

double Max(const std::string& name) {
  auto it = All().find(name);
  if (it == All().end() || it->second.empty()) return 0;
  return *std::max_element(it->second.begin(), it->second.end());
}

void PrintTargets() {
  struct Row {
    const char* what;
    double value, target;
    const char* unit;
  };
  // A reference that was not measured gives 0, which the table shows as "not run", instead of a
  // division by zero.
  auto ratio = [](const char* a, const char* b) { return Mean(b) > 0 ? Mean(a) / Mean(b) : 0; };
  // Names must match those given to Note letter for letter. Samples are in seconds, hence the 1e3
  // for rows in ms.
  const Row rows[] = {
      {"big world frame / one Box2D step, on average", ratio("frame", "box2d step"), 1.5, "x"},
      {"  the same at 20,000 coins", ratio("frame 100/20000", "box2d step 100/20000"), 1.5, "x"},
      {"big world's worst frame, the first (the build) included", std::max(Max("first frame"), Max("frame")) * 1e3,
       16.7, "ms"},
      {"big world's worst frame of play (every animal drops)", Max("play frame") * 1e3, 16.7, "ms"},
      {"  the same with 300 animals", Max("play frame 300/5000") * 1e3, 16.7, "ms"},
      {"save of 10,000 coins / raw write, same syncs", ratio("save", "raw write"), 1.5, "x"},
      {"big world's worst save, the log's copies included", Max("save with checkpoints") * 1e3, 16.7, "ms"},
      {"big world drawn offscreen, 540 x 960", Mean("draw") * 1e3, 4, "ms"},
      {"start to first frame / bare program, default", ratio("start default", "start bare"), 2, "x"},
      {"start to first frame / bare program, big world", ratio("start big", "start bare"), 2, "x"},
      {"first start / bare program's first, default", ratio("first start default", "first start bare"), 0, "x"},
      {"first start / bare program's first, big world", ratio("first start big", "first start bare"), 0, "x"},
      {"exit of the big world", Mean("exit") * 1e3, 50, "ms"},
      {"  the same at 20,000 coins", Mean("exit 20000") * 1e3, 50, "ms"},
  };
  std::printf("\n%-54s %10s %10s\n", "target", "figure", "at most");
  for (const Row& r : rows) {
    if (r.target == 0) {  // reported beside a target, with none of its own
      if (r.value == 0)
        std::printf("%-54s %10s\n", r.what, "not run");
      else
        std::printf("%-54s %8.2f %s\n", r.what, r.value, r.unit);
      continue;
    }
    if (r.value == 0) {
      std::printf("%-54s %10s %8.1f %s\n", r.what, "not run", r.target, r.unit);
      continue;
    }
    // The unrounded figure is judged, and the target itself still passes: 1.5 against 1.5 is met,
    // while 1.504 prints as 1.50 and is missed.
    std::printf("%-54s %8.2f %s %8.1f %s %s\n", r.what, r.value, r.unit, r.target, r.unit,
                r.value <= r.target ? "met" : "MISSED");
  }
}
}  // namespace figures

AnimalSaveData BigWorld(int animals, int coins) {
  AnimalSaveData doc;
  // Rows of ten, 1.4 apart: animal 23 stands in column 3 of row 2, at (-1.8, -3.2), and its second
  // field is 23 % 6 = 5.
  for (int i = 0; i < animals; ++i)
    doc.animals.push_back({i, i % 6, {float(i % 10) * 1.4f - 6.f, float(i / 10) * 1.4f - 6.f, 0}, false, "", ""});
  // Rows of a hundred: i = 250 gets the number 251 and lies at (0, -6.44).
  for (int i = 0; i < coins; ++i)
    doc.coins->push_back({i + 1, {float(i % 100) * 0.14f - 7.f, float(i / 100) * 0.28f - 7.f, 0}, 0, false});
  return doc;
}

void WriteBigWorldStore(const std::string& folder, int animals, int coins) {
  Prefs::Open(folder + "/prefs.db");
  Prefs::SetString("ANIMAL_JSON", WriteAnimalDocument(BigWorld(animals, coins)));
  Prefs::SetInt("first_time_reward", 1);
  Prefs::SetInt("TutorialShown", 1);
  Prefs::Save();
  Prefs::Close();
}

// The writer closes the store it filled, so it is opened again here, as a game would find it. The
// fixed seed gives each run the same draws.
BigWorldGame::BigWorldGame(int animals, int coins) {
  Log::SetStderr(false);
  WriteBigWorldStore(dir_.path, animals, coins);
  DataFolder::SetOverride(dir_.path);
  Prefs::Open(dir_.path + "/prefs.db");
  Random::InitState(1);
  RegisterScenes();
}

BigWorldGame::~BigWorldGame() {
  // The engine goes first, while its objects can still reach an open store. The folder outlasts
  // both, since the member dir_ is destroyed after this body.
  Engine::Reset();
  Prefs::Close();
  DataFolder::Reset();
  Log::SetStderr(true);
}

void BigWorldGame::Load() { Engine::Get().LoadScene("Gameplay"); }
