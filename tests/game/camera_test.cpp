// The camera's soft follow: where its offset comes from, how fast it closes the gap, and when it
// stands still.
#include "Scripts/CameraFollow.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "support/World.h"

namespace {

class CameraTest : public WorldTest {
 protected:
  // Sets target and offset within the build, so both are in place before a frame runs. Leaving
  // offset out passes zero, which makes the camera keep the framing it was placed with.
  void Make(Vector3 cameraAt, Vector3 targetAt, Vector3 offset = {}) {
    Engine::Get().BeginBuild();
    target = SceneObject::Create("Player");
    target->transform().SetPosition(targetAt);
    cam = SceneObject::Create("Main Camera");
    cam->transform().SetPosition(cameraAt);
    follow = cam->AddComponent<CameraFollow>();
    follow->target = &target->transform();
    follow->offset = offset;
    Engine::Get().EndBuild();
  }
  Vector3 At() const { return cam->transform().position(); }

  SceneObject* target = nullptr;
  SceneObject* cam = nullptr;
  CameraFollow* follow = nullptr;
};

void ExpectNear(Vector3 a, Vector3 b, float d) {
  EXPECT_NEAR(a.x, b.x, d);
  EXPECT_NEAR(a.y, b.y, d);
  EXPECT_NEAR(a.z, b.z, d);
}

TEST_F(CameraTest, OffsetComesFromThePlacementOnlyWhenLeftAtZero) {
  struct Case {
    const char* what;
    Vector3 cameraAt, offset, framing;
  } cases[] = {
      {"from the placement", {2, 1, -10}, {0, 0, 0}, {2, 1, -10}},
      {"below 1e-5 counts as zero", {2, 1, -10}, {0, 9e-6f, 0}, {2, 1, -10}},
      {"set in the scene", {7, 7, -3}, {0, -1, -10}, {0, -1, -10}},
  };
  for (const Case& c : cases) {
    Engine::Reset();
    Make(c.cameraAt, {0, 0, 0}, c.offset);
    // This frame must run before the target moves, because a zero offset is filled in here from
    // where the camera stands.
    Frames(1);
    EXPECT_EQ(follow->offset, c.framing) << c.what;
    target->transform().SetPosition({3, -2, 0});
    Seconds(2);
    ExpectNear(At(), Vector3{3, -2, 0} + c.framing, 1e-3f);
  }
}

TEST_F(CameraTest, ClosesTheGapBySpeedTimesFrameTime) {
  struct Case {
    double dt;
    // The share of the gap closed is ten times the frame time, capped at the whole: 6 * 10 / 60 =
    // 1, 6 * 10 / 30 = 2, and from 0.1 s on the full 6, with no overshoot at 0.25 s.
    float x;  // after one frame, of a gap of 6
  } cases[] = {{1.0 / 60, 1}, {1.0 / 30, 2}, {0.1, 6}, {0.25, 6}};
  for (const Case& c : cases) {
    Engine::Reset();
    Make({0, 0, -10}, {0, 0, 0});
    Frames(1);
    target->transform().SetPosition({6, 0, 0});
    Frames(1, c.dt);
    EXPECT_NEAR(At().x, c.x, 1e-4f) << c.dt;
    EXPECT_EQ(At().z, -10);
  }
}

// Moves its object from a routine, after every Update of the frame.
struct LateMover : Behaviour {
  void Start() override { StartRoutine(Walk()); }
  Routine Walk() {
    for (;;) {
      transform().Translate({1, 0, 0});
      co_await NextFrame{};
    }
  }
};

TEST_F(CameraTest, FollowsAfterEverythingHasMovedThisFrame) {
  Make({0, 0, -10}, {0, 0, 0});
  Frames(1);
  target->AddComponent<LateMover>();
  for (int i = 0; i < 3; ++i) {
    Frames(1, 0.2);  // long frames: the camera lands on the target
    // The target moves one unit a frame, so a camera that followed before the routine ran would be
    // one unit short in x.
    EXPECT_EQ(At(), (target->transform().position() + Vector3{0, 0, -10}));
  }
}

TEST_F(CameraTest, StandsStillWithoutATargetOrTime) {
  Make({1, 1, -10}, {0, 0, 0});
  Frames(1);
  // Opens a gap first; without one, a camera that ignored the time scale would stand still too.
  target->transform().SetPosition({5, 5, 0});
  Time::timeScale = 0;
  Frames(10);
  EXPECT_EQ(At(), (Vector3{1, 1, -10})) << "time scale 0";
  Time::timeScale = 1;
  Destroy(target);
  Frames(1);  // gone at the end of this frame
  // Read after the frame that removes the target, since the camera may still close part of the gap
  // during it.
  const Vector3 left = At();
  Frames(10);
  EXPECT_EQ(At(), left) << "target gone";
}

}  // namespace
