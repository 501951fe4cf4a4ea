// The kick: which animals it reaches, how a kicked animal hops, tilts and recovers, and the
// stored place it ends at.
#include <cmath>
#include <string>
#include <vector>

#include "Scripts/AnimalHitReaction.h"
#include "Scripts/AnimalPrefabController.h"
#include "Scripts/PlayerController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "support/GameplayWorld.h"
#include "support/World.h"

namespace {

float ZAngle(const Transform& t) { return t.eulerAngles().z; }  // 0..360

class KickTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Engine::Get().BeginBuild();
    player = SceneObject::Create("Player");
    player->tag = "Player";
    player->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    pc = player->AddComponent<PlayerController>();
    pc->animalLayer = LayerMask::OfLayers({kAnimalLayer});
    // Each clip lasts 44100 * 5 frames at 44100 Hz, so five seconds. KickSounds counts the
    // one-shots still playing, so a clip must outlast the frames between a kick and its check.
    pc->kickSounds = {AudioClip::Create("KickA", 44100 * 5, 1, 44100), AudioClip::Create("KickB", 44100 * 5, 1, 44100)};
    carry = SceneObject::Create("CarryPoint", &player->transform());
    carry->transform().SetLocalPosition({0, 0.3f, 0});
    Engine::Get().EndBuild();
  }

  // The trigger's radius of 0.1 adds to the reach: an animal is hit when its edge is in range,
  // even if its centre is not. `degrees` is the resting angle that the animal has to turn back to
  // after the hop.
  SceneObject* Animal(const std::string& name, Vector3 at, int layer = kAnimalLayer, float degrees = 0) {
    auto* o = SceneObject::Create(name);
    o->layer = layer;
    o->transform().SetPosition(at);
    o->transform().SetRotation(Quaternion::Euler(0, 0, degrees));
    auto* area = o->AddComponent<CircleCollider2D>();
    area->SetRadius(0.1f);
    area->SetIsTrigger(true);
    o->AddComponent<AnimalHitReaction>();
    return o;
  }
  int KickSounds() const { return player->GetComponent<AudioSource>()->oneShotCount(); }

  SceneObject* player = nullptr;
  SceneObject* carry = nullptr;
  PlayerController* pc = nullptr;
};

// Below's centre is 0.55 away but its edge is at 0.45, which is in reach; Far's edge at 0.6 is
// not. Diagonal moves 1.2 along the normalised (-0.2, 0.2), which is 1.2 * 0.7071 = 0.8485 on each
// axis. OtherLayer stands closest of all, so only its layer can spare it.
TEST_F(KickTest, OnlyAnimalsWithinRangeOnTheAnimalLayerHopAway) {
  struct Case {
    const char* name;
    Vector3 at;
    int layer;
    Vector3 after;
  } cases[] = {
      {"Near", {0.3f, 0, 0}, kAnimalLayer, {1.5f, 0, 0}},
      {"Below", {0, -0.55f, 0}, kAnimalLayer, {0, -1.75f, 0}},  // reached by its own radius
      {"Diagonal", {-0.2f, 0.2f, 0}, kAnimalLayer, {-0.2f - 0.848528f, 0.2f + 0.848528f, 0}},
      {"Far", {0.7f, 0, 0}, kAnimalLayer, {0.7f, 0, 0}},
      {"OtherLayer", {0.2f, -0.1f, 0}, 0, {0.2f, -0.1f, 0}},
  };
  for (const Case& c : cases) Animal(c.name, c.at, c.layer);
  Frames(1);
  pc->ApplyKickNow();
  EXPECT_EQ(KickSounds(), 3) << "one kick sound for each animal reached";
  Seconds(0.6);
  for (const Case& c : cases) {
    const Vector3 at = Engine::Get().FindByName(c.name, false)->transform().position();
    EXPECT_NEAR(at.x, c.after.x, 1e-4f) << c.name;
    EXPECT_NEAR(at.y, c.after.y, 1e-4f) << c.name;
  }
}

// The expected path is computed here from the hop's own clock. Halfway, at t = 0.5, the ease-out
// gives e = 0.75, so x = 0.3 + 0.9 = 1.2, while the arc is at its top, 4 * 0.5 * 0.25 = 0.5.
TEST_F(KickTest, HopEasesOutUnderAnArcAndTiltsClockwiseWhenKickedRight) {
  SceneObject* cat = Animal("Cat", {0.3f, 0, 0}, kAnimalLayer, 10);
  Frames(1);
  pc->ApplyKickNow();
  // Follow the hop frame by frame, adding up the frame time as the reaction does.
  float hop = Time::deltaTime;
  const float duration = 0.25f;
  int frames = 0;
  while (hop < duration) {
    Frames(1);
    const float t = hop / duration;
    const float e = 1 - (1 - t) * (1 - t);
    const Vector3 at = cat->transform().position();
    EXPECT_NEAR(at.x, 0.3f + 1.2f * e, 1e-4f) << "t " << t;
    EXPECT_NEAR(at.y, 4 * 0.5f * t * (1 - t), 1e-4f) << "t " << t;
    // Before a fifth of the hop the cat is still turning from 10 degrees, so the angle is not
    // checked there. The full tilt of 335 is a world angle of -25 degrees; it is not added to the
    // starting 10, which would give 345.
    if (t >= 0.2f) {
      EXPECT_NEAR(ZAngle(cat->transform()), 335, 0.01f) << "full tilt from a fifth of the hop on, t " << t;
    }
    hop += Time::deltaTime;
    ++frames;
  }
  // At 60 frames a second, frames 1 to 14 lie inside the 0.25 s. Whether the fifteenth does
  // depends on float rounding, so the count has only a lower bound; it also proves that the loop
  // checked something.
  EXPECT_GE(frames, 14);
  Frames(1);  // lands on the target, then turns back
  EXPECT_EQ(cat->transform().position(), (Vector3{1.5f, 0, 0}));
  Seconds(0.2);
  EXPECT_NEAR(ZAngle(cat->transform()), 10, 1e-3f) << "back to the rotation it had at first";
}

// The cat stands exactly on the character, so the kick has no direction to normalise. The exact
// check on x also fails for a NaN, which a division by the zero length would bring.
TEST_F(KickTest, ZeroDirectionHopsInPlace) {
  SceneObject* cat = Animal("Cat", {0, 0, 0}, kAnimalLayer, 40);
  Frames(1);
  pc->ApplyKickNow();
  float peak = 0, lowestAngle = 360;
  // Twenty frames are a third of a second, enough to see the whole 0.25 s hop and with it the top
  // of the arc.
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    const Vector3 at = cat->transform().position();
    EXPECT_EQ(at.x, 0);
    peak = std::max(peak, at.y);
    lowestAngle = std::min(lowestAngle, ZAngle(cat->transform()));
  }
  EXPECT_NEAR(peak, 0.5f, 0.01f) << "still rises and falls on the arc";
  EXPECT_LT(lowestAngle, 0.5f) << "turns towards the zero angle";
  Seconds(0.4);
  EXPECT_EQ(cat->transform().position(), (Vector3{0, 0, 0}));
  EXPECT_NEAR(ZAngle(cat->transform()), 40, 1e-3f);
}

// The tilt is 25 degrees times the sideways part of the normalised direction, and clockwise for a
// kick to the right. For (0.6, 0.8) that is 15 degrees, read as 360 - 15 = 345, and the target is
// 1.2 times the direction, (0.72, 0.96).
TEST_F(KickTest, TiltFollowsOnlyTheSidewaysPartOfTheKick) {
  struct Case {
    Vector2 dir;
    float fullTilt;  // world angle mid-hop, 0..360
    Vector3 target;
  } cases[] = {
      {{1, 0}, 335, {1.2f, 0, 0}},
      {{-1, 0}, 25, {-1.2f, 0, 0}},
      {{0, 1}, 0, {0, 1.2f, 0}},       // straight up: no tilt
      {{0, -3}, 0, {0, -1.2f, 0}},     // normalised first
      {{0.6f, 0.8f}, 345, {0.72f, 0.96f, 0}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SceneObject* cat = Animal("Cat" + std::to_string(n++), {0, 0, 0});
    Frames(1);
    cat->GetComponent<AnimalHitReaction>()->TakeHit(c.dir);
    Frames(8);  // past a fifth of the hop, before its end
    const float z = ZAngle(cat->transform());
    // Measures the shorter way round the circle. An angle of 359.995 against an expected 0 differs
    // by 359.995 one way but by 0.005 the other, and the smaller one counts.
    EXPECT_NEAR(std::min(std::abs(z - c.fullTilt), 360 - std::abs(z - c.fullTilt)), 0, 0.01f)
        << c.dir.x << "," << c.dir.y;
    Seconds(0.5);
    const Vector3 at = cat->transform().position();
    EXPECT_NEAR(at.x, c.target.x, 1e-4f) << c.dir.x << "," << c.dir.y;
    EXPECT_NEAR(at.y, c.target.y, 1e-4f) << c.dir.x << "," << c.dir.y;
    EXPECT_NEAR(ZAngle(cat->transform()), 0, 1e-3f);
  }
}

TEST_F(KickTest, ReactionWaitsWhileTimeStandsStill) {
  SceneObject* cat = Animal("Cat", {0.3f, 0, 0});
  Frames(1);
  pc->ApplyKickNow();
  Frames(4);
  Time::timeScale = 0;
  Frames(1);
  // The place is sampled one frame after the time scale drops, so the comparison does not depend
  // on how the frame of the change itself is timed.
  const Vector3 held = cat->transform().position();
  Frames(30);
  EXPECT_EQ(cat->transform().position(), held);
  Time::timeScale = 1;
  Seconds(0.6);
  EXPECT_NEAR(cat->transform().position().x, 1.5f, 1e-4f) << "goes on when time runs again";
}

// Walks through the three states in which a hit can arrive: in the air, resting after the landing,
// and ready again. The first two must leave the target at (1.5, 0); only the last adds the upward
// 1.2.
TEST_F(KickTest, KickDuringAReactionIsIgnoredUntilItsRestIsOver) {
  auto* cat = Animal("Cat", {0.3f, 0, 0});
  auto* reaction = cat->GetComponent<AnimalHitReaction>();
  // A roster that does not list the cat: the save step only warns, which marks the rest's start.
  SceneObject::Create("Roster")->AddComponent<AnimalPrefabController>();
  // After five frames the cat is a third through its hop, at about x = 0.97. The wider range keeps
  // it within the kick, so that it is the reaction which refuses the hit and not the distance.
  pc->kickRange = 2;
  LogCapture log;
  Frames(1);
  reaction->TakeHit({1, 0});
  Frames(5);
  pc->ApplyKickNow();  // mid-hop: the kick sound plays, the animal ignores it
  // TakeHit itself plays nothing: the single sound belongs to ApplyKickNow, which plays it even
  // though the animal then ignores the hit.
  EXPECT_EQ(KickSounds(), 1);
  while (!log.Contains("Animal not found in list: Cat")) Frames(1);
  EXPECT_EQ(log.Count("Animal not found in list: Cat"), 1);
  reaction->TakeHit({0, 1});  // resting
  Seconds(0.6);
  EXPECT_EQ(cat->transform().position(), (Vector3{1.5f, 0, 0}));

  reaction->TakeHit({0, 1});
  Seconds(0.6);
  EXPECT_NEAR(cat->transform().position().y, 1.2f, 1e-4f) << "ready again";
}

// Held and Free are both 0.3 from the character and on the same layer, so being a child of the
// carry point is the only thing that can tell them apart.
TEST_F(KickTest, AnimalInTheCharactersHandsIsPassedBy) {
  // Held: a child of the carry point, well within the kick circle.
  SceneObject* held = Animal("Held", {0, 0.3f, 0});
  held->transform().SetParent(&carry->transform());
  held->transform().SetLocalPosition({0, 0, 0});
  SceneObject* free = Animal("Free", {-0.3f, 0, 0});
  Frames(1);
  pc->ApplyKickNow();
  EXPECT_EQ(KickSounds(), 1) << "only the free animal is kicked";
  Seconds(0.6);
  EXPECT_EQ(held->transform().localPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(held->transform().parent(), &carry->transform());
  EXPECT_NEAR(free->transform().position().x, -1.5f, 1e-4f);
}

// With an empty list there is no clip to choose, and the kick still has to reach the animal.
TEST_F(KickTest, KickWithoutSoundsStillKicks) {
  pc->kickSounds.clear();
  auto* cat = Animal("Cat", {0.3f, 0, 0});
  Frames(1);
  pc->ApplyKickNow();
  EXPECT_EQ(KickSounds(), 0);
  Seconds(0.6);
  EXPECT_NEAR(cat->transform().position().x, 1.5f, 1e-4f);
}

// Kicks in the gameplay scene, with the roster saving the animals' places.
class KickScene : public GameplayWorld {
 protected:
  // A cat near the character, a dog out of reach, and a bunny in the character's hands when
  // `held` is set.
  void BeforeLoad() override {
    std::string animals = R"({"id":0,"prefabIndex":0,"position":{"x":0.9,"y":0.0,"z":0.0},"isPicked":false,"voicePath":"","uniqueID":""},)"
                          R"({"id":1,"prefabIndex":1,"position":{"x":4.0,"y":-3.0,"z":0.0},"isPicked":false,"voicePath":"","uniqueID":""})";
    if (held)
      animals += R"(,{"id":2,"prefabIndex":2,"position":{"x":0.0,"y":0.8,"z":0.0},"isPicked":true,"voicePath":"","uniqueID":""})";
    // The document has to be in the store before the scene loads, because the roster spawns its
    // animals from it at the start.
    Prefs::SetString("ANIMAL_JSON", R"({"animals":[)" + animals + R"(],"coins":[]})");
    Prefs::Save();
  }
  // One second covers the hop, the turn back and the save that follows them. A failed assertion
  // here leaves only this helper, and the calling test goes on.
  void Kick() {
    ASSERT_TRUE(Named("KickButton")->GetComponent<Button>()->Press());
    Seconds(1);
  }
  Vector3 At(const char* name) const { return Named(name)->transform().position(); }

  // BeforeLoad reads this while the world is being set up, so a fixture that wants the bunny sets
  // it before calling the base SetUp.
  bool held = false;
};

TEST_F(KickScene, KickedAnimalsPlaceIsStoredAndRestoredAfterARestart) {
  Frames(2);
  LogCapture log;
  Kick();
  // The cat starts at x = 0.9 and hops 1.2 to the right, which gives 2.10 in the log and 2.1 in
  // the stored text.
  EXPECT_EQ(log.Count("Position saved for Cat: (2.10, 0.00, 0.00)"), 1) << ::testing::PrintToString(log.Texts());
  EXPECT_FALSE(log.Contains("Position saved for Dog"));
  EXPECT_NE(FlushedString("ANIMAL_JSON").find(R"("position":{"x":2.1,"y":0.0,"z":0.0})"), std::string::npos)
      << FlushedString("ANIMAL_JSON");

  Restart();
  Frames(2);
  EXPECT_NEAR(At("Cat").x, 2.1f, 1e-5f);
  EXPECT_NEAR(At("Cat").y, 0, 1e-5f);
  EXPECT_EQ(At("Dog"), (Vector3{4, -3, 0}));
}

class HeldKickScene : public KickScene {
 protected:
  void SetUp() override {
    held = true;
    KickScene::SetUp();
  }
};

TEST_F(HeldKickScene, HeldAnimalStaysInTheCharactersHands) {
  Frames(2);
  SceneObject* bunny = Named("Bunny");
  ASSERT_NE(bunny, nullptr);
  Transform* carry = Named("Player")->transform().Find("CarryPoint");
  ASSERT_EQ(bunny->transform().parent(), carry);
  // Sounds that outlast the test, so that each one played is still counted.
  Named("Player")->GetComponent<PlayerController>()->kickSounds = {AudioClip::Create("Kick", 44100 * 5, 1, 44100)};
  LogCapture log;
  Kick();
  EXPECT_EQ(log.Count("Position saved for Cat"), 1) << "the kick landed";
  EXPECT_FALSE(log.Contains("Position saved for Bunny"));
  EXPECT_EQ(bunny->transform().parent(), carry);
  EXPECT_EQ(bunny->transform().localPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(Named("Player")->GetComponent<AudioSource>()->oneShotCount(), 1) << "one kick sound, for the cat";
}

// From 7.4 a full hop would end at 8.6. The target is held at x = 7.5, and that same place is both
// stored and shown.
TEST_F(KickScene, AKickNeverSendsAnAnimalOverTheFence) {
  Frames(2);
  Named("Player")->transform().SetPosition({7.1f, 0, 0});
  Named("Cat")->transform().SetPosition({7.4f, 0, 0});
  Frames(1);
  LogCapture log;
  Kick();
  EXPECT_EQ(log.Count("Position saved for Cat: (7.50, 0.00, 0.00)"), 1) << ::testing::PrintToString(log.Texts());
  EXPECT_EQ(At("Cat"), (Vector3{7.5f, 0, 0}));
}

TEST_F(KickScene, APickDuringTheKickReactionEndsIt) {
  Frames(2);
  ASSERT_TRUE(Named("KickButton")->GetComponent<Button>()->Press());
  // Into the hop: the cat is in the air, a little way off.
  for (int i = 0; i < 30 && !(At("Cat").x > 1.2f); ++i) Frames(1);
  ASSERT_GT(At("Cat").x, 1.2f);
  auto* roster = FindObjectOfType<AnimalPrefabController>();
  roster->SetSelectedAnimal(Named("Cat"));
  LogCapture log;
  roster->PickAnimal();
  ASSERT_EQ(roster->GetPickedAnimal(), Named("Cat"));
  // Long enough for the rest of the hop to have run. A reaction still going would move the cat off
  // the carry point, leave it tilted or log a saved place.
  Seconds(1);
  SceneObject* cat = Named("Cat");
  EXPECT_EQ(cat->transform().localPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(cat->transform().rotation(), Quaternion::identity());
  EXPECT_FALSE(log.Contains("Position saved for Cat"));
  // And the next kick is taken again once it is put down.
  roster->DropAnimal();
  const Vector3 dropped = At("Cat");
  // Puts the character 0.3 to the left of the dropped cat, within reach again. The save line can
  // only come from this second kick, since its absence was checked just before.
  Named("Player")->transform().SetPosition(dropped - Vector3{0.3f, 0, 0});
  Frames(1);
  Kick();
  EXPECT_TRUE(log.Contains("Position saved for Cat"));
}

}  // namespace
