// The roster played as a player would: walk into an animal's area, pick it up, drop it,
// restart; and let an animal drop coins that the character collects.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "Scripts/AnimalSaveData.h"
#include "engine/storage/Prefs.h"
#include "support/Run.h"

namespace {

// A scenario cannot write the store, so its animals are put there before the run.
void StoreDocument(const std::string& db, const std::string& text) {
  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetString("ANIMAL_JSON", text);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Close();
}

AnimalSaveData StoredDocument(const std::string& db) {
  AnimalSaveData doc;
  auto stored = Prefs::ReadFlushed(db, "ANIMAL_JSON");
  EXPECT_TRUE(stored);
  if (stored) {
    EXPECT_TRUE(ReadAnimalDocument(std::get<std::string>(*stored), doc));
  }
  return doc;
}

TEST(RosterScenario, PickDropAndRestart) {
  TempDir dir;
  const std::string db = dir.path + "/prefs.db";
  StoreDocument(db, R"({"animals":[{"id":0,"prefabIndex":0,"position":{"x":3.0,"y":0.0,"z":0.0},)"
                    R"("isPicked":false,"voicePath":"","uniqueID":""}]})");

  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--seed", "1", "--start-scene", "Gameplay", "--script", Scenario("roster_pick_drop.scn")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed"), std::string::npos) << r.err;

  // The stored document after the run: the cat, free, where it was put down.
  AnimalSaveData doc = StoredDocument(db);
  ASSERT_EQ(doc.animals.size(), 1u);
  const AnimalData& cat = doc.animals[0];
  EXPECT_EQ(cat.id, 0);
  EXPECT_EQ(cat.prefabIndex, 0);
  EXPECT_FALSE(cat.isPicked);
  EXPECT_NEAR(cat.position.x, 3.0f, 0.2f);
  EXPECT_NEAR(cat.position.y, 3.05f, 0.2f);
  EXPECT_EQ(cat.position.z, 0.0f);
  ASSERT_TRUE(doc.coins);  // written again by the first save
}

TEST(CoinScenario, DroppedCoinsAreCollectedAndStayCollected) {
  TempDir dir;
  const std::string db = dir.path + "/prefs.db";
  StoreDocument(db, R"({"animals":[{"id":0,"prefabIndex":0,"position":{"x":0.0,"y":3.0,"z":0.0},)"
                    R"("isPicked":false,"voicePath":"","uniqueID":""}],"coins":[]})");

  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--seed", "1", "--start-scene", "Gameplay", "--script", Scenario("coins_drop_collect.scn")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed"), std::string::npos) << r.err;

  AnimalSaveData doc = StoredDocument(db);
  ASSERT_TRUE(doc.coins);
  EXPECT_TRUE(doc.coins->empty()) << "a collected coin leaves no record";
  auto coins = Prefs::ReadFlushed(db, "Coin");
  ASSERT_TRUE(coins);
  EXPECT_EQ(std::get<int>(*coins), 1224);
}

}  // namespace
