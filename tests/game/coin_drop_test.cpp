// Coin drops of the free animals, restored coins, the voice loop and kicked animals' new places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Scripts/AnimalPrefabController.h"
#include "Scripts/AnimalSaveData.h"
#include "Scripts/CoinCollect.h"
#include "Scripts/CoinManager.h"
#include "Scripts/GlobleData.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "support/AnimalDocs.h"
#include "support/GameplayWorld.h"
#include "support/World.h"

namespace {


// Notes each frame in which the animal's "voice" trigger was set.
struct VoiceProbe : Behaviour {
  std::vector<double> times;
  void LateUpdate() override {
    auto* anim = GetComponent<Animator>();
    if (anim->GetTrigger("voice")) {
      times.push_back(Time::time);
      anim->ResetTrigger("voice");
    }
  }
};

// A roster alone, over a store in memory: one animal template ("Cat", with an animator and a
// probe) and a plain coin template, a carry point far away and no character.
class CoinWorld : public MemoryStoreTest {
 protected:

  AnimalPrefabController* StartRoster(const std::string& doc, bool coins = true) {
    if (!doc.empty()) Prefs::SetString("ANIMAL_JSON", doc);
    carry = SceneObject::Create("CarryPoint");
    carry->transform().SetPosition({0, 50, 0});
    roster = SceneObject::Create("Roster")->AddComponent<AnimalPrefabController>();
    roster->animalPrefabs = {{"Cat", [](SceneObject& o) {
                                o.AddComponent<Animator>()->AddTrigger("voice");
                                o.AddComponent<VoiceProbe>();
                              }}};
    if (coins) roster->coinPrefab = {"Coin", [](SceneObject&) {}};
    roster->animalSpawnPoint = carry;
    Frames(1);
    t0 = Time::time;
    return roster;
  }
  size_t Drops() const { return roster->saveData.coins ? roster->saveData.coins->size() : 0; }
  static std::vector<SceneObject*> CoinObjects() {
    std::vector<SceneObject*> out;
    for (auto& o : Engine::Get().objects())
      if (o->name == "Coin" && !o->destroying()) out.push_back(o.get());
    return out;
  }
  SceneObject* Animal(size_t i) { return roster->spawnedAnimals.at(i).get(); }
  void Pick(size_t i) {
    roster->SetSelectedAnimal(Animal(i));
    roster->PickAnimal();
  }
  // Steps until `seconds` of game time after the start, calling `each` every frame.
  void RunUntil(double seconds, const std::function<void()>& each = nullptr) {
    while (Time::time < t0 + seconds - 1e-9) {
      Frames(1);
      if (each) each();
    }
  }

  SceneObject* carry = nullptr;
  AnimalPrefabController* roster = nullptr;
  double t0 = 0;
};

constexpr double kFrame = 1.0 / 60;

// ---- timing ----

TEST_F(CoinWorld, AFreeAnimalDropsEveryFiveSecondsWhileItIsNotHeld) {
  enum Act { PickUp, PutDown };
  struct Case {
    const char* what;
    bool startsHeld;
    std::vector<std::pair<double, Act>> acts;  // seconds after the start
    double until;
    std::vector<double> drops;
  } cases[] = {
      {"left alone", false, {}, 16, {5, 10, 15}},
      {"picked 1 s after a drop, put down 2 s later", false, {{6, PickUp}, {8, PutDown}}, 19, {5, 13, 18}},
      {"picked and kept", false, {{6, PickUp}}, 16, {5}},
      {"restored held, dropped at 2 s", true, {{2, PutDown}}, 13, {7, 12}},
      {"picked just before a mark, put down after it", false, {{4.5, PickUp}, {5.5, PutDown}}, 16, {10.5, 15.5}},
      {"put down and picked up again between marks", false, {{6, PickUp}, {7, PutDown}, {8, PickUp}, {9, PutDown}}, 15, {5, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    Prefs::DeleteAll();
    StartRoster(Doc({Rec(0, 0, {0, 0, 0}, c.startsHeld)}));
    std::vector<double> seen;
    size_t next = 0, count = 0;
    RunUntil(c.until, [&] {
      const double now = Time::time - t0;
      if (next < c.acts.size() && now >= c.acts[next].first - 1e-9) {
        if (c.acts[next].second == PickUp)
          Pick(0);
        else
          roster->DropAnimal();
        ++next;
      }
      if (Drops() > count) {
        count = Drops();
        seen.push_back(now);
      }
    });
    ASSERT_EQ(seen.size(), c.drops.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.drops[i], 1.5 * kFrame) << i;
    EXPECT_EQ(CoinObjects().size(), c.drops.size());
  }
}

TEST_F(CoinWorld, NothingDropsOrFliesWhileTheTimeScaleIsZero) {
  StartRoster(Doc({Rec(0, 0, {0, 0, 0})}));
  RunUntil(5 + 3 * kFrame);  // the first coin is in the air
  ASSERT_EQ(Drops(), 1u);
  SceneObject* coin = CoinObjects().at(0);
  const Vector3 inFlight = coin->transform().position();
  Time::timeScale = 0;
  Seconds(12);
  EXPECT_EQ(Drops(), 1u);
  EXPECT_EQ(coin->transform().position(), inFlight);
  Time::timeScale = 1;
  Seconds(1.5);
  EXPECT_EQ(coin->transform().position(), roster->saveData.coins->at(0).position);  // landed
  Seconds(3.6);
  EXPECT_EQ(Drops(), 2u);
}

TEST_F(CoinWorld, AnAnimalWhoseIdIsOutsideTheDocumentDropsNothing) {
  StartRoster(Doc({Rec(5, 0, {0, 0, 0})}));  // the restore trusts the stored id
  Seconds(11);
  EXPECT_EQ(Drops(), 0u);
}

TEST_F(CoinWorld, WithoutACoinTemplateDropsMakeNothingButKeepTheirPace) {
  const std::string doc = Doc({Rec(0, 0, {0, 0, 0})});
  StartRoster(doc, false);
  RunUntil(5.1);
  EXPECT_EQ(Drops(), 0u);
  EXPECT_TRUE(CoinObjects().empty());
  EXPECT_EQ(Prefs::GetString("ANIMAL_JSON"), doc);  // nothing saved
  roster->coinPrefab = {"Coin", [](SceneObject&) {}};
  RunUntil(10.1);
  EXPECT_EQ(Drops(), 1u);
  EXPECT_EQ(CoinObjects().size(), 1u);
}

// ---- the flight ----

// The draws of one drop, in their order: landing x, landing y, fall time, peak x, peak y.
struct Draws {
  float x, y, duration, peakX, peakY;
};

TEST_F(CoinWorld, EachCoinFollowsItsDrawsFromTheAnimalToItsLandingSpot) {
  constexpr int kAnimals = 25;
  std::vector<AnimalData> animals;
  for (int i = 0; i < kAnimals; ++i) animals.push_back(Rec(i, 0, {float(i % 5) * 4 - 8, float(i / 5) * 4 - 8, 0.5f}));
  for (uint64_t seed : {1u, 2u, 3u, 42u, 1000u, 65535u, 77777u, 123456789u}) {
    SCOPED_TRACE(seed);
    Engine::Reset();
    Prefs::DeleteAll();
    Random::InitState(seed);
    std::vector<Draws> expected(kAnimals);
    for (Draws& d : expected) {
      d.x = Random::Range(-1.5f, 1.5f);
      d.y = Random::Range(-1.5f, -0.5f);
      d.duration = Random::Range(0.4f, 0.8f);
      d.peakX = Random::Range(-0.5f, 0.5f);
      d.peakY = Random::Range(1.0f, 2.0f);
    }
    Random::InitState(seed);
    StartRoster(Doc(animals));
    RunUntil(5 - 1.5 * kFrame);
    ASSERT_EQ(Drops(), 0u);
    Frames(1);  // every animal drops in this frame
    ASSERT_EQ(Drops(), size_t(kAnimals));
    std::vector<SceneObject*> coins = CoinObjects();
    ASSERT_EQ(coins.size(), size_t(kAnimals));

    std::vector<float> t(kAnimals, Time::deltaTime);
    std::vector<float> highest(kAnimals, -1e9f);
    for (int frame = 0; frame < 80; ++frame) {
      for (int i = 0; i < kAnimals; ++i) {
        const Draws& d = expected[size_t(i)];
        const Vector3 start = animals[size_t(i)].position;
        const Vector3 target = start + Vector3{d.x, d.y, 0};
        const Vector3 peak = start + Vector3{d.peakX, d.peakY, 0};
        ASSERT_EQ(roster->saveData.coins->at(size_t(i)).position, target);
        // Within its range, on the animal's level, the landing spot a little below the animal.
        EXPECT_GE(d.x, -1.5f);
        EXPECT_LE(d.x, 1.5f);
        EXPECT_GE(d.y, -1.5f);
        EXPECT_LE(d.y, -0.5f);
        EXPECT_GE(d.duration, 0.4f);
        EXPECT_LE(d.duration, 0.8f);
        EXPECT_GE(d.peakY, 1.0f);
        EXPECT_LE(d.peakY, 2.0f);
        EXPECT_LE(std::fabs(d.peakX), 0.5f);
        const Vector3 at = coins[size_t(i)]->transform().position();
        highest[size_t(i)] = std::max(highest[size_t(i)], at.y);
        if (t[size_t(i)] - Time::deltaTime < d.duration) {  // still falling in this frame
          const float u = Mathf::Clamp01(t[size_t(i)] / d.duration);
          const Vector3 want = Vector3::Lerp(Vector3::Lerp(start, peak, u), Vector3::Lerp(peak, target, u), u);
          ASSERT_NEAR(at.x, want.x, 1e-4f) << "coin " << i << " frame " << frame;
          ASSERT_NEAR(at.y, want.y, 1e-4f) << "coin " << i << " frame " << frame;
          EXPECT_EQ(at.z, start.z);
          t[size_t(i)] += Time::deltaTime;
        }
      }
      Frames(1);
    }
    for (int i = 0; i < kAnimals; ++i) {
      const Vector3 target = roster->saveData.coins->at(size_t(i)).position;
      // Resting exactly on its spot after the hop, turned by the spin of its whole fall.
      EXPECT_EQ(coins[size_t(i)]->transform().position(), target);
      const float spun = std::fmod(200.f * (t[size_t(i)] - Time::deltaTime), 360.f);
      EXPECT_NEAR(coins[size_t(i)]->transform().eulerAngles().z, spun, 0.05f);
      EXPECT_LT(highest[size_t(i)], animals[size_t(i)].position.y + 1.0f);  // under the control point
    }
  }
}

TEST_F(CoinWorld, ARestoredCoinHopsOnItsSpotWithoutSpinning) {
  StartRoster(Doc({}, {Coin(1, {1, 2, 0}), Coin(2, {3, 3, 0}, true)}));
  std::vector<SceneObject*> coins = CoinObjects();
  ASSERT_EQ(coins.size(), 1u);  // the collected one stays gone
  float highest = 0;
  double top = 0;
  while (Time::time < t0 + 0.5) {
    const float y = coins[0]->transform().position().y;
    if (y > highest) {
      highest = y;
      top = Time::time;
    }
    Frames(1);
  }
  EXPECT_FLOAT_EQ(highest, 2.2f);
  EXPECT_NEAR(top - t0, 0.2, 2 * kFrame);
  EXPECT_EQ(coins[0]->transform().position(), (Vector3{1, 2, 0}));
  EXPECT_EQ(coins[0]->transform().rotation(), Quaternion::identity());
}

TEST_F(CoinWorld, OnlyUncollectedCoinsComeBack) {
  struct Case {
    const char* what;
    std::string doc;
    size_t coins;
  } cases[] = {
      {"no coin list", R"({"animals":[]})", 0},
      {"an empty list", Doc({}), 0},
      {"only collected ones", Doc({}, {Coin(1, {0, 0, 0}, true), Coin(2, {1, 0, 0}, true)}), 0},
      {"one of each", Doc({}, {Coin(1, {0, 0, 0}, true), Coin(2, {1, 0, 0})}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    Prefs::DeleteAll();
    StartRoster(c.doc);
    EXPECT_EQ(CoinObjects().size(), c.coins);
    EXPECT_EQ(Prefs::GetString("ANIMAL_JSON"), c.doc);  // the restore saves nothing
  }
}

// ---- coin records ----

// A pick-up takes its coin's record out of the document: the first with its id. Records an
// older build kept for collected coins go at the restore, and the save leaves them out.
TEST_F(CoinWorld, ACollectedCoinTakesOutTheFirstRecordOfItsId) {
  struct Case {
    const char* what;
    std::string stored;  // written with blanks, so any save shows as a change
    int id;
    std::optional<std::vector<int>> ids;  // of the records afterwards; nullopt: no coin list
    bool saves;
  } cases[] = {
      {"no coin list", R"({ "animals": [] })", 5, std::nullopt, false},
      {"no such id", R"({ "animals": [], "coins": [{"coinId": 1}] })", 5, std::vector<int>{1}, true},
      {"one match", R"({ "animals": [], "coins": [{"coinId": 1}, {"coinId": 5}, {"coinId": 9}] })", 5,
       std::vector<int>{1, 9}, true},
      {"the first of two", R"({ "animals": [], "coins": [{"coinId": 5, "timer": 1}, {"coinId": 5}] })", 5,
       std::vector<int>{5}, true},
      {"past a collected one", R"({ "animals": [], "coins": [{"coinId": 5, "collected": true}, {"coinId": 5}] })",
       5, std::vector<int>{}, true},
      {"all collected", R"({ "animals": [], "coins": [{"coinId": 5, "collected": true}] })", 5, std::vector<int>{},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    Prefs::DeleteAll();
    StartRoster(c.stored);
    roster->RemoveCoinFromSave(c.id);
    EXPECT_EQ(Prefs::GetString("ANIMAL_JSON") != c.stored, c.saves);
    ASSERT_EQ(roster->saveData.coins.has_value(), c.ids.has_value());
    if (!c.ids) continue;
    AnimalSaveData stored;
    ASSERT_TRUE(ReadAnimalDocument(Prefs::GetString("ANIMAL_JSON"), stored));
    for (const auto* doc : {&roster->saveData, &stored}) {
      std::vector<int> ids;
      for (const CoinPopupData& r : *doc->coins) {
        ids.push_back(r.coinId);
        EXPECT_FALSE(r.collected);
        EXPECT_EQ(r.timer, 0.f) << "of two records sharing an id, the first is taken";
      }
      EXPECT_EQ(ids, *c.ids);
    }
  }
}

// A drop draws its id again while a record kept already has the drawn one, so no two coins share
// an id and a pick-up always takes its own record. A collected coin leaves no record, so its id
// is free again.
TEST_F(CoinWorld, ADropNeverReusesAnIdOfTheDocument) {
  constexpr uint64_t kSeed = 99;
  Random::InitState(kSeed);
  std::vector<int> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(Guid::Hash32(Guid::NewGuid()));
  struct Case {
    const char* what;
    std::vector<int> inUse;
    int expected;
    bool secondCollected = false;
  } cases[] = {
      {"a fresh id", {}, ids[0]},
      {"the first draw in use", {ids[0]}, ids[1]},
      {"two draws in use", {ids[1], ids[0]}, ids[2]},
      {"the first draw only in a collected record", {ids[1], ids[0]}, ids[0], true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    Prefs::DeleteAll();
    std::vector<CoinPopupData> coins;
    for (size_t i = 0; i < c.inUse.size(); ++i) coins.push_back(Coin(c.inUse[i], {9, 9, 0}, i == 1 && c.secondCollected));
    Random::InitState(kSeed);
    StartRoster(Doc({Rec(0, 0, {0, 0, 0})}, coins));
    RunUntil(5.1);
    ASSERT_EQ(Drops(), c.inUse.size() + (c.secondCollected ? 0 : 1));
    EXPECT_EQ(roster->saveData.coins->back().coinId, c.expected);
  }
}

TEST_F(CoinWorld, EveryDropIsSavedAtOnceWithTheLandingSpot) {
  StartRoster(Doc({Rec(0, 0, {2, 3, 0})}));
  RunUntil(5 + kFrame);
  ASSERT_EQ(Drops(), 1u);
  AnimalSaveData stored;
  ASSERT_TRUE(ReadAnimalDocument(Prefs::GetString("ANIMAL_JSON"), stored));
  ASSERT_EQ(stored.coins->size(), 1u);
  const CoinPopupData& c = stored.coins->at(0);
  EXPECT_FALSE(c.collected);
  EXPECT_EQ(c.timer, 0.f);
  EXPECT_EQ(c, roster->saveData.coins->at(0));
  EXPECT_NE(c.position, (Vector3{2, 3, 0}));  // where it lands, not where it fell from
}

// ---- the voice loop ----

TEST_F(CoinWorld, EveryAnimalGetsTheVoiceTriggerAtOnceAndEveryFiveSeconds) {
  StartRoster(Doc({Rec(0, 0, {0, 0, 0}), Rec(1, 0, {3, 0, 0}, true)}));
  auto times = [&](size_t i) {
    std::vector<double> out;
    for (double t : Animal(i)->GetComponent<VoiceProbe>()->times) out.push_back(t - t0);
    return out;
  };
  RunUntil(2);
  Pick(0);  // picking up and putting down leave the voice loop alone
  RunUntil(3);
  roster->DropAnimal();
  RunUntil(12);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::vector<double> seen = times(i);
    ASSERT_EQ(seen.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(seen[k], 5.0 * double(k), 1.5 * kFrame);
  }

  Time::timeScale = 0;
  Seconds(10);
  Time::timeScale = 1;
  EXPECT_EQ(times(0).size(), 3u);

  roster->SpawnAnimal(0);  // a new animal's first trigger comes in the same frame
  const double spawned = Time::time;
  Frames(1);
  ASSERT_FALSE(times(2).empty());
  EXPECT_NEAR(times(2)[0] + t0, spawned, 1.5 * kFrame);
}

// ---- a kicked animal's new place ----

TEST_F(CoinWorld, AKickedAnimalsNewPlaceIsSaved) {
  StartRoster(Doc({Rec(0, 0, {0, 0, 0}), Rec(1, 0, {4, 0, 0}, true)}));
  SceneObject* stranger = SceneObject::Create("Stranger");
  struct Case {
    const char* what;
    SceneObject* animal;
    int record;  // -1: none
    bool moves;
    const char* line;
  } cases[] = {
      {"a free animal", Animal(0), 0, true, "Position saved for Cat: (1.50, -2.25, 0.00)"},
      {"a held animal", Animal(1), 1, false, "Position saved for Cat: (1.50, -2.25, 0.00)"},
      {"an object of no record", stranger, -1, false, "Animal not found in list: Stranger"},
      {"nothing", nullptr, -1, false, "Animal not found in list: "},
  };
  const Vector3 to{1.5f, -2.25f, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Prefs::GetString("ANIMAL_JSON");
    const Vector3 was = c.animal ? c.animal->transform().position() : Vector3{};
    LogCapture log;
    roster->UpdateAnimalPosition(c.animal, to);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, c.line);
    EXPECT_EQ(log.lines()[0].level, c.record >= 0 ? LogLevel::Info : LogLevel::Warning);
    if (c.animal) {
      EXPECT_EQ(c.animal->transform().position(), c.moves ? to : was);
    }
    if (c.record < 0) {
      EXPECT_EQ(Prefs::GetString("ANIMAL_JSON"), before);
      continue;
    }
    AnimalSaveData stored;
    ASSERT_TRUE(ReadAnimalDocument(Prefs::GetString("ANIMAL_JSON"), stored));
    EXPECT_EQ(stored.animals[size_t(c.record)].position, to);
    EXPECT_EQ(stored.animals[size_t(c.record)].isPicked, !c.moves);
  }
}

// ---- in the gameplay scene ----

class CoinScene : public GameplayWorld {
 protected:
  AnimalPrefabController* Roster() { return Find<AnimalPrefabController>(); }
  std::vector<SceneObject*> Coins() {
    std::vector<SceneObject*> out;
    for (auto& o : Engine::Get().objects())
      if (o->name == "Coin" && o->activeInHierarchy() && !o->destroying()) out.push_back(o.get());
    return out;
  }
  // Walks the character onto the spot and waits until the coin there has flown to it.
  void CollectAt(Vector3 spot) {
    Named("Player")->transform().SetPosition(spot);
    Seconds(1);
    Named("Player")->transform().SetPosition({0, -3, 0});
    Seconds(0.2);
  }
  // The coin ids of the document kept in the store, record by record.
  std::vector<int> StoredIds() {
    AnimalSaveData stored;
    EXPECT_TRUE(ReadAnimalDocument(FlushedString("ANIMAL_JSON"), stored));
    std::vector<int> out;
    for (const CoinPopupData& c : *stored.coins) out.push_back(c.coinId);
    return out;
  }
};

const Vector3 kSpotA{2, 2, 0}, kSpotB{-2, 2, 0}, kSpotC{2, -2, 0};

TEST_F(CoinScene, UncollectedCoinsComeBackWithTheirIds) {
  StartWith(Doc({}, {Coin(111, kSpotA), Coin(222, kSpotB, true), Coin(333, kSpotC)}));
  Seconds(0.5);
  std::vector<SceneObject*> coins = Coins();
  ASSERT_EQ(coins.size(), 2u);
  EXPECT_EQ(coins[0]->transform().position(), kSpotA);
  EXPECT_EQ(coins[1]->transform().position(), kSpotC);

  CollectAt(kSpotC);  // its pick-up takes the record of its own id, the collected one goes too
  EXPECT_EQ(StoredIds(), (std::vector<int>{111}));
  EXPECT_EQ(GlobleData::Coin(), 1200 + 12);
  Restart();
  Frames(1);
  Seconds(0.5);
  coins = Coins();
  ASSERT_EQ(coins.size(), 1u);
  EXPECT_EQ(coins[0]->transform().position(), kSpotA);
  CollectAt(kSpotA);
  EXPECT_EQ(StoredIds(), std::vector<int>{});
}

// Two records with one id: each pick-up takes the first record of the id, so neither coin comes
// back and neither pays twice.
TEST_F(CoinScene, CoinsSharingAnIdArePaidOnceEach) {
  StartWith(Doc({}, {Coin(7, kSpotA), Coin(7, kSpotB)}));
  Seconds(0.5);
  CollectAt(kSpotB);
  CollectAt(kSpotA);
  EXPECT_EQ(StoredIds(), std::vector<int>{});
  EXPECT_EQ(GlobleData::Coin(), 1200 + 24);
  for (int i = 0; i < 2; ++i) {
    Restart();
    Frames(1);
    EXPECT_TRUE(Coins().empty());
    EXPECT_EQ(GlobleData::Coin(), 1200 + 24);
  }
}

// A world an older build kept for a long time: ten free animals, and a document holding every
// coin they ever dropped, thousands of them collected, their ids random (one shared by a
// collected record and a coin still lying). The uncollected coins come back, the first save
// leaves the collected records out, and after some play and a restart every coin lying is
// there again, each with a record of its own.
TEST_F(CoinScene, ALongLivedWorldKeepsItsCoinsAndDropsTheCollectedRecords) {
  constexpr int kCollected = 20000, kLying = 12;
  std::mt19937 draw(2024);
  std::vector<AnimalData> animals;
  for (int i = 0; i < 10; ++i) animals.push_back(Rec(i, i % 6, {float(i) - 4.5f, -7, 0}));
  std::vector<CoinPopupData> coins, lying;
  for (int i = 0; i < kLying; ++i) lying.push_back(Coin(int(draw()), {float(i % 6) - 2.5f, 2.0f + float(i / 6), 0}));
  for (int i = 0; i < kCollected; ++i) {
    coins.push_back(Coin(i == 7 ? lying[3].coinId : int(draw()), {float(i % 97) * 0.1f, float(i % 89) * 0.1f, 0}, true));
    if (i % 1500 == 0 && i / 1500 < kLying) coins.push_back(lying[size_t(i / 1500)]);
  }
  const std::string old = Doc(animals, coins);
  Random::InitState(77);
  StartWith(old);
  Seconds(0.5);
  auto positions = [](std::vector<Vector3> at) {
    std::sort(at.begin(), at.end(), [](Vector3 a, Vector3 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return at;
  };
  auto lyingNow = [&] {
    std::vector<Vector3> at;
    for (SceneObject* c : Coins()) at.push_back(c->transform().position());
    return positions(at);
  };
  std::vector<Vector3> expected;
  for (const CoinPopupData& c : lying) expected.push_back(c.position);
  EXPECT_EQ(lyingNow(), positions(expected));
  EXPECT_EQ(FlushedString("ANIMAL_JSON"), old) << "the restore saves nothing";

  // Play: two rounds of drops, and three of the old coins picked up, the one whose id a collected
  // record shared among them.
  Seconds(5);
  AnimalSaveData stored;
  ASSERT_TRUE(ReadAnimalDocument(FlushedString("ANIMAL_JSON"), stored));
  ASSERT_EQ(stored.coins->size(), size_t(kLying + 10)) << "the first save left the collected records out";
  EXPECT_EQ(std::vector<CoinPopupData>(stored.coins->begin(), stored.coins->begin() + kLying), lying);
  for (int i : {3, 0, 11}) {
    CollectAt(lying[size_t(i)].position);
    expected.erase(std::find(expected.begin(), expected.end(), lying[size_t(i)].position));
  }
  Seconds(5);
  ASSERT_TRUE(ReadAnimalDocument(FlushedString("ANIMAL_JSON"), stored));
  EXPECT_EQ(stored, Roster()->saveData);
  ASSERT_EQ(stored.coins->size(), size_t(kLying - 3 + 20));
  std::set<int> ids;
  for (const CoinPopupData& c : *stored.coins) {
    EXPECT_FALSE(c.collected);
    ids.insert(c.coinId);
  }
  EXPECT_EQ(ids.size(), stored.coins->size()) << "every record has an id of its own";
  for (size_t i = kLying - 3; i < stored.coins->size(); ++i) expected.push_back((*stored.coins)[i].position);
  EXPECT_EQ(GlobleData::Coin(), 1200 + 3 * 12);

  // A restart: every coin lying comes back where it rests, none of those picked up.
  Restart();
  Frames(1);
  Seconds(0.5);
  EXPECT_EQ(lyingNow(), positions(expected));
  AnimalSaveData again;
  ASSERT_TRUE(ReadAnimalDocument(FlushedString("ANIMAL_JSON"), again));
  EXPECT_EQ(again, stored);
}

TEST_F(CoinScene, ADroppedCoinLeftLyingComesBackAtItsLandingSpot) {
  StartWith(Doc({Rec(0, 0, {0, 4, 0})}));
  Seconds(5.5);
  ASSERT_EQ(Roster()->saveData.coins->size(), 1u);
  const CoinPopupData dropped = Roster()->saveData.coins->at(0);
  Restart();
  Frames(1);
  std::vector<SceneObject*> coins = Coins();
  ASSERT_EQ(coins.size(), 1u);
  Seconds(0.5);
  EXPECT_EQ(coins[0]->transform().position(), dropped.position);
  EXPECT_EQ(Roster()->saveData.coins->at(0), dropped);
}

}  // namespace
