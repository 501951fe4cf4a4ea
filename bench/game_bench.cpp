// What the game costs against the bare work underneath it:
//  - one frame of the gameplay scene with 100 free animals and 5,000 resting coins, against one
//    Box2D step over the same bodies;
//  - saving an animal document with 10,000 coin records, against writing and syncing the same
//    bytes to a file.
// Each pair runs in the same process; the ratio of the two is the figure.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "Scripts/AnimalPrefabController.h"
#include "Scripts/AnimalSaveData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "scenes/Scenes.h"
#include "support/Run.h"

namespace {
constexpr int kAnimals = 100;
constexpr int kCoins = 5000;

AnimalSaveData World(int animals, int coins) {
  AnimalSaveData doc;
  for (int i = 0; i < animals; ++i)
    doc.animals.push_back({i, i % 6, {float(i % 10) * 1.4f - 6.f, float(i / 10) * 1.4f - 6.f, 0}, false, "", ""});
  for (int i = 0; i < coins; ++i)
    doc.coins->push_back({i + 1, {float(i % 100) * 0.14f - 7.f, float(i / 100) * 0.28f - 7.f, 0}, 0, false});
  return doc;
}

struct Quiet {
  Quiet() { Log::SetStderr(false); }
  ~Quiet() { Log::SetStderr(true); }
};

void GameplayFrame(benchmark::State& state) {
  Quiet quiet;
  TempDir dir;
  DataFolder::SetOverride(dir.path);
  Prefs::Open(dir.path + "/prefs.db");
  Prefs::SetString("ANIMAL_JSON", WriteAnimalDocument(World(kAnimals, kCoins)));
  Prefs::Save();
  Random::InitState(1);
  RegisterScenes();
  Engine::Get().LoadSceneNow(2);
  for (int i = 0; i < 10; ++i) Engine::Get().Frame(1.0 / 60);
  for (auto _ : state) {
    MainThread::WaitForWork();
    Engine::Get().Frame(1.0 / 60);
  }
  Engine::Reset();
  Prefs::Close();
  DataFolder::Reset();
}
// Ten seconds of play, so every run takes in the same two rounds of coin drops.
BENCHMARK(GameplayFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

void Box2DStepAlone(benchmark::State& state) {
  b2World world(b2Vec2(0, 0));
  AnimalSaveData doc = World(kAnimals, kCoins);
  auto sensor = [&](b2Vec2 at, float r, b2BodyType type) {
    b2BodyDef bd;
    bd.type = type;
    bd.position = at;
    b2Body* b = world.CreateBody(&bd);
    b2CircleShape c;
    c.m_radius = r;
    b2FixtureDef fd;
    fd.shape = &c;
    fd.isSensor = type == b2_staticBody;
    b->CreateFixture(&fd);
    return b;
  };
  b2Body* player = sensor({0, 0}, 0.4f, b2_dynamicBody);
  for (auto& a : doc.animals) sensor({a.position.x, a.position.y}, 1.0f, b2_staticBody);
  for (auto& c : *doc.coins) sensor({c.position.x, c.position.y}, 0.25f, b2_staticBody);
  player->SetLinearVelocity({1, 0});
  for (auto _ : state) world.Step(0.02f, 8, 3);
}
BENCHMARK(Box2DStepAlone)->Unit(benchmark::kMicrosecond);

constexpr int kSavedCoins = 10000;

void SaveDocument(benchmark::State& state) {
  Quiet quiet;
  TempDir dir;
  Prefs::Open(dir.path + "/prefs.db");
  auto* roster = SceneObject::Create("Roster")->AddComponent<AnimalPrefabController>();
  roster->saveData = World(10, kSavedCoins);
  bool flip = false;
  for (auto _ : state) {
    (*roster->saveData.coins)[0].collected = flip = !flip;  // a real change every time
    roster->SaveToJSON();
  }
  Engine::Reset();
  Prefs::Close();
}
BENCHMARK(SaveDocument)->Unit(benchmark::kMicrosecond);

void WriteSameBytesAlone(benchmark::State& state) {
  TempDir dir;
  std::string bytes = WriteAnimalDocument(World(10, kSavedCoins));
  std::string path = dir.path + "/doc.json";
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0) {
      state.SkipWithError("write failed");
      if (fd >= 0) ::close(fd);
      break;
    }
    ::close(fd);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(WriteSameBytesAlone)->Unit(benchmark::kMicrosecond);
}  // namespace
