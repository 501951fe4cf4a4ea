/*
 * Answers start-up and full-screen ad calls from the plan's outcomes. A call logs itself, takes an
 * outcome and schedules an answer; when due, the answer checks that no reset came between and
 * hands the callback to one worker thread, which runs callbacks in the order they were raised. A
 * showing ad sends its events along the same path. The generation number ties it together: work
 * remembers the number it began under, and Reset raises it after letting the worker finish.
 */
#include "services/admob/MobileAds.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"

#include "services/admob/FullScreenAd.h"
#include "services/admob/Worker.h"
#include "services/core/Plan.h"
#include "services/core/Scheduler.h"
#include "services/core/ServiceLog.h"
#include "services/core/TestAd.h"

namespace admob {
namespace {
constexpr const char* kService = "admob";
constexpr const char* kOwnAdapter = "com.google.android.gms.ads.MobileAds";

// Start-ups and loads under way; a Reset makes their answers stale.
uint64_t generation = 1;

// Without an adapter list in the plan the answer is the one own adapter. With a list, its entries
// are kept in order, and a failed start-up turns each of them to NotReady whatever state the plan
// gives.
InitializationStatus::AdapterMap PlannedAdapters(bool ready) {
  InitializationStatus::AdapterMap out;
  const nlohmann::json* list = services::Plan::Get().Setting(kService, {"init"}, "adapters");
  if (!list || !list->is_array()) {
    out.push_back({kOwnAdapter, {ready ? AdapterState::Ready : AdapterState::NotReady, ready ? "Ready" : "Not ready"}});
    return out;
  }
  // The plan's check let only well-formed adapters in; anything else reads as nothing here
  // rather than throwing in the middle of a frame.
  auto text = [](const nlohmann::json& a, const char* key) {
    auto it = a.find(key);
    return it != a.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  for (const auto& a : *list) {
    if (!a.is_object()) continue;
    AdapterStatus st;
    std::string name = text(a, "name");
    auto state = a.find("state");
    // Only the number 1 reads as Ready; a missing state or another value is NotReady.
    st.InitializationState = state != a.end() && *state == 1 ? AdapterState::Ready : AdapterState::NotReady;
    st.Description = text(a, "description");
    if (!ready) st.InitializationState = AdapterState::NotReady;
    out.push_back({name, st});
  }
  return out;
}
}  // namespace

services::ServiceLog& Log() {
  // Lives for the whole process, like the engine; what is under way is forgotten when the world
  // is emptied.
  static services::ServiceLog* log = [] {
    // Registered by the first use of the log, once, as part of the static's initialisation.
    Engine::OnReset(&MobileAds::Reset);
    return new services::ServiceLog("[admob]");
  }();
  return *log;
}

namespace {
// The SDK's own thread, started by its first callback and kept for the run of the program (never
// destroyed: it may still be waiting when the program exits).
struct SdkThread {
  // Guards queue and pending; both conditions wait on it.
  std::mutex mu;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<std::function<void()>> queue;
  // Differs from the queue's size while a callback runs, as that one has left the queue but still
  // counts.
  int pending = 0;  // raised and not yet run to its end

  // The members above are initialised before this body runs, so the new thread finds them ready.
  SdkThread() { std::thread([this] { Run(); }).detach(); }
  void Raise(std::function<void()> fn) {
    // Comes before the push: the worker could otherwise finish the callback and call EndWork
    // before its BeginWork.
    MainThread::BeginWork();  // until it has run: a headless frame waits for it
    {
      std::lock_guard<std::mutex> g(mu);
      queue.push_back(std::move(fn));
      ++pending;
    }
    wake.notify_one();
  }
  // Must not be called from a callback: that callback is itself pending, so the wait would never
  // end.
  void WaitUntilIdle() {
    std::unique_lock<std::mutex> g(mu);
    idle.wait(g, [this] { return pending == 0; });
  }
  [[noreturn]] void Run() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> g(mu);
        wake.wait(g, [this] { return !queue.empty(); });
        // Taken out under the lock but run without it, so a callback may raise further ones
        // without a deadlock.
        fn = std::move(queue.front());
        queue.pop_front();
      }
      // A callback must not throw, as an exception leaving a thread's function ends the program.
      fn();
      fn = nullptr;  // what it holds goes before the main thread may go on
      {
        std::lock_guard<std::mutex> g(mu);
        if (--pending == 0) idle.notify_all();
      }
      MainThread::EndWork();
    }
  }
};

SdkThread& Worker() {
  static SdkThread* thread = new SdkThread;
  return *thread;
}
}  // namespace

void RaiseOnWorker(std::function<void()> fn) { Worker().Raise(std::move(fn)); }

// A load begun under generation 1 holds 1; after a Reset the number is 2, so its answer finds
// Current(1) false and stops.
bool Current(uint64_t g) { return g == generation; }
uint64_t Generation() { return generation; }

void MobileAds::Initialize(InitCallback onComplete) {
  Log().Call("initialize");
  auto& plan = services::Plan::Get();
  services::Outcome o = plan.Next(kService, {"init"});
  const uint64_t g = generation;
  // Shared by the outcomes that answer. The adapters are read from the plan when the answer falls
  // due, not when Initialize is called, and the worker gets its own copy of the status.
  auto report = [g, onComplete](bool ready, std::string why) {
    if (!Current(g)) return;
    InitializationStatus status(PlannedAdapters(ready));
    Log().Call("initialized: " + std::to_string(status.getAdapterStatusMap().size()) + " adapter(s)" +
               (why.empty() ? "" : " not ready (" + why + ")"));
    if (onComplete) RaiseOnWorker([onComplete, status] { onComplete(status); });
  };
  switch (o.kind) {
    // Nothing is scheduled, so onComplete is never called.
    case services::Outcome::Kind::Silent:
      Log().Call("initialize: no answer (" + o.text + ")");
      return;
    case services::Outcome::Kind::Fail:
    case services::Outcome::Kind::Empty: {
      // The plan's message comes first, then its code, then the outcome's text: code 7 without a
      // message gives "error 7".
      std::string why = o.message.empty() ? (o.code ? "error " + std::to_string(*o.code) : o.text) : o.message;
      // A failed start-up still calls onComplete, with each adapter NotReady; the reason goes to
      // the log only.
      services::Scheduler::Get().After(plan.FillDelay(kService, {"init"}, o), [report, why] { report(false, why); });
      return;
    }
    case services::Outcome::Kind::Late:
      services::Scheduler::Get().After(o.late, [report] { report(true, ""); });
      return;
    case services::Outcome::Kind::Fill:
      services::Scheduler::Get().After(plan.FillDelay(kService, {"init"}, o), [report] { report(true, ""); });
      return;
  }
}

const std::vector<std::string>& MobileAds::calls() { return Log().calls(); }

void MobileAds::Reset() {
  // The callbacks already raised run to their end first: none reaches into what the reset
  // empties (a test's handlers, the world's objects).
  Worker().WaitUntilIdle();
  // Scheduled answers are not cancelled; they still fall due and find their number stale.
  ++generation;
  Log().Clear();
}

// ---- Full-screen ads ----

FullScreenAd::FullScreenAd(std::string format, std::string subject, std::string unit)
    : format_(std::move(format)), subject_(std::move(subject)), unit_(std::move(unit)) {}

// Being loaded is not tracked here: LoadAs hands out the ad only when its load was filled.
bool FullScreenAd::CanShowAd() const { return !shown_ && !destroyed_; }

void FullScreenAd::StartLoad(std::shared_ptr<FullScreenAd> ad, const AdRequest& request,
                             std::function<void(bool filled, const LoadAdError* error)> done) {
  auto& plan = services::Plan::Get();
  const std::vector<std::string> subjects{ad->unit_, ad->subject_};
  Log().Call("load " + ad->subject_ + " " + ad->unit_ + (request.nonPersonalizedAds ? " (non-personalised)" : ""));
  services::Outcome o = plan.Next(kService, subjects);
  const uint64_t g = generation;
  // Three results come through here: filled passes the ad, failed passes an error, and neither
  // passes no ad and no error. Holding the ad strongly keeps it alive until the answer, as the
  // caller has no pointer to it yet.
  auto answer = [g, ad, done](bool filled, bool failed, LoadAdError error) {
    if (!Current(g)) return;
    if (filled) Log().Call("loaded " + ad->subject_ + " " + ad->unit_);
    else if (failed) Log().Call("load failed " + ad->subject_ + " " + ad->unit_ + ": " + error.message);
    else Log().Call("no ad " + ad->subject_ + " " + ad->unit_);
    // The error is copied into the queued call and passed by address, so the pointer holds only
    // while done runs.
    RaiseOnWorker([done, filled, failed, error] { done(filled, failed ? &error : nullptr); });
  };
  double delay = plan.FillDelay(kService, subjects, o);
  switch (o.kind) {
    case services::Outcome::Kind::Silent:
      Log().Call("load " + ad->subject_ + " " + ad->unit_ + ": no answer (" + o.text + ")");
      // done is never called, and the ad goes with its last owner.
      return;
    case services::Outcome::Kind::Fail: {
      LoadAdError e;
      e.code = o.code.value_or(0);
      e.message = o.message.empty() ? "Request failed with error code " + std::to_string(e.code) : o.message;
      services::Scheduler::Get().After(delay, [answer, e] { answer(false, true, e); });
      return;
    }
    case services::Outcome::Kind::Empty:
      services::Scheduler::Get().After(delay, [answer] { answer(false, false, {}); });
      return;
    case services::Outcome::Kind::Late:
      // A late answer fills like an ordinary one, only after its own delay in place of the plan's
      // fill delay.
      delay = o.late;
      [[fallthrough]];
    case services::Outcome::Kind::Fill:
      services::Scheduler::Get().After(delay, [answer] { answer(true, false, {}); });
      return;
  }
}

void FullScreenAd::Show() {
  auto self = weak_from_this().lock();
  if (!self) return;  // only ads made by a load can show
  // Holds the ad strongly, so the failure still reaches its handlers if the caller lets go of it
  // straight after Show.
  auto fail = [self](const std::string& why) {
    Log().Call("show " + self->subject_ + " " + self->unit_ + " failed: " + why);
    AdError e;
    e.message = why;
    RaiseOnWorker([self, e] { self->OnAdFullScreenContentFailed.Invoke(e); });
  };
  if (destroyed_) return fail("The ad was destroyed.");
  if (shown_) return fail("The ad has already been shown.");
  auto& plan = services::Plan::Get();
  const std::vector<std::string> subjects{unit_, subject_};
  services::TestAdSpec spec;
  spec.network = "AdMob";
  spec.format = format_;
  spec.unit = unit_;
  spec.autoClose = plan.Number(kService, subjects, "autoClose", 0);
  AdValue value;
  value.CurrencyCode = plan.Text(kService, subjects, "currency", "USD");
  double revenue = plan.Number(kService, subjects, "revenue", 0.0015);
  // In millionths, so 2.5 becomes 2500000; a value that is not finite or would overflow once
  // scaled becomes 0.
  value.Value = std::isfinite(revenue) && std::fabs(revenue) < 9e12 ? std::llround(revenue * 1e6) : 0;
  const uint64_t g = generation;
  // The ad on the screen does not own this object: if the caller drops its last pointer meanwhile,
  // later events are not raised.
  std::weak_ptr<FullScreenAd> weak = self;
  // Each event reaches the ad's handlers while the ad is alive and not destroyed.
  auto raise = [weak, g](const char* what, std::function<void(FullScreenAd&)> fire) {
    auto ad = weak.lock();
    if (!ad || ad->destroyed_ || !Current(g)) return;
    Log().Call(std::string(what) + " " + ad->subject_ + " " + ad->unit_);
    RaiseOnWorker([ad, fire] { fire(*ad); });
  };
  services::TestAdEvents events;
  // One display raises three events, and the single worker keeps them in this order.
  events.displayed = [raise, value] {
    raise("opened", [](FullScreenAd& a) { a.OnAdFullScreenContentOpened.Invoke(); });
    raise("impression", [](FullScreenAd& a) { a.OnAdImpressionRecorded.Invoke(); });
    raise("paid", [value](FullScreenAd& a) { a.OnAdPaid.Invoke(value); });
  };
  events.clicked = [raise] { raise("clicked", [](FullScreenAd& a) { a.OnAdClicked.Invoke(); }); };
  events.hidden = [raise] { raise("closed", [](FullScreenAd& a) { a.OnAdFullScreenContentClosed.Invoke(); }); };
  if (!services::TestAd::Show(spec, std::move(events))) return fail("Another full-screen ad is showing.");
  // Set only once the ad is up, so one refused because another was showing can be shown later.
  shown_ = true;
  Log().Call("show " + subject_ + " " + unit_);
}

// Does not close an ad already on the screen; it stays up, and its later events stop at the
// destroyed_ check in Show's raise.
void FullScreenAd::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  Log().Call("destroy " + subject_ + " " + unit_);
  OnAdFullScreenContentOpened.Clear();
  OnAdFullScreenContentClosed.Clear();
  OnAdImpressionRecorded.Clear();
  OnAdClicked.Clear();
  OnAdFullScreenContentFailed.Clear();
  OnAdPaid.Clear();
}

}  // namespace admob
