// The character: walking by the joystick, facing, animation booleans, the hop and its emoji,
// the kick's cooldown and the footsteps of the running animation.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Scripts/AnimalEmojiManager.h"
#include "Scripts/AnimalPrefabController.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerFootstepSound.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Offscreen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "scenes/ArtCharacter.h"
#include "scenes/ArtEmoji.h"
#include "support/GameplayWorld.h"
#include "support/World.h"

namespace {

class CharacterTest : public WorldTest {
 protected:
  // Builds a bare character without the gameplay scene, so each test adds just the manager, sound
  // or animator states it needs. The animator has the three booleans but no states here.
  void SetUp() override {
    WorldTest::SetUp();
    Engine::Get().BeginBuild();
    stick = SceneObject::Create("Joystick")->AddComponent<Joystick>();
    player = SceneObject::Create("Player");
    player->tag = "Player";
    auto* rb = player->AddComponent<Rigidbody2D>();
    // Without gravity the height changes just by walking or hopping, which lets the tests compare
    // it exactly.
    rb->SetGravityScale(0);
    rb->SetFreezeRotation(true);
    player->AddComponent<CircleCollider2D>()->SetRadius(0.35f);
    animator = player->AddComponent<Animator>();
    animator->AddBool("Idle", true);
    animator->AddBool("IsRun");
    animator->AddBool("Hit");
    pc = player->AddComponent<PlayerController>();
    pc->variableJoystick = stick;
    // Given here so that the controller doesn't create its own point and log the warning that
    // MissingSpawnPointIsCreatedWithAWarning counts.
    auto* point = SceneObject::Create("EmojiSpawnPoint", &player->transform());
    point->transform().SetLocalPosition({0, 0.5f, 0});
    pc->emojiSpawnPoint = &point->transform();
    Engine::Get().EndBuild();
    Frames(1);  // starts everything, so the frame time is known when a test presses a button
  }

  Vector3 At() const { return player->transform().position(); }
  std::vector<bool> Bools() const {
    return {animator->GetBool("Idle"), animator->GetBool("IsRun"), animator->GetBool("Hit")};
  }
  // Steps frames through a hop begun just now; returns the highest point above `startY` and
  // leaves the world at the frame in which the character landed.
  float ThroughHop(float startY) {
    // Gives up after 60 frames, so a hop that never starts returns 0 and one that never lands
    // can't hang the test.
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
      Frames(1);
      const float h = At().y - startY;
      if (h > peak) peak = h;
      // The peak check keeps the loop from ending on a frame before the character has left the
      // ground. The exact comparison with 0 works because landing puts back the starting height
      // itself, not a value near it.
      if (peak > 0 && h == 0) break;
    }
    return peak;
  }

  Joystick* stick = nullptr;
  SceneObject* player = nullptr;
  Animator* animator = nullptr;
  PlayerController* pc = nullptr;
};

TEST_F(CharacterTest, WalksAtMoveSpeedInTheJoysticksDirection) {
  struct Case {
    Vector2 axes;
    float speed;
    Vector2 expected;  // after one second
  } cases[] = {
      {{1, 0}, 5, {5, 0}},
      {{0.6f, -0.8f}, 5, {3, -4}},
      {{0, 1}, 2, {0, 2}},
      {{1, 0}, 0, {0, 0}},  // frozen by a shop panel
  };
  for (const Case& c : cases) {
    player->transform().SetPosition({0, 0, 0});
    pc->moveSpeed = c.speed;
    stick->SetInput(c.axes);
    // Lets the new input take effect before the distance is measured from here.
    Frames(1);
    const Vector3 from = At();
    Seconds(1);
    const Vector3 moved = At() - from;
    // At speed 5 a frame of 1/60 s covers about 0.083, so the tolerance allows for nearly two
    // frames of start or stop delay.
    EXPECT_NEAR(moved.x, c.expected.x, 0.15f) << c.axes.x << "," << c.axes.y;
    EXPECT_NEAR(moved.y, c.expected.y, 0.15f) << c.axes.x << "," << c.axes.y;
    EXPECT_EQ(Bools(), (std::vector<bool>{false, true, false})) << "runs even when frozen";
    // Brings the character to rest, so the next case doesn't start with this one's velocity.
    stick->SetInput({0, 0});
    Frames(2);
  }
}

TEST_F(CharacterTest, StateAndFacingFollowTheJoystick) {
  // The order of the steps matters: input without a sideways part keeps the facing of the step
  // before. Straight up is tried while facing right and straight down while facing left, so both
  // facings are shown to hold.
  struct Step {
    Vector2 axes;
    std::vector<bool> bools;  // Idle, IsRun, Hit
    float scaleX;
  } steps[] = {
      {{0, 0}, {true, false, false}, 1},
      {{1, 0}, {false, true, false}, -1},  // artwork looks left, so right is mirrored
      {{0, 1}, {false, true, false}, -1},  // straight up keeps the facing
      {{-0.5f, 0.2f}, {false, true, false}, 1},
      {{0, -1}, {false, true, false}, 1},
      {{0, 0}, {true, false, false}, 1},
  };
  for (const Step& s : steps) {
    stick->SetInput(s.axes);
    Frames(1);
    EXPECT_EQ(Bools(), s.bools) << s.axes.x << "," << s.axes.y;
    EXPECT_EQ(player->transform().localScale(), (Vector3{s.scaleX, 1, 1})) << s.axes.x << "," << s.axes.y;
  }
}

TEST_F(CharacterTest, JumpIsRefusedDuringAHopAndDuringAKick) {
  LogCapture log;
  // The first call starts the hop at once, within the call, so the second is refused without a
  // frame in between and logs the single line counted below.
  pc->Jump();
  pc->Jump();
  EXPECT_EQ(log.Count("Cannot jump - isJumping: True, isCoroutineRunning: True"), 1);
  ThroughHop(0);
  log.Clear();

  pc->Kick();
  const Vector3 before = At();
  pc->Jump();
  // Both flags read False here, so the refusal comes from the kick alone; the message doesn't name
  // that reason.
  EXPECT_EQ(log.Count("Cannot jump - isJumping: False, isCoroutineRunning: False"), 1);
  Frames(5);
  EXPECT_EQ(At().y, before.y) << "no hop while kicking";

  // Together with the five frames above, this is about 0.38 s since the kick, past its cooldown.
  Seconds(0.3);  // the kick is over: jumping works again
  log.Clear();
  pc->Jump();
  EXPECT_FALSE(log.Contains("Cannot jump"));
  EXPECT_GT(ThroughHop(before.y), 1.0f);
}

TEST_F(CharacterTest, HopLandsAtTheStartHeightAfterDriftingSideways) {
  struct Case {
    Vector2 axes;
    float speed;
    float driftX;  // walking speed over the hop's 0.25 s
  } cases[] = {
      {{1, 0}, 5, 1.25f},
      {{-1, 0}, 5, -1.25f},
      {{0, 1}, 5, 0},    // vertical input waits for the landing
      {{1, 0}, 0, 0},    // frozen: the hop runs in place
      {{0, 0}, 5, 0},
  };
  for (const Case& c : cases) {
    // A start height other than 0 shows that the hop returns to where it began and not to the
    // origin's level.
    player->transform().SetPosition({2, 3, 0});
    pc->moveSpeed = c.speed;
    stick->SetInput(c.axes);
    // The character has to be walking already when the hop starts, otherwise the drift would miss
    // the frames it takes to get going.
    Frames(2);
    const Vector3 start = At();
    pc->Jump();
    const float peak = ThroughHop(start.y);
    // The peak is sampled once a frame, so it can lie slightly under the true top; the tolerance
    // covers that.
    EXPECT_NEAR(peak, pc->jumpHeight, 0.02f) << c.axes.x << "," << c.axes.y;
    EXPECT_FLOAT_EQ(At().y, start.y) << c.axes.x << "," << c.axes.y;
    // 5 units/s over 0.25 s gives 1.25. The 0.12 allowed is about one and a half frames of walking
    // at that speed.
    EXPECT_NEAR(At().x - start.x, c.driftX, 0.12f) << c.axes.x << "," << c.axes.y;
    stick->SetInput({0, 0});
    Frames(2);
  }
}

TEST_F(CharacterTest, VerticalWalkingResumesAfterTheHop) {
  stick->SetInput({0, 1});
  Frames(2);
  const Vector3 start = At();
  pc->Jump();
  ThroughHop(start.y);
  // The joystick is held up throughout, so any vertical walking mixed into the hop would leave the
  // landing above the start.
  EXPECT_FLOAT_EQ(At().y, start.y);
  Seconds(0.5);
  // Half a second at 5 units/s is 2.5, measured from the start height because the hop itself added
  // nothing.
  EXPECT_NEAR(At().y - start.y, 2.5f, 0.2f);
}

TEST_F(CharacterTest, KickStopsTheCharacterAndIgnoresKicksUntilTheCooldownEnds) {
  stick->SetInput({1, 0});
  Frames(3);
  pc->Kick();
  EXPECT_EQ(Bools(), (std::vector<bool>{false, false, true}));
  // Gives the walking velocity time to end before the standing position is taken.
  Frames(2);
  const Vector3 standing = At();
  Seconds(0.1);
  EXPECT_EQ(At().x, standing.x) << "no walking while kicking";
  pc->Kick();  // within the cooldown: ignored, and the cooldown is not restarted
  // The ignored kick came about 0.13 s after the first, and this ends about 0.25 s after it. Had
  // that kick restarted the cooldown, Hit would still be set here.
  Seconds(0.12);
  EXPECT_FALSE(animator->GetBool("Hit"));
  EXPECT_EQ(Bools(), (std::vector<bool>{false, true, false})) << "running again with the joystick held";
  EXPECT_GT(At().x, standing.x);

  pc->Kick();
  EXPECT_TRUE(animator->GetBool("Hit")) << "the next kick is accepted";
}

TEST_F(CharacterTest, KickDuringAHopLetsTheHopFinish) {
  stick->SetInput({1, 0});
  Frames(2);
  const Vector3 start = At();
  pc->Jump();
  // Three frames put the kick well inside the 0.25 s hop, with most of the drift still to come.
  Frames(3);
  pc->Kick();
  ThroughHop(start.y);
  EXPECT_FLOAT_EQ(At().y, start.y);
  // The full 1.25, as in a hop without a kick: the kick stops walking but not the drift of a hop
  // under way.
  EXPECT_NEAR(At().x - start.x, 1.25f, 0.12f) << "drifts until it lands";
  const float landed = At().x;
  Frames(3);
  EXPECT_NEAR(At().x, landed, 1e-4f) << "then stands while the kick lasts";
}

TEST_F(CharacterTest, JumpEmojiRisesBesideTheCharacterAndIsRemoved) {
  auto* manager = SceneObject::Create("EmojiManager")->AddComponent<AnimalEmojiManager>();
  manager->emojiSprites = EmojiSprites();
  pc->emojiManager = manager;
  player->transform().SetPosition({1, 2, 0});
  Frames(1);
  pc->Jump();
  SceneObject* emoji = Engine::Get().FindByName("JumpEmoji", false);
  ASSERT_NE(emoji, nullptr);
  EXPECT_EQ(emoji->transform().parent(), nullptr) << "not carried by the character";
  EXPECT_EQ(emoji->transform().localScale(), (Vector3{0.16f, 0.16f, 1}));
  auto* art = emoji->GetComponent<SpriteRenderer>();
  ASSERT_NE(art, nullptr);
  EXPECT_EQ(art->sortingOrder, -1);
  EXPECT_NE(std::find(manager->emojiSprites.begin(), manager->emojiSprites.end(), art->sprite),
            manager->emojiSprites.end());
  // The height adds up from the character at 2, its spawn point 0.5 above it and the emoji's own
  // 0.5, which makes 3.
  EXPECT_EQ(emoji->transform().position(), (Vector3{1, 3, 0})) << "spawn point plus 0.5";

  Seconds(0.25);
  const float y = emoji->transform().position().y;
  // The emoji climbs from 3 towards 5. A steady rise would be near 4 at this point; being above
  // 4.4 shows that it starts fast and slows down.
  EXPECT_GT(y, 3 + 2 * 0.7f) << "eased out: most of the rise in the first half";
  EXPECT_LT(y, 5);
  // About 0.55 s after the jump the emoji has finished its rise and must be gone.
  Seconds(0.3);
  EXPECT_EQ(Engine::Get().FindByName("JumpEmoji", false), nullptr);
}

TEST_F(CharacterTest, JumpWithoutEmojiPicturesStillHops) {
  struct Case {
    bool manager;
    const char* warning;
  } cases[] = {{false, "EmojiManager not assigned!"}, {true, "No emoji sprites available!"}};
  for (const Case& c : cases) {
    // The second case has a manager whose sprite list is left empty, which takes a different path
    // from having no manager and logs a different warning.
    pc->emojiManager = c.manager ? SceneObject::Create("EmojiManager")->AddComponent<AnimalEmojiManager>() : nullptr;
    // A capture for each case, so a warning from the case before isn't counted again.
    LogCapture log;
    const Vector3 start = At();
    pc->Jump();
    EXPECT_EQ(log.Count(c.warning), 1);
    EXPECT_GT(ThroughHop(start.y), 1.0f);
    EXPECT_EQ(Engine::Get().FindByName("JumpEmoji", false), nullptr);
  }
}

TEST_F(CharacterTest, MissingSpawnPointIsCreatedWithAWarning) {
  // Must exist before the frame below, in which the new controller starts and logs its warning.
  LogCapture log;
  auto* other = SceneObject::Create("Other");
  other->AddComponent<Rigidbody2D>();
  other->AddComponent<PlayerController>()->variableJoystick = stick;
  Frames(1);
  EXPECT_EQ(log.Count("Emoji Spawn Point not assigned! Creating default."), 1);
  Transform* point = other->transform().Find("EmojiSpawnPoint");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->localPosition(), (Vector3{0, 0.5f, 0}));
}

TEST_F(CharacterTest, RunningAnimationPlaysFootsteps) {
  auto* host = SceneObject::Create("SoundManager");
  auto* sound = host->AddComponent<SoundManager>();
  auto* sfx = host->AddComponent<AudioSource>();
  sound->sfxSource = sfx;
  sound->playerFootstepSound = AudioClip::Create("Footstep", 44100 * 5, 1, 44100);  // outlasts the test
  player->AddComponent<PlayerFootstepSound>();
  animator->AddState({"Idle", 1, true, {}});
  // One loop lasts 0.5 s with steps at 0.1 and 0.35. In 1.02 s they fall at 0.1, 0.35, 0.6 and
  // 0.85, which makes four; the fifth would come at 1.1, so the short surplus doesn't add one.
  animator->AddState({"Run", 0.5f, true, {{0.1f, "PlayPlayerFootstepSound"}, {0.35f, "PlayPlayerFootstepSound"}}});
  animator->AddTransition({AnimatorTransition::AnyState, "Run", {{"IsRun", true}}, false});
  animator->AddTransition({AnimatorTransition::AnyState, "Idle", {{"Idle", true}}, false});
  Frames(1);
  EXPECT_EQ(sfx->oneShotCount(), 0);
  stick->SetInput({1, 0});
  Seconds(1.02);
  EXPECT_EQ(sfx->oneShotCount(), 4) << "two steps a loop";
  stick->SetInput({0, 0});
  Seconds(0.5);
  EXPECT_EQ(sfx->oneShotCount(), 4) << "standing makes no steps";
}

// The character as the gameplay scene builds it.
class CharacterScene : public GameplayWorld {};

TEST_F(CharacterScene, SceneWiresTheCharacter) {
  Frames(1);
  SceneObject* p = Named("Player");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tag, "Player");
  EXPECT_EQ(FindWithTag("Player"), p);
  ASSERT_NE(p->GetComponent<Rigidbody2D>(), nullptr);
  ASSERT_NE(p->GetComponent<SpriteRenderer>(), nullptr);
  EXPECT_TRUE(p->GetComponent<SpriteRenderer>()->visible());
  ASSERT_NE(p->GetComponent<PlayerFootstepSound>(), nullptr);
  Transform* carry = p->transform().Find("CarryPoint");
  ASSERT_NE(carry, nullptr);
  EXPECT_EQ(LayerMask::LayerToName(kAnimalLayer), "Animal");
  for (const char* name : {"Joystick", "JumpButton", "KickButton", "TutorialArrow", "EggShopZone"})
    EXPECT_NE(Named(name), nullptr) << name;
}

TEST_F(CharacterScene, ButtonsJumpAndKick) {
  Frames(1);
  SceneObject* p = Named("Player");
  auto* animator = p->GetComponent<Animator>();
  const float y = p->transform().position().y;
  ASSERT_TRUE(Named("JumpButton")->GetComponent<Button>()->Press());
  // Eight frames are about 0.13 s, close to the middle of the hop, where the character is near its
  // highest.
  Frames(8);
  EXPECT_GT(p->transform().position().y, y + 1);
  // Outlasts the rest of the hop, so the kick starts from the ground.
  Seconds(0.5);
  ASSERT_TRUE(Named("KickButton")->GetComponent<Button>()->Press());
  Frames(2);
  EXPECT_TRUE(animator->GetBool("Hit"));
  // Checks more than the boolean: the scene's animator must also have a transition that leads from
  // Hit to the kick state.
  EXPECT_EQ(animator->CurrentStateName(), "Kick");
  Seconds(0.4);
  EXPECT_FALSE(animator->GetBool("Hit"));
}

TEST_F(CharacterScene, FenceKeepsTheCharacterOnTheGround) {
  Frames(1);
  SceneObject* p = Named("Player");
  auto* stick = Named("Joystick")->GetComponent<Joystick>();
  auto* pc = p->GetComponent<PlayerController>();
  struct Case {
    Vector2 axes;
  } cases[] = {{{1, 0}}, {{-1, 0}}, {{0, 1}}, {{0, -1}}, {{0.7f, 0.7f}}};
  // The character isn't put back between cases, so each walk starts at the fence where the last
  // one ended and may have to cross the whole field.
  for (const Case& c : cases) {
    stick->SetInput(c.axes);
    // Walk, and hop now and then: a hop's drift must not carry the character through.
    for (int i = 0; i < 12; ++i) {
      pc->Jump();
      Seconds(0.5);
    }
    const Vector3 at = p->transform().position();
    EXPECT_LE(std::abs(at.x), 8.0f) << c.axes.x << "," << c.axes.y;
    EXPECT_LE(std::abs(at.y), 8.0f) << c.axes.x << "," << c.axes.y;
    // Without this lower bound a character that didn't move at all would pass the two checks
    // above.
    EXPECT_GE(std::max(std::abs(at.x), std::abs(at.y)), 7.0f) << "reached the fence";
  }
}

TEST_F(CharacterScene, ArrowPointsAtTheEggShopWhicheverWayTheCharacterFaces) {
  Frames(1);
  auto* stick = Named("Joystick")->GetComponent<Joystick>();
  Transform& player = Named("Player")->transform();
  Transform& arrow = Named("TutorialArrow")->transform();
  const Vector3 shop = Named("EggShopZone")->transform().position();
  struct Case {
    Vector2 axes;
    float scaleX;  // the character's facing after the walk
  } cases[] = {{{1, 0}, -1}, {{-1, 0}, 1}, {{0.3f, -1}, -1}};
  // The cases walk one after another from wherever the last ended, so the direction to the shop
  // changes along with the facing.
  for (const Case& c : cases) {
    stick->SetInput(c.axes);
    Frames(20);
    stick->SetInput({0, 0});
    Frames(2);
    // Makes sure the mirrored facing is really in effect, as that is what could turn the arrow the
    // wrong way.
    ASSERT_EQ(player.localScale().x, c.scaleX);
    // The arrow is drawn pointing up: where its drawn up ends up on screen is where it points.
    const Vector3 drawnUp = (arrow.TransformPoint({0, 1, 0}) - arrow.TransformPoint({0, 0, 0})).normalized();
    const Vector3 toShop = (shop - arrow.position()).normalized();
    // A dot product of 0.995 between unit vectors is an angle of a little under 6 degrees.
    EXPECT_GT(Vector3::Dot(drawnUp, toShop), 0.995f) << c.axes.x << "," << c.axes.y;
  }
}

// The tutorial's own object stays, idle, when it was done in an earlier run; completing it in
// this run hides it together with the arrow.
// Seen from above: an animal standing lower on the screen than the character is in front of
// it, one standing higher is behind it. Where they overlap, the front one's pixels are what
// shows with both there; a coin lies on the ground under both.
class StandingScene : public GameplayWorld {
  // Stores the finished tutorial and one free animal before the scene loads, so that the restore
  // finds them.
  void BeforeLoad() override {
    Prefs::SetInt("TutorialShown", 1);
    Prefs::SetString("ANIMAL_JSON",
                     R"({"animals":[{"id":0,"prefabIndex":0,"position":{"x":3.0,"y":3.0,"z":0.0},)"
                     R"("isPicked":false,"voicePath":"","uniqueID":""}],"coins":[]})");
  }
};

TEST_F(StandingScene, WhatStandsLowerOnTheScreenIsDrawnInFront) {
  Frames(2);
  SceneObject* cat = Named("Cat");
  SceneObject* player = Named("Player");
  ASSERT_TRUE(cat && player);
  Offscreen off(540, 960);
  ASSERT_TRUE(off.ok());
  // Reads the screen colour at a world point, with one object's sprite switched off if asked. The
  // sprite is switched on again before returning, so each reading starts from the full scene.
  auto pixelAt = [&](Vector3 world, SceneObject* hidden) {
    if (hidden) hidden->GetComponent<SpriteRenderer>()->SetEnabled(false);
    for (int i = 0; i < 3; ++i) off.Render();
    const Vector3 s = Camera::main()->WorldToScreenPoint(world);
    Color32 c = off.ReadPixel(s.x, s.y);
    if (hidden) hidden->GetComponent<SpriteRenderer>()->SetEnabled(true);
    return c;
  };
  const Vector3 at = player->transform().position();
  struct Case {
    const char* what;
    Vector3 catOffset, overlap;  // from the character
    bool catInFront;
  };
  const Case cases[] = {
      {"the animal a little below: over the character's legs", {0, -0.45f, 0}, {0.15f, -0.38f, 0}, true},
      {"the animal a little above: under the character's head", {0, 0.45f, 0}, {0.15f, 0.38f, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No frame is stepped from here to the readings, so neither object moves between the three
    // pictures.
    cat->transform().SetPosition(at + c.catOffset);
    const Color32 both = pixelAt(at + c.overlap, nullptr);
    const Color32 catAlone = pixelAt(at + c.overlap, player);
    const Color32 playerAlone = pixelAt(at + c.overlap, cat);
    // If both sprites had the same colour at this point, the comparison below would hold whichever
    // was in front.
    ASSERT_NE(catAlone, playerAlone) << "no overlap to compare";
    EXPECT_EQ(both, c.catInFront ? catAlone : playerAlone);
  }
  // A coin lies under what stands; the bubbles and the jump's emoji float over it.
  const int standing = player->GetComponent<SpriteRenderer>()->sortingOrder;
  // With equal sorting orders, the order seen in the pictures must come from where the two stand.
  EXPECT_EQ(cat->GetComponent<SpriteRenderer>()->sortingOrder, standing);
  SceneObject* coin = Instantiate(ReferenceManager::instance->animalPrefabController->coinPrefab, at,
                                  Quaternion::identity());
  EXPECT_LT(coin->GetComponent<SpriteRenderer>()->sortingOrder, standing);
  // The jump's emoji is drawn at order -1, so staying below that keeps it over the character.
  EXPECT_LT(standing, -1);
}

// The field's tiles meet without a gap: inside the fence no pixel shows the camera's
// background, wherever the character stands, the middle and a corner of the field included.
TEST_F(StandingScene, TheFieldsTilesLeaveNoGapInsideTheFence) {
  Frames(1);
  Camera* cam = Camera::main();
  ASSERT_TRUE(cam);
  const Color32 background = Color32::From(cam->backgroundColor);
  Offscreen off(540, 960);
  ASSERT_TRUE(off.ok());
  for (Vector3 at : {Vector3{0, 0, -10}, Vector3{-4.1f, 3.9f, -10}, Vector3{5.2f, -5.3f, -10}}) {
    SCOPED_TRACE(at.x);
    // Just rendering follows, no frame, so the camera's follow doesn't pull it back to the
    // character.
    cam->transform().SetPosition(at);
    for (int i = 0; i < 3; ++i) off.Render();  // the tiles' pictures are made by now
    int gaps = 0;
    for (int y = 0; y < 960; y += 2)
      for (int x = 0; x < 540; x += 2) {
        // The camera is at z -10, so a depth of 10 reaches the ground at z 0.
        const Vector3 world = cam->ScreenToWorldPoint({float(x), float(y), 10});
        // Pixels beyond the ground's edge may rightly show the background, for example with the
        // camera near a corner, so they are left out of the count.
        if (std::fabs(world.x) < kGroundSize / 2 && std::fabs(world.y) < kGroundSize / 2 &&
            off.ReadPixel(float(x), float(y)) == background)
          ++gaps;
      }
    EXPECT_EQ(gaps, 0);
  }
}

class TutorialScene : public GameplayWorld {
 protected:
  void BeforeLoad() override {
    if (doneBefore) Prefs::SetInt("TutorialShown", 1);
  }
  bool doneBefore = false;
};
class TutorialDoneScene : public TutorialScene {
 protected:
  void SetUp() override {
    // Set before the base SetUp runs, because BeforeLoad reads the flag while the scene is being
    // prepared.
    doneBefore = true;
    TutorialScene::SetUp();
  }
};

TEST_F(TutorialScene, CompletingHidesTheArrowAndTheTutorial) {
  Frames(2);
  ASSERT_NE(Named("TutorialArrow"), nullptr);
  ASSERT_NE(Named("Tutorial"), nullptr);
  // Reaching the egg shop is what completes the tutorial, so the character is put straight onto
  // it.
  Named("Player")->transform().SetPosition(Named("EggShopZone")->transform().position());
  Frames(3);
  EXPECT_EQ(Named("TutorialArrow"), nullptr);
  EXPECT_EQ(Named("Tutorial"), nullptr);
  // Found when hidden objects are included, so the tutorial was hidden and not destroyed.
  ASSERT_NE(Named("Tutorial", true), nullptr);
  EXPECT_EQ(Prefs::GetInt("TutorialShown", 0), 1);
}

TEST_F(TutorialDoneScene, DoneBeforeHidesOnlyTheArrow) {
  Frames(2);
  EXPECT_EQ(Named("TutorialArrow"), nullptr);
  ASSERT_NE(Named("TutorialArrow", true), nullptr);
  // Unlike completing it in this run, which hides both objects.
  EXPECT_NE(Named("Tutorial"), nullptr) << "the tutorial object stays shown, idle";
}

}  // namespace
