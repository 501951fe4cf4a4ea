// A cover over the whole game (a full-screen ad, a consent form): the scenes stand still under
// it, real time goes on, and the cover's own objects, the main-thread queue and focus calls keep
// working.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Tween.h"
#include "support/World.h"

namespace {

// At file level because the cover check registered with the engine outlives each test and keeps
// reading it.
bool coverUp = false;

// Counts each frame step and call it gets.
struct Steps : Behaviour {
  int starts = 0, fixed = 0, updates = 0, lates = 0, invokes = 0, focus = 0;
  Steps() { RegisterMethod("Tick", [this] { ++invokes; }); }
  void Start() override { ++starts; }
  void FixedUpdate() override { ++fixed; }
  void Update() override { ++updates; }
  void LateUpdate() override { ++lates; }
  void OnApplicationFocus(bool) override { ++focus; }
};

// Callers start doneAt at -1, so a negative value means the wait has not ended; otherwise it holds
// the real time of the frame that ended it.
Routine Wait(bool real, float s, double* doneAt) {
  if (real)
    co_await RealSeconds{s};
  else
    co_await Seconds{s};
  *doneAt = Time::realtimeSinceStartup;
}

Routine EachFrame(int* n) {
  for (;;) {
    ++*n;
    co_await NextFrame{};
  }
}

class CoveredWorld : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The static makes this run once for the whole process; registering in every set-up would pile
    // up identical checks.
    static const bool added = (Engine::Get().AddCover([] { return coverUp; }), true);
    (void)added;
    coverUp = false;
  }
  void TearDown() override {
    // Lowered before the base tear-down, so no later frame is covered by a flag left up when a
    // test ends early.
    coverUp = false;
    WorldTest::TearDown();
  }
};

TEST_F(CoveredWorld, TheScenesStandStillUnderACoverAndRealTimeWaitsEndInTheFirstFrameBack) {
  auto* scene = SceneObject::Create("Scene");
  Steps* s = scene->AddComponent<Steps>();
  auto* body = scene->AddComponent<Rigidbody2D>();
  scene->AddComponent<CircleCollider2D>();
  body->SetGravityScale(0);
  body->SetVelocity({1, 0});
  auto* overlay = SceneObject::Create("Overlay");
  Engine::Get().KeepRunningWhileCovered(overlay);
  // The exemption is given to the parent alone, so the counts from this child show that it reaches
  // the whole subtree.
  auto* inner = SceneObject::Create("Inner", &overlay->transform());
  Steps* own = inner->AddComponent<Steps>();
  int ownRoutine = 0;
  own->StartRoutine(EachFrame(&ownRoutine));
  Frames(2);

  double gameDone = -1, realDone = -1;
  s->StartRoutine(Wait(false, 1, &gameDone));
  s->StartRoutine(Wait(true, 1, &realDone));
  s->Invoke("Tick", 0.5f);
  float gameValue = 0, realValue = 0;
  Tweens::To([&] { return gameValue; }, [&](float v) { gameValue = v; }, 1, 1).SetEase(Ease::Linear);
  Tweens::To([&] { return realValue; }, [&](float v) { realValue = v; }, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
  Frame();  // the tweens start moving in the frame after the one that made them

  coverUp = true;
  // One covered frame runs before the reference values are taken, so they describe the world
  // already standing still.
  Frame();
  const int fixedBefore = s->fixed, updatesBefore = s->updates, latesBefore = s->lates;
  const double time = Time::time, fixedTime = Time::fixedTime, x = scene->transform().position().x;
  const float game = gameValue, real = realValue;
  const double realBefore = Time::unscaledTime;
  int posted = 0;
  MainThread::Post([&] { ++posted; });
  // Made while covered, so its Start has to wait until the scenes run again.
  Steps* late = SceneObject::Create("Late")->AddComponent<Steps>();
  Engine::Get().SendApplicationFocus(false);
  const int ownBefore = own->updates, ownRoutineBefore = ownRoutine;
  // 120 frames, twice the length of the one-second waits and tweens, so everything on real time is
  // overdue when the cover goes.
  Seconds(2);

  EXPECT_TRUE(Engine::Get().covered());
  EXPECT_EQ(Time::deltaTime, 0);
  EXPECT_EQ(Time::time, time) << "no game time passes";
  EXPECT_EQ(Time::fixedTime, fixedTime) << "no fixed step";
  EXPECT_NEAR(Time::unscaledTime - realBefore, 2, 0.02) << "real time goes on";
  EXPECT_EQ(s->fixed, fixedBefore);
  EXPECT_EQ(s->updates, updatesBefore);
  EXPECT_EQ(s->lates, latesBefore);
  EXPECT_EQ(s->invokes, 0);
  EXPECT_EQ(late->starts, 0);
  EXPECT_EQ(scene->transform().position().x, x) << "no physics step";
  EXPECT_EQ(gameValue, game);
  EXPECT_EQ(realValue, real);
  EXPECT_LT(realDone, 0) << "due under the cover, it ends once back";
  EXPECT_LT(gameDone, 0);
  // What keeps running: the cover's own objects, the main-thread queue, focus calls.
  EXPECT_EQ(own->updates - ownBefore, 120);
  EXPECT_EQ(ownRoutine - ownRoutineBefore, 120);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(s->focus, 1);

  coverUp = false;
  Frame();
  EXPECT_FALSE(Engine::Get().covered());
  // Exact equality works because the routine stored this same clock value during the frame just
  // run; ending one frame later would fail.
  EXPECT_EQ(realDone, Time::realtimeSinceStartup) << "the first frame back";
  EXPECT_EQ(realValue, 1) << "a real-time tween catches up";
  EXPECT_LT(gameDone, 0);
  // A linear tween from 0 to 1 over one second has a value equal to its elapsed seconds, so one
  // frame adds 1/60 and none of the two covered seconds.
  EXPECT_NEAR(gameValue - game, 1.0 / 60, 1e-4) << "a game-time tween goes on where it stood";
  EXPECT_EQ(late->starts, 1);
  EXPECT_EQ(s->updates, updatesBefore + 1);
  EXPECT_GT(scene->transform().position().x, x);
  const double back = Time::realtimeSinceStartup;
  Seconds(1);
  // One frame of its second had passed before the cover: 58 more frames after the first back.
  EXPECT_NEAR(gameDone - back, 58.0 / 60, 1e-6);
  // The half-second call kept its remaining game time through the cover and comes due within this
  // second, once.
  EXPECT_EQ(s->invokes, 1);
}

TEST_F(CoveredWorld, ASceneLoadAskedForUnderACoverWaitsForTheFirstFrameBack) {
  int built = 0;
  Engine::Get().RegisterScene("Next", [&] { ++built; });
  coverUp = true;
  Frame();
  Engine::Get().LoadScene("Next");
  // Half a second of covered frames, so a load that was merely delayed by a frame or two would be
  // noticed.
  Frames(30);
  EXPECT_EQ(built, 0);
  coverUp = false;
  Frame();
  EXPECT_EQ(built, 1);
}

}  // namespace
