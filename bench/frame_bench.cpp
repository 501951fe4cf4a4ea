// One frame of the gameplay scene in a big world, against one Box2D step over the same bodies:
// 100 animals with 5,000 and with 20,000 resting coins, and 300 animals with 5,000. From the
// first frame, which builds the scene as in the program, through ten seconds of play,
// so every run takes in the same two rounds in which every animal drops a coin in the same frame
// (they were restored together); the worst frame is noted too.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <string>

#include "Figures.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"

namespace {

// The figures of a world: "frame" and so on for the big world itself, with a suffix for the others.
std::string Figure(const char* name, int animals, int coins) {
  if (animals == kBigAnimals && coins == kBigCoins) return name;
  return std::string(name) + " " + std::to_string(animals) + "/" + std::to_string(coins);
}

// Arguments: animals, coins.
void GameplayFrame(benchmark::State& state) {
  const int animals = int(state.range(0)), coins = int(state.range(1));
  const std::string frameFigure = Figure("frame", animals, coins), playFigure = Figure("play frame", animals, coins),
                    firstFigure = Figure("first frame", animals, coins);
  BigWorldGame game(animals, coins);
  game.Load();
  int frame = 0;
  for (auto _ : state) {
    figures::Clock clock;
    MainThread::WaitForWork();
    Engine::Get().Frame(1.0 / 60);
    // The first frame builds the scene and makes every object of the restore, the second every
    // body and contact: play starts after them. The average leaves out the first frame, a cost
    // of the start that would weigh by the number of frames run; the worst frame takes it in.
    figures::Note(++frame == 1 ? firstFigure : frameFigure, clock.Seconds());
    if (frame > 2) figures::Note(playFigure, clock.Seconds());
  }
}
// Ten seconds and a frame: both rounds of drops (after 5 and 10 s) fall in it.
BENCHMARK(GameplayFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(611)
    ->Args({kBigAnimals, kBigCoins})
    ->Args({kBigAnimals, 20000})
    ->Args({300, kBigCoins});

// Argument: coins, among the big world's animals.
void Box2DStepAlone(benchmark::State& state) {
  const int coins = int(state.range(0));
  const std::string figure = Figure("box2d step", kBigAnimals, coins);
  b2World world(b2Vec2(0, 0));
  AnimalSaveData doc = BigWorld(kBigAnimals, coins);
  auto body = [&](b2Vec2 at, float r, b2BodyType type) {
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
  b2Body* player = body({0, 0}, 0.4f, b2_dynamicBody);
  for (auto& a : doc.animals) body({a.position.x, a.position.y}, 1.0f, b2_staticBody);
  for (auto& c : *doc.coins) body({c.position.x, c.position.y}, 0.25f, b2_staticBody);
  player->SetLinearVelocity({1, 0});
  for (auto _ : state) {
    figures::Clock clock;
    world.Step(0.02f, 8, 3);
    figures::Note(figure, clock.Seconds());
  }
}
BENCHMARK(Box2DStepAlone)->Unit(benchmark::kMicrosecond)->Arg(kBigCoins)->Arg(20000);

}  // namespace
