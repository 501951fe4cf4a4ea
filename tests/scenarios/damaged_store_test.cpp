// Starting the real program on a data folder whose store was damaged or edited by hand between
// two runs: each start keeps or sets aside what the store held, the game plays on, and a restart
// after a save still has it.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Scripts/AnimalSaveData.h"
#include "engine/storage/Files.h"
#include "engine/storage/Prefs.h"
#include "support/AnimalDocs.h"
#include "support/Run.h"
#include "support/Sql.h"

namespace {

// A store as a game that played on the folder left it (`values` flushed), then `sql` run on
// its closed file.
void SeedStore(const std::string& folder, const std::vector<std::pair<std::string, Prefs::Value>>& values,
               const std::string& sql) {
  const std::string db = folder + "/prefs.db";
  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetInt("first_time_reward", 1);
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value))
      Prefs::SetInt(key, *i);
    else
      Prefs::SetString(key, std::get<std::string>(value));
  }
  ASSERT_TRUE(Prefs::Save());
  Prefs::Close();
  RunSql(db, sql);
}

// Runs the scenario text in the gameplay scene on the folder.
RunResult Play(const std::string& folder, const std::string& scenario) {
  TempDir io;
  const std::string scn = io.path + "/play.scn";
  EXPECT_TRUE(Files::WriteAtomic(scn, scenario));
  return RunProgram({"--headless", "--data-dir", folder, "--seed", "1", "--start-scene", "Gameplay", "--services",
                     Scenario("no_app_open.json"), "--script", scn},
                    io.path);
}

std::optional<Prefs::Value> Flushed(const std::string& folder, const std::string& key) {
  return Prefs::ReadFlushed(folder + "/prefs.db", key);
}

AnimalSaveData FlushedDocument(const std::string& folder) {
  AnimalSaveData d;
  const auto v = Flushed(folder, "ANIMAL_JSON");
  const std::string* text = v ? std::get_if<std::string>(&*v) : nullptr;
  EXPECT_TRUE(text && ReadAnimalDocument(*text, d));
  return d;
}

// The walk from the start to the egg shop, its panel opening and the first egg bought.
const std::string kBuyFirstEgg = R"(joystick -1 1
wait 1.5
joystick 0 0
wait 2.2
expect-active EggPanel true
click BuyEgg1Button
expect-log "Egg1 Purchased!"
wait 5
expect-log "Final Sprite Locked: "
)";

// Six animals and 300 coins: a document long enough to be stored in pieces.
std::string SixAnimalsAndCoins() {
  std::vector<AnimalData> animals;
  for (int i = 0; i < 6; ++i) animals.push_back(Rec(i, i, {float(i) - 2.5f, 5, 0}));
  std::vector<CoinPopupData> coins;
  for (int i = 0; i < 300; ++i) coins.push_back(Coin(i * 7919 + 1, {float(i % 10) - 5, -5, 0}, i % 2 == 0));
  return Doc(animals, coins);
}

TEST(DamagedStore, ADocumentWithAPieceMissingIsKeptBesideTheStoreBeforeTheNextSave) {
  TempDir data;
  const std::string doc = SixAnimalsAndCoins();
  ASSERT_GT(doc.size(), 16000u);
  // The second of its pieces is gone.
  SeedStore(data.path, {{"Coin", 1000}, {"ANIMAL_JSON", doc}},
            "DELETE FROM prefs_parts WHERE key = 'ANIMAL_JSON' AND n = "
            "(SELECT n FROM prefs_parts WHERE key = 'ANIMAL_JSON' ORDER BY n LIMIT 1 OFFSET 1);");
  const std::string file = data.path + "/ANIMAL_JSON.unreadable-1.json";
  auto r = Play(data.path, R"(frames 5
expect-log "prefs: ignoring entry \"ANIMAL_JSON\" of an unknown form"
expect-log "Gameplay scene ready"
)" + kBuyFirstEgg + R"(restart
frames 5
expect-no-log "unknown form"
expect-log "Gameplay scene ready"
)");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;

  // What was left of the six animals is in the file, the start and the end of the text whole,
  // and the log said where.
  std::string kept;
  ASSERT_TRUE(Files::ReadAll(file, kept));
  EXPECT_LT(kept.size(), doc.size());
  EXPECT_GE(kept.size(), doc.size() - 4000);
  EXPECT_EQ(doc.substr(0, 3000), kept.substr(0, 3000));
  EXPECT_EQ(doc.substr(doc.size() - 3000), kept.substr(kept.size() - 3000));
  EXPECT_NE(r.err.find("prefs: ignoring entry \"ANIMAL_JSON\" of an unknown form in " + data.path + "/prefs.db; " +
                       std::to_string(kept.size()) + " of its " + std::to_string(doc.size()) +
                       " bytes are there and it is kept in " + file),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(Files::Exists(data.path + "/ANIMAL_JSON.unreadable-2.json"));
  // The store now holds the animal bought, and the restart still had it.
  EXPECT_EQ(FlushedDocument(data.path).animals.size(), 1u);
}

TEST(DamagedStore, ABalanceStoredAsATextIsKeptAndARewardAddsToIt) {
  struct Case {
    const char* stored;
    int shown;  // the balance the game starts with
    const char* keptText;  // nullptr: nothing is kept aside
  } cases[] = {{"5000", 5000, nullptr}, {"lots", 0, "lots"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TempDir data;
    SeedStore(data.path, {{"Coin", 1}}, std::string("UPDATE prefs SET type = 'string', value = '") + c.stored +
                                            "' WHERE key = 'Coin';");
    const std::string before = std::to_string(c.shown), after = std::to_string(c.shown + 100);
    auto r = Play(data.path, R"(frames 5
expect-log "Gameplay scene ready"
expect-text CoinText ")" + before + R"("
wait 2.2
expect-log "Rewarded ad loaded"
click CoinRewardButton
wait 5.1
expect-log "Rewarded ad received reward"
expect-text CoinText ")" + after + R"("
expect-pref Coin )" + after + R"(
click TestAdCloseButton
restart
frames 5
expect-text CoinText ")" + after + R"("
)");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;
    const std::string file = data.path + "/Coin.unreadable-1.txt";
    std::string kept;
    EXPECT_EQ(Files::ReadAll(file, kept), c.keptText != nullptr);
    if (c.keptText) {
      EXPECT_EQ(kept, c.keptText);
      EXPECT_NE(r.err.find("prefs: entry \"Coin\" in " + data.path + "/prefs.db holds a text, not a number; it is kept in " + file),
                std::string::npos)
          << r.err;
    }
  }
}

TEST(DamagedStore, OneRecordNestedTooDeepHidesNoAnimal) {
  TempDir data;
  std::string doc = SixAnimalsAndCoins();
  doc.replace(doc.find(R"({"id":3,)"), 8, R"({"id":3,"meta":{"tags":["x"]},)");
  SeedStore(data.path, {{"ANIMAL_JSON", doc}}, "");
  // Every animal is there; the free ones drop coins, which saves the document; a restart has all six.
  const std::string every = R"(expect-active Cat true
expect-active Dog true
expect-active Bunny true
expect-active Chick true
expect-active Pig true
expect-active Frog true
)";
  auto r = Play(data.path, R"(frames 5
expect-log "Gameplay scene ready"
expect-log "Saved animals: animals[3].meta nests too deep and is left out"
expect-log "Parts of the saved animals cannot be read; the text is kept in )" +
                               data.path + R"(/ANIMAL_JSON.unreadable-1.json"
)" + every + R"(wait 6
restart
frames 5
expect-no-log "Saved animals"
)" + every);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;
  std::string kept;
  ASSERT_TRUE(Files::ReadAll(data.path + "/ANIMAL_JSON.unreadable-1.json", kept));
  EXPECT_EQ(kept, doc);
  const AnimalSaveData saved = FlushedDocument(data.path);
  EXPECT_EQ(saved.animals.size(), 6u);
  size_t lying = 0;  // coins not yet collected: 150 in the seeded document
  for (const CoinPopupData& c : *saved.coins) lying += !c.collected;
  EXPECT_GT(lying, 150u) << "the animals dropped coins, and each drop was saved";
}

TEST(DamagedStore, PricesAndCountsPlayNeverWroteAreReadAsTheirStart) {
  TempDir data;
  SeedStore(data.path,
            {{"Coin", 1000}, {"Egg1_cost", -100000}, {"Egg2_cost", INT_MAX - 100}, {"pending_animals", 1'000'000'000}},
            "");
  auto r = Play(data.path, R"(frames 5
expect-log "Gameplay scene ready"
expect-log "The stored price Egg1_cost -100000 is not between 0 and 1000000000; the starting price 200 is used"
expect-log "The stored price Egg2_cost 2147483547 is not between 0 and 1000000000; the starting price 400 is used"
expect-log "The stored count of animals paid for and not yet arrived, 1000000000, is not between 0 and 3; it reads as 0"
wait 1
expect-no-log "Finishing a purchase"
joystick -1 1
wait 1.5
joystick 0 0
wait 2.2
expect-active EggPanel true
expect-text EggCost1Text "200"
expect-text EggCost2Text "400"
click BuyEgg1Button
expect-log "Egg1 Purchased!"
expect-text CoinText "800"
expect-pref Coin 800
expect-pref Egg1_cost 450
expect-pref Egg2_cost 400
expect-pref pending_animals 1
wait 5
expect-log "Final Sprite Locked: "
expect-pref pending_animals 0
restart
frames 5
expect-no-log "is not between"
expect-no-log "Finishing a purchase"
expect-text CoinText "800"
)");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;
  EXPECT_EQ(FlushedDocument(data.path).animals.size(), 1u);
}

}  // namespace
