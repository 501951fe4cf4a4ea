// The ad manager's second network: start-up once a run with its adapter report, the
// interstitial's gates, loads, shows, failures and a load that never answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/GDPRS.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "Scripts/Splash.h"
#include "engine/device/Application.h"
#include "scenes/AdsManagerObject.h"
#include "services/admob/MobileAds.h"
#include "services/core/Plan.h"
#include "services/core/TestAd.h"
#include "services/mediation/Mediation.h"
#include "support/AdmobWorld.h"

namespace {

constexpr const char* kOwn = "com.google.android.gms.ads.MobileAds";

TEST_F(AdmobManager, StartUpReportsTheAdaptersAndLoadsTheInterstitialOnceARun) {
  UsePlan(std::string(R"({"admob": {"adapters": [
      {"name": "com.example.SlowAdapter", "state": 0, "description": "Timeout"},
      {"name": "com.example.mobileads.Other", "state": 1},
      {"name": ")") + kOwn + R"(", "state": 1},
      {"name": ")" + kOwn + R"(", "state": 1}]}})");
  Build();
  StartAdmob();
  ads->LoadAllAds();  // a second start-up request in the same run changes nothing
  Seconds(1.1);
  const auto& calls = admob::MobileAds::calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "initialize"), 1);
  EXPECT_EQ(log.Count("VQ >> Admob:Initialized"), 1);
  EXPECT_TRUE(log.Contains("VQ >> Adapter: Timeout not ready.Name=com.example.SlowAdapter"));
  // Only the SDK's own adapter, by its exact name, starts the formats; and only once.
  EXPECT_TRUE(log.Contains("VQ >> Adapter: com.example.mobileads.Other is initialized."));
  EXPECT_EQ(log.Count(std::string("VQ >> Adapter: ") + kOwn + " is initialized."), 2);
  EXPECT_EQ(log.Count("VQ >> Admob consent is send"), 1);
  EXPECT_EQ(log.Count("VQ >> Admob: inter ad :LoadRequest"), 1);
  EXPECT_TRUE(ads->isAdmobInitialized);
  EXPECT_TRUE(log.Contains("VQ >> Admob:Interstitial Ad loaded."));
  EXPECT_EQ(Ads_Manager::iAdStatus, AdLoadingStatus::Loaded);
}

// The second network answers on its own thread, beside the main one; the manager's handlers
// hand their work over. A handler that forgot it would touch the manager on the SDK's thread:
// a debug build stops there.
TEST_F(AdmobManager, AHandlerThatForgetsTheHandOffStopsADebugBuild) {
  Build();
  StartAdmob();
  ASSERT_TRUE(log.Contains("VQ >> Admob consent is send"));
#ifdef NDEBUG
  GTEST_SKIP() << "the check is made in debug builds";
#else
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  Ads_Manager* manager = ads;
  EXPECT_DEATH(
      {
        admob::MobileAds::Initialize([manager](const admob::InitializationStatus&) { manager->LoadAdmobInterstitial(); });
        Seconds(2);
      },
      "The ad manager belongs to the main thread and was used on another one");
#endif
}

TEST_F(AdmobManager, WithoutTheSdksOwnAdapterNothingStarts) {
  UsePlan(R"({"admob": {"adapters": [{"name": "com.google.android.gms.ads.mobileads", "state": 1},
                                      {"name": "com.example.Other", "state": 1}]}})");
  Build();
  StartAdmob();
  EXPECT_TRUE(log.Contains("VQ >> Admob:Initialized"));
  EXPECT_FALSE(log.Contains("VQ >> Admob consent is send"));
  EXPECT_FALSE(ads->isAdmobInitialized);
  ads->ShowAdmobInterstitial();
  EXPECT_FALSE(log.Contains("VQ >> Admob: inter ad :LoadRequest"));
}

TEST_F(AdmobManager, ShowGatesSayNothingAndShowNothing) {
  struct Case {
    const char* what;
    bool online;
    AdType status;
    bool consentPending;
  } cases[] = {{"offline", false, AdType::Ads, false},
               {"no ads on this device", true, AdType::NoAds, false},
               {"the consent panel waits", true, AdType::Ads, true}};
  for (const auto& c : cases) {
    Engine::Reset();
    Build();
    StartAdmob(2.1);
    ASSERT_TRUE(ads->IsInterstitialAdReady()) << c.what;
    SceneObject* panel = nullptr;
    if (c.consentPending) {  // a splash whose consent panel is up
      auto* o = SceneObject::Create("Splash");
      panel = SceneObject::Create("ConsentPanel");
      o->AddComponent<Splash>()->consentPanel = panel;
      Frames(1);
      ASSERT_TRUE(Splash::ConsentPending());
    }
    Application::SetOnline(c.online);
    Ads_Manager::adsStatus = c.status;
    log.Clear();
    ads->ShowAdmobInterstitial();
    Frames(2);
    EXPECT_FALSE(services::TestAd::IsShowing()) << c.what;
    EXPECT_TRUE(log.lines().empty()) << c.what << ": " << (log.lines().empty() ? "" : log.lines()[0].text);
    Application::SetOnline(true);
    Ads_Manager::adsStatus = AdType::Ads;
    if (panel) panel->SetActive(false);  // answered: now it may show
    ads->ShowAdmobInterstitial();
    EXPECT_TRUE(services::TestAd::IsShowing()) << c.what;
    services::TestAd::Close();
    Frames(3);
  }
}

TEST_F(AdmobManager, TheRemoteSwitchOffHandsTheShowToTheMediationInterstitial) {
  Build();
  remote->isadmobintersital = false;
  StartAdmob(2.1);
  EXPECT_FALSE(log.Contains("VQ >> Admob: inter ad :LoadRequest"));
  ads->ShowAdmobInterstitial();
  EXPECT_TRUE(log.Contains("Inters AppLovin Show Call"));
  EXPECT_FALSE(log.Contains("VQ >> Admob:iad:WillDisplay"));
}

TEST_F(AdmobManager, ALoadThatNeverAnswersTimesOutAndMayBeAskedAgain) {
  UsePlan(R"({"admob": {"interstitial": {"queue": ["silent", "late 40"], "default": "fill"}}})");
  Build();
  StartAdmob();
  EXPECT_EQ(Ads_Manager::iAdStatus, AdLoadingStatus::Loading);
  ads->ShowAdmobInterstitial();  // still loading: no second request
  EXPECT_EQ(log.Count("VQ >> Admob: inter ad :LoadRequest"), 1);
  EXPECT_TRUE(log.Contains("VQ >> Admob:Interstitial Ad No Inventory."));
  Seconds(29.8);  // the request went out 0.1 s ago: not yet 30 s
  EXPECT_FALSE(log.Contains("timed out"));
  Seconds(0.2);
  EXPECT_TRUE(log.Contains("VQ >> Admob:Interstitial Ad load timed out."));
  EXPECT_EQ(Ads_Manager::iAdStatus, AdLoadingStatus::NoInventory);

  // Asked again: this one times out too, and its late answer is dropped once a newer one came.
  ads->ShowAdmobInterstitial();
  EXPECT_EQ(log.Count("VQ >> Admob: inter ad :LoadRequest"), 2);
  Seconds(30.1);
  ads->ShowAdmobInterstitial();
  EXPECT_EQ(log.Count("VQ >> Admob: inter ad :LoadRequest"), 3);
  Seconds(1.1);
  ASSERT_TRUE(ads->IsInterstitialAdReady());
  auto kept = ads->interstitialAd;
  Seconds(10);  // the late answer of the second request arrives
  EXPECT_EQ(ads->interstitialAd, kept);
  EXPECT_EQ(Ads_Manager::iAdStatus, AdLoadingStatus::Loaded);
  EXPECT_EQ(log.Count("VQ >> Admob:Interstitial Ad loaded."), 1);
}

TEST_F(AdmobManager, AShownInterstitialReloadsWhenClosedAndMarksTheNextFocusReturn) {
  UsePlan(R"({"admob": {"revenue": 0.0015}})");
  Build();
  remote->interclosead = false;
  StartAdmob(2.1);
  ads->ShowAdmobInterstitial();
  EXPECT_TRUE(Ads_Manager::OppenApp_Not_Shown);
  EXPECT_TRUE(log.Contains("VQ >> Admob:iad:WillDisplay"));
  Frames(2);
  EXPECT_TRUE(log.Contains("VQ >> Admob:Interstitial Ad open."));
  EXPECT_TRUE(log.Contains("Interstitial ad received a paid event. (currency: USD, value: 1500"));
  EXPECT_EQ(Ads_Manager::iAdStatus, AdLoadingStatus::NotLoaded);
  Ads_Manager::OppenApp_Not_Shown = false;
  services::TestAd::Close();
  Frames(3);
  EXPECT_TRUE(log.Contains("VQ >> Admob: Interstitial Ad closed."));
  EXPECT_TRUE(Ads_Manager::OppenApp_Not_Shown);
  EXPECT_EQ(log.Count("VQ >> Admob: inter ad :LoadRequest"), 2);
  Seconds(1.1);
  EXPECT_TRUE(ads->IsInterstitialAdReady());
}

}  // namespace
