// The second network's stand-in: start-up with its adapter report, interstitial loads and shows,
// every callback on a worker thread and never inside the call that caused it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "services/admob/FullScreenAd.h"
#include "services/admob/MobileAds.h"
#include "services/core/Plan.h"
#include "services/core/TestAd.h"
#include "support/World.h"

namespace {
// Gives every test a world whose clock it moves with Seconds and Frames, and an empty plan. The
// plan and the showing ad are reached through static calls and outlive a test, so both are put
// back at each end; otherwise one test's queue or open ad would leak into the next.
class AdmobStandIn : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    services::Plan::Get().Clear();
  }
  void TearDown() override {
    // An ad left open by a test that stopped early is closed while the world still exists, before
    // the base class takes it down.
    if (services::TestAd::IsShowing()) services::TestAd::Close();
    services::Plan::Get().Clear();
    WorldTest::TearDown();
  }
  // A failed ASSERT here returns only from this helper; the test is marked as failed but carries
  // on with whatever plan is in place.
  void UsePlan(const std::string& text) {
    std::string err;
    ASSERT_TRUE(services::Plan::Get().LoadText(text, &err)) << err;
  }
  // Taken when the fixture is built, on the thread that also runs the test body, so a callback
  // with another id ran on a worker.
  const std::thread::id main = std::this_thread::get_id();
};

// What one load answered. The answered flag is needed because an answer may carry neither ad nor
// error, which would otherwise look the same as no answer.
struct Loaded {
  bool answered = false;
  std::shared_ptr<admob::InterstitialAd> ad;
  std::optional<admob::LoadAdError> error;
  bool onWorker = false;
};

// The callback keeps a reference to out and fills it from the worker, so out must live until the
// answer has come or been dropped. The error is copied because only a pointer to it is passed in.
admob::FullScreenAd::LoadCallback<admob::InterstitialAd> Into(Loaded& out, std::thread::id main) {
  return [&out, main](std::shared_ptr<admob::InterstitialAd> ad, const admob::LoadAdError* e) {
    out.answered = true;
    out.ad = ad;
    if (e) out.error = *e;
    out.onWorker = std::this_thread::get_id() != main;
  };
}
}  // namespace

TEST_F(AdmobStandIn, StartUpReportsThePlannedAdaptersInOrderOnAWorkerThreadAfterTheDelay) {
  UsePlan(R"({"admob": {"init": {"delay": 2}, "adapters": [
      {"name": "com.example.OtherAdapter", "state": 0, "description": "Timeout"},
      {"name": "com.google.android.gms.ads.MobileAds", "state": 1, "description": "Ready"}]}})");
  std::optional<admob::InitializationStatus> got;
  bool onWorker = false;
  admob::MobileAds::Initialize([&](const admob::InitializationStatus& s) {
    got = s;
    onWorker = std::this_thread::get_id() != main;
  });
  EXPECT_FALSE(got);  // never inside the call
  Seconds(1.9);
  EXPECT_FALSE(got);
  // 1.9 s is short of the planned delay of 2 s and 2.1 s is past it, so the pair of checks
  // brackets the moment of the answer.
  Seconds(0.2);
  ASSERT_TRUE(got);
  EXPECT_TRUE(onWorker);
  // The entries are read by index because their order must be that of the plan.
  const auto& map = got->getAdapterStatusMap();
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].first, "com.example.OtherAdapter");
  EXPECT_EQ(map[0].second.InitializationState, admob::AdapterState::NotReady);
  EXPECT_EQ(map[0].second.Description, "Timeout");
  EXPECT_EQ(map[1].second.InitializationState, admob::AdapterState::Ready);
}

// A failed start-up still calls back, with the adapter not ready; only a silent one never does.
// The state of the silent case is a filler that is not compared, as the loop moves on first.
TEST_F(AdmobStandIn, StartUpOutcomes) {
  struct Case {
    const char* plan;
    bool answers;
    admob::AdapterState state;  // of the SDK's own adapter, the default map
  } cases[] = {
      {R"({})", true, admob::AdapterState::Ready},
      {R"({"admob": {"init": {"queue": ["silent"]}}})", false, {}},
      {R"({"admob": {"init": {"queue": ["fail \"no network\""]}}})", true, admob::AdapterState::NotReady},
      {R"({"admob": {"init": {"queue": ["late 3"]}}})", true, admob::AdapterState::Ready},
  };
  for (const auto& c : cases) {
    UsePlan(c.plan);
    std::optional<admob::InitializationStatus> got;
    admob::MobileAds::Initialize([&](const admob::InitializationStatus& s) { got = s; });
    // Long enough for the answer that comes 3 s late, and so for the prompt ones too.
    Seconds(3.5);
    ASSERT_EQ(bool(got), c.answers) << c.plan;
    if (!got) continue;
    ASSERT_EQ(got->getAdapterStatusMap().size(), 1u) << c.plan;
    EXPECT_EQ(got->getAdapterStatusMap()[0].first, "com.google.android.gms.ads.MobileAds");
    EXPECT_EQ(got->getAdapterStatusMap()[0].second.InitializationState, c.state) << c.plan;
  }
}

TEST_F(AdmobStandIn, InterstitialLoadOutcomes) {
  // Each load takes the next entry: the four rows below use up the first four, and the load after
  // the loop gets the silent one. A number after fail becomes the code with a message built from
  // it; quoted text becomes the message with code 0.
  UsePlan(R"({"admob": {"interstitial": {"queue": ["fill", "fail 3", "fail \"No fill.\"", "empty", "silent"]}}})");
  struct Want {
    bool ad;
    int code;
    const char* message;
  } wants[] = {{true, 0, ""},
               {false, 3, "Request failed with error code 3"},
               {false, 0, "No fill."},
               {false, 0, nullptr}};
  for (const auto& w : wants) {
    Loaded l;
    admob::InterstitialAd::Load("unit-i", {}, Into(l, main));
    EXPECT_FALSE(l.answered);
    Seconds(1.05);
    ASSERT_TRUE(l.answered);
    EXPECT_TRUE(l.onWorker);
    EXPECT_EQ(bool(l.ad), w.ad);
    // An error is due only in the two fail rows: the fill row has a message but also an ad, and
    // the empty row has a null message, so its answer carries neither.
    EXPECT_EQ(bool(l.error), w.message != nullptr && !w.ad);
    if (l.error) {
      EXPECT_EQ(l.error->GetCode(), w.code);
      EXPECT_EQ(l.error->GetMessage(), w.message);
    }
    if (l.ad) {
      EXPECT_TRUE(l.ad->CanShowAd());
    }
  }
  Loaded silent;
  admob::InterstitialAd::Load("unit-i", {}, Into(silent, main));
  Seconds(60);
  EXPECT_FALSE(silent.answered);
}

TEST_F(AdmobStandIn, AShownInterstitialSendsItsEventsOnTheWorkerAndShowsOnce) {
  UsePlan(R"({"admob": {"revenue": 0.0015, "currency": "USD"}})");
  Loaded l;
  admob::InterstitialAd::Load("unit-i", {}, Into(l, main));
  Seconds(1.05);
  ASSERT_TRUE(l.ad);
  std::vector<std::string> events;
  bool allOnWorker = true;
  // Runs on the worker and writes plain variables; the test reads them only after a frame, which
  // waits for the worker.
  auto note = [&](std::string what) {
    events.push_back(std::move(what));
    allOnWorker = allOnWorker && std::this_thread::get_id() != main;
  };
  admob::AdValue paid;
  l.ad->OnAdFullScreenContentOpened.Add([&] { note("opened"); });
  l.ad->OnAdImpressionRecorded.Add([&] { note("impression"); });
  l.ad->OnAdPaid.Add([&](const admob::AdValue& v) {
    paid = v;
    note("paid");
  });
  l.ad->OnAdClicked.Add([&] { note("clicked"); });
  l.ad->OnAdFullScreenContentClosed.Add([&] { note("closed"); });
  l.ad->OnAdFullScreenContentFailed.Add([&](const admob::AdError& e) { note("failed: " + e.GetMessage()); });

  l.ad->Show();
  EXPECT_TRUE(services::TestAd::IsShowing());
  EXPECT_FALSE(l.ad->CanShowAd());
  // The frames between the steps let the events of one step arrive before the next is taken, which
  // fixes the order compared below.
  Frames(3);
  services::TestAd::Click();
  Frames(2);
  services::TestAd::Close();
  Frames(3);
  l.ad->Show();  // a second time: it was used up
  Frame();         // its failure comes from the worker, which a frame waits for
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid", "clicked", "closed",
                                              "failed: The ad has already been shown."}));
  EXPECT_TRUE(allOnWorker);
  EXPECT_EQ(paid.CurrencyCode, "USD");
  // The value is in millionths of the currency unit: 0.0015 * 1000000 = 1500.
  EXPECT_EQ(paid.Value, 1500);
}

// The worker runs beside the main thread, as the SDK's does: the call that raised a callback
// returns while the handler still runs, and the next frame waits for the handler to end.
TEST_F(AdmobStandIn, TheMainThreadGoesOnWhileAHandlerRuns) {
  Loaded l;
  admob::InterstitialAd::Load("unit-i", {}, Into(l, main));
  Seconds(1.05);
  ASSERT_TRUE(l.ad);
  l.ad->Show();
  services::TestAd::Close();
  // Lets the events of the first showing drain before the handler is added, so that it meets only
  // the failure of the second Show.
  Frames(3);
  std::atomic<bool> mainWentOn{false}, handlerSawIt{false}, handlerEnded{false};
  l.ad->OnAdFullScreenContentFailed.Add([&](const admob::AdError&) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!mainWentOn && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    handlerSawIt = mainWentOn.load();
    handlerEnded = true;
  });
  l.ad->Show();  // used up: its failure is raised on the worker
  mainWentOn = true;
  Frame();
  EXPECT_TRUE(handlerEnded) << "a frame waits for the worker";
  EXPECT_TRUE(handlerSawIt) << "the call returned before the handler had ended";
}

TEST_F(AdmobStandIn, ADestroyedAdSendsNothingAndCannotShow) {
  Loaded l;
  admob::InterstitialAd::Load("unit-i", {}, Into(l, main));
  Seconds(1.05);
  ASSERT_TRUE(l.ad);
  int calls = 0;
  l.ad->OnAdFullScreenContentFailed.Add([&](const admob::AdError&) { ++calls; });
  l.ad->Destroy();
  EXPECT_FALSE(l.ad->CanShowAd());
  l.ad->Show();
  EXPECT_FALSE(services::TestAd::IsShowing());
  EXPECT_EQ(calls, 0);  // its handlers went with it
}

TEST_F(AdmobStandIn, AResetDropsAnswersStillOnTheirWay) {
  Loaded l;
  bool started = false;
  admob::InterstitialAd::Load("unit-i", {}, Into(l, main));
  admob::MobileAds::Initialize([&](const admob::InitializationStatus&) { started = true; });
  // Both answers are still pending here; two seconds then pass, more than the 1.05 s after which
  // the other tests already have a load's answer.
  admob::MobileAds::Reset();
  Seconds(2);
  EXPECT_FALSE(l.answered);
  EXPECT_FALSE(started);
}
