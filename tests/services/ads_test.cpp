// The ad stand-ins: the shared full-screen test ad, the mediation network's answers, and the
// analytics and attribution files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Time.h"
#include "engine/device/Application.h"
#include "engine/storage/DataFolder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "services/analytics/Analytics.h"
#include "services/attribution/Attribution.h"
#include "services/core/Plan.h"
#include "services/core/TestAd.h"
#include "services/mediation/Mediation.h"
#include "support/Services.h"

namespace {

using services::TestAd;

// Notes what the game hears: focus changes and the ad's events, each with its frame.
struct Listener : Behaviour {
  // The fixture must set this right after adding the component, because the focus handler writes
  // through it with no null check.
  std::vector<std::string>* heard = nullptr;
  void OnApplicationFocus(bool f) override { heard->push_back(f ? "focus" : "blur"); }
};

// Focus changes and ad events go into one vector, so a single comparison checks their order
// relative to each other as well as their presence.
class AdsServiceTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    SceneObject::Create("Listener")->AddComponent<Listener>()->heard = &heard;
  }
  // Each call builds a new set of callbacks that append to the fixture's list, so a test can show
  // several ads and read the combined history from one place.
  services::TestAdEvents Events() {
    services::TestAdEvents e;
    e.displayed = [this] { heard.push_back("displayed"); };
    e.clicked = [this] { heard.push_back("clicked"); };
    e.reward = [this] { heard.push_back("reward"); };
    e.hidden = [this] { heard.push_back("hidden"); };
    return e;
  }
  // False both when no such object exists and when it exists but is inactive. It tells what is on
  // screen, which differs from TestAd::IsShowing: just after a close this is false while IsShowing
  // is still true.
  static bool Up() {
    SceneObject* o = Engine::Get().FindByName("TestAd", true);
    return o && o->activeInHierarchy();
  }
  std::vector<std::string> heard;
};

using Heard = std::vector<std::string>;

TEST_F(AdsServiceTest, TheTestAdTakesFocusAndSoundAndGivesThemBackOnClose) {
  // The values are the service, the format, the unit, the reward time and the auto-close time. A 0
  // in either of the last two means that the ad has no such countdown.
  ASSERT_TRUE(TestAd::Show({"Mediation", "Interstitial", "unit", 0, 0}, Events()));
  EXPECT_TRUE(Up());
  EXPECT_TRUE(heard.empty()) << "nothing inside the showing call";
  Frame();
  EXPECT_EQ(heard, (Heard{"blur", "displayed"}));
  EXPECT_FALSE(Application::isFocused());
  EXPECT_TRUE(AudioListener::pause);
  EXPECT_EQ(UI::FindText("TestAdTitle")->text, "Mediation - Interstitial");
  // A second full-screen ad cannot come up meanwhile.
  EXPECT_FALSE(TestAd::Show({"AdMob", "Interstitial", "other", 0, 0}, Events()));
  Seconds(30);  // it stays up until it is closed
  EXPECT_TRUE(Up());
  // A click is not a close: the ad must still be up afterwards for the close button to be pressed.
  ASSERT_TRUE(UI::FindButton("TestAdClickButton")->Press());
  Frame();
  ASSERT_TRUE(UI::FindButton("TestAdCloseButton")->Press());
  EXPECT_FALSE(Up());
  EXPECT_TRUE(TestAd::IsShowing()) << "until its hidden event has gone out";
  Frame();
  // The list has not been cleared since the start, so this is the whole life of one ad. Focus
  // comes back before the hidden event, so a game's hidden handler already runs focused. The
  // refused second ad has left no entry.
  EXPECT_EQ(heard, (Heard{"blur", "displayed", "clicked", "focus", "hidden"}));
  EXPECT_TRUE(Application::isFocused());
  EXPECT_FALSE(TestAd::IsShowing());
  // The game clears the audio pause itself, as it would after a real ad.
  EXPECT_TRUE(AudioListener::pause);
}

TEST_F(AdsServiceTest, ARewardedTestAdPaysOnlyAfterItsRewardTimeWhileUp) {
  // With the scale at 0 a countdown on game time would stand still and the reward expected below
  // would never come.
  Time::timeScale = 0;  // the reward time is real time
  ASSERT_TRUE(TestAd::Show({"Mediation", "Rewarded video", "unit", 2, 0}, Events()));
  // With 1.9 of 2 seconds gone, 0.1 s is left and the label rounds it up to 1, so it doesn't read
  // 0 while the reward is still owed.
  Seconds(1.9);
  EXPECT_EQ(heard, (Heard{"blur", "displayed"}));
  EXPECT_EQ(UI::FindText("TestAdTimer")->text, "Reward in 1 s");
  // 1.9 + 0.2 = 2.1 s, just past the reward time. The ad stays up after paying, since only a close
  // ends it.
  Seconds(0.2);
  EXPECT_EQ(heard, (Heard{"blur", "displayed", "reward"}));
  EXPECT_EQ(UI::FindText("TestAdTimer")->text, "Reward granted");
  TestAd::Close();
  Frames(2);
  EXPECT_EQ(heard, (Heard{"blur", "displayed", "reward", "focus", "hidden"}));

  // Closed before its time: no reward, then or later.
  heard.clear();
  ASSERT_TRUE(TestAd::Show({"Mediation", "Rewarded video", "unit", 2, 0}, Events()));
  Seconds(1);
  TestAd::Close();
  // 1 + 3 = 4 s is well past the 2 s reward time, so a reward timer that outlived the close would
  // show up in the list.
  Seconds(3);
  EXPECT_EQ(heard, (Heard{"blur", "displayed", "focus", "hidden"}));
}

TEST_F(AdsServiceTest, APlannedAutoCloseEndsTheAdByItself) {
  ASSERT_TRUE(TestAd::Show({"AdMob", "App open", "unit", 0, 1.5}, Events()));
  // 1.4 of 1.5 seconds leaves 0.1 s, again shown as 1. The next step reaches 1.6 s and passes the
  // limit.
  Seconds(1.4);
  EXPECT_TRUE(Up());
  EXPECT_EQ(UI::FindText("TestAdTimer")->text, "Closes in 1 s");
  Seconds(0.2);
  EXPECT_FALSE(Up());
  // The hidden event may go out a frame after the ad has left the screen, so one more frame is run
  // before the list is read.
  Frame();
  EXPECT_EQ(heard, (Heard{"blur", "displayed", "focus", "hidden"}));
}

// A plan may give any time, even one no integer holds: the label writes it and the ad stays up.
TEST_F(AdsServiceTest, ATimeTooLongToCountIsWrittenOnTheLabel) {
  // Each case sets one of the two times and leaves the other at 0. Converting a double to an
  // integer type that cannot hold it is undefined in C++, so the label must not depend on such a
  // cast. 2147483650.25 lies just above the largest 32-bit int, 2147483647.
  struct Case {
    double rewardTime, autoClose;
    const char* label;
  } cases[] = {
      {1e300, 0, "Reward in 1e+300 s"},
      {3.4e38, 0, "Reward in 3.4e+38 s"},
      {1e10, 0, "Reward in 10000000000 s"},
      {0, 1e300, "Closes in 1e+300 s"},
      {0, 2147483650.25, "Closes in 2147483650 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // All cases share one world and one list, so the list must be emptied for the full comparison
    // at the end of the round.
    heard.clear();
    ASSERT_TRUE(TestAd::Show({"Mediation", "Rewarded video", "unit", c.rewardTime, c.autoClose}, Events()));
    // Half a second in, 2147483650.25 has become 2147483649.75, which rounds up to the 2147483650
    // on the label. Taking 0.5 from 1e300 changes nothing, as a double has no digits that small at
    // that size.
    Seconds(0.5);
    EXPECT_EQ(UI::FindText("TestAdTimer")->text, c.label);
    EXPECT_TRUE(Up());
    // The ad has to be closed and its hidden event sent before the next round, or the next Show
    // would be refused.
    TestAd::Close();
    Frames(2);
    EXPECT_EQ(heard, (Heard{"blur", "displayed", "focus", "hidden"}));
  }
}

TEST(MediationErrorTest, NamedCodesByNameAndTheRestAsNumbers) {
  struct {
    int code;
    const char* name;
  } cases[] = {{204, "NoFill"},
               {-1000, "NetworkError"},
               {-1001, "NetworkTimeout"},
               {-1009, "NoNetwork"},
               {-23, "FullscreenAdAlreadyShowing"},
               {-24, "FullscreenAdNotReady"},
               {-1, "Unspecified"},
               {-5001, "-5001"},
               {0, "0"}};
  // The cast also lets through numbers without a name, such as -5001, which a plan can ask for
  // with "fail -5001". Those must come back as their digits.
  for (auto& c : cases) EXPECT_EQ(mediation::ErrorCodeName(mediation::ErrorCode(c.code)), c.name);
}

// Adds handlers for the interstitial and start-up events only. Rewarded ads and the interstitial's
// displayed event leave nothing in the list, and the expectations below count on that.
class MediationTest : public AdsServiceTest {
 protected:
  void SetUp() override {
    AdsServiceTest::SetUp();
    auto& e = mediation::Callbacks::Interstitial;
    e.OnAdLoadedEvent.Add([this](const std::string& u, const mediation::AdInfo& i) {
      heard.push_back("loaded " + u + " " + i.AdFormat + " " + i.NetworkName);
    });
    e.OnAdLoadFailedEvent.Add([this](const std::string& u, const mediation::ErrorInfo& err) {
      heard.push_back("failed " + u + " " + mediation::ErrorCodeName(err.Code) + " " + err.Message);
    });
    e.OnAdDisplayFailedEvent.Add([this](const std::string&, const mediation::ErrorInfo& err, const mediation::AdInfo&) {
      heard.push_back("display failed " + mediation::ErrorCodeName(err.Code));
    });
    e.OnAdRevenuePaidEvent.Add([this](const std::string&, const mediation::AdInfo& i) {
      // std::to_string writes six decimals, so a revenue of 0.5 is noted as "paid 0.500000".
      heard.push_back("paid " + std::to_string(i.Revenue));
    });
    mediation::Callbacks::OnSdkInitializedEvent.Add([this](const mediation::SdkConfiguration& c) {
      heard.push_back(c.IsSuccessfullyInitialized ? "initialized" : "initialized badly");
    });
  }
  // Loads the plan before starting the SDK, waits for the start-up answer and then drops it, so
  // that a test begins with an empty list. A failed ASSERT here leaves only this helper; the test
  // itself goes on.
  void Start(const std::string& plan) {
    ASSERT_TRUE(services::Plan::Get().LoadText(plan, nullptr));
    mediation::Sdk::SetSdkKey("secret-key-123");
    mediation::Sdk::InitializeSdk();
    Seconds(1.05);
    heard.clear();
  }
  // Asks for one interstitial and lets the given time pass. Each call takes one outcome from the
  // plan's queue, so the order of the calls in a test matters.
  void Load(double seconds) {
    mediation::Sdk::LoadInterstitial("unit-1");
    Seconds(seconds);
  }
};

TEST_F(MediationTest, LoadsAnswerAsThePlanSays) {
  // Seven outcomes are queued and each load below uses one, in this order. The eighth load finds
  // the queue empty and gets the default, a fill.
  Start(R"({"mediation": {"network": "Net", "interstitial": {"queue": ["fail 204", "fail \"busy\"", "empty",
           "fill 0.2", "silent", "late 3", "fail -5001"], "default": "fill"}}})");
  Load(0.95);
  EXPECT_TRUE(heard.empty()) << "a fill or failure answers after 1 s unless set";
  // 0.95 + 0.1 = 1.05 s, just past the usual 1 s. The entry ends in a space because "fail 204"
  // carries no message.
  Seconds(0.1);
  EXPECT_EQ(heard, (Heard{"failed unit-1 NoFill "}));
  // A failure given as text has no code of its own, so it reports Unspecified with the text as its
  // message. "empty" reports NoFill with a fixed message.
  Load(1.05);
  Load(1.05);
  // "fill 0.2" brings its own delay, so 0.25 s is enough here.
  Load(0.25);
  EXPECT_EQ(heard, (Heard{"failed unit-1 NoFill ", "failed unit-1 Unspecified busy", "failed unit-1 NoFill no ad to show",
                          "loaded unit-1 INTER Net"}));
  heard.clear();
  Load(10);  // silent: never
  EXPECT_TRUE(heard.empty());
  // For "late 3" the answer is still missing at 2.9 s and has come by 3.1 s.
  Load(2.9);
  EXPECT_TRUE(heard.empty());
  Seconds(0.2);
  EXPECT_EQ(heard, (Heard{"loaded unit-1 INTER Net"}));
  Load(1.05);
  Load(1.05);
  EXPECT_EQ(heard, (Heard{"loaded unit-1 INTER Net", "failed unit-1 -5001 ", "loaded unit-1 INTER Net"}));
  // Offline, a load fails as the network would.
  Application::SetOnline(false);
  heard.clear();
  // The queue is used up and the default is a fill, so only the offline state can make this load
  // fail.
  Load(1.05);
  EXPECT_EQ(heard, (Heard{"failed unit-1 NoNetwork the device is offline"}));
  // The SDK key is never written out.
  for (const auto& c : mediation::Sdk::calls()) EXPECT_EQ(c.find("secret-key"), std::string::npos) << c;
}

TEST_F(MediationTest, AShownAdIsUsedUpAndCannotShowTwice) {
  Start(R"({"mediation": {"revenue": 0.5}})");
  mediation::Sdk::ShowInterstitial("unit-1");  // nothing loaded yet
  Frame();
  EXPECT_EQ(heard, (Heard{"display failed FullscreenAdNotReady"}));
  Load(1.05);
  ASSERT_TRUE(mediation::Sdk::IsInterstitialReady("unit-1"));
  heard.clear();
  mediation::Sdk::ShowInterstitial("unit-1");
  // The loaded ad is spent inside the Show call itself, before a frame has run, so a second Show
  // cannot use it again.
  EXPECT_FALSE(mediation::Sdk::IsInterstitialReady("unit-1"));
  Frame();
  EXPECT_EQ(heard, (Heard{"blur", "paid 0.500000"}));
  mediation::Sdk::LoadRewardedAd("r");
  // Loading goes on while another ad is on screen; only showing is blocked.
  Seconds(1.05);
  mediation::Sdk::ShowRewardedAd("r");  // while the interstitial is up
  Frame();
  EXPECT_EQ(heard, (Heard{"blur", "paid 0.500000"})) << "the rewarded ad's failure goes to its own event";
  // A refused show does not spend the loaded ad, so the game can show it later without loading
  // again.
  EXPECT_TRUE(mediation::Sdk::IsRewardedAdReady("r"));
  // The fixture doesn't listen to the rewarded events, so the last entry of the call log is the
  // proof that the show failed, and why.
  EXPECT_NE(mediation::Sdk::calls().back().find("failed to display: FullscreenAdAlreadyShowing (-23)"),
            std::string::npos)
      << mediation::Sdk::calls().back();
}

TEST_F(MediationTest, StartUpCanFailOrNeverAnswer) {
  // Start is not used here because it throws away the start-up answer, which is what this test
  // checks. The first InitializeSdk takes "fail 3" and the second takes "silent".
  ASSERT_TRUE(services::Plan::Get().LoadText(R"({"mediation": {"init": {"queue": ["fail 3", "silent"]}}})", nullptr));
  mediation::Sdk::InitializeSdk();
  Seconds(1.05);
  EXPECT_EQ(heard, (Heard{"initialized badly"}));
  heard.clear();
  mediation::Sdk::InitializeSdk();
  Seconds(10);
  EXPECT_TRUE(heard.empty());
}

TEST_F(MediationTest, ARewardedAdOfAPlannedTimeNoIntegerHoldsShowsItsCount) {
  Start(R"({"mediation": {"rewarded": {"rewardTime": 1e300}, "interstitial": {"autoClose": 1e300}}})");
  mediation::Sdk::LoadRewardedAd("r");
  // One wait covers both loads, the rewarded ad asked for above and this interstitial.
  Load(1.05);
  mediation::Sdk::ShowRewardedAd("r");
  Seconds(1);
  EXPECT_EQ(UI::FindText("TestAdTimer")->text, "Reward in 1e+300 s");
  // The rewarded ad must be fully gone before the interstitial can come up.
  TestAd::Close();
  Frames(2);
  mediation::Sdk::ShowInterstitial("unit-1");
  Seconds(1);
  EXPECT_EQ(UI::FindText("TestAdTimer")->text, "Closes in 1e+300 s");
  EXPECT_TRUE(Up());
}

TEST_F(AdsServiceTest, AnalyticsAndAttributionAppendOneLineEachAndRefuseWhatCannotBeWritten) {
  // The text holds a real line break, which the file must carry as the two characters \n to keep
  // one event per line. The value 0.0 must stay a decimal and not turn into 0.
  EXPECT_TRUE(analytics::LogEvent("e", {{"a", std::string("x\ny")}, {"v", 0.0}}));
  EXPECT_TRUE(analytics::LogEvent("e", {{"v", 1e-7}}));
  // JSON has no form for infinity or NaN, so such an event is refused as a whole and adds no line:
  // the file compared below has two lines, not three.
  EXPECT_FALSE(analytics::LogEvent("e", {{"v", std::numeric_limits<double>::infinity()}}));
  attribution::AdRevenue r{"Net", attribution::MediationNetwork::Mediation, 0.0, "USD", {{"k", "v"}}};
  EXPECT_TRUE(attribution::LogAdRevenue(r));
  r.revenue = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(attribution::LogAdRevenue(r));
  EXPECT_EQ(ReadLines(dir.path + "/analytics.jsonl"),
            (std::vector<std::string>{R"({"event":"e","params":{"a":"x\ny","v":0.0}})",
                                      R"({"event":"e","params":{"v":1e-07}})"}));
  EXPECT_EQ(ReadLines(dir.path + "/attribution.jsonl"),
            (std::vector<std::string>{R"({"event":"ad_revenue","monetization_network":"Net","mediation_network":)"
                                      R"("mediation","revenue":0.0,"currency":"USD","additional_parameters":{"k":"v"}})"}));
  // The log line of a text with a line break stays one line.
  ASSERT_FALSE(analytics::calls().empty());
  EXPECT_EQ(analytics::calls()[0].find('\n'), std::string::npos);

  // A file that cannot be written is logged and costs nothing else.
  std::filesystem::remove(dir.path + "/analytics.jsonl");
  // A directory of that name cannot be opened as a file for writing. The real file has to be
  // removed first, since create_directory does not replace it.
  std::filesystem::create_directory(dir.path + "/analytics.jsonl");
  LogCapture log;
  // An event without parameters is valid, so the false can only come from the failed write.
  EXPECT_FALSE(analytics::LogEvent("e", {}));
  EXPECT_TRUE(log.Contains("[analytics] analytics.jsonl cannot be written"));
  EXPECT_TRUE(attribution::LogAdRevenue({"Net", attribution::MediationNetwork::Mediation, 1, "USD", {}}));
}

}  // namespace
