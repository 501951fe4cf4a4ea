// Coin pick-up: a touched coin flies to the character, pays once, takes its record out of the
// animal document and switches off.
#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/AnimalPrefabController.h"
#include "Scripts/CoinCollect.h"
#include "Scripts/CoinManager.h"
#include "Scripts/GlobleData.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/SoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Text.h"
#include "support/GameplayWorld.h"
#include "support/Run.h"
#include "support/World.h"

namespace {

constexpr int kCoinId = 77;

class CoinPickupTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(Prefs::Open(dir.path + "/prefs.db"));
    Prefs::SetInt("first_time_reward", 1);  // no starting grant: the balance is what coins pay

    SceneObject* services = SceneObject::Create("Services");
    wallet = services->AddComponent<CoinManager>();
    sfx = services->AddComponent<AudioSource>();
    sound = services->AddComponent<SoundManager>();
    sound->sfxSource = sfx;
    sound->coinCollectSound = AudioClip::Create("coin", 44100 * 2, 1, 44100);

    // The roster only keeps the document here: its start (the restore) is left out.
    SceneObject* animals = SceneObject::Create("Animals");
    roster = animals->AddComponent<AnimalPrefabController>();
    roster->SetEnabled(false);
    roster->saveData.coins = std::vector<CoinPopupData>{{1, {}, 0, false}, {kCoinId, {}, 0, false}};
    registry = services->AddComponent<ReferenceManager>();
    registry->animalPrefabController = roster;

    player = SceneObject::Create("Player");
    player->tag = "Player";
    player->transform().SetPosition({10, 0, 0});
    player->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    player->AddComponent<CircleCollider2D>()->SetRadius(0.5f);

    coinObject = SceneObject::Create("Coin");
    auto* trigger = coinObject->AddComponent<CircleCollider2D>();
    trigger->SetRadius(0.3f);
    trigger->SetIsTrigger(true);
    coin = coinObject->AddComponent<CoinCollect>();
    coin->SetID(kCoinId);
    Frames(1);
  }
  void TearDown() override {
    Prefs::Close();
    WorldTest::TearDown();
  }

  // A touch handed straight to the coin, with the character's collider kept out of the
  // physics world so that the flight's own overlaps do not touch it again.
  void Touch(SceneObject* by) {
    auto* c = by->GetComponent<Collider2D>();
    c->SetEnabled(false);
    coin->OnTriggerEnter2D(*c);
  }
  Vector3 CoinAt() const { return coinObject->transform().position(); }
  // The coin's record has left the document.
  bool Collected() const {
    for (const CoinPopupData& r : *roster->saveData.coins)
      if (r.coinId == kCoinId) return false;
    return true;
  }
  int Balance() const { return GlobleData::Coin(); }

  TempDir dir;
  CoinManager* wallet = nullptr;
  AudioSource* sfx = nullptr;
  SoundManager* sound = nullptr;
  AnimalPrefabController* roster = nullptr;
  ReferenceManager* registry = nullptr;
  SceneObject* player = nullptr;
  SceneObject* coinObject = nullptr;
  CoinCollect* coin = nullptr;
};

TEST_F(CoinPickupTest, RestingCoinWaitsForThePlayerTag) {
  SceneObject* other = SceneObject::Create("Ball");
  other->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  other->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
  other->transform().SetPosition({0.2f, 0, 0});  // overlapping the coin
  Seconds(1);
  EXPECT_EQ(CoinAt(), (Vector3{0, 0, 0}));
  EXPECT_TRUE(coinObject->activeSelf());
  EXPECT_FALSE(Collected());
  EXPECT_EQ(Balance(), 0);
}

// The whole road through the physics world: walking onto the coin starts the flight, and the
// coin pays 12 once, plays its sound, takes its record out and switches off.
TEST_F(CoinPickupTest, TouchedCoinFliesPaysOnceAndSwitchesOff) {
  // Close enough that the coin's arc stays inside the character's collider all the way.
  player->transform().SetPosition({0.3f, 0, 0});
  while (CoinAt() == Vector3{0, 0, 0} && Time::time < 1) Frames(1);
  ASSERT_NE(CoinAt(), (Vector3{0, 0, 0}));
  double touched = Time::time - Time::deltaTime;  // the touch came in this frame's physics step
  while (coinObject->activeSelf() && Time::time < touched + 2) Frames(1);

  EXPECT_FALSE(coinObject->activeSelf());
  EXPECT_LE(Time::time - touched, 0.5 + 1e-6);
  EXPECT_EQ(Balance(), CoinCollect::kCoinValue);
  EXPECT_EQ(wallet->Get_Coins(), 12);
  EXPECT_EQ(sfx->oneShotCount(), 1);
  EXPECT_TRUE(Collected());
  EXPECT_EQ(*roster->saveData.coins, (std::vector<CoinPopupData>{{1, {}, 0, false}}));  // the other stays
  EXPECT_TRUE(Prefs::HasKey("ANIMAL_JSON"));  // the document was saved

  // Switched off, it takes no more frames or touches.
  player->transform().SetPosition({5, 5, 0});
  Frames(5);
  player->transform().SetPosition(CoinAt());
  Seconds(1);
  EXPECT_EQ(Balance(), 12);
  EXPECT_EQ(sfx->oneShotCount(), 1);
}

TEST_F(CoinPickupTest, CoinFollowsTheCharacterAndArrivesInHalfASecond) {
  player->transform().SetPosition({3, 0, 0});
  Touch(player);
  double touched = Time::time;
  Vector3 walk{0, 0, 0};
  while (coinObject->activeSelf() && Time::time < touched + 2) {
    walk += Vector3{0.1f, 0.05f, 0};  // walking away at 6 units a second
    player->transform().SetPosition(Vector3{3, 0, 0} + walk);
    Frames(1);
  }
  EXPECT_FALSE(coinObject->activeSelf());
  EXPECT_LE(Time::time - touched, 0.5 + 1e-6);
  EXPECT_LT(Vector3::Distance(CoinAt(), player->transform().position()), CoinCollect::kCollectDistance);
  EXPECT_EQ(Balance(), 12);
}

// At half the flight the smoothstep is one half: the coin is at the curve's midpoint.
TEST_F(CoinPickupTest, HalfwayTheCoinIsAtTheCurvesMidpoint) {
  player->transform().SetPosition({2, 0, 0});
  Touch(player);
  Frames(2, 0.125);  // t = 2 per second * 0.25 s = 0.5
  Vector3 start{0, 0, 0}, end{2, 0, 0};
  Vector3 control = (start + end) / 2 + Vector3{0, 1.5f, 0};
  Vector3 mid = (start + control * 2 + end) / 4;
  EXPECT_NEAR(CoinAt().x, mid.x, 1e-5);
  EXPECT_NEAR(CoinAt().y, mid.y, 1e-5);
  EXPECT_TRUE(coinObject->activeSelf());
}

// With the time scale at 0 the flight stands still, so the coin stays at its start point and
// the distance rule alone decides: exactly 0.25 away is not yet close enough.
TEST_F(CoinPickupTest, CollectDistanceBoundary) {
  struct Case {
    float distance;
    bool collected;
  };
  const Case cases[] = {{0.3f, false}, {0.25f, false}, {0.2499f, true}, {0.1f, true}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    coinObject->SetActive(true);
    if (Collected()) roster->saveData.coins->push_back({kCoinId, {}, 0, false});
    coinObject->transform().SetPosition({0, 0, 0});
    player->transform().SetPosition({0, c.distance, 0});
    Time::timeScale = 0;
    int before = Balance();
    Touch(player);
    Frames(10);
    EXPECT_EQ(CoinAt(), (Vector3{0, 0, 0}));
    EXPECT_EQ(!coinObject->activeSelf(), c.collected);
    EXPECT_EQ(Collected(), c.collected);
    EXPECT_EQ(Balance() - before, c.collected ? 12 : 0);
    Time::timeScale = 1;
  }
}

TEST_F(CoinPickupTest, TimeScaleZeroFreezesAFlight) {
  player->transform().SetPosition({3, 0, 0});
  Touch(player);
  Frames(6);
  Vector3 frozenAt = CoinAt();
  ASSERT_NE(frozenAt, (Vector3{0, 0, 0}));
  Time::timeScale = 0;
  Frames(120);
  EXPECT_EQ(CoinAt(), frozenAt);
  EXPECT_TRUE(coinObject->activeSelf());
  Time::timeScale = 1;
  Seconds(0.5);
  EXPECT_FALSE(coinObject->activeSelf());
  EXPECT_EQ(Balance(), 12);
}

// The coin's arc may carry it out of the character's collider and back in: that is the same
// character, not a new touch, so the flight goes on and still ends within half a second.
TEST_F(CoinPickupTest, SameCharacterTouchingAgainDoesNotRestartTheFlight) {
  player->transform().SetPosition({3, 0, 0});
  Touch(player);
  Frames(15);  // a quarter of a second: halfway
  coin->OnTriggerEnter2D(*player->GetComponent<Collider2D>());
  Seconds(0.25 - kStep / 2);
  EXPECT_FALSE(coinObject->activeSelf());
  EXPECT_EQ(Balance(), 12);
}

// Another character touching a flying coin takes it over: the flight starts again from where
// the coin is, with the progress at 0, and ends on the newcomer.
TEST_F(CoinPickupTest, AnotherCharacterTakesOverTheFlight) {
  player->transform().SetPosition({3, 0, 0});
  Touch(player);
  Frames(15);
  Vector3 takenAt = CoinAt();
  SceneObject* second = SceneObject::Create("Player2");
  second->tag = "Player";
  second->AddComponent<CircleCollider2D>();
  second->transform().SetPosition({-3, 1, 0});
  Touch(second);
  Frames(1);
  EXPECT_LT(Vector3::Distance(CoinAt(), takenAt), 0.05f);  // barely left its new start point
  Seconds(0.25);
  EXPECT_TRUE(coinObject->activeSelf());  // the first flight would have ended by now
  Seconds(0.3);
  EXPECT_FALSE(coinObject->activeSelf());
  EXPECT_LT(Vector3::Distance(CoinAt(), second->transform().position()), CoinCollect::kCollectDistance);
  EXPECT_EQ(Balance(), 12);
}

// Drags its object down a little every frame after the coin's own step, as the drop's fall
// does when the character catches a coin still in the air.
class Faller : public Behaviour {
 public:
  void LateUpdate() override { transform().SetPosition(transform().position() + Vector3{0, -0.5f, 0}); }
};

// The flight keeps its own start point and measures the distance from the place it has just
// written, so whatever else moves the coin meanwhile, it still arrives in half a second.
TEST_F(CoinPickupTest, CoinMovedByItsFallStillArrivesInHalfASecond) {
  player->transform().SetPosition({2, 1, 0});
  coinObject->AddComponent<Faller>();
  Frames(3);
  Touch(player);
  double touched = Time::time;
  while (coinObject->activeSelf() && Time::time < touched + 2) Frames(1);
  EXPECT_FALSE(coinObject->activeSelf());
  EXPECT_LE(Time::time - touched, 0.5 + 1e-6);
  EXPECT_EQ(Balance(), 12);
  EXPECT_TRUE(Collected());
}

TEST_F(CoinPickupTest, CharacterGoneMidFlightLeavesTheCoinWhereItIs) {
  player->transform().SetPosition({3, 0, 0});
  Touch(player);
  Frames(10);
  Destroy(player);
  Frames(1);
  Vector3 stopped = CoinAt();
  Seconds(1);
  EXPECT_EQ(CoinAt(), stopped);
  EXPECT_TRUE(coinObject->activeSelf());

  SceneObject* next = SceneObject::Create("Player");
  next->tag = "Player";
  next->AddComponent<CircleCollider2D>();
  next->transform().SetPosition(stopped + Vector3{1, 0, 0});
  Touch(next);
  Seconds(0.55);
  EXPECT_FALSE(coinObject->activeSelf());
  EXPECT_EQ(Balance(), 12);
}

// Missing services are skipped; the record is marked and the coin goes all the same.
TEST_F(CoinPickupTest, MissingServicesAreSkipped) {
  struct Case {
    const char* name;
    bool wallet, sound, registry;
    int paid;
    bool marked;
  };
  const Case cases[] = {
      {"no wallet", false, true, true, 0, true},
      {"no sound manager", true, false, true, 12, true},
      {"no registry", true, true, false, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Reset();
    Prefs::Close();
    std::filesystem::remove(dir.path + "/prefs.db");
    SetUp();
    if (!c.wallet) Destroy(wallet);
    if (!c.sound) Destroy(sound);
    if (!c.registry) Destroy(registry);
    Frames(1);
    player->transform().SetPosition({1, 0, 0});
    Touch(player);
    Seconds(0.55);
    EXPECT_FALSE(coinObject->activeSelf());
    EXPECT_EQ(Balance(), c.paid);
    EXPECT_EQ(sfx->oneShotCount(), c.wallet && c.sound ? 1 : 0);
    EXPECT_EQ(Collected(), c.marked);
  }
}

// A coin that never got an id takes the first record with id 0.
TEST_F(CoinPickupTest, CoinWithoutAnIdTakesRecordZero) {
  roster->saveData.coins = std::vector<CoinPopupData>{{5, {}, 0, false}, {0, {}, 0, false}};
  SceneObject* plain = SceneObject::Create("Coin");
  CoinCollect* unnamed = plain->AddComponent<CoinCollect>();
  player->transform().SetPosition({0.1f, 0, 0});
  auto* c = player->GetComponent<Collider2D>();
  c->SetEnabled(false);
  unnamed->OnTriggerEnter2D(*c);
  Frames(1);
  EXPECT_FALSE(plain->activeSelf());
  EXPECT_EQ(*roster->saveData.coins, (std::vector<CoinPopupData>{{5, {}, 0, false}}));
}

// ---------------------------------------------------------------- in the real scene

class CoinPickupScene : public GameplayWorld {
  void BeforeLoad() override {
    Prefs::SetString("ANIMAL_JSON",
                     R"({"animals":[{"id":0,"prefabIndex":0,"position":{"x":4.0,"y":3.0,"z":0.0},)"
                     R"("isPicked":false,"voicePath":"","uniqueID":""}],"coins":[]})");
  }
};

TEST_F(CoinPickupScene, DroppedCoinIsWalkedOverPaidAndStaysCollected) {
  Frames(1);
  SceneObject* player = Named("Player");
  ASSERT_NE(player, nullptr);
  int start = GlobleData::Coin();
  Seconds(5.5);  // one drop, landed and settled
  SceneObject* coin = Named("Coin");
  ASSERT_NE(coin, nullptr);
  ASSERT_NE(coin->GetComponent<CoinCollect>(), nullptr);

  player->transform().SetPosition(coin->transform().position());
  Seconds(0.6);
  EXPECT_FALSE(coin->activeSelf());
  EXPECT_EQ(GlobleData::Coin(), start + 12);
  EXPECT_EQ(Named("CoinText")->GetComponent<Text>()->text, std::to_string(start + 12));

  AnimalPrefabController* roster = Find<AnimalPrefabController>();
  ASSERT_TRUE(roster->saveData.coins);
  EXPECT_TRUE(roster->saveData.coins->empty());
  EXPECT_NE(FlushedString("ANIMAL_JSON").find(R"("coins":[])"), std::string::npos) << "its record is gone";

  // After a restart the collected coin does not come back.
  player->transform().SetPosition({-4, -4, 0});
  Restart();
  Frames(2);
  EXPECT_EQ(Named("Coin"), nullptr);
  EXPECT_EQ(GlobleData::Coin(), start + 12);
}

// Walking up to a coin from any side, even at the very edge of reach, brings it in within half
// a second: the arc leaving the character's collider and coming back does not start it over.
TEST_F(CoinPickupScene, CoinTouchedFromAnySideArrivesInHalfASecond) {
  Frames(1);
  SceneObject* player = Named("Player");
  AnimalPrefabController* roster = Find<AnimalPrefabController>();
  ASSERT_TRUE(player && roster && roster->coinPrefab);
  const Vector3 offsets[] = {{0.55f, 0, 0}, {-0.55f, 0, 0}, {0, 0.55f, 0},      {0, -0.55f, 0},
                             {-0.5f, 0, 0}, {0.4f, 0.4f, 0}, {-0.4f, -0.4f, 0}, {-0.3f, 0.45f, 0}};
  Vector3 spot{-4, -3, 0};
  for (const Vector3& off : offsets) {
    SCOPED_TRACE(Fmt::Vec(off));
    spot += Vector3{0, -2, 0};
    SceneObject* coin = Instantiate(roster->coinPrefab, spot, Quaternion::identity());
    Frames(1);
    int before = GlobleData::Coin();
    player->transform().SetPosition(spot - off);
    Frames(1);
    double touched = Time::time;
    while (coin->activeSelf() && Time::time < touched + 3) Frames(1);
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_LE(Time::time - touched, 0.5 + 1e-6);
    EXPECT_EQ(GlobleData::Coin(), before + 12);
  }
}

}  // namespace

