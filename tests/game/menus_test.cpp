// The splash and the main menu: the consent answer and its flush, the loading bar, the pre-play
// panels with their overlay, Back and Next, and what happens without an ad manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>
#include <variant>

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "Scripts/LoadingScreen.h"
#include "Scripts/MainMenuManager.h"
#include "Scripts/Splash.h"
#include "engine/backend/sdl/Input.h"
#include "engine/device/Application.h"
#include "engine/render/Offscreen.h"
#include "engine/storage/DataFolder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "engine/ui/UiDraw.h"
#include "scenes/AdsManagerObject.h"
#include "scenes/Scenes.h"
#include "services/core/Plan.h"
#include "support/Run.h"
#include "support/World.h"

namespace {

class MenusWorld : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    DataFolder::SetOverride(dir.path);
    Prefs::Open(dir.path + "/prefs.db");
    services::Plan::Get().Clear();
    Application::ResetForTests();
    RegisterScenes();
  }
  void TearDown() override {
    Engine::Reset();
    Prefs::Close();
    DataFolder::Reset();
    Application::ResetForTests();
    WorldTest::TearDown();
  }
  static std::string Scene() { return Engine::Get().ActiveScene().name; }
  static bool Active(const std::string& name) {
    SceneObject* o = Engine::Get().FindByName(name, true);
    return o && o->activeInHierarchy();
  }
  // Presses a button as a player would: only where nothing covers it.
  static void Press(const std::string& name) {
    Button* b = UI::FindButton(name);
    ASSERT_NE(b, nullptr) << name;
    auto* r = b->GetComponent<RectTransform>();
    ASSERT_EQ(UI::ButtonAt(r->ScreenRect().center()), b) << name << " is covered";
    b->Press();
  }
  int Flushed(const std::string& key) const {
    auto v = Prefs::ReadFlushed(dir.path + "/prefs.db", key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : -1;
  }

  // The menu as --start-scene builds it: the persistent ad manager first (its remote holder kept
  // from fetching, with the given panel flags), unless `withAds` is false.
  MainMenuManager* StartMenu(std::array<bool, 4> flags, bool withAds = true) {
    if (withAds) {
      Engine::Get().BeginBuild();
      BuildPersistentObjects();
      remote = FindObjectOfType<RemoteConfigurationSetting>();
      remote->SetEnabled(false);
      Engine::Get().EndBuild();
      SetFlags(flags);
    }
    Engine::Get().LoadSceneNow(1);
    Frames(1);
    return FindObjectOfType<MainMenuManager>();
  }
  void SetFlags(std::array<bool, 4> f) {
    remote->interstitialAdOnClick1 = f[0];
    remote->interstitialAdOnClick2 = f[1];
    remote->interstitialAdOnClick3 = f[2];
    remote->interstitialAdOnClick4 = f[3];
  }
  // Which pre-play panels are up, as their numbers.
  static std::vector<int> PanelsUp() {
    std::vector<int> up;
    for (int k = 1; k <= 8; ++k)
      if (Active("PrePlayPanel" + std::to_string(k))) up.push_back(k);
    return up;
  }

  TempDir dir;
  RemoteConfigurationSetting* remote = nullptr;
};

using SplashTest = MenusWorld;
using MenuTest = MenusWorld;

TEST_F(SplashTest, AFirstRunWaitsForConsentThenKeepsTheAnswerAndReachesTheMenu4sLater) {
  Engine::Get().LoadSceneNow(0);
  Frames(1);
  EXPECT_TRUE(Active("ConsentPanel"));
  EXPECT_FALSE(Active("LoadingPanel"));
  EXPECT_TRUE(Splash::ConsentPending());
  Seconds(10);
  EXPECT_EQ(Scene(), "Splash");

  Press("ConsentAcceptButton");
  EXPECT_EQ(Flushed("Consent_Check"), 1);  // flushed at once, not at the next save
  EXPECT_FALSE(Splash::ConsentPending());
  EXPECT_FALSE(Active("ConsentPanel"));
  EXPECT_TRUE(Active("LoadingPanel"));
  Seconds(3.95);
  EXPECT_EQ(Scene(), "Splash");
  EXPECT_FLOAT_EQ(Engine::Get().FindByName("LoadingBar", true)->GetComponent<Image>()->fillAmount(), 1);
  Seconds(0.1);
  EXPECT_EQ(Scene(), "MainMenu");
}

// Held down, Accept darkens where it is drawn and nowhere else; let go on it, it is pressed.
TEST_F(SplashTest, AcceptLooksPressedWhileHeldDownAndActsOnRelease) {
  Engine::Get().LoadSceneNow(0);
  Frames(1);
  UiDraw::Install();
  Offscreen off(540, 960);
  ASSERT_TRUE(off.ok());
  for (int i = 0; i < 3; ++i) off.Render();  // the pictures kept from frame to frame are made by now
  const std::vector<uint8_t> before = off.Pixels();
  Button* accept = UI::FindButton("ConsentAcceptButton");
  ASSERT_TRUE(accept);
  const Rect r = accept->GetComponent<RectTransform>()->ScreenRect();
  PointerRouter pointer;
  pointer.Down(PointerRouter::kMouse, r.center());
  off.Render();
  const std::vector<uint8_t> held = off.Pixels();
  ASSERT_EQ(before.size(), held.size());
  int inside = 0, outside = 0, darker = 0;
  for (size_t i = 0; i + 3 < held.size(); i += 4) {
    if (std::equal(&before[i], &before[i] + 3, &held[i])) continue;
    const float x = float((i / 4) % 540) + 0.5f, y = 960 - float((i / 4) / 540) - 0.5f;  // rows from the top
    const Rect edge{r.x - 2, r.y - 2, r.width + 4, r.height + 4};  // its edge pixels are blended
    (edge.Contains({x, y}) ? inside : outside)++;
    if (held[i] + held[i + 1] + held[i + 2] < before[i] + before[i + 1] + before[i + 2]) ++darker;
  }
  EXPECT_GT(inside, int(r.width * r.height / 2));
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(darker, inside + outside);
  EXPECT_TRUE(Splash::ConsentPending());
  pointer.Up(PointerRouter::kMouse, r.center());
  EXPECT_FALSE(Splash::ConsentPending());
  UiDraw::Uninstall();
}

TEST_F(SplashTest, ALaterRunGoesStraightToTheLoadingBarAndTheMenu) {
  Prefs::SetInt("Consent_Check", 1);
  Engine::Get().LoadSceneNow(0);
  Frames(1);
  EXPECT_FALSE(Active("ConsentPanel"));
  EXPECT_TRUE(Active("LoadingPanel"));
  EXPECT_FALSE(Splash::ConsentPending());
  Seconds(3.9);
  EXPECT_EQ(Scene(), "Splash");
  Seconds(0.2);
  EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(SplashTest, WithoutAnAdManagerThePrivacyButtonOpensNothing) {
  auto* o = SceneObject::Create("Splash");
  Splash* splash = o->AddComponent<Splash>();
  Frames(1);
  LogCapture log;
  splash->OnClickPrivacyPolicyBtn();
  EXPECT_TRUE(Application::OpenedUrls().empty());
  EXPECT_TRUE(log.Contains("The link \"\" is not a web address"));
}

TEST_F(SplashTest, TheLoadingBarFillsEachTimeItIsEnabled) {
  struct Case {
    float duration;
    int frames;
    float fill;
  } cases[] = {{1, 30, 0.5f}, {1, 61, 1}, {2, 30, 0.25f}, {0, 0, 1}, {-1, 0, 1}};
  for (const auto& c : cases) {
    auto* o = SceneObject::Create("Bar");
    Image* bar = o->AddComponent<Image>();
    auto* loader = o->AddComponent<LoadingScreen>();
    loader->fillImage = bar;
    loader->splashDuration = c.duration;
    o->SetActive(false);
    o->SetActive(true);
    Frames(c.frames);
    EXPECT_NEAR(bar->fillAmount(), c.fill, 0.02f) << c.duration << " s, " << c.frames << " frames";
    o->SetActive(false);
    o->SetActive(true);  // a new fill from the start
    EXPECT_LT(bar->fillAmount(), c.duration > 0 ? 0.05f : 1.01f);
    Destroy(o);
    Frames(1);
  }
}

TEST_F(MenuTest, ThePanelSequenceFollowsTheFlags) {
  struct Case {
    std::array<bool, 4> flags;
    std::vector<int> panels;  // shown in turn, each after an overlay
  } cases[] = {
      {{false, false, true, false}, {5, 6}},
      {{true, true, true, true}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {{false, true, false, true}, {3, 4, 7, 8}},
      {{false, false, false, false}, {}},
  };
  for (const auto& c : cases) {
    Engine::Reset();
    RegisterScenes();
    StartMenu(c.flags);
    Press("PlayButton");
    for (int k : c.panels) {
      EXPECT_TRUE(Active("LoadingOverlay"));
      EXPECT_TRUE(PanelsUp().empty());
      Seconds(3.05);
      EXPECT_FALSE(Active("LoadingOverlay"));
      EXPECT_EQ(PanelsUp(), std::vector<int>{k});
      Press("PrePlayNext" + std::to_string(k) + "Button");
    }
    EXPECT_TRUE(Active("LoadingOverlay"));
    Seconds(2.95);
    EXPECT_EQ(Scene(), "MainMenu");
    Seconds(0.1);
    EXPECT_EQ(Scene(), "Gameplay");
  }
}

TEST_F(MenuTest, BackWalksThePanelsBackAndIsIgnoredBehindTheOverlay) {
  MainMenuManager* menu = StartMenu({true, true, false, false});
  Press("PlayButton");
  menu->OnBackClick();  // behind the overlay: ignored
  EXPECT_TRUE(Active("LoadingOverlay"));
  Seconds(3.05);
  EXPECT_EQ(PanelsUp(), std::vector<int>{1});
  Press("PrePlayNext1Button");
  Seconds(3.05);
  Press("PrePlayNext2Button");
  Seconds(1);
  menu->OnBackClick();  // still ignored: the step goes on to panel 3
  Seconds(2.05);
  EXPECT_EQ(PanelsUp(), std::vector<int>{3});
  Press("PrePlayBack3Button");  // first panel of a later pair: the second of the one before
  EXPECT_EQ(PanelsUp(), std::vector<int>{2});
  Press("PrePlayBack2Button");
  EXPECT_EQ(PanelsUp(), std::vector<int>{1});
  Press("PrePlayBack1Button");  // the very first panel: the main panel
  EXPECT_TRUE(PanelsUp().empty());
  EXPECT_TRUE(Active("MainMenuPanel"));
  EXPECT_FALSE(Active("LoadingOverlay"));

  // A Next that comes anyway now stays within the sequence; a Play starts it again.
  menu->OnNextClick();
  Seconds(3.05);
  EXPECT_EQ(PanelsUp(), std::vector<int>{2});
  Press("PrePlayBack2Button");
  Press("PrePlayBack1Button");
  Press("PlayButton");
  Seconds(3.05);
  EXPECT_EQ(PanelsUp(), std::vector<int>{1});
}

TEST_F(MenuTest, APlayWhoseSequenceComesOutEmptyGoesOnToTheGame) {
  StartMenu({true, false, false, false});
  Press("PlayButton");
  Seconds(3.05);
  Press("PrePlayBack1Button");
  SetFlags({false, false, false, false});  // the remote values changed between two Plays
  Press("PlayButton");
  Seconds(3.1);
  EXPECT_EQ(Scene(), "Gameplay");
}

TEST_F(MenuTest, WithoutAnAdManagerTheMenuSkipsTheAdsAndOpensNoLink) {
  MainMenuManager* menu = StartMenu({}, false);
  ASSERT_NE(menu, nullptr);
  LogCapture log;
  for (const char* b : {"PrivacyButton", "MoreGamesButton", "RateUsButton"}) Press(b);
  EXPECT_TRUE(Application::OpenedUrls().empty());
  EXPECT_EQ(log.Count("is not a web address"), 3);
  menu->ShowMax_Interstitial();
  menu->ShowAdmob_Interstitial();
  Press("ExitButton");
  EXPECT_TRUE(Active("ExitPanel"));
  Press("ExitCancelButton");
  Seconds(1.5);
  Press("PlayButton");
  Seconds(3.1);
  EXPECT_EQ(Scene(), "Gameplay");
}

TEST_F(MenuTest, AnInterstitialAskedForJustBeforeLeavingStillComes) {
  MainMenuManager* menu = StartMenu({false, false, false, false});
  remote->adInitializattion = true;
  remote->interstitialad = true;
  LogCapture log;
  menu->ShowMax_Interstitial();
  Engine::Get().LoadScene(2);
  Seconds(0.9);
  EXPECT_EQ(Scene(), "Gameplay");
  EXPECT_FALSE(log.Contains("Inters AppLovin Show Call"));
  Seconds(0.15);
  EXPECT_TRUE(log.Contains("Inters AppLovin Show Call"));
}

}  // namespace
