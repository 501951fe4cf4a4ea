// The tutorial arrow: its turn and bob, and the stored flag that ends it for good.
#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "Scripts/EggShop.h"
#include "Scripts/TutorialNavigation.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/storage/Prefs.h"
#include "support/Run.h"
#include "support/World.h"

namespace {

// Builds a small physics world around the egg shop's trigger zone and checks how the arrow moves
// and when the tutorial ends. SetUp opens a preferences store in a temporary directory, and each
// test then calls Build, which fills the shared object pointers, before stepping frames.
// Completion runs from a body entering the zone, through EggShop's tutorialArrow, to
// TutorialNavigation and the stored flag. Tests that build again call Engine::Reset first while
// the store carries the flag across, and the pointers from the earlier Build must not be used
// after that.
class TutorialTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Prefs::Open(Db());
  }
  void TearDown() override {
    Engine::Reset();
    Prefs::Close();
    WorldTest::TearDown();
  }
  std::string Db() const { return dir.path + "/prefs.db"; }
  // Reads the flag from the database file rather than from the open store, so a value that was set
  // but not flushed doesn't count. An absent key and a value that isn't an int both come back as
  // nullopt.
  std::optional<int> FlushedFlag() const {
    auto v = Prefs::ReadFlushed(Db(), "TutorialShown");
    const int* i = v ? std::get_if<int>(&*v) : nullptr;
    return i ? std::optional<int>(*i) : std::nullopt;
  }

  // The egg shop at (5, 5), the character at the origin, the tutorial with its arrow.
  void Build(bool withTarget = true, bool withArrow = true) {
    Engine::Get().BeginBuild();
    shop = SceneObject::Create("EggShopZone");
    shop->transform().SetPosition({5, 5, 0});
    auto* zone = shop->AddComponent<BoxCollider2D>();
    zone->SetSize({2, 2});
    zone->SetIsTrigger(true);
    player = Body("Player", "Player");
    tutorialObject = SceneObject::Create("Tutorial");
    arrow = SceneObject::Create("Arrow", &tutorialObject->transform());
    // The parent stays at the origin, so this local position is also the world position. The
    // expected angles and the bob's centre height of 2 both depend on it.
    arrow->transform().SetLocalPosition({0, 2, 0});
    tutorial = tutorialObject->AddComponent<TutorialNavigation>();
    if (withTarget) tutorial->target = shop;
    if (withArrow) tutorial->arrow = arrow;
    shop->AddComponent<EggShop>()->tutorialArrow = tutorial;
    Engine::Get().EndBuild();
  }
  SceneObject* Body(const std::string& name, const std::string& tag) {
    auto* o = SceneObject::Create(name);
    o->tag = tag;
    o->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    o->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    return o;
  }
  // Jumps to the centre of the zone as Build places it, so it works only while the shop is still
  // at (5, 5).
  void Enter(SceneObject* who) {
    who->transform().SetPosition({5, 5, 0});
    Frames(2);
  }

  TempDir dir;
  SceneObject* shop = nullptr;
  SceneObject* player = nullptr;
  SceneObject* tutorialObject = nullptr;
  SceneObject* arrow = nullptr;
  TutorialNavigation* tutorial = nullptr;
};

TEST_F(TutorialTest, ArrowTurnsTowardsTheTarget) {
  // The angle is that of the offset from the arrow at (0, 2), less 90 degrees because the arrow is
  // drawn pointing up. For (3, 5) the offset is (3, 3), which is 45 degrees; 45 - 90 = -45, read
  // back as 315.
  struct Case {
    Vector3 target;
    float z;  // world angle, 0..360
  } cases[] = {
      {{0, 7, 0}, 0},    // straight above: the arrow keeps its drawn orientation
      {{5, 2, 0}, 270},  // straight right: turned clockwise by 90 degrees
      {{-4, 2, 0}, 90},
      {{0, -3, 0}, 180},
      {{3, 5, 0}, 315},
  };
  Build();
  tutorial->floatHeight = 0;  // keeps the arrow at (0, 2)
  Frames(1);
  for (const Case& c : cases) {
    shop->transform().SetPosition(c.target);
    Frames(1);
    EXPECT_NEAR(arrow->transform().eulerAngles().z, c.z, 0.01f) << c.target.x << "," << c.target.y;
  }
}

TEST_F(TutorialTest, ArrowBobsAboutItsPlacedHeight) {
  Build();
  Frames(1);
  float timer = Time::deltaTime * 3, lo = 10, hi = -10;  // the first frame has bobbed already
  // The loop has to run past the sine's trough at 3π/2, about 1.57 s at 3 radians per second, or
  // lo would not get down to 1.7.
  for (int i = 0; i < 150; ++i) {
    Frames(1);
    timer += Time::deltaTime * 3;
    const Vector3 p = arrow->transform().localPosition();
    EXPECT_NEAR(p.y, 2 + 0.3f * std::sin(timer), 1e-4f);
    EXPECT_EQ(p.x, 0);
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  EXPECT_NEAR(lo, 1.7f, 0.01f);
  EXPECT_NEAR(hi, 2.3f, 0.01f);

  Time::timeScale = 0;
  const float y = arrow->transform().localPosition().y;
  // Level with the arrow wherever the bob stopped, so the direction is exactly right. The shop was
  // above that height before, so 270 can only come from a turn made while time stands still.
  shop->transform().SetPosition({5, y, 0});
  Frames(5);
  EXPECT_EQ(arrow->transform().localPosition().y, y) << "no bobbing without time";
  EXPECT_NEAR(arrow->transform().eulerAngles().z, 270, 0.01f) << "but it still turns";
}

TEST_F(TutorialTest, EnteringTheEggShopEndsTheTutorialForGood) {
  Build();
  Frames(1);
  EXPECT_TRUE(arrow->activeInHierarchy());
  // Has the same body and collider as the character and differs only in name and tag.
  Enter(Body("Cat", "Untagged"));
  EXPECT_TRUE(arrow->activeInHierarchy()) << "only the character completes it";
  EXPECT_EQ(FlushedFlag(), std::nullopt);

  Enter(player);
  EXPECT_EQ(FlushedFlag(), 1) << "flushed at once, so it survives a crash";
  EXPECT_FALSE(arrow->activeSelf());
  EXPECT_FALSE(tutorialObject->activeSelf());

  // Completing again writes nothing.
  Prefs::DeleteKey("TutorialShown");
  // Without this flush the file would still hold the 1 from the first completion.
  Prefs::Save();
  // Leaves the zone for two frames so that the next Enter is a new entry.
  player->transform().SetPosition({0, 0, 0});
  Frames(2);
  Enter(player);
  EXPECT_EQ(FlushedFlag(), std::nullopt);
  EXPECT_FALSE(Prefs::HasKey("TutorialShown"));
}

TEST_F(TutorialTest, FlagSurvivesAReopenOfTheStore) {
  Build();
  Frames(1);
  Enter(player);
  Engine::Reset();
  Prefs::Close();  // drops whatever was not flushed
  Prefs::Open(Db());
  EXPECT_EQ(Prefs::GetInt("TutorialShown", 0), 1);

  Build();
  Frames(3);
  EXPECT_FALSE(arrow->activeSelf()) << "done earlier: no arrow";
  EXPECT_TRUE(tutorialObject->activeSelf()) << "the tutorial itself stays, idle";
  const Quaternion still = arrow->transform().rotation();
  // A running arrow would turn to follow this move.
  shop->transform().SetPosition({-5, 0, 0});
  Frames(3);
  EXPECT_EQ(arrow->transform().rotation(), still);
}

TEST_F(TutorialTest, OnlyTheValueOneMeansDone) {
  struct Case {
    int stored;
    bool arrowShown;
  } cases[] = {{0, true}, {2, true}, {-1, true}, {1, false}};
  for (const Case& c : cases) {
    Engine::Reset();
    // Stored before Build, so the tutorial finds the value when it starts.
    Prefs::SetInt("TutorialShown", c.stored);
    Build();
    arrow->SetActive(false);  // Start shows it again while the tutorial runs
    Frames(1);
    EXPECT_EQ(arrow->activeSelf(), c.arrowShown) << c.stored;
    if (c.arrowShown) {
      Enter(player);
      EXPECT_EQ(FlushedFlag(), 1) << c.stored;
    }
  }
}

TEST_F(TutorialTest, MissingTargetOrArrowStillCompletes) {
  struct Case {
    bool target, arrow;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    Engine::Reset();
    // Removes the 1 flushed by the previous case, which would otherwise satisfy the check below by
    // itself.
    Prefs::DeleteKey("TutorialShown");
    Prefs::Save();
    // Both objects exist in either case and only the tutorial's reference is left out, so the
    // arrow's transform can still be read.
    Build(c.target, c.arrow);
    Frames(5);
    EXPECT_EQ(arrow->transform().localPosition(), (Vector3{0, 2, 0})) << "neither turns nor bobs";
    EXPECT_EQ(arrow->transform().rotation(), Quaternion::identity());
    Enter(player);
    EXPECT_EQ(FlushedFlag(), 1);
    EXPECT_FALSE(tutorialObject->activeSelf());
  }
}

}  // namespace
