// One frame of the gameplay scene in the big world, against one Box2D step over the same bodies.
// From the first frame, which builds the scene as in the program, through ten seconds of play,
// so every run takes in the same two rounds in which every animal drops a coin in the same frame
// (they were restored together); the worst frame is noted too.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "Figures.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"

namespace {

void GameplayFrame(benchmark::State& state) {
  BigWorldGame game;
  game.Load();
  int frame = 0;
  for (auto _ : state) {
    figures::Clock clock;
    MainThread::WaitForWork();
    Engine::Get().Frame(1.0 / 60);
    // The first frame builds the scene and makes every object of the restore, the second every
    // body and contact: play starts after them. The average leaves out the first frame, a cost
    // of the start that would weigh by the number of frames run; the worst frame takes it in.
    figures::Note(++frame == 1 ? "first frame" : "frame", clock.Seconds());
    if (frame > 2) figures::Note("play frame", clock.Seconds());
  }
}
// Ten seconds and a frame: both rounds of drops (after 5 and 10 s) fall in it.
BENCHMARK(GameplayFrame)->Unit(benchmark::kMicrosecond)->Iterations(611);

void Box2DStepAlone(benchmark::State& state) {
  b2World world(b2Vec2(0, 0));
  AnimalSaveData doc = BigWorld();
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
    figures::Note("box2d step", clock.Seconds());
  }
}
BENCHMARK(Box2DStepAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
