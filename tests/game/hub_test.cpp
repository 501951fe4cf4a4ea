// The gameplay hub in the real gameplay scene: Home leaves for the main menu from any state and
// never loses an animal paid for; the coin reward without an ad manager or a wallet does
// nothing and says so.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/CoinShopSystemManager.h"
#include "Scripts/GameManager.h"
#include "Scripts/GlobleData.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "support/AdsWorld.h"
#include "support/GameplayWorld.h"

namespace {

class Hub : public GameplayWorld {
 protected:
  void SetUp() override {
    GameplayWorld::SetUp();
    Frames(1);
  }
  static CoinShopSystemManager& Shop() { return *ReferenceManager::instance->coinShopSystemManager; }
  // The button a player's press on the home button's centre reaches.
  static Button* UnderHome() {
    return UI::ButtonAt(Named("HomeButton")->GetComponent<RectTransform>()->ScreenRect().center());
  }
  size_t FlushedAnimals() const {
    const std::string doc = FlushedString("ANIMAL_JSON");
    if (doc.empty()) return 0;
    return nlohmann::json::parse(doc).at("animals").size();
  }

  LogCapture log;
};

// Idle, Home can be pressed and leaves. In a shop panel, during the reveal of an animal just
// paid for and in the recorder panel, the panel's dimming covers Home as it covers the rest of
// the heads-up display: a press there reaches no button. Leaving in any of these states keeps
// the paid animal in the stored document.
TEST_F(Hub, HomeLeavesForTheMainMenuWhenNoPanelCoversItAndLeavingKeepsAPaidAnimal) {
  struct Case {
    const char* name;
    std::function<void()> into;
    bool covered;   // a panel's dimming lies over Home
    size_t animals;  // in the stored document after leaving
  };
  const Case cases[] = {
      {"idle", [] {}, false, 0},
      {"egg panel", [] { Shop().OpenShopPanel(0); }, true, 0},
      {"reveal of a paid egg",
       [this] {
         Shop().OpenShopPanel(0);
         Shop().BuyEgg(0);
         Seconds(1);  // the pictures are still flipping
       },
       true, 1},
      {"recorder panel",
       [this] {
         Shop().OpenShopPanel(0);
         Shop().BuyEgg(0);
         Seconds(5.5);
         ASSERT_TRUE(ReferenceManager::instance->voiceRecorderManager->voiceRecorderPanel->activeInHierarchy());
       },
       true, 1},
      {"not enough coins",
       [] {
         Shop().OpenShopPanel(3);
         GlobleData::SetCoin(10);
         Shop().BuyCurrentShop(false);
       },
       true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.into();
    Button* home = UnderHome();
    if (c.covered) {
      EXPECT_EQ(home, nullptr) << "pressed " << home->gameObject().name;
      ASSERT_TRUE(ReferenceManager::instance->gameManager);
      ReferenceManager::instance->gameManager->OnClickHome();
    } else {
      ASSERT_TRUE(home);
      EXPECT_EQ(home->gameObject().name, "HomeButton");
      home->Press();
    }
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
    EXPECT_EQ(FlushedAnimals(), c.animals);
    // One animal for one payment: the reveal left behind creates no second one.
    EXPECT_EQ(size_t(log.Count("Final Sprite Locked") + log.Count("Reveal cut short")), c.animals);
    log.Clear();
    Prefs::DeleteKey("ANIMAL_JSON");  // no animals for the next case
    Restart();
    Frames(1);
  }
}

TEST_F(Hub, WithoutAnAdManagerTheCoinRewardSaysSoAndPaysNothing) {
  const int before = GlobleData::Coin();
  ASSERT_TRUE(UI::FindButton("CoinRewardButton")->Press());
  Frames(2);
  EXPECT_TRUE(log.Contains("No ad manager: the coin reward cannot be offered"));
  EXPECT_EQ(GlobleData::Coin(), before);
}

// The hub on its own, with an ad manager but no wallet: nothing is offered.
TEST(HubAlone, WithoutAWalletTheCoinRewardSaysSoAndShowsNoVideo) {
  Log::SetStderr(false);
  Engine::Reset();
  Prefs::Close();
  {
    AdsWorld ads;
    LogCapture log;
    ads.Build();
    GameManager* hub = SceneObject::Create("GameManager")->AddComponent<GameManager>();
    for (int i = 0; i < 180; ++i) Engine::Get().Frame(1.0 / 60);  // the rewarded video loads
    ASSERT_TRUE(log.Contains("Rewarded ad loaded"));
    hub->OnClickCoinReward();
    Engine::Get().Frame(1.0 / 60);
    EXPECT_TRUE(log.Contains("No wallet in this scene: the coin reward cannot be paid"));
    EXPECT_FALSE(log.Contains("Reward AppLovin Show Call"));
    Engine::Reset();
  }
  Log::SetStderr(true);
}

}  // namespace
