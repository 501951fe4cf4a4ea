// The shop in the real gameplay scene: stored prices and their labels, purchases with coins and
// for a reward, the short balance, the zones with their fill bar, and the guards around them.
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Scripts/AnimalPrefabController.h"
#include "Scripts/AnimalVoice.h"
#include "Scripts/CoinShopSystemManager.h"
#include "Scripts/GlobleData.h"
#include "Scripts/InteractPlayer.h"
#include "Scripts/PlayerController.h"
#include "Scripts/RandomImageSelector.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Offscreen.h"
#include "engine/storage/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UiDraw.h"
#include "support/GameplayWorld.h"

namespace {

class ShopScene : public GameplayWorld {
 protected:
  void SetUp() override {
    GameplayWorld::SetUp();
    Frames(1);  // every Start, the wallet's first grant included
  }

  CoinShopSystemManager& Shop() const { return *ReferenceManager::instance->coinShopSystemManager; }
  RandomImageSelector& Selector() const { return *ReferenceManager::instance->randomImageSelector; }
  float MoveSpeed() const { return ReferenceManager::instance->playerController->moveSpeed; }

  static bool Active(const std::string& name) {
    SceneObject* o = Named(name);
    return o && o->activeInHierarchy();
  }
  static std::string TextOf(const std::string& name) {
    Text* t = UI::FindText(name);
    return t ? t->text : "<no label " + name + ">";
  }
  static bool Press(const std::string& name) {
    Button* b = UI::FindButton(name);
    return b && b->Press();
  }
  std::optional<int> FlushedInt(const std::string& key) const {
    auto v = Flushed(key);
    const int* i = v ? std::get_if<int>(&*v) : nullptr;
    return i ? std::optional<int>(*i) : std::nullopt;
  }

  // Puts the character on a zone (or away from every zone) by moving it; the trigger calls come
  // in the next physics step.
  void StandOn(const std::string& zone) { Player().transform().SetPosition(Named(zone)->transform().position()); }
  void StandAway() { Player().transform().SetPosition({0, -30, 0}); }
  static SceneObject& Player() { return *Named("Player"); }
};

// --- prices and labels ------------------------------------------------------------------------

TEST_F(ShopScene, FreshStoreShowsTheDefaultPricesOnTheLabels) {
  Shop().OpenShopPanel(0);
  EXPECT_TRUE(Active("EggPanel"));
  EXPECT_EQ(TextOf("EggCost1Text"), "200");
  EXPECT_EQ(TextOf("EggCost2Text"), "400");
  EXPECT_EQ(TextOf("EggCost3Text"), "600");
  Shop().CloseShopPanel();
  Shop().OpenShopPanel(3);
  EXPECT_TRUE(Active("CampPanel"));
  EXPECT_EQ(TextOf("CampCostText"), "2000");
}

TEST_F(ShopScene, CampPurchaseTakesThePriceRaisesItAndFlushesBothWithTheBalance) {
  GlobleData::SetCoin(2000);  // exactly the price: it buys and leaves 0
  Shop().OpenShopPanel(3);
  EXPECT_EQ(MoveSpeed(), 0);
  LogCapture log;
  ASSERT_TRUE(Press("BuyCampButton"));

  EXPECT_EQ(GlobleData::Coin(), 0);
  EXPECT_EQ(Shop().shops[3].currentCost, 2250);
  EXPECT_EQ(FlushedInt("Coin"), 0);
  EXPECT_EQ(FlushedInt("Shop4_cost"), 2250);
  EXPECT_EQ(FlushedInt("Shop4_unlock"), 1);
  EXPECT_EQ(FlushedInt("Shop1_cost"), 500);  // every item is written, not only the one bought
  EXPECT_TRUE(log.Contains("Shop4 Purchased Successfully!"));
  EXPECT_EQ(TextOf("CoinText"), "0");
  EXPECT_FALSE(Active("CampPanel"));
  EXPECT_TRUE(Active("ShufflerPanel"));
  EXPECT_EQ(MoveSpeed(), 0);  // frozen through the shuffle and the recording
}

// While the store cannot save, as on a full disk.
struct FailingStore {
  FailingStore() { Prefs::SimulateFailure(true); }
  ~FailingStore() { Prefs::SimulateFailure(false); }
};

TEST_F(ShopScene, APurchaseThatCannotBeSavedIsUndoneAndRefused) {
  GlobleData::SetCoin(2500);
  ASSERT_TRUE(Prefs::Save());
  for (bool rewarded : {false, true}) {
    SCOPED_TRACE(rewarded ? "for a video" : "with coins");
    Shop().OpenShopPanel(3);
    LogCapture log;
    {
      FailingStore full;
      Shop().BuyCurrentShop(rewarded);
    }
    EXPECT_TRUE(log.Contains("Shop4 not sold: the game cannot save right now, so the purchase is undone"));
    EXPECT_FALSE(log.Contains("Purchased"));
    EXPECT_EQ(GlobleData::Coin(), 2500);
    EXPECT_EQ(Shop().shops[3].currentCost, 2000);
    EXPECT_FALSE(Shop().shops[3].isUnlocked);
    EXPECT_EQ(GlobleData::PendingAnimals(), 0);
    EXPECT_TRUE(Active("CampPanel"));
    EXPECT_FALSE(Active("ShufflerPanel"));
    EXPECT_TRUE(Prefs::SaveFailing());
    // Once it can save again, what it saves is the store without the purchase.
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(FlushedInt("Coin"), 2500);
    EXPECT_EQ(FlushedInt("Shop4_unlock"), 0);
    EXPECT_EQ(FlushedInt("pending_animals"), 0);
    Shop().CloseShopPanel();
  }
}

TEST_F(ShopScene, APurchaseCutShortByACrashIsFinishedAtTheNextStart) {
  for (int shop : {0, 3}) {
    SCOPED_TRACE(shop);
    GlobleData::SetCoin(5000);
    Shop().OpenShopPanel(shop);
    ASSERT_TRUE(Press(shop == 0 ? "BuyEgg2Button" : "BuyCampButton"));
    EXPECT_EQ(FlushedInt("pending_animals"), 1);
    Seconds(1);  // into the reveal, before the animal is made
    Restart(/*flush=*/false);  // killed
    LogCapture log;
    Frames(2);
    EXPECT_TRUE(log.Contains("Finishing a purchase paid for before the game stopped"));
    EXPECT_TRUE(Active("ShufflerPanel"));
    EXPECT_EQ(MoveSpeed(), 0);
    Seconds(5);
    EXPECT_TRUE(log.Contains("Final Sprite Locked: "));
    EXPECT_TRUE(Active("VoiceRecorderPanel"));
    EXPECT_EQ(ReferenceManager::instance->animalPrefabController->spawnedAnimals.size(), size_t(shop == 0 ? 1 : 2));
    EXPECT_EQ(FlushedInt("pending_animals"), 0);
    ASSERT_TRUE(Press("VoiceRecorderCloseButton"));
    // Finished once: the next start has nothing left to finish.
    Restart();
    LogCapture again;
    Frames(2);
    EXPECT_FALSE(again.Contains("Finishing a purchase"));
  }
}

TEST_F(ShopScene, SecondEggCostsTheRaisedPriceAndTheRaiseOutlivesARestart) {
  GlobleData::SetCoin(1000);
  Shop().OpenShopPanel(0);
  LogCapture log;
  ASSERT_TRUE(Press("BuyEgg1Button"));
  EXPECT_EQ(GlobleData::Coin(), 800);
  EXPECT_EQ(FlushedInt("Egg1_cost"), 450);
  EXPECT_EQ(FlushedInt("Coin"), 800);
  EXPECT_TRUE(log.Contains("Egg1 Purchased!"));
  EXPECT_FALSE(Active("EggPanel"));

  Shop().OpenShopPanel(0);
  EXPECT_EQ(TextOf("EggCost1Text"), "450");
  ASSERT_TRUE(Press("BuyEgg1Button"));
  EXPECT_EQ(GlobleData::Coin(), 350);
  EXPECT_EQ(FlushedInt("Egg1_cost"), 700);
  EXPECT_EQ(FlushedInt("Egg2_cost"), 400);

  Restart();
  Frames(1);
  Shop().OpenShopPanel(0);
  EXPECT_EQ(TextOf("EggCost1Text"), "700");
  EXPECT_EQ(GlobleData::Coin(), 350);
}

struct ShortCase {
  const char* name;
  int shopIndex;      // the panel that is open
  const char* buy;    // the button pressed
  int balance;
  bool logsLine;      // "Not enough coins!" is the camp's line only
  const char* panel;  // stays open behind the not-enough-coins panel
};

TEST_F(ShopScene, ShortBalanceShowsTheCoinsPanelAndChangesNothing) {
  const ShortCase cases[] = {
      {"camp", 3, "BuyCampButton", 1999, true, "CampPanel"},
      {"egg", 0, "BuyEgg1Button", 199, false, "EggPanel"},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.name);
    GlobleData::SetCoin(c.balance);
    Shop().OpenShopPanel(c.shopIndex);
    LogCapture log;
    ASSERT_TRUE(Press(c.buy));
    EXPECT_EQ(log.Contains("Not enough coins!"), c.logsLine);
    EXPECT_FALSE(log.Contains("Purchased"));
    EXPECT_TRUE(Active("IAPCoinsPanel"));
    EXPECT_TRUE(Active(c.panel));
    EXPECT_FALSE(Active("ShufflerPanel"));
    EXPECT_EQ(GlobleData::Coin(), c.balance);
    EXPECT_EQ(Shop().shops[3].currentCost, 2000);
    EXPECT_EQ(Shop().shop1Eggs[0].currentCost, 200);
    EXPECT_EQ(MoveSpeed(), 0);

    ASSERT_TRUE(Press("IAPCoinsCloseButton"));
    EXPECT_FALSE(Active("IAPCoinsPanel"));
    EXPECT_TRUE(Active(c.panel));
    Shop().CloseShopPanel();
    EXPECT_FALSE(Active(c.panel));
    EXPECT_EQ(MoveSpeed(), 5);
  }
  EXPECT_FALSE(Flushed("Shop4_cost"));
  EXPECT_FALSE(Flushed("Egg1_cost"));
}

TEST_F(ShopScene, RewardedPurchaseKeepsPriceAndBalanceAndUnlocks) {
  GlobleData::SetCoin(0);
  Shop().OpenShopPanel(3);
  LogCapture log;
  Shop().BuyCurrentShop(true);
  EXPECT_EQ(GlobleData::Coin(), 0);
  EXPECT_EQ(Shop().shops[3].currentCost, 2000);
  EXPECT_TRUE(Shop().shops[3].isUnlocked);
  EXPECT_EQ(FlushedInt("Shop4_cost"), 2000);
  EXPECT_EQ(FlushedInt("Shop4_unlock"), 1);
  EXPECT_FALSE(Active("CampPanel"));
  EXPECT_TRUE(Active("ShufflerPanel"));
  EXPECT_TRUE(log.Contains("Shop4 Purchased Successfully!"));
}

TEST_F(ShopScene, RewardButtonWithoutAnAdManagerDoesNothing) {
  GlobleData::SetCoin(0);
  Shop().OpenShopPanel(3);
  LogCapture log;
  ASSERT_TRUE(Press("CampRewardButton"));
  Frames(10);
  EXPECT_FALSE(log.Contains("Purchased"));
  EXPECT_FALSE(log.Contains("Not enough coins!"));
  EXPECT_TRUE(Active("CampPanel"));
  EXPECT_FALSE(Active("ShufflerPanel"));
  EXPECT_FALSE(Shop().shops[3].isUnlocked);
}

class StoredShop : public ShopScene {
  void BeforeLoad() override {
    Prefs::SetInt("Shop2_unlock", 1);  // no "Shop2_cost"
    Prefs::SetInt("Shop3_cost", 1750);
    Prefs::SetInt("Shop3_unlock", 1);
    Prefs::SetInt("Egg3_cost", 1100);
    Prefs::Save();
  }
};

TEST_F(StoredShop, UnlockCountsOnlyWithItsPrice) {
  EXPECT_FALSE(Shop().shops[1].isUnlocked);
  EXPECT_EQ(Shop().shops[1].currentCost, 1000);
  EXPECT_TRUE(Shop().shops[2].isUnlocked);
  EXPECT_EQ(Shop().shops[2].currentCost, 1750);
  EXPECT_EQ(Shop().shops[2].baseCost, 1500);
  Shop().OpenShopPanel(0);
  EXPECT_EQ(TextOf("EggCost3Text"), "1100");
}

TEST_F(StoredShop, ResetAllRestoresTheCampButNotTheEggs) {
  Shop().ResetAll();
  EXPECT_FALSE(Shop().shops[2].isUnlocked);
  EXPECT_EQ(Shop().shops[2].currentCost, 1500);
  EXPECT_FALSE(Prefs::HasKey("Shop3_cost"));
  EXPECT_FALSE(Prefs::HasKey("Shop3_unlock"));
  EXPECT_EQ(Shop().shop1Eggs[2].currentCost, 1100);
  EXPECT_EQ(FlushedInt("Shop3_cost"), 1750);  // the reset is not flushed
}

// A camp item with a voice of its own makes that voice the recorder's target at once; an egg
// leaves the target alone (the animal the reveal creates takes over later, through the roster).
TEST_F(ShopScene, OnlyACampItemWithAVoiceSetsTheRecordersTarget) {
  AnimalPrefabController& roster = *ReferenceManager::instance->animalPrefabController;
  roster.SpawnAnimal(0);
  ASSERT_FALSE(roster.spawnedAnimals.empty());
  const Ref<AnimalVoice> voice(roster.spawnedAnimals.back()->GetComponent<AnimalVoice>());
  ASSERT_TRUE(voice);
  VoiceRecorderManager& recorder = *ReferenceManager::instance->voiceRecorderManager;
  Shop().shops[3].animalVoice = voice;

  struct Case {
    const char* name;
    int shopIndex;
    const char* buy;
    bool targetBefore;  // the recorder already aims at the voice
    const char* readyLine;  // nullptr: none is logged
  };
  const Case cases[] = {
      {"camp", 3, "BuyCampButton", false, "Ready to record for: Shop4"},
      {"egg", 0, "BuyEgg1Button", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlobleData::SetCoin(5000);
    recorder.currentAnimal = c.targetBefore ? voice : Ref<AnimalVoice>();
    Shop().OpenShopPanel(c.shopIndex);
    LogCapture log;
    ASSERT_TRUE(Press(c.buy));
    EXPECT_EQ(recorder.currentAnimal.get(), voice.get());
    EXPECT_EQ(log.Contains("Ready to record for: "), c.readyLine != nullptr);
    if (c.readyLine) {
      EXPECT_TRUE(log.Contains(c.readyLine));
    }
  }
}

// --- zones and the fill bar ----------------------------------------------------------------------

TEST_F(ShopScene, LeavingTheZoneBeforeTheBarIsFullOpensNothing) {
  LogCapture log;
  StandOn("EggShopZone");
  Frames(1);
  EXPECT_TRUE(Active("FillBar"));
  Seconds(1.9);
  StandAway();
  Frames(2);
  Seconds(1);
  EXPECT_FALSE(Active("EggPanel"));
  EXPECT_FALSE(Active("FillBar"));
  EXPECT_EQ(Named("FillBar", true)->GetComponent<Image>()->fillAmount(), 0);
  EXPECT_EQ(log.Count("Exit"), 2);  // the stop at the start of the fill, and the exit
  EXPECT_EQ(MoveSpeed(), 5);
}

// Half full over the egg shop, the bar's empty half shows its own dark track, not the shop's
// roof or the grass behind it; the track goes with the bar.
TEST_F(ShopScene, TheFillBarsEmptyPartIsAnOpaqueTrackThatGoesWithTheBar) {
  UiDraw::Install();
  Offscreen off(540, 960);
  ASSERT_TRUE(off.ok());
  const Color32 track{77, 51, 31, 255};  // the track's middle
  auto near = [](Color32 a, Color32 b) {
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
  };
  // The bar is 300 x 28 canvas units, centred 140 above the middle of the screen.
  const float y = 480 + 140 + 6, empty = 270 + 100, filled = 270 - 100;
  StandOn("EggShopZone");
  Frames(1);
  Seconds(1);
  off.Render();
  EXPECT_TRUE(near(off.ReadPixel(empty, y), track));
  EXPECT_FALSE(near(off.ReadPixel(filled, y), track));  // the green fill lies over it
  StandAway();
  Frames(2);
  ASSERT_FALSE(Active("FillBar"));
  off.Render();
  EXPECT_FALSE(near(off.ReadPixel(empty, y), track));
  UiDraw::Uninstall();
}

struct ZoneCase {
  const char* zone;
  const char* panel;  // nullptr: the zone has no panel
  const char* label;
  const char* price;
};

TEST_F(ShopScene, StayingTwoSecondsOpensTheZonesPanelAndOnlyAPanelFreezes) {
  const ZoneCase cases[] = {
      {"EggShopZone", "EggPanel", "EggCost2Text", "400"},
      {"CampZone", "CampPanel", "CampCostText", "2000"},
      // The stalls beside them are coming-soon zones: no bar, no panel, no price.
      {"ShopZone1", nullptr, nullptr, nullptr},
      {"ShopZone2", nullptr, nullptr, nullptr},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.zone);
    StandOn(c.zone);
    Frames(2);
    EXPECT_EQ(Active("FillBar"), c.panel != nullptr);
    Seconds(2.1);
    EXPECT_FALSE(Active("FillBar"));
    if (c.label) {
      EXPECT_EQ(TextOf(c.label), c.price);
    }
    if (c.panel) {
      EXPECT_TRUE(Active(c.panel));
      EXPECT_EQ(MoveSpeed(), 0);
      ASSERT_TRUE(Press(std::string(c.panel) + "CloseButton"));
      EXPECT_FALSE(Active(c.panel));
    }
    // Without a panel there is nothing to close, so the character must still walk.
    EXPECT_EQ(MoveSpeed(), 5);
    StandAway();
    Frames(2);
  }
}

// No zone of the scene opens shop 1 or 2 any more; the shop still handles their indices as a
// camp item without a panel.
TEST_F(ShopScene, AnIndexWithoutAPanelWritesItsPriceAndNeverFreezes) {
  const std::pair<int, const char*> cases[] = {{1, "1000"}, {2, "1500"}};
  for (const auto& [index, price] : cases) {
    SCOPED_TRACE(index);
    Shop().StartFillerLoading(index);
    Seconds(2.1);
    EXPECT_EQ(TextOf("CampCostText"), price);
    EXPECT_FALSE(Active("CampPanel"));
    EXPECT_EQ(MoveSpeed(), 5);
  }
}

// There is one bar: entering a second zone restarts it from empty for that zone, and leaving the
// first zone afterwards stops the second zone's fill too.
TEST_F(ShopScene, EnteringAnotherZoneRestartsTheOneBar) {
  Collider2D& body = *Player().GetComponent<Collider2D>();
  InteractPlayer& camp = *Named("CampZone")->GetComponent<InteractPlayer>();
  InteractPlayer& egg = *Named("EggShopZone")->GetComponent<InteractPlayer>();
  Image& bar = *Named("FillBar", true)->GetComponent<Image>();
  struct Case {
    const char* name;
    bool leaveCampAfter;
    const char* opens;  // nullptr: nothing opens
  };
  const Case cases[] = {{"stay", false, "EggPanel"}, {"leave the camp", true, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camp.OnTriggerEnter2D(body);
    Seconds(1);
    EXPECT_GT(bar.fillAmount(), 0.4f);
    egg.OnTriggerEnter2D(body);
    EXPECT_EQ(bar.fillAmount(), 0);
    if (c.leaveCampAfter) {
      Seconds(0.5);
      camp.OnTriggerExit2D(body);
      EXPECT_FALSE(Active("FillBar"));
    }
    Seconds(2.1);
    EXPECT_FALSE(Active("CampPanel"));  // the camp's fill was killed, it never completes
    EXPECT_EQ(Active("EggPanel"), c.opens != nullptr);
    if (Active("EggPanel")) Shop().CloseShopPanel();
    egg.OnTriggerExit2D(body);
  }
}

TEST_F(ShopScene, TimeScaleZeroHoldsTheBar) {
  StandOn("CampZone");
  Seconds(1);
  const float before = Named("FillBar")->GetComponent<Image>()->fillAmount();
  EXPECT_GT(before, 0.4f);
  Time::timeScale = 0;
  Seconds(5);
  EXPECT_EQ(Named("FillBar")->GetComponent<Image>()->fillAmount(), before);
  EXPECT_FALSE(Active("CampPanel"));
  Time::timeScale = 1;
  Seconds(0.9);
  EXPECT_FALSE(Active("CampPanel"));
  Seconds(0.2);
  EXPECT_TRUE(Active("CampPanel"));
}

TEST_F(ShopScene, RecorderCloseButtonReleasesTheCharacterAndIdlesTheBar) {
  StandOn("EggShopZone");
  Seconds(2.1);
  ASSERT_TRUE(Active("EggPanel"));
  Named("VoiceRecorderPanel", true)->SetActive(true);
  LogCapture log;
  ASSERT_TRUE(Press("VoiceRecorderCloseButton"));
  EXPECT_FALSE(Active("VoiceRecorderPanel"));
  EXPECT_TRUE(log.Contains("Exit"));
  EXPECT_EQ(MoveSpeed(), 5);
  Seconds(3);
  EXPECT_FALSE(Active("FillBar"));
}

// A hop near the zone's edge takes the character out of the zone and back in. While a panel, the
// shuffle or the recorder is up, that must not fill the bar again and open a panel over them.
TEST_F(ShopScene, AHopDuringAPurchaseStartsNoFill) {
  GlobleData::SetCoin(5000);
  Player().transform().SetPosition(Named("EggShopZone")->transform().position() + Vector3{0, 1.0f, 0});
  Seconds(2.1);
  ASSERT_TRUE(Active("EggPanel"));

  LogCapture log;
  auto hop = [&](const char* during) {
    SCOPED_TRACE(during);
    const int exits = log.Count("Exit");
    ReferenceManager::instance->playerController->Jump();
    for (int i = 0; i < 180; ++i) {
      Frames(1);
      ASSERT_FALSE(Active("FillBar"));
    }
    EXPECT_GT(log.Count("Exit"), exits);  // the hop did leave the zone
  };

  hop("egg panel");
  EXPECT_TRUE(Active("EggPanel"));
  ASSERT_TRUE(Press("BuyEgg1Button"));
  hop("shuffle");
  ASSERT_TRUE(Active("ShufflerPanel"));
  EXPECT_FALSE(Active("EggPanel"));
  Seconds(3);
  ASSERT_TRUE(Active("VoiceRecorderPanel"));
  hop("recorder");
  EXPECT_FALSE(Active("EggPanel"));
  EXPECT_EQ(GlobleData::Coin(), 4800);

  // Once the purchase is over, walking in again fills the bar as usual.
  ASSERT_TRUE(Press("VoiceRecorderCloseButton"));
  StandAway();
  Frames(2);
  StandOn("EggShopZone");
  Frames(2);
  EXPECT_TRUE(Active("FillBar"));
}

// --- checked scene lists ------------------------------------------------------------------------

TEST_F(ShopScene, IndicesOutsideTheListsAreLoggedAndRefused) {
  GlobleData::SetCoin(5000);
  LogCapture log;
  for (int index : {-1, 4, 9}) {
    Shop().OpenShopPanel(index);
    EXPECT_TRUE(log.Contains("No shop with index " + std::to_string(index)));
  }
  EXPECT_EQ(MoveSpeed(), 5);
  for (int index : {-1, 3}) {
    Shop().BuyEgg(index);
    EXPECT_TRUE(log.Contains("No egg at index " + std::to_string(index)));
  }
  Shop().OpenShopPanel(3);
  Shop().shops.resize(2);  // a list shorter than the open panel's index
  Shop().BuyCurrentShop(false);
  EXPECT_TRUE(log.Contains("No camp item at index 3"));
  EXPECT_FALSE(log.Contains("Purchased"));
  EXPECT_EQ(GlobleData::Coin(), 5000);
  EXPECT_FALSE(Active("ShufflerPanel"));
}

TEST_F(ShopScene, AMissingPriceLabelIsLoggedAndTheOthersAreWritten) {
  Shop().costText.pop_back();
  LogCapture log;
  Shop().OpenShopPanel(0);
  EXPECT_TRUE(log.Contains("The egg panel has no price label for Egg3"));
  EXPECT_EQ(TextOf("EggCost2Text"), "400");
  EXPECT_TRUE(Active("EggPanel"));
}

TEST_F(ShopScene, AShuffleThatCannotRunTakesNoCoins) {
  struct Case {
    const char* name;
    std::function<void(RandomImageSelector&)> breakIt;
    const char* why;
  };
  const Case cases[] = {
      {"no pictures", [](RandomImageSelector& s) { s.sprites.clear(); }, "no pictures"},
      {"no image", [](RandomImageSelector& s) { s.targetImage = nullptr; }, "no image"},
      {"more pictures than animals", [](RandomImageSelector& s) { s.sprites.resize(s.sprites.size() + 1, "X"); },
       "animal templates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RandomImageSelector& selector = Selector();
    const auto sprites = selector.sprites;
    const Ref<Image> image = selector.targetImage;
    c.breakIt(selector);
    GlobleData::SetCoin(5000);
    LogCapture log;

    Shop().OpenShopPanel(0);
    ASSERT_TRUE(Press("BuyEgg1Button"));
    EXPECT_TRUE(Active("EggPanel"));  // still open, with its close button
    Shop().CloseShopPanel();
    Shop().OpenShopPanel(3);
    ASSERT_TRUE(Press("BuyCampButton"));
    EXPECT_TRUE(log.Contains("Egg1 not sold: "));
    EXPECT_TRUE(log.Contains("Shop4 not sold: "));
    EXPECT_TRUE(log.Contains(c.why));
    EXPECT_FALSE(log.Contains("Purchased"));
    EXPECT_EQ(GlobleData::Coin(), 5000);
    EXPECT_EQ(Shop().shop1Eggs[0].currentCost, 200);
    EXPECT_EQ(Shop().shops[3].currentCost, 2000);
    EXPECT_FALSE(Shop().shops[3].isUnlocked);
    EXPECT_FALSE(Active("ShufflerPanel"));
    EXPECT_TRUE(Active("CampPanel"));
    Shop().CloseShopPanel();
    EXPECT_EQ(MoveSpeed(), 5);

    selector.sprites = sprites;
    selector.targetImage = image;
  }
}

// --- stored prices and counts that play never wrote ------------------------------------------

// One value of the store set by hand between two runs.
std::string StoreInt(const std::string& key, long long value) {
  return "INSERT OR REPLACE INTO prefs VALUES ('" + key + "', 'int', " + std::to_string(value) + ");";
}

TEST_F(ShopScene, AStoredPriceOutsideItsRangeIsTheStartingPrice) {
  struct Case {
    const char* what;
    long long stored;
    int reads;  // the price the egg sells for
  } cases[] = {
      {"near the top of an int", INT_MAX - 100, 200},
      {"below zero", -100000, 200},
      {"just past the highest", 1'000'000'001, 200},
      {"zero", 0, 0},
      {"a raised price", 1200, 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    RestartWithDatabase(StoreInt("Egg1_cost", c.stored) + StoreInt("Coin", INT_MAX));
    Frames(1);
    const bool warned = c.reads != c.stored;
    EXPECT_EQ(log.Contains("The stored price Egg1_cost " + std::to_string(c.stored) +
                           " is not between 0 and 1000000000; the starting price 200 is used"),
              warned);
    Shop().OpenShopPanel(0);
    EXPECT_EQ(TextOf("EggCost1Text"), std::to_string(c.reads));
    ASSERT_TRUE(Press("BuyEgg1Button"));
    EXPECT_TRUE(log.Contains("Egg1 Purchased!"));
    EXPECT_EQ(GlobleData::Coin(), INT_MAX - c.reads);  // paid, never paid out
    EXPECT_EQ(FlushedInt("Egg1_cost"), c.reads + 250);
    EXPECT_EQ(FlushedInt("Coin"), INT_MAX - c.reads);
    Seconds(5);  // the reveal, and the animal with it
  }
  // A price at the highest is taken and its raise stops there.
  RestartWithDatabase(StoreInt("Egg1_cost", 1'000'000'000) + StoreInt("Coin", INT_MAX));
  Frames(1);
  Shop().OpenShopPanel(0);
  ASSERT_TRUE(Press("BuyEgg1Button"));
  EXPECT_EQ(FlushedInt("Egg1_cost"), 1'000'000'000);
  EXPECT_EQ(FlushedInt("Coin"), INT_MAX - 1'000'000'000);
}

TEST_F(ShopScene, ACampPriceThatIsNoNumberIsKeptAsideAndReadsAsTheStartingPrice) {
  LogCapture log;
  RestartWithDatabase("INSERT OR REPLACE INTO prefs VALUES ('Shop4_cost', 'string', 'cheap');" +
                      StoreInt("Shop4_unlock", 1) + StoreInt("Coin", 2100));
  Frames(1);
  const std::string file = DataPath() + "/Shop4_cost.unreadable-1.txt";
  EXPECT_TRUE(log.Contains("prefs: entry \"Shop4_cost\" in " + PrefsPath() + " holds a text, not a number; it is kept in " + file));
  std::string kept;
  ASSERT_TRUE(Files::ReadAll(file, kept));
  EXPECT_EQ(kept, "cheap");
  EXPECT_EQ(Shop().shops[3].currentCost, 2000);
  EXPECT_TRUE(Shop().shops[3].isUnlocked);
  Shop().OpenShopPanel(3);
  ASSERT_TRUE(Press("BuyCampButton"));
  EXPECT_EQ(FlushedInt("Coin"), 100);
  EXPECT_EQ(FlushedInt("Shop4_cost"), 2250);
}

TEST_F(ShopScene, AStoredCountOfPendingAnimalsOutsideItsRangeIsZero) {
  struct Case {
    const char* what;
    long long stored;
    bool finishes;  // a purchase is finished at the start
  } cases[] = {
      {"a billion", 1'000'000'000, false},
      {"below zero", -1, false},
      {"one past the bound", GlobleData::kMaxPendingAnimals + 1, false},
      {"one", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    RestartWithDatabase(StoreInt("pending_animals", c.stored) + StoreInt("Coin", 1000));
    Frames(2);
    EXPECT_EQ(log.Contains("Finishing a purchase paid for before the game stopped"), c.finishes);
    EXPECT_EQ(log.Contains("The stored count of animals paid for and not yet arrived, " + std::to_string(c.stored) +
                           ", is not between 0 and " + std::to_string(GlobleData::kMaxPendingAnimals) + "; it reads as 0"),
              !c.finishes);
    if (c.finishes) Seconds(5);  // its animal arrives
    Restart();
    Frames(2);
    EXPECT_EQ(GlobleData::PendingAnimals(), 0);
    EXPECT_EQ(FlushedInt("pending_animals"), 0) << "no free animal at any later start either";
    // A purchase now counts its animal from zero, so a kill during its reveal is finished later.
    Shop().OpenShopPanel(0);
    ASSERT_TRUE(Press("BuyEgg1Button"));
    EXPECT_EQ(FlushedInt("pending_animals"), 1);
    Seconds(1);
    Restart(/*flush=*/false);
    LogCapture after;
    Frames(2);
    EXPECT_TRUE(after.Contains("Finishing a purchase paid for before the game stopped"));
    Seconds(5);
    EXPECT_EQ(FlushedInt("pending_animals"), 0);
  }
}

}  // namespace
