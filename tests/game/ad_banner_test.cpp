// The mediation banners and the medium rectangle as the ad manager serves them on the banner
// strips of the stand-in: each event acts on its own ad unit, each paid impression is reported
// once, and the placement components show, hide and move them.
#include <string>

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/BannerAdz.h"
#include "Scripts/Ads/CustomMediumBanner.h"
#include "Scripts/Ads/ShowMediumRectangle.h"
#include "Scripts/Ads/ShowMenuInterstitial.h"
#include "Scripts/Ads/Show_Admob_InterstitialAd.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "services/analytics/Analytics.h"
#include "services/core/BannerStrip.h"
#include "support/AdsWorld.h"
#include "support/World.h"

namespace {

using services::BannerStrip;

class AdBanners : public MemoryStoreTest {
 protected:
  // The manager with both banners, started and given time to load every view.
  Ads_Manager& Start(const std::string& plan = "{}", const std::string& document = "{}") {
    AdsWorld::Plan(plan);
    ads.Document(document);
    Ads_Manager& m = ads.Build();
    m.isDoubleBannerBanner = true;
    Seconds(4);
    return m;
  }
  static std::string PositionOf(const std::string& strip) {
    Text* t = UI::FindText(strip + "Position");
    return t ? t->text : "";
  }
  static int CountOf(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }

  AdsWorld ads;
  LogCapture log;
};

TEST_F(AdBanners, BothBannersLoadAndShowAtTheirPlacesAndTheMediumRectangleWaitsHidden) {
  Ads_Manager& m = Start();
  EXPECT_TRUE(m.isBannerShowing);
  EXPECT_TRUE(m.isBanner2Showing);
  EXPECT_TRUE(m.isMRecShowing);
  EXPECT_TRUE(BannerStrip::IsShown("MaxBanner"));
  EXPECT_TRUE(BannerStrip::IsShown("MaxBanner2"));
  EXPECT_FALSE(BannerStrip::IsShown("MaxMRec"));  // loaded, never shown by itself
  EXPECT_EQ(PositionOf("MaxBanner"), "top-center");
  EXPECT_EQ(PositionOf("MaxBanner2"), "bottom-center");
  EXPECT_EQ(PositionOf("MaxMRec"), "bottom-left");
  // Clear of the coin label's row at the top and of the controls at the bottom.
  EXPECT_LT(BannerStrip::Centre("MaxBanner").y, 960 - BannerStrip::kTopBand - 24);
  EXPECT_GT(BannerStrip::Centre("MaxBanner2").y, BannerStrip::kBottomBand + 24);
}

// The adaptive switch (from the fetch; the banner made before it is made again): the first
// banner is made screen-wide and its show refuses it; the second is untouched, 300 wide, shown.
TEST_F(AdBanners, AnAdaptiveFirstBannerIsNeverShownByItsShowAndTheSecondIsUntouched) {
  Ads_Manager& m = Start("{}", R"({"adaptiveBanner": true})");
  EXPECT_TRUE(m.isBannerShowing);
  EXPECT_FALSE(BannerStrip::IsShown("MaxBanner"));
  EXPECT_TRUE(BannerStrip::IsShown("MaxBanner2"));
  EXPECT_TRUE(log.Contains("[mediation] banner test-banner parameter adaptive_banner = true"));
  EXPECT_TRUE(log.Contains("[mediation] banner test-banner-2 width 300"));
  // Only a position reset, which no placement uses, shows it.
  m.ResetBannerPos(mediation::BannerPosition::BottomCenter);
  EXPECT_TRUE(BannerStrip::IsShown("MaxBanner"));
  EXPECT_EQ(PositionOf("MaxBanner"), "bottom-center");
}

// One banner's failure leaves the other banner loaded and on screen.
TEST_F(AdBanners, EachBannerEventActsOnItsOwnAdUnit) {
  struct Case {
    const char* failing;
    const char* failingStrip;
    const char* shownStrip;
  };
  for (const Case& c : {Case{"test-banner", "MaxBanner", "MaxBanner2"}, Case{"test-banner-2", "MaxBanner2", "MaxBanner"}}) {
    SCOPED_TRACE(c.failing);
    Ads_Manager& m = Start(std::string(R"({"mediation": {")") + c.failing + R"(": {"default": "fail 204"}}})");
    EXPECT_EQ(m.isBannerShowing, c.failing != std::string("test-banner"));
    EXPECT_EQ(m.isBanner2Showing, c.failing == std::string("test-banner"));
    EXPECT_FALSE(BannerStrip::IsShown(c.failingStrip));
    EXPECT_TRUE(BannerStrip::IsShown(c.shownStrip));
    EXPECT_TRUE(log.Contains("Banner ad failed to load with error code: NoFill"));
    Engine::Reset();
    log.Clear();
  }
}

// Every refresh of either banner is one paid impression and one report.
TEST_F(AdBanners, EachRefreshsRevenueIsReportedOnce) {
  analytics::Reset();
  Start(R"({"mediation": {"banner": {"refresh": 2}}})");
  // Loaded at 2 s; each refresh comes 2 s after the last answer and answers 1 s later.
  Seconds(6.5);
  const auto& med = mediation::Sdk::calls();
  const int paid = CountOf(med, "banner test-banner paid") + CountOf(med, "banner test-banner-2 paid");
  EXPECT_EQ(paid, 6);
  int reported = 0;
  for (const auto& l : analytics::calls())
    reported += l.rfind(R"(event {"event":"ad_impression")", 0) == 0 && l.find("BANNER") != std::string::npos;
  EXPECT_EQ(reported, paid);
}

TEST_F(AdBanners, PressingAStripSendsItsClickOnce) {
  Ads_Manager& m = Start();
  Ads_Manager::OppenApp_Not_Shown = false;
  ASSERT_TRUE(UI::FindButton("MaxBanner2")->Press());
  Frames(2);
  EXPECT_TRUE(Ads_Manager::OppenApp_Not_Shown);
  EXPECT_EQ(log.Count("Banner ad clicked"), 1);
  (void)m;
}

// A panel with the medium rectangle: it moves to the bottom centre and shows, the first banner
// hides and stays hidden though the banner placement asks again every 3 s; closing the panel
// brings the banner back. With the medium rectangle switched off the panel changes nothing.
TEST_F(AdBanners, TheMediumRectanglePanelKeepsTheBannerHiddenAndRespectsItsSwitch) {
  for (bool mediumOn : {true, false}) {
    SCOPED_TRACE(mediumOn);
    Start("{}", mediumOn ? "{}" : R"({"mediumad": false})");
    SceneObject::Create("Screen")->AddComponent<BannerAdz>();
    auto* panel = SceneObject::Create("ExitPanel");
    panel->SetActive(false);
    panel->AddComponent<CustomMediumBanner>();
    Frames(2);
    panel->SetActive(true);
    Frames(1);
    EXPECT_EQ(BannerStrip::IsShown("MaxMRec"), mediumOn);
    EXPECT_EQ(BannerStrip::IsShown("MaxBanner"), !mediumOn);
    if (mediumOn) {
      EXPECT_EQ(PositionOf("MaxMRec"), "bottom-center");
    }
    Seconds(4);
    EXPECT_EQ(BannerStrip::IsShown("MaxBanner"), !mediumOn);
    EXPECT_TRUE(BannerStrip::IsShown("MaxBanner2"));
    panel->SetActive(false);
    Frames(1);
    EXPECT_FALSE(BannerStrip::IsShown("MaxMRec"));
    EXPECT_TRUE(BannerStrip::IsShown("MaxBanner"));
    Engine::Reset();
  }
}

// Before the player has answered the consent form, no banner and no medium rectangle goes on the
// screen or pays an impression; once it is answered, what was asked for shows, and what was
// hidden meanwhile stays hidden.
TEST_F(AdBanners, NothingShowsOverTheUnansweredConsentFormAndWhatWaitedShowsOnceItIsAnswered) {
  const size_t before = analytics::calls().size();
  Ads_Manager& m = Start(R"({"consent": {"geography": "EEA"}})");
  SceneObject* form = Engine::Get().FindByName("ConsentForm", false);
  ASSERT_TRUE(form);
  EXPECT_TRUE(m.isBannerShowing);
  EXPECT_TRUE(m.isMRecShowing);
  m.ShowSmallBanner();
  m.ShowSmallBanner2();
  m.ShowMediumBanner();
  m.HideSmallBanner2();
  Seconds(1);
  for (const char* strip : {"MaxBanner", "MaxBanner2", "MaxMRec"}) EXPECT_FALSE(BannerStrip::IsShown(strip)) << strip;
  EXPECT_FALSE(log.Contains("Show Banner"));
  EXPECT_FALSE(log.Contains("Show MRec AppLovin"));
  EXPECT_EQ(analytics::calls().size(), before) << "no impression";

  ASSERT_TRUE(UI::FindButton("ConsentFormConsentButton")->Press());
  Seconds(2);  // the flow ends with the form's next load
  EXPECT_TRUE(BannerStrip::IsShown("MaxBanner"));
  EXPECT_FALSE(BannerStrip::IsShown("MaxBanner2")) << "hidden while it waited";
  EXPECT_TRUE(BannerStrip::IsShown("MaxMRec"));
  const std::vector<std::string> paid(analytics::calls().begin() + long(before), analytics::calls().end());
  EXPECT_EQ(CountOf(paid, "\"ad_format\":\"BANNER\""), 1);
  EXPECT_EQ(CountOf(paid, "\"ad_format\":\"MREC\""), 1);
}

TEST_F(AdBanners, TheShowPlacementShowsTheMediumRectangleWhereItStandsAndHidesItAfter) {
  Start();
  auto* panel = SceneObject::Create("Panel");
  panel->SetActive(false);
  panel->AddComponent<ShowMediumRectangle>();
  panel->SetActive(true);
  Frames(1);
  EXPECT_TRUE(BannerStrip::IsShown("MaxMRec"));
  EXPECT_EQ(PositionOf("MaxMRec"), "bottom-left");
  panel->SetActive(false);
  EXPECT_FALSE(BannerStrip::IsShown("MaxMRec"));
}

// Offline, a banner that was hidden is not asked for; the hide still works.
TEST_F(AdBanners, OfflineTheBannerPlacementAsksForNothing) {
  Start();
  ads.manager->HideSmallBanner();
  Application::SetOnline(false);
  SceneObject::Create("Screen")->AddComponent<BannerAdz>();
  Seconds(4.5);
  EXPECT_FALSE(BannerStrip::IsShown("MaxBanner"));
  Application::SetOnline(true);
  Seconds(3.1);
  EXPECT_TRUE(BannerStrip::IsShown("MaxBanner"));
}

// Both interstitial placements ask for the mediation interstitial each time their panel shows,
// also several times in a row; without an ad manager they ask nothing.
TEST_F(AdBanners, EachInterstitialPanelAsksEachTimeItIsShown) {
  Start();
  auto* menu = SceneObject::Create("MenuPanel");
  menu->SetActive(false);
  menu->AddComponent<ShowMenuInterstitial>();
  auto* other = SceneObject::Create("OtherPanel");
  other->SetActive(false);
  other->AddComponent<Show_Admob_InterstitialAd>();
  for (int i = 0; i < 3; ++i) {
    menu->SetActive(true);
    menu->SetActive(false);
    other->SetActive(true);
    other->SetActive(false);
  }
  EXPECT_EQ(log.Count("Inters AppLovin Show Call"), 6);
  EXPECT_EQ(log.Count("[admob] show interstitial"), 0);  // not the second network's
  Engine::Reset();
  log.Clear();
  auto* alone = SceneObject::Create("MenuPanel");
  alone->AddComponent<ShowMenuInterstitial>();
  alone->AddComponent<Show_Admob_InterstitialAd>();
  Frames(2);
  EXPECT_EQ(log.Count("Inters AppLovin Show Call"), 0);
}

}  // namespace
