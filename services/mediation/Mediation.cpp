/*
 * Plays the part of an ad network for three full-screen formats, which share one set of load,
 * ready and show functions and differ only in a Format record. A load or the start-up asks the
 * plan for an outcome, and the Scheduler delivers it later as a log line and an event. Loads reach
 * the plan only once start-up has been answered. A successful load marks its format and unit as
 * ready, and a show needs that mark, uses it up and hands the ad to TestAd, whose callbacks become
 * the network's events.
 */
#include "services/mediation/Mediation.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "services/core/Plan.h"
#include "services/core/Scheduler.h"
#include "services/core/ServiceLog.h"
#include "services/core/TestAd.h"
#include "services/mediation/MediationBanners.h"
#include "services/mediation/MediationDetail.h"

namespace mediation {

namespace detail {
services::ServiceLog& Record() {
  static services::ServiceLog log("[mediation]");
  return log;
}

// Gives "NoFill (204): no ad to show" for a named code. A code without a name already comes back
// as its number, so the number is not repeated: "-5001: text".
std::string Describe(const ErrorInfo& e) {
  std::string s = ErrorCodeName(e.Code);
  if (s != std::to_string(int(e.Code))) s += " (" + std::to_string(int(e.Code)) + ")";
  if (!e.Message.empty()) s += ": " + e.Message;
  return s;
}

// An empty outcome has a fixed code and message; other failures take theirs from the plan, with
// Unspecified when it gives no code.
ErrorInfo ErrorOf(const services::Outcome& o) {
  if (o.kind == services::Outcome::Kind::Empty) return {ErrorCode::NoFill, "no ad to show"};
  return {o.code ? ErrorCode(*o.code) : ErrorCode::Unspecified, o.message};
}
}  // namespace detail

namespace {

using detail::Describe;
using detail::Record;

constexpr const char* kService = "mediation";

// Copied into the scheduled answers; `events` still points at the static Callbacks members, so
// handlers added after the load are called too.
struct Format {
  const char* subject;  // plan subject and log word: "interstitial"
  const char* label;    // the SDK's format label: "INTER"
  const char* title;    // on the test ad
  FullscreenAdEvents* events;
};

const Format kInterstitial{"interstitial", "INTER", "Interstitial", &Callbacks::Interstitial};
// Show recognises the rewarded format by the address of this object, so it must be passed on by
// reference and not as a copy.
const Format kRewarded{"rewarded", "REWARDED", "Rewarded video", &Callbacks::Rewarded};
const Format kAppOpen{"appopen", "APPOPEN", "App open", &Callbacks::AppOpen};

struct SdkState {
  bool consent = false;
  bool keySet = false;
  bool initialized = false;
  // The format is part of the key, so one unit id used for two formats has two separate entries.
  std::map<std::string, bool> ready;  // "format/unit" -> an ad is loaded
};

// Forgets the SDK's state whenever the world is emptied.
SdkState& S() {
  static SdkState s;
  static bool registered = (Engine::OnReset(&Sdk::Reset), true);
  (void)registered;
  return s;
}

std::string Key(const Format& f, const std::string& unit) { return std::string(f.subject) + "/" + unit; }

std::vector<std::string> Subjects(const Format& f, const std::string& unit) { return {unit, f.subject}; }

// Text goes through strtod, so "nan" gives NaN, and text that does not start with a number gives
// 0. Without the setting the revenue is 0.0015.
double Revenue(const std::vector<std::string>& subjects) {
  services::Plan& plan = services::Plan::Get();
  // A text such as "nan" or "inf" scripts a revenue that is not a finite number.
  if (const auto* v = plan.Setting(kService, subjects, "revenue"); v && v->is_string())
    return std::strtod(v->get<std::string>().c_str(), nullptr);
  return plan.Number(kService, subjects, "revenue", 0.0015);
}

// Built afresh for each event, so the network and revenue are those the plan gives at that moment,
// not at the time of the load.
AdInfo Info(const Format& f, const std::string& unit) {
  auto subjects = Subjects(f, unit);
  AdInfo info;
  info.AdUnitIdentifier = unit;
  info.AdFormat = f.label;
  info.NetworkName = services::Plan::Get().Text(kService, subjects, "network", "TestNetwork");
  info.Revenue = Revenue(subjects);
  return info;
}

// JSON has no form for NaN or infinity and would print null, so both are written in words.
std::string Amount(double v) { return std::isfinite(v) ? nlohmann::json(v).dump() : "not a number"; }

// Answers a load as the plan says.
void Load(const Format& f, const std::string& unit) {
  SdkState& s = S();
  Record().Call(std::string("load ") + f.subject + " " + unit);
  auto subjects = Subjects(f, unit);
  services::Plan& plan = services::Plan::Get();
  services::Outcome o;
  // Being offline is tested first, so an offline load before start-up fails with NoNetwork. In
  // neither failing case is the plan asked for an outcome.
  if (Application::internetReachability() == NetworkReachability::NotReachable) {
    o.kind = services::Outcome::Kind::Fail;
    o.code = int(ErrorCode::NoNetwork);
    o.message = "the device is offline";
  } else if (s.initialized) {
    o = plan.Next(kService, subjects);
  } else {
    // A load before start-up has finished fails, as the SDK's would.
    o.kind = services::Outcome::Kind::Fail;
    o.code = int(ErrorCode::Unspecified);
    o.message = "the SDK has not finished starting";
    o.delay = 0;
  }
  using K = services::Outcome::Kind;
  // Nothing is scheduled: neither event comes, and the ready mark stays as it was.
  if (o.kind == K::Silent) {
    Record().Call(std::string(f.subject) + " " + unit + " load: no answer (silent)");
    return;
  }
  // A late outcome is still a success; it only brings its own waiting time instead of the usual
  // fill delay.
  const double delay = o.kind == K::Late ? o.late : plan.FillDelay(kService, subjects, o);
  const std::string key = Key(f, unit);
  services::Scheduler::Get().After(delay, [f, unit, key, o] {
    if (o.kind == K::Fill || o.kind == K::Late) {
      // Marked before the event is raised, so a handler may show the ad straight from its loaded
      // event.
      S().ready[key] = true;
      Record().Call(std::string(f.subject) + " " + unit + " loaded");
      f.events->OnAdLoadedEvent.Invoke(unit, Info(f, unit));
      return;
    }
    ErrorInfo e = detail::ErrorOf(o);
    S().ready[key] = false;
    Record().Call(std::string(f.subject) + " " + unit + " failed to load: " + Describe(e));
    f.events->OnAdLoadFailedEvent.Invoke(unit, e);
  });
}

bool IsReady(const Format& f, const std::string& unit) {
  // Looks the key up with find, because operator[] would add an entry for every unit that is
  // merely asked about.
  auto it = S().ready.find(Key(f, unit));
  return it != S().ready.end() && it->second;
}

// Leaves the ready mark alone: an ad refused because another one is up stays loaded and can be
// shown later.
void DisplayFailed(const Format& f, const std::string& unit, ErrorCode code, const std::string& message) {
  services::Scheduler::Get().After(0, [f, unit, code, message] {
    ErrorInfo e{code, message};
    Record().Call(std::string(f.subject) + " " + unit + " failed to display: " + Describe(e));
    f.events->OnAdDisplayFailedEvent.Invoke(unit, e, Info(f, unit));
  });
}

void Show(const Format& f, const std::string& unit) {
  Record().Call(std::string("show ") + f.subject + " " + unit);
  // Tested before readiness, so while an ad is up the error is FullscreenAdAlreadyShowing even for
  // a unit with nothing loaded.
  if (services::TestAd::IsShowing()) return DisplayFailed(f, unit, ErrorCode::FullscreenAdAlreadyShowing, "another ad is showing");
  if (!IsReady(f, unit)) return DisplayFailed(f, unit, ErrorCode::FullscreenAdNotReady, "no ad is loaded");
  auto subjects = Subjects(f, unit);
  services::Plan& plan = services::Plan::Get();
  services::TestAdSpec spec;
  spec.network = "Mediation";
  spec.format = f.title;
  spec.unit = unit;
  // The other formats keep a reward time of 0, which TestAd takes as an ad without a reward.
  if (&f == &kRewarded) spec.rewardTime = plan.Number(kService, subjects, "rewardTime", 5.0);
  spec.autoClose = plan.Number(kService, subjects, "autoClose", 0.0);
  services::TestAdEvents ev;
  ev.displayed = [f, unit] {
    // One AdInfo serves both events, so the displayed event, the paid event and the log line agree
    // on the revenue.
    AdInfo info = Info(f, unit);
    Record().Call(std::string(f.subject) + " " + unit + " displayed");
    f.events->OnAdDisplayedEvent.Invoke(unit, info);
    Record().Call(std::string(f.subject) + " " + unit + " paid " + Amount(info.Revenue) + " USD (" +
                  info.NetworkName + ")");
    f.events->OnAdRevenuePaidEvent.Invoke(unit, info);
  };
  ev.clicked = [f, unit] {
    Record().Call(std::string(f.subject) + " " + unit + " clicked");
    f.events->OnAdClickedEvent.Invoke(unit, Info(f, unit));
  };
  ev.reward = [f, unit] {
    Record().Call(std::string(f.subject) + " " + unit + " reward");
    f.events->OnAdReceivedRewardEvent.Invoke(unit, Reward{"coins", 1}, Info(f, unit));
  };
  ev.hidden = [f, unit] {
    Record().Call(std::string(f.subject) + " " + unit + " hidden");
    f.events->OnAdHiddenEvent.Invoke(unit, Info(f, unit));
  };
  if (!services::TestAd::Show(spec, std::move(ev)))
    return DisplayFailed(f, unit, ErrorCode::FullscreenAdAlreadyShowing, "another ad is showing");
  // Reached only when TestAd has accepted the ad. The next show of this unit needs a new load,
  // which may be requested while this ad is still up.
  S().ready[Key(f, unit)] = false;  // a shown ad is used up
}

}  // namespace

// Plan codes are cast from plain integers, so a value outside the enum can arrive here; it matches
// no case and is returned as digits.
std::string ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::Unspecified: return "Unspecified";
    case ErrorCode::NoFill: return "NoFill";
    case ErrorCode::NetworkError: return "NetworkError";
    case ErrorCode::NetworkTimeout: return "NetworkTimeout";
    case ErrorCode::NoNetwork: return "NoNetwork";
    case ErrorCode::FullscreenAdAlreadyShowing: return "FullscreenAdAlreadyShowing";
    case ErrorCode::FullscreenAdNotReady: return "FullscreenAdNotReady";
  }
  return std::to_string(int(code));
}

// The names stand in the order of the enum, so BottomCenter (7) gives "bottom-center". A position
// added or moved in the enum must be changed here too.
const char* PositionName(BannerPosition p) {
  static const char* names[] = {"top-left",    "top-center",  "top-right",     "centered",    "center-left",
                                "center-right", "bottom-left", "bottom-center", "bottom-right"};
  int i = int(p);
  return i >= 0 && i < 9 ? names[i] : "unknown";
}
// Goes by the number alone, so both position enums must keep the same order.
const char* PositionName(AdViewPosition p) { return PositionName(BannerPosition(int(p))); }

// Sdk::Reset relies on this to drop the handlers; an event added to the struct must be cleared
// here too, or its handlers outlive a reset.
void FullscreenAdEvents::Clear() {
  OnAdLoadedEvent.Clear();
  OnAdLoadFailedEvent.Clear();
  OnAdDisplayedEvent.Clear();
  OnAdDisplayFailedEvent.Clear();
  OnAdClickedEvent.Clear();
  OnAdHiddenEvent.Clear();
  OnAdRevenuePaidEvent.Clear();
  OnAdReceivedRewardEvent.Clear();
}

void AdViewEvents::Clear() {
  OnAdLoadedEvent.Clear();
  OnAdLoadFailedEvent.Clear();
  OnAdClickedEvent.Clear();
  OnAdRevenuePaidEvent.Clear();
}

void Sdk::SetHasUserConsent(bool consent) {
  S().consent = consent;
  Record().Call(std::string("has user consent ") + Fmt::Bool(consent));
}
bool Sdk::HasUserConsent() { return S().consent; }

void Sdk::SetSdkKey(const std::string& key) {
  S().keySet = !key.empty();
  // The key itself is not written anywhere.
  Record().Call(key.empty() ? "sdk key: none" : "sdk key set (" + std::to_string(key.size()) + " characters)");
}

void Sdk::InitializeSdk() {
  Record().Call("initialize");
  services::Plan& plan = services::Plan::Get();
  const std::vector<std::string> subjects{"init"};
  services::Outcome o = plan.Next(kService, subjects);
  using K = services::Outcome::Kind;
  // Start-up then stays unfinished, and online loads fail with "the SDK has not finished starting"
  // until another call is answered.
  if (o.kind == K::Silent) {
    Record().Call("initialize: no answer (silent)");
    return;
  }
  const double delay = o.kind == K::Late ? o.late : plan.FillDelay(kService, subjects, o);
  const bool ok = o.kind == K::Fill || o.kind == K::Late;
  services::Scheduler::Get().After(delay, [ok] {
    // Set for a failed configuration as well: loads then go to the plan, and only the flag in the
    // event tells the two cases apart. It is set before the event, so a handler can load at once.
    S().initialized = true;
    Record().Call(ok ? "initialized" : "initialized with a failed configuration");
    Callbacks::OnSdkInitializedEvent.Invoke(SdkConfiguration{ok});
  });
}

bool Sdk::IsInitialized() { return S().initialized; }

void Sdk::LoadInterstitial(const std::string& u) { Load(kInterstitial, u); }
bool Sdk::IsInterstitialReady(const std::string& u) { return IsReady(kInterstitial, u); }
void Sdk::ShowInterstitial(const std::string& u) { Show(kInterstitial, u); }
void Sdk::LoadRewardedAd(const std::string& u) { Load(kRewarded, u); }
bool Sdk::IsRewardedAdReady(const std::string& u) { return IsReady(kRewarded, u); }
void Sdk::ShowRewardedAd(const std::string& u) { Show(kRewarded, u); }
void Sdk::LoadAppOpenAd(const std::string& u) { Load(kAppOpen, u); }
bool Sdk::IsAppOpenAdReady(const std::string& u) { return IsReady(kAppOpen, u); }
void Sdk::ShowAppOpenAd(const std::string& u) { Show(kAppOpen, u); }

const std::vector<std::string>& Sdk::calls() { return Record().calls(); }

// Also takes back the start-up, so InitializeSdk must be called and answered again before loads
// can succeed, and handlers must be added anew.
void Sdk::Reset() {
  S() = SdkState{};
  Banners::Reset();
  Record().Clear();
  Callbacks::OnSdkInitializedEvent.Clear();
  Callbacks::Interstitial.Clear();
  Callbacks::Rewarded.Clear();
  Callbacks::AppOpen.Clear();
  Callbacks::Banner.Clear();
  Callbacks::MRec.Clear();
}

}  // namespace mediation
