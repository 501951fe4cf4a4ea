// The in-game ad break in the real gameplay scene: the countdown label, the pause behind the
// modal panel for 1.5 s of real time and the interstitial after it; offline, an interval that
// cannot be used, a break due while the player is busy, and a break closed early.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Scripts/AdTimer.h"
#include "Scripts/CoinShopSystemManager.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "services/core/TestAd.h"
#include "support/AdsWorld.h"
#include "support/GameplayWorld.h"

namespace {

class AdBreak : public GameplayWorld {
 protected:
  // The interval the remote configuration holds when the gameplay scene starts.
  virtual float Interval() const { return 10; }
  void BeforeLoad() override {
    Application::SetFocused(true);  // a test ad left up by an earlier test took it
    ads.Document(R"({"appopenad": false})");  // no app-open ad over the game at its first start
    ads.Build();
    ads.remote->ingameadTime = Interval();
  }
  void SetUp() override {
    GameplayWorld::SetUp();
    Frames(1);
    timer = FindObjectOfType<AdTimer>(true);
    ASSERT_TRUE(timer);
  }
  void TearDown() override {
    services::TestAd::Close();
    GameplayWorld::TearDown();
  }
  static std::string Label() { return UI::FindText("AdTimerText")->text; }
  static bool PanelUp() {
    SceneObject* p = Named("AdBreakPanel");
    return p && p->activeInHierarchy();
  }
  // Game time, frame by frame, until the break starts (or `limit` seconds have passed).
  void UntilBreak(double limit = 30) {
    const double end = Time::realtimeSinceStartup + limit;
    while (!PanelUp() && Time::realtimeSinceStartup < end) Frame();
  }
  static CoinShopSystemManager& Shop() { return *ReferenceManager::instance->coinShopSystemManager; }

  AdsWorld ads;
  LogCapture log;
  AdTimer* timer = nullptr;
};

TEST_F(AdBreak, TheCountRunsDownThenTheGamePausesBehindThePanelAndAsksForAnInterstitial) {
  EXPECT_EQ(Label(), "10");
  Seconds(4.5);
  EXPECT_EQ(Label(), "6");
  const double start = Time::realtimeSinceStartup;
  UntilBreak();
  EXPECT_NEAR(Time::realtimeSinceStartup - start, 5.5, 0.05);
  EXPECT_EQ(Time::timeScale, 0);
  EXPECT_EQ(Label(), "10");  // the count restarted with the break
  // The panel is modal: the home button behind it cannot be pressed.
  Vector2 home = Named("HomeButton")->GetComponent<RectTransform>()->ScreenRect().center();
  EXPECT_EQ(UI::ButtonAt(home), nullptr);
  Seconds(1.45);
  EXPECT_TRUE(PanelUp());
  EXPECT_EQ(log.Count("Inters AppLovin Show Call"), 0);
  Seconds(0.1);
  EXPECT_FALSE(PanelUp());
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(log.Count("Inters AppLovin Show Call"), 1);
  // The paused time did not count: the next break is 10 s of game time away, once the ad is
  // closed.
  Frames(3);
  services::TestAd::Close();
  Frames(3);
  const double resumed = Time::time;
  UntilBreak();
  EXPECT_NEAR(Time::time - resumed, 10, 0.15);
}

TEST_F(AdBreak, OfflineAtExpiryThereIsNoBreakAndTheCountStartsAgain) {
  Application::SetOnline(false);
  Seconds(10.1);
  EXPECT_FALSE(PanelUp());
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(Label(), "10");
  Application::SetOnline(true);
  UntilBreak(11);
  EXPECT_TRUE(PanelUp());
}

TEST_F(AdBreak, ABreakClosedEarlyClosesOnceAndAsksForOneInterstitial) {
  UntilBreak();
  Seconds(0.5);
  timer->CloseAdBreakPanel();
  EXPECT_FALSE(PanelUp());
  EXPECT_EQ(Time::timeScale, 1);
  Seconds(1.5);  // past the pending automatic close
  EXPECT_EQ(log.Count("Inters AppLovin Show Call"), 1);
  EXPECT_EQ(Time::timeScale, 1);
}

// A break never cuts into a purchase, the shuffle or a recording: it comes once that is over.
TEST_F(AdBreak, ABreakDueWhileThePlayerIsBusyComesAfterIt) {
  struct Case {
    const char* name;
    std::function<void()> begin, end;
  };
  VoiceRecorderManager& recorder = *ReferenceManager::instance->voiceRecorderManager;
  const Case cases[] = {
      {"shop panel", [] { Shop().OpenShopPanel(0); }, [] { Shop().CloseShopPanel(); }},
      {"recording",
       [&] {
         recorder.voiceRecorderPanel->SetActive(true);
         recorder.StartRecording();
       },
       [&] {
         recorder.StopRecording();
         Shop().OnClickVoiceRecorderPanelClose();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    timer->ResetTimer();
    c.begin();
    Seconds(12);
    EXPECT_FALSE(PanelUp());
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_EQ(Label(), "0");
    c.end();
    Frames(3);
    EXPECT_TRUE(PanelUp());
    Seconds(1.6);
    services::TestAd::Close();  // the interstitial after the break
    Frames(3);
  }
}

// Under a full-screen ad the game stands still, and the count with it: it goes on from where it
// stood once the ad is closed.
TEST_F(AdBreak, UnderAFullScreenAdTheCountStandsStill) {
  Seconds(4);
  EXPECT_EQ(Label(), "6");
  services::TestAd::Show({"Mediation", "Interstitial", "unit"}, {});
  Seconds(12);
  EXPECT_FALSE(PanelUp());
  EXPECT_EQ(Label(), "6");
  services::TestAd::Close();
  const double back = Time::realtimeSinceStartup;
  UntilBreak();
  EXPECT_NEAR(Time::realtimeSinceStartup - back, 6, 0.05);
}

// A 20 s interval, and interstitials that stay up 10 s before they close by themselves: every
// cycle has 20 s of play between breaks, and nothing of the game moves under an ad.
class AdBreakLongAds : public AdBreak {
 protected:
  float Interval() const override { return 20; }
  void BeforeLoad() override {
    AdsWorld::Plan(R"({"mediation": {"interstitial": {"autoClose": 10}}})");
    // A free cat, which drops a coin every 5 s of game time.
    Prefs::SetString("ANIMAL_JSON", R"({"animals":[{"id":0,"prefabIndex":0,"position":{"x":0.0,"y":3.0,"z":0.0},)"
                                    R"("isPicked":false,"voicePath":"","uniqueID":""}],"coins":[]})");
    AdBreak::BeforeLoad();
  }
  static bool AdUp() {
    SceneObject* o = Named("TestAd");
    return o != nullptr;
  }
  static int Coins() {
    int n = 0;
    for (auto& o : Engine::Get().objects()) n += o->name == "Coin" && !o->destroying();
    return n;
  }
};

TEST_F(AdBreakLongAds, EveryCycleHas20SecondsOfPlayBetweenBreaks) {
  Transform& player = FindWithTag("Player")->transform();
  double playFrom = Time::realtimeSinceStartup;
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    UntilBreak(40);
    ASSERT_TRUE(PanelUp());
    EXPECT_NEAR(Time::realtimeSinceStartup - playFrom, 20, 0.05) << "play between breaks";
    while (!AdUp() && Time::realtimeSinceStartup - playFrom < 25) Frame();
    ASSERT_TRUE(AdUp());
    EXPECT_EQ(Label(), "20");
    // The player pushes the joystick under the ad: neither the character nor anything else moves.
    UI::FindJoystick()->SetInput({1, 0});
    Frames(2);
    const double shown = Time::realtimeSinceStartup, time = Time::time;
    const Vector3 at = player.position();
    const int coins = Coins();
    while (AdUp() && Time::realtimeSinceStartup - shown < 15) Frame();
    EXPECT_NEAR(Time::realtimeSinceStartup - shown, 10, 0.1) << "the ad closed by itself";
    EXPECT_EQ(Time::time, time) << "no game time passed under the ad";
    EXPECT_EQ(player.position(), at);
    EXPECT_EQ(Coins(), coins) << "no coin dropped under the ad";
    EXPECT_EQ(Label(), "20");
    UI::FindJoystick()->SetInput({0, 0});
    playFrom = Time::realtimeSinceStartup;
  }
  EXPECT_EQ(log.Count("Inters AppLovin Will Display"), 3);
  EXPECT_GE(Coins(), 4) << "the cat dropped its coins in the play between";
}

// An interval the break cannot hold (the remote key missing gives 0; under 10 s a break would
// follow every interstitial within frames; over a day the count would not fit its label) turns
// the breaks off.
class AdBreakOff : public AdBreak, public ::testing::WithParamInterface<float> {
 protected:
  float Interval() const override { return GetParam(); }
};

TEST_P(AdBreakOff, NoBreakInThreeMinutesAndOneWarning) {
  EXPECT_EQ(log.Count("In-game ad breaks are off"), 1);
  EXPECT_FALSE(Named("AdTimer"));  // no count to show
  for (int s = 0; s < 180; ++s) {
    Seconds(1);
    ASSERT_FALSE(PanelUp()) << s;
    ASSERT_EQ(Time::timeScale, 1) << s;
  }
  EXPECT_GE(Time::time, 180);
  EXPECT_EQ(log.Count("In-game ad breaks are off"), 1);
}

INSTANTIATE_TEST_SUITE_P(Intervals, AdBreakOff,
                         ::testing::Values(0.f, -5.f, std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(), 0.001f, 1e-30f, 0.5f,
                                           9.99f, 86400.5f, 1e10f, 3.4e38f));

}  // namespace
