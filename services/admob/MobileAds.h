#pragma once
// Stand-in for the second ad network's SDK: start-up with its report of adapters, ad requests,
// errors and paid values, and the full-screen ads (FullScreenAd.h). Every call and every answer
// writes one "[admob] ..." log line and is kept in calls().
//
// Unlike the mediation network, this SDK raises every callback (start-up done, ad loaded or
// failed, opened, closed, clicked, paid...) on a worker thread of its own, which runs beside the
// main thread. A handler must hand its work to the main thread (MainThread::Post) before it
// touches the game. Each callback counts as work under way (MainThread::BeginWork) until it has
// run, so a headless run waits for it before its next frame, where the posted work then runs
// every run.
//
// Answers come from the --services plan, section "admob" (services/core/Plan.h):
//   "init":     outcome of start-up: "fill" reports the adapters after the delay, "silent" never
//               reports, "fail \"why\"" or "empty" reports every adapter not ready
//   "adapters": [{"name": "...", "state": 1, "description": "..."}, ...] in report order
//               (state 0 not ready, 1 ready); default: the SDK's own adapter
//               "com.google.android.gms.ads.MobileAds", ready
//   "interstitial", "appopen" or the ad unit's id: load outcomes, "autoClose" (seconds up)
//   "revenue" (0.0015, in the currency's units) and "currency" ("USD"): each paid event
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace admob {

// An ad request: no keywords, no content settings; only whether the player's consent allows
// personalised ads (without it the network serves ads not chosen for the player).
struct AdRequest {
  bool nonPersonalizedAds = false;
};

struct AdError {
  int code = 0;
  std::string message;
  int GetCode() const { return code; }
  const std::string& GetMessage() const { return message; }
};
struct LoadAdError : AdError {};

// What one paid impression earned: the currency and the value in millionths of its unit.
struct AdValue {
  std::string CurrencyCode;
  int64_t Value = 0;
};

enum class AdapterState { NotReady = 0, Ready = 1 };

struct AdapterStatus {
  AdapterState InitializationState = AdapterState::NotReady;
  std::string Description;
};

// What start-up reports: each adapter's class name and status, in the SDK's order.
class InitializationStatus {
 public:
  using AdapterMap = std::vector<std::pair<std::string, AdapterStatus>>;
  explicit InitializationStatus(AdapterMap adapters) : adapters_(std::move(adapters)) {}
  const AdapterMap& getAdapterStatusMap() const { return adapters_; }

 private:
  AdapterMap adapters_;
};

class MobileAds {
 public:
  using InitCallback = std::function<void(const InitializationStatus&)>;
  // Starts the SDK and returns at once; `onComplete` is called on the worker thread when
  // start-up has finished (per the plan's "init"). Each call starts again and reports again.
  static void Initialize(InitCallback onComplete);

  static const std::vector<std::string>& calls();
  // Forgets every pending answer and record (also when the world is emptied).
  static void Reset();
};

}  // namespace admob
