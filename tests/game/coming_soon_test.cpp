// The coming-soon zones of the gameplay scene and the one label they share: the float-up, hold
// and fade of a show, the zone's guard, and one zone taking the label over from another.
#include <string>

#include "Scripts/ComingSoon.h"
#include "Scripts/GameManager.h"
#include "Scripts/ReferenceManager.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "support/GameplayWorld.h"

namespace {

class ComingSoonScene : public GameplayWorld {
 protected:
  void SetUp() override {
    GameplayWorld::SetUp();
    Frames(1);
    label = ReferenceManager::instance->gameManager->comingSoonText.get();
    ASSERT_TRUE(label);
    rest = Rect().anchoredPosition;
  }
  RectTransform& Rect() const { return *label->GetComponent<RectTransform>(); }
  float Alpha() const { return label->GetComponent<CanvasGroup>()->alpha; }
  float Rise() const { return Rect().anchoredPosition.y - rest.y; }
  bool Shown() const { return label->activeInHierarchy(); }
  static ComingSoon& Zone(const char* name) { return *Named(name)->GetComponent<ComingSoon>(); }
  static Collider2D& PlayerBody() { return *Named("Player")->GetComponent<Collider2D>(); }
  void ExpectAtRest() const {
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Rect().anchoredPosition, rest);
    EXPECT_EQ(Alpha(), 1);
  }

  SceneObject* label = nullptr;
  Vector2 rest;
};

TEST_F(ComingSoonScene, WalkingInFloatsTheLabelUpHoldsItFadesItAndLeavesItAtRest) {
  ExpectAtRest();
  // Walk onto the stall: the trigger comes with the next physics step.
  Named("Player")->transform().SetPosition(Named("ShopZone1")->transform().position());
  Frames(2);
  ASSERT_TRUE(Shown());
  Seconds(0.55);
  EXPECT_NEAR(Rise(), 150, 0.01);  // risen in 0.5 s
  EXPECT_EQ(Alpha(), 1);
  Seconds(0.4);
  EXPECT_NEAR(Rise(), 150, 0.01);  // held
  EXPECT_EQ(Alpha(), 1);
  Seconds(0.2);
  EXPECT_GT(Alpha(), 0);  // fading
  EXPECT_LT(Alpha(), 1);
  Seconds(0.2);
  ExpectAtRest();
}

TEST_F(ComingSoonScene, InOutAndInAgainWithinAShowGivesOneShowThenTheNextEntryShowsAgain) {
  ComingSoon& zone = Zone("ShopZone2");
  zone.OnTriggerEnter2D(PlayerBody());
  Seconds(0.6);
  zone.OnTriggerExit2D(PlayerBody());
  zone.OnTriggerEnter2D(PlayerBody());
  Frames(1);
  EXPECT_NEAR(Rise(), 150, 0.01);  // not started again from the bottom
  Seconds(0.75);
  ExpectAtRest();
  zone.OnTriggerEnter2D(PlayerBody());
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(zone.animating());
}

TEST_F(ComingSoonScene, OnlyTheCharacterShowsTheLabel) {
  auto* other = SceneObject::Create("Ball");
  auto* body = other->AddComponent<CircleCollider2D>();
  Zone("ShopZone1").OnTriggerEnter2D(*body);
  Frames(2);
  ExpectAtRest();
}

TEST_F(ComingSoonScene, AZoneEnteredDuringAnothersShowTakesTheLabelOver) {
  ComingSoon& first = Zone("ShopZone1");
  ComingSoon& second = Zone("ShopZone2");
  first.OnTriggerEnter2D(PlayerBody());
  Seconds(0.8);
  second.OnTriggerEnter2D(PlayerBody());
  EXPECT_EQ(Rect().anchoredPosition, rest);  // the second show starts from the bottom
  EXPECT_FALSE(first.animating());
  // When the first show would have faded and hidden the label, the second one still holds it.
  Seconds(0.6);
  EXPECT_TRUE(Shown());
  EXPECT_NEAR(Rise(), 150, 0.01);
  EXPECT_EQ(Alpha(), 1);
  Seconds(0.75);
  ExpectAtRest();
  // The first zone's guard went with its show: it can show the label again.
  first.OnTriggerEnter2D(PlayerBody());
  EXPECT_TRUE(Shown());
}

}  // namespace
