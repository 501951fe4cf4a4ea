// Emoji bubbles over the free animals: start, rise, follow, stop and their log lines.
#include <cmath>
#include <string>
#include <vector>

#include "Scripts/AnimalEmojiManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Offscreen.h"
#include "engine/render/SpriteRenderer.h"
#include "scenes/ArtEmoji.h"
#include "engine/storage/Prefs.h"
#include "support/GameplayWorld.h"
#include "support/World.h"

namespace {

constexpr const char* kRise = "💫 Emoji animating on ";

class EmojiTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    SceneObject* host = SceneObject::Create("EmojiManager");
    manager = host->AddComponent<AnimalEmojiManager>();
    manager->emojiSprites = EmojiSprites();
    cat = SceneObject::Create("Cat");
    cat->transform().SetPosition({2, 1, 0});
  }

  // Short, fixed waits so that a rise comes at a known frame.
  void FixedWaits(float start, float between) {
    manager->startDelay = start;
    manager->minDelayBetweenEmojis = manager->maxDelayBetweenEmojis = between;
  }

  SceneObject* Bubble(const std::string& animal = "Cat") const {
    Transform* t = manager->transform().Find("Emoji_" + animal);
    return t ? &t->gameObject() : nullptr;
  }
  SpriteRenderer* BubbleRenderer() const { return Bubble() ? Bubble()->GetComponent<SpriteRenderer>() : nullptr; }
  bool Shown() const { return BubbleRenderer() && BubbleRenderer()->enabled(); }
  float Height() const { return Bubble()->transform().position().y - cat->transform().position().y; }

  // Steps frames until a rise begins; returns the game time at that frame, or -1.
  double UntilRise(LogCapture& log, double dt = kStep, double limit = 30) {
    int before = log.Count(kRise);
    double end = Time::time + limit;
    while (Time::time < end) {
      Frames(1, dt);
      if (log.Count(kRise) > before) return Time::time;
    }
    return -1;
  }

  AnimalEmojiManager* manager = nullptr;
  SceneObject* cat = nullptr;
};

TEST_F(EmojiTest, StartMakesOneHiddenBubbleAboveTheAnimal) {
  LogCapture log;
  manager->StartSpawningOnAnimal(cat);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"🎯 Starting emoji on Cat at position (2.00, 1.00, 0.00)"});

  SceneObject* bubble = Bubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->transform().parent(), &manager->transform());
  auto* r = bubble->GetComponent<SpriteRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->enabled());
  EXPECT_EQ(r->sortingOrder, 0);
  EXPECT_EQ(r->sprite, manager->emojiSprites.front());
  EXPECT_EQ(bubble->transform().localScale(), (Vector3{0.15f, 0.15f, 1}));
  EXPECT_EQ(bubble->transform().position(), (Vector3{2, 1.5f, 0}));

  manager->StartSpawningOnAnimal(cat);
  EXPECT_EQ(log.lines().back().text, "ℹ️ Emoji already active on Cat");
  int bubbles = 0;
  for (auto& o : Engine::Get().objects()) bubbles += o->name == "Emoji_Cat";
  EXPECT_EQ(bubbles, 1);
}

TEST_F(EmojiTest, MissingAnimalIsAnErrorAndMakesNothing) {
  Ref<SceneObject> gone(SceneObject::Create("Gone"));
  Destroy(gone);
  Frames(1);
  LogCapture log;
  manager->StartSpawningOnAnimal(gone.get());  // a destroyed animal reads as absent
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_EQ(log.lines()[0].text, "❌ Cannot start spawning: animal is null");
  EXPECT_EQ(manager->transform().childCount(), 0);
}

TEST_F(EmojiTest, StopDestroysTheBubbleAndIsQuietWhenOff) {
  LogCapture log;
  manager->StopSpawningOnAnimal(cat);
  manager->StopSpawningOnAnimal(nullptr);
  EXPECT_TRUE(log.lines().empty());

  manager->StartSpawningOnAnimal(cat);
  log.Clear();
  manager->StopSpawningOnAnimal(cat);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"🛑 Stopping emoji on Cat"});
  Frames(1);
  EXPECT_EQ(Bubble(), nullptr);
  manager->StopSpawningOnAnimal(cat);
  EXPECT_EQ(log.lines().size(), 1u);

  // Off, nothing rises any more.
  Seconds(10);
  EXPECT_EQ(log.Count(kRise), 0);
}

TEST_F(EmojiTest, RiseLogsItsHeightsAsPlainNumbers) {
  cat->transform().SetPosition({0, 0, 0});
  LogCapture log;
  manager->StartSpawningOnAnimal(cat);
  ASSERT_GT(UntilRise(log), 0);
  EXPECT_EQ(log.lines().back().text, "💫 Emoji animating on Cat from 0.5 to 3.5");

  cat->transform().SetPosition({0, 1.25f, 0});
  ASSERT_GT(UntilRise(log), 0);
  EXPECT_EQ(log.lines().back().text, "💫 Emoji animating on Cat from 1.75 to 4.75");
}

// The rise eases out: 1 - (1 - t)^2 of the distance, starting at the resting height.
TEST_F(EmojiTest, RiseHeightsFollowTheEaseOut) {
  constexpr double dt = 0.125;  // 8 frames per rise, exactly
  FixedWaits(0.25f, 0.25f);
  manager->StartSpawningOnAnimal(cat);
  LogCapture log;
  ASSERT_GT(UntilRise(log, dt), 0);

  struct Case {
    int frame;  // frames after the one in which the rise began
    float height;
  };
  const Case cases[] = {{0, 0.5f}, {2, 1.8125f}, {4, 2.75f}, {6, 3.3125f}, {7, 3.453125f}};
  int at = 0;
  for (const Case& c : cases) {
    Frames(c.frame - at, dt);
    at = c.frame;
    SCOPED_TRACE(c.frame);
    EXPECT_TRUE(Shown());
    EXPECT_NEAR(Height(), c.height, 1e-5);
  }
  // The step that reaches the full duration hides the bubble instead of lifting it.
  Frames(1, dt);
  EXPECT_FALSE(Shown());
  EXPECT_NEAR(Height(), 0.5f, 1e-5);
}

TEST_F(EmojiTest, HalfwayThroughADefaultRiseIsThreeQuartersUp) {
  constexpr double dt = 0.125;
  FixedWaits(0.25f, 0.25f);  // the rise itself keeps its defaults: 1 s, 3 units
  manager->StartSpawningOnAnimal(cat);
  LogCapture log;
  ASSERT_GT(UntilRise(log, dt), 0);
  Frames(4, dt);
  EXPECT_NEAR(Height() - 0.5f, 2.25f, 1e-5);
}

TEST_F(EmojiTest, BubbleFollowsAMovingAnimalHiddenAndRising) {
  constexpr double dt = 0.125;
  FixedWaits(1, 1);
  manager->StartSpawningOnAnimal(cat);
  Frames(1, dt);
  cat->transform().SetPosition({-3, 4, 0});
  Frames(1, dt);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Bubble()->transform().position(), (Vector3{-3, 4.5f, 0}));

  LogCapture log;
  ASSERT_GT(UntilRise(log, dt), 0);
  Frames(2, dt);
  float before = Height();
  cat->transform().SetPosition({5, -2, 0});  // kicked away mid-rise
  Frames(1, dt);
  EXPECT_TRUE(Shown());
  EXPECT_FLOAT_EQ(Bubble()->transform().position().x, 5);
  EXPECT_GT(Height(), before);  // still climbing, measured from the animal's new place
  EXPECT_LT(Height(), 3.5f);
}

// With the defaults the first rise comes 3 to 5 s after the start and the next one 2 to 4 s
// after the previous one ended (each rise lasts about 1 s).
TEST_F(EmojiTest, DefaultTimingOverManySeeds) {
  const double slack = 3 * kStep;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Random::InitState(seed);
    SceneObject* animal = SceneObject::Create("Dog" + std::to_string(seed));
    LogCapture log;
    double t0 = Time::time;
    manager->StartSpawningOnAnimal(animal);
    double first = UntilRise(log);
    ASSERT_GT(first, 0);
    EXPECT_GE(first - t0, 3 - 1e-6);
    EXPECT_LE(first - t0, 5 + slack);
    double second = UntilRise(log);
    ASSERT_GT(second, 0);
    EXPECT_GE(second - first, 1 + 2 - 1e-6);
    EXPECT_LE(second - first, 1 + 4 + slack);
    manager->StopSpawningOnAnimal(animal);
  }
}

TEST_F(EmojiTest, NoPicturesMeansNoRiseAndNoLines) {
  manager->emojiSprites.clear();
  LogCapture log;
  manager->StartSpawningOnAnimal(cat);
  ASSERT_NE(Bubble(), nullptr);
  EXPECT_EQ(BubbleRenderer()->sprite, nullptr);
  for (int i = 0; i < 60 * 12; ++i) {
    Frames(1);
    ASSERT_FALSE(Shown());
  }
  EXPECT_EQ(log.lines().size(), 1u);  // only the starting line
}

TEST_F(EmojiTest, SetEmojiScaleReachesEveryBubbleAndLaterRises) {
  constexpr double dt = 0.125;
  FixedWaits(0.25f, 0.25f);
  SceneObject* dog = SceneObject::Create("Dog");
  manager->StartSpawningOnAnimal(cat);
  manager->StartSpawningOnAnimal(dog);
  manager->SetEmojiScale(0.3f);
  for (const char* name : {"Cat", "Dog"})
    EXPECT_EQ(Bubble(name)->transform().localScale(), (Vector3{0.3f, 0.3f, 1})) << name;

  LogCapture log;
  ASSERT_GT(UntilRise(log, dt), 0);
  EXPECT_EQ(Bubble()->transform().localScale(), (Vector3{0.3f, 0.3f, 1}));

  manager->StopSpawningOnAnimal(cat);
  manager->StartSpawningOnAnimal(cat);
  Frames(1, dt);
  EXPECT_EQ(Bubble()->transform().localScale(), (Vector3{0.3f, 0.3f, 1}));
}

// An animal picked up mid-rise and put down again: the old rise must leave the new bubble and
// its record alone, and the new loop starts over with its start delay.
TEST_F(EmojiTest, PickUpMidRiseThenDropStartsAFreshBubble) {
  constexpr double dt = 0.125;
  FixedWaits(1, 1);
  manager->StartSpawningOnAnimal(cat);
  LogCapture log;
  ASSERT_GT(UntilRise(log, dt), 0);
  Frames(2, dt);
  ASSERT_TRUE(Shown());

  manager->StopSpawningOnAnimal(cat);
  Frames(1, dt);
  EXPECT_EQ(Bubble(), nullptr);
  double dropped = Time::time;
  manager->StartSpawningOnAnimal(cat);
  SceneObject* fresh = Bubble();
  ASSERT_NE(fresh, nullptr);

  // The old rise would still be running for 5 more frames: the new bubble stays hidden at
  // its resting place all the while, and no error is written.
  for (int i = 0; i < 8; ++i) {
    Frames(1, dt);
    ASSERT_EQ(Bubble(), fresh);
    EXPECT_FALSE(Shown()) << i;
    EXPECT_NEAR(Height(), 0.5f, 1e-5) << i;
  }
  double next = UntilRise(log, dt);
  ASSERT_GT(next, 0);
  EXPECT_NEAR(next - dropped, 2.0, 1e-6);  // start delay + one wait
  for (auto& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;

  // And that rise runs its whole course on the new record.
  Frames(4, dt);
  EXPECT_TRUE(Shown());
  EXPECT_NEAR(Height(), 2.75f, 1e-5);
}

// An animal that is gone loses its entry; its rise ends and its bubble is hidden, and the
// same name can start afresh on another animal.
TEST_F(EmojiTest, AnimalDestroyedMidRiseIsDroppedCleanly) {
  constexpr double dt = 0.125;
  FixedWaits(0.25f, 0.25f);
  manager->StartSpawningOnAnimal(cat);
  LogCapture log;
  ASSERT_GT(UntilRise(log, dt), 0);
  Frames(1, dt);
  SceneObject* oldBubble = Bubble();
  ASSERT_TRUE(Shown());

  Destroy(cat);
  Frames(2, dt);
  EXPECT_FALSE(oldBubble->GetComponent<SpriteRenderer>()->enabled());
  int rises = log.Count(kRise);
  Frames(40, dt);
  EXPECT_EQ(log.Count(kRise), rises);

  cat = SceneObject::Create("Cat");
  manager->StartSpawningOnAnimal(cat);
  EXPECT_TRUE(log.Contains("🎯 Starting emoji on Cat"));
  EXPECT_FALSE(log.Contains("already active"));
  ASSERT_GT(UntilRise(log, dt), 0);
}

TEST(EmojiArt, SpritesAreGlyphsOfTheEmojiFont) {
  SpriteRegistry::Clear();
  std::vector<SpriteRef> sprites = EmojiSprites();
  ASSERT_GE(sprites.size(), 4u);
  for (const SpriteRef& s : sprites) {
    ASSERT_EQ(s->shapes.size(), 1u) << s->name;
    EXPECT_EQ(s->shapes[0].kind, SpriteShape::Kind::Emoji) << s->name;
    EXPECT_FALSE(s->shapes[0].text.empty()) << s->name;
    EXPECT_EQ(SpriteRegistry::Get(s->name), s);
  }
  SpriteRegistry::Clear();
}

// Every picture is a glyph the emoji font has: drawn, it differs from what the renderer shows
// for a code point the font lacks (a lettered disc).
class EmojiArtRender : public WorldTest {};

TEST_F(EmojiArtRender, EveryGlyphIsInTheFont) {
  SpriteRegistry::Clear();
  SceneObject* camObject = SceneObject::Create("Camera");
  camObject->tag = "MainCamera";
  camObject->transform().SetPosition({0, 0, -10});
  camObject->AddComponent<Camera>()->orthographicSize = 5;
  auto* r = SceneObject::Create("Shown")->AddComponent<SpriteRenderer>();
  r->transform().SetLocalScale({0.5f, 0.5f, 1});
  Offscreen off(200, 200);
  ASSERT_TRUE(off.ok());
  auto draw = [&](SpriteRef s) {
    r->sprite = std::move(s);
    off.Render();
    return off.Pixels();
  };
  for (const SpriteRef& s : EmojiSprites()) {
    SCOPED_TRACE(s->name);
    Sprite missing = *s;
    missing.shapes[0].text = "\uE000";  // private use: in no font
    std::vector<uint8_t> fallback = draw(std::make_shared<Sprite>(missing));
    std::vector<uint8_t> glyph = draw(s);
    ASSERT_EQ(glyph.size(), fallback.size());
    size_t differ = 0;
    for (size_t i = 0; i < glyph.size(); i += 4)
      differ += glyph[i] != fallback[i] || glyph[i + 1] != fallback[i + 1] || glyph[i + 2] != fallback[i + 2];
    EXPECT_GT(differ, glyph.size() / 4 / 50);
  }
  SpriteRegistry::Clear();
}

// ---------------------------------------------------------------- in the real scene

class EmojiScene : public GameplayWorld {
  void BeforeLoad() override {
    Prefs::SetString("ANIMAL_JSON",
                     R"({"animals":[{"id":0,"prefabIndex":0,"position":{"x":3.0,"y":2.0,"z":0.0},)"
                     R"("isPicked":false,"voicePath":"","uniqueID":""}],"coins":[]})");
  }
};

TEST_F(EmojiScene, RestoredFreeAnimalShowsRisingEmojiFromTheFont) {
  LogCapture log;
  Frames(1);
  auto* manager = Find<AnimalEmojiManager>();
  ASSERT_NE(manager, nullptr);
  ASSERT_FALSE(manager->emojiSprites.empty());
  EXPECT_EQ(manager->emojiSprites[0]->shapes[0].kind, SpriteShape::Kind::Emoji);
  EXPECT_TRUE(log.Contains("🎯 Starting emoji on Cat at position (3.00, 2.00, 0.00)"));
  Transform* bubble = manager->transform().Find("Emoji_Cat");
  ASSERT_NE(bubble, nullptr);

  // The scene's own heights: a bubble starts at the top of the animal's head and rises about
  // an emoji's height, so that it reads as the animal's.
  EXPECT_FLOAT_EQ(manager->startYOffset, 0.8f);
  EXPECT_FLOAT_EQ(manager->moveDistance, 0.6f);
  Seconds(5.1);
  EXPECT_TRUE(log.Contains("💫 Emoji animating on Cat from 2.8 to 3.4"));
}

}  // namespace
