// The ad manager over the mediation stand-in: start-up, the interstitial's retries, rewards that
// pay once to a live receiver, and the revenue of each paid impression.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/device/Application.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "scenes/AdsManagerObject.h"
#include "services/analytics/Analytics.h"
#include "services/attribution/Attribution.h"
#include "services/core/Plan.h"
#include "services/core/TestAd.h"
#include "services/mediation/Mediation.h"
#include "support/Services.h"

namespace {

// Log lines with the real time they were written at.
struct TimedLog {
  struct Line {
    double at;
    std::string text;
  };
  std::vector<Line> lines;
  int id;
  TimedLog() : id(Log::AddListener([this](const LogLine& l) { lines.push_back({Time::realtimeSinceStartup, l.text}); })) {}
  ~TimedLog() { Log::RemoveListener(id); }
  std::vector<double> Times(const std::string& exact) const {
    std::vector<double> out;
    for (auto& l : lines)
      if (l.text == exact) out.push_back(l.at);
    return out;
  }
  int Count(const std::string& part) const {
    int n = 0;
    for (auto& l : lines) n += l.text.find(part) != std::string::npos;
    return n;
  }
};

class AdsManagerTest : public ServicesTest {
 protected:
  // The real persistent object, with every remote switch on and no fetch of its own.
  Ads_Manager* Build(const std::string& plan = "{}") {
    EXPECT_TRUE(services::Plan::Get().LoadText(plan, nullptr));
    Engine::Get().BeginBuild();
    SceneObject* o = BuildAdsManager();
    auto* remote = o->GetComponent<RemoteConfigurationSetting>();
    remote->SetEnabled(false);
    remote->adInitializattion = remote->interstitialad = remote->mediumad = remote->bannerad2 = true;
    Engine::Get().EndBuild();
    auto* ads = o->GetComponent<Ads_Manager>();
    ads->isShowBanner = false;  // a banner on screen pays impressions of its own
    return ads;
  }
  static bool AdUp() {
    SceneObject* o = Engine::Get().FindByName("TestAd", true);
    return o && o->activeInHierarchy();
  }
};

TEST_F(AdsManagerTest, AFailingInterstitialRetriesAfter2_4And8SecondsThenLoads) {
  TimedLog log;
  Ads_Manager* ads = Build(R"({"mediation": {"interstitial": {"queue": ["fail 204", "fail -1000", "fail -5001"]}}})");
  Seconds(30);
  const auto loads = log.Times("Load Inters AppLovin");
  ASSERT_EQ(loads.size(), 4u);
  const std::vector<std::string> failures{"Interstitial failed to load with error code: NoFill",
                                          "Interstitial failed to load with error code: NetworkError",
                                          "Interstitial failed to load with error code: -5001"};
  const double waits[] = {2, 4, 8};
  for (size_t i = 0; i < 3; ++i) {
    const auto failed = log.Times(failures[i]);
    ASSERT_EQ(failed.size(), 1u) << failures[i];
    EXPECT_NEAR(failed[0] - loads[i], 1, 0.02) << "answered a second after its load";
    EXPECT_NEAR(loads[i + 1] - failed[0], waits[i], 0.02) << "retry " << i + 1;
  }
  EXPECT_EQ(log.Count("Interstitial loaded"), 1);
  EXPECT_EQ(ads->interstitialRetryAttempt, 0);
  EXPECT_TRUE(mediation::Sdk::IsInterstitialReady("test-interstitial"));

  // The next failure starts again at 2 s.
  services::Plan::Get().Command("mediation/interstitial", "queue", {"fail 204"});
  ads->ShowInterstitial();
  Seconds(1);
  services::TestAd::Close();
  Seconds(1.1);
  EXPECT_EQ(ads->interstitialRetryAttempt, 1);
  EXPECT_TRUE(ads->IsInvoking("LoadInterstitial"));
}

TEST_F(AdsManagerTest, ALoadAskedForWhileOneIsOutStartsNoSecondRetryChain) {
  Ads_Manager* ads = Build(R"({"mediation": {"interstitial": {"queue": ["fail 204", "fail 204", "fail 204"]}}})");
  Seconds(1.5);  // started; the first load is out
  auto loads = [] {
    int n = 0;
    for (auto& c : mediation::Sdk::calls()) n += c == "load interstitial test-interstitial";
    return n;
  };
  ads->LoadInterstitial();
  ads->ShowInterstitial();  // not loaded: asks for a load, which is still out
  EXPECT_EQ(loads(), 1);
  Seconds(1);  // it failed: a retry waits 2 s
  ASSERT_TRUE(ads->IsInvoking("LoadInterstitial"));
  ads->ShowInterstitial();  // a load while the retry waits goes out, and fails too
  EXPECT_EQ(loads(), 2);
  Seconds(1.1);
  EXPECT_EQ(ads->interstitialRetryAttempt, 2);
  Seconds(30);
  // One chain: the waiting retry, then a retry after its failure, then the fill.
  EXPECT_EQ(loads(), 4);
  EXPECT_EQ(ads->interstitialRetryAttempt, 0);
  EXPECT_FALSE(ads->IsInvoking("LoadInterstitial"));
}

// A load the network never answers: each format that keeps one request out gives it up after
// 30 s on its failure path, retries, and shows what the retry loaded.
struct UnansweredLoad {
  const char* format;
  const char* load;     // the manager's line for each request
  const char* failed;   // its failure line for the request given up on
  const char* loaded;
  const char* call;     // the stand-in's record of each request
  void (*show)(Ads_Manager&);
};
const UnansweredLoad kUnansweredLoads[] = {
    {"interstitial", "Load Inters AppLovin", "Interstitial failed to load with error code: NetworkTimeout",
     "Interstitial loaded", "load interstitial test-interstitial", [](Ads_Manager& a) { a.ShowInterstitial(); }},
    {"rewarded", "Load Reward AppLovin", "Rewarded ad failed to load with error code: NetworkTimeout",
     "Rewarded ad loaded", "load rewarded test-rewarded", [](Ads_Manager& a) { a.ShowRewardedVideo({}); }},
};

int Requests(const char* call) {
  int n = 0;
  for (auto& c : mediation::Sdk::calls()) n += c == call;
  return n;
}

TEST_F(AdsManagerTest, ALoadNeverAnsweredFailsAfter30SecondsAndTheRetryShows) {
  for (const auto& f : kUnansweredLoads) {
    SCOPED_TRACE(f.format);
    Engine::Reset();
    TimedLog log;
    Ads_Manager* ads =
        Build(std::string(R"({"mediation": {")") + f.format + R"(": {"queue": ["silent"]}}})");
    Seconds(20);
    f.show(*ads);  // not loaded: the request still out is not sent again
    EXPECT_EQ(Requests(f.call), 1);
    EXPECT_TRUE(log.Times(f.failed).empty());

    Seconds(15);  // 35 s: given up, retried 2 s later and loaded a second after that
    const auto loads = log.Times(f.load);
    const auto failed = log.Times(f.failed);
    ASSERT_EQ(loads.size(), 2u);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NEAR(failed[0] - loads[0], 30, 0.02);
    EXPECT_NEAR(loads[1] - failed[0], 2, 0.02) << "the first retry's wait";
    EXPECT_EQ(log.Times(f.loaded).size(), 1u);
    f.show(*ads);
    Frame();
    EXPECT_TRUE(AdUp());
    services::TestAd::Close();
    Frames(2);
  }
}

TEST_F(AdsManagerTest, TheLateAnswerOfALoadGivenUpOnIsDropped) {
  for (const auto& f : kUnansweredLoads) {
    SCOPED_TRACE(f.format);
    Engine::Reset();
    TimedLog log;
    Ads_Manager* ads =
        Build(std::string(R"({"mediation": {")") + f.format + R"(": {"queue": ["late 45", "fail 204"]}}})");
    Seconds(40);  // given up at 31 s; the retry failed at 34 s and waits 4 s for the next one
    EXPECT_EQ(log.Times(f.failed).size(), 1u);
    EXPECT_EQ(log.Times(f.loaded).size(), 1u) << "the second retry filled";
    const int requests = Requests(f.call);
    const int32_t attempts = f.format == std::string("rewarded") ? ads->rewardedRetryAttempt
                                                                 : ads->interstitialRetryAttempt;
    EXPECT_EQ(attempts, 0);

    Seconds(10);  // the first request's fill comes at 46 s, to a manager that gave it up
    EXPECT_EQ(log.Times(f.loaded).size(), 1u);
    EXPECT_EQ(Requests(f.call), requests);
    // The next request goes out as usual and its answer counts.
    services::Plan::Get().Command(std::string("mediation/") + f.format, "queue", {"fail 204"});
    f.show(*ads);
    Frame();
    services::TestAd::Close();
    Seconds(1.2);
    EXPECT_EQ(Requests(f.call), requests + 1);
    EXPECT_EQ(log.Count("failed to load with error code: NoFill"), 2);
  }
}

// A component that counts what it was paid.
struct Receiver : Behaviour {
  int paid = 0;
};

TEST_F(AdsManagerTest, ARewardPaysOnceAndOnlyToALiveReceiver) {
  LogCapture log;
  Ads_Manager* ads = Build(R"({"mediation": {"rewarded": {"rewardTime": 1}}})");
  Seconds(2.1);  // started and loaded
  auto* first = SceneObject::Create("First")->AddComponent<Receiver>();
  ads->ShowRewardedVideo(Ads_Manager::RewardUserDelegate(first, [first] { ++first->paid; }));
  Time::timeScale = 0;  // an ad break had paused the game
  Seconds(1.1);
  EXPECT_EQ(first->paid, 1);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(AudioListener::pause);
  EXPECT_FALSE(Ads_Manager::NotifyReward) << "cleared once used";

  // A second reward for the same show pays nothing.
  mediation::Callbacks::Rewarded.OnAdReceivedRewardEvent.Invoke("test-rewarded", {}, {});
  EXPECT_EQ(first->paid, 1);
  EXPECT_TRUE(log.Contains("Rewarded ad reward not paid: no reward is waiting for it"));
  services::TestAd::Close();
  Seconds(1.2);  // closed; the next video loads

  // The asker is gone when the reward comes.
  auto* second = SceneObject::Create("Second")->AddComponent<Receiver>();
  int secondPaid = 0;
  ads->ShowRewardedVideo(Ads_Manager::RewardUserDelegate(second, [&secondPaid] { ++secondPaid; }));
  ASSERT_TRUE(AdUp());
  Destroy(&second->gameObject());
  Seconds(1.1);
  EXPECT_EQ(secondPaid, 0);
  EXPECT_TRUE(log.Contains("Rewarded ad reward not paid: the screen that asked for it is gone"));
}

// Under a rewarded ad the game stands still, and the ad's reward, click and close still reach it,
// in that order; the game goes on once the ad is closed.
struct UpdateCounter : Behaviour {
  int updates = 0;
  void Update() override { ++updates; }
};

TEST_F(AdsManagerTest, UnderARewardedAdTheGameStandsStillAndTheAdsEventsComeInOrder) {
  TimedLog log;
  Ads_Manager* ads = Build();
  auto* game = SceneObject::Create("Game")->AddComponent<UpdateCounter>();
  Seconds(2.1);
  int paid = 0;
  ads->ShowRewardedVideo(Ads_Manager::RewardUserDelegate(game, [&paid] { ++paid; }));
  Frame();
  const int updates = game->updates;
  const double time = Time::time;
  Seconds(5.1);
  EXPECT_EQ(paid, 1) << "paid while the ad is up";
  services::TestAd::Click();
  Seconds(1);
  services::TestAd::Close();
  EXPECT_EQ(game->updates, updates);
  EXPECT_EQ(Time::time, time);
  Frame();
  EXPECT_EQ(game->updates, updates + 1);
  std::vector<std::string> events;
  for (auto& l : log.lines)
    if (l.text.rfind("Rewarded ad ", 0) == 0) events.push_back(l.text);
  EXPECT_EQ(events, (std::vector<std::string>{"Rewarded ad loaded", "Rewarded ad received reward",
                                              "Rewarded ad clicked", "Rewarded ad dismissed"}));
}

TEST_F(AdsManagerTest, ClosingAnInterstitialRestoresTimeAndSoundAndLoadsTheNext) {
  Ads_Manager* ads = Build();
  Seconds(2.1);
  ASSERT_TRUE(mediation::Sdk::IsInterstitialReady("test-interstitial"));
  Time::timeScale = 0;
  ads->ShowInterstitial();
  Frame();
  EXPECT_TRUE(AudioListener::pause);
  EXPECT_TRUE(Ads_Manager::OppenApp_Not_Shown);
  services::TestAd::Close();
  Frame();
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(AudioListener::pause);
  Seconds(1.05);
  EXPECT_TRUE(mediation::Sdk::IsInterstitialReady("test-interstitial"));
}

TEST_F(AdsManagerTest, EachPaidImpressionIsReportedOnceAndAnUnwritableRevenueNotAtAll) {
  LogCapture log;
  Ads_Manager* ads = Build(R"({"mediation": {"interstitial": {"revenue": "nan"}, "rewarded": {"revenue": 0}}})");
  Seconds(2.1);
  ads->ShowInterstitial();
  Frame();
  EXPECT_TRUE(log.Contains("Ad revenue of test-interstitial is not a finite number; not reported"));
  EXPECT_TRUE(analytics::calls().empty());
  EXPECT_TRUE(attribution::calls().empty());
  services::TestAd::Close();
  Frame();
  ads->ShowRewardedVideo({});
  Frame();
  ASSERT_EQ(analytics::calls().size(), 1u);
  ASSERT_EQ(attribution::calls().size(), 1u);
  EXPECT_NE(analytics::calls()[0].find(R"("ad_format":"REWARDED","value":0.0,"currency":"USD")"), std::string::npos)
      << analytics::calls()[0];
  EXPECT_NE(attribution::calls()[0].find(R"("revenue":0.0)"), std::string::npos) << attribution::calls()[0];
}

TEST_F(AdsManagerTest, TheNetworkHearsConsentOnlyOnceThePlayerGaveIt) {
  struct {
    bool accepted;
    const char* start;
  } cases[] = {{false, "has user consent False"}, {true, "has user consent True"}};
  for (auto& c : cases) {
    Engine::Reset();
    Prefs::Close();
    if (c.accepted) Prefs::SetInt("Consent_Check", 1);
    Build();
    Frame();
    ASSERT_FALSE(mediation::Sdk::calls().empty());
    EXPECT_EQ(mediation::Sdk::calls()[0], c.start);
    EXPECT_EQ(mediation::Sdk::HasUserConsent(), c.accepted);
  }
  // Consent obtained later (the consent form) reaches the network at once.
  Engine::Reset();
  Prefs::Close();
  Ads_Manager* ads = Build();
  Frame();
  ads->SetUserConsent(true);
  EXPECT_TRUE(mediation::Sdk::HasUserConsent());
  ads->SetUserConsent(false);  // a "no" from elsewhere does not undo the panel's answer
  EXPECT_TRUE(mediation::Sdk::HasUserConsent());
  // The consent form's answer has the last word, a "no" included: the panel accepted later
  // does not overrule it.
  ads->ConsentFlowEnded(false);
  EXPECT_FALSE(mediation::Sdk::HasUserConsent());
  ads->SetUserConsent(true);
  EXPECT_FALSE(mediation::Sdk::HasUserConsent());
  ads->ConsentFlowEnded(true);
  EXPECT_TRUE(mediation::Sdk::HasUserConsent());
}

TEST_F(AdsManagerTest, OfflineAtStartUpTheHandlersAreStillAttached) {
  Application::SetOnline(false);
  LogCapture log;
  Build();
  Seconds(1.1);
  EXPECT_TRUE(log.Contains("InitSuccess"));
  EXPECT_FALSE(log.Contains("Load Reward AppLovin"));
  EXPECT_FALSE(mediation::Callbacks::Rewarded.OnAdReceivedRewardEvent.empty());
  EXPECT_FALSE(mediation::Callbacks::Interstitial.OnAdHiddenEvent.empty());
  EXPECT_FALSE(mediation::Callbacks::Rewarded.OnAdRevenuePaidEvent.empty());
}

TEST_F(AdsManagerTest, TheMemoryRuleAndASecondManager) {
  struct {
    int mib;
    AdType status;
    const char* line;
  } cases[] = {{1024, AdType::NoAds, "VQ >> System Memory is less than or equal to 1024, Not Showing Ads"},
               {1025, AdType::Ads, "VQ >> System Memory is greater than 1024, Showing Ads"},
               {512, AdType::NoAds, "VQ >> System Memory is less than or equal to 1024, Not Showing Ads"}};
  for (auto& c : cases) {
    Engine::Reset();
    Application::SetSystemMemorySize(c.mib);
    LogCapture log;
    Build();
    EXPECT_EQ(Ads_Manager::adsStatus, c.status) << c.mib;
    EXPECT_TRUE(log.Contains(c.line)) << c.mib;
  }
  // A second manager removes its own object; the first stays the one.
  Ads_Manager* first = Ads_Manager::instance;
  Ref<Ads_Manager> second = Build();
  Frame();
  EXPECT_EQ(Ads_Manager::instance.get(), first);
  EXPECT_FALSE(second);
  // Its handlers went with it: one start-up handler is left.
  EXPECT_EQ(mediation::Callbacks::OnSdkInitializedEvent.size(), 1u);
}

}  // namespace

// What the manager keeps for a run in its statics starts afresh with an emptied world, as the
// next start of the game starts.
TEST_F(AdsManagerTest, AnEmptiedWorldStartsTheManagersRunStateAfresh) {
  Ads_Manager* ads = Build();
  Frame();
  ASSERT_EQ(Ads_Manager::instance.get(), ads);
  Ads_Manager::OppenApp_Not_Shown = true;
  Ads_Manager::NotifyReward = {ads, [] {}};
  Ads_Manager::TimeForAppOpenAds = Clock::UtcNow();
  Ads_Manager::firstOpen = Ads_Manager::firstOpen2 = false;
  Ads_Manager::adsStatus = AdType::Ads;
  Ads_Manager::smallBannerStatus = Ads_Manager::iAdStatus = AdLoadingStatus::Loaded;
  Ads_Manager::isSmallBannerLoaded = true;

  Engine::Reset();
  EXPECT_FALSE(Ads_Manager::instance);
  EXPECT_FALSE(Ads_Manager::OppenApp_Not_Shown);
  EXPECT_FALSE(Ads_Manager::NotifyReward);
  EXPECT_FALSE(Ads_Manager::TimeForAppOpenAds);
  EXPECT_TRUE(Ads_Manager::firstOpen);
  EXPECT_TRUE(Ads_Manager::firstOpen2);
  EXPECT_EQ(Ads_Manager::adsStatus, AdType::NoAds);
  EXPECT_EQ(Ads_Manager::smallBannerStatus, AdLoadingStatus::NotLoaded);
  EXPECT_EQ(Ads_Manager::iAdStatus, AdLoadingStatus::NotLoaded);
  EXPECT_FALSE(Ads_Manager::isSmallBannerLoaded);
}
