#pragma once
// Stand-in for the mediation ad network's SDK: start-up, consent flag, SDK key, and the
// interstitial, rewarded and app-open formats (banners and medium rectangles: MediationBanners.h).
// Every call and every answer writes one "[mediation] ..." log line and is kept in calls().
// Answers come from the --services plan (section "mediation"; subjects: the ad unit's id, then
// the format "interstitial", "rewarded", "appopen", "banner", "mrec"; "init" for start-up) and
// are delivered on the main thread at the start of a later frame. A shown ad is the shared
// full-screen TestAd. Plan settings: "revenue" (default 0.0015), "network" ("TestNetwork"),
// "rewardTime" (5), "autoClose" (0: stays up), "delay" (1).
#include <string>
#include <vector>

#include "services/core/Event.h"

namespace mediation {

enum class ErrorCode : int {
  Unspecified = -1,
  NoFill = 204,
  NetworkError = -1000,
  NetworkTimeout = -1001,
  NoNetwork = -1009,
  FullscreenAdAlreadyShowing = -23,
  FullscreenAdNotReady = -24,
};
// "NoFill", ...; a code without a name is written as its number ("-5001").
std::string ErrorCodeName(ErrorCode code);

struct ErrorInfo {
  ErrorCode Code = ErrorCode::Unspecified;
  std::string Message;
};

struct AdInfo {
  std::string AdUnitIdentifier;
  std::string AdFormat;     // "INTER", "REWARDED", "APPOPEN", "BANNER", "MREC"
  std::string NetworkName;  // the network that served the ad
  std::string Placement;
  double Revenue = 0;       // USD; as the plan gives it, not checked
};

struct Reward {
  std::string Label;
  int Amount = 0;
};

struct SdkConfiguration {
  bool IsSuccessfullyInitialized = true;
};

// Where a banner or a medium rectangle sits.
enum class BannerPosition { TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight, BottomLeft, BottomCenter, BottomRight };
enum class AdViewPosition { TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight, BottomLeft, BottomCenter, BottomRight };
// "top-center", "bottom-left", ...
const char* PositionName(BannerPosition p);
const char* PositionName(AdViewPosition p);

using AdEvent = services::Event<const std::string&, const AdInfo&>;
using AdLoadFailedEvent = services::Event<const std::string&, const ErrorInfo&>;
using AdDisplayFailedEvent = services::Event<const std::string&, const ErrorInfo&, const AdInfo&>;
using AdRewardEvent = services::Event<const std::string&, const Reward&, const AdInfo&>;

struct FullscreenAdEvents {
  AdEvent OnAdLoadedEvent;
  AdLoadFailedEvent OnAdLoadFailedEvent;
  AdEvent OnAdDisplayedEvent;
  AdDisplayFailedEvent OnAdDisplayFailedEvent;
  AdEvent OnAdClickedEvent;
  AdEvent OnAdHiddenEvent;
  AdEvent OnAdRevenuePaidEvent;
  AdRewardEvent OnAdReceivedRewardEvent;  // rewarded ads only
  void Clear();
};

struct AdViewEvents {
  AdEvent OnAdLoadedEvent;
  AdLoadFailedEvent OnAdLoadFailedEvent;
  AdEvent OnAdClickedEvent;
  AdEvent OnAdRevenuePaidEvent;
  void Clear();
};

// The SDK's events; all raised on the main thread.
struct Callbacks {
  static inline services::Event<const SdkConfiguration&> OnSdkInitializedEvent;
  static inline FullscreenAdEvents Interstitial;
  static inline FullscreenAdEvents Rewarded;
  static inline FullscreenAdEvents AppOpen;
  static inline AdViewEvents Banner;
  static inline AdViewEvents MRec;
};

class Sdk {
 public:
  static void SetHasUserConsent(bool consent);
  static bool HasUserConsent();
  static void SetSdkKey(const std::string& key);
  // Starts the SDK; OnSdkInitializedEvent follows (plan subject "init").
  static void InitializeSdk();
  static bool IsInitialized();

  // A load answers with the loaded or load-failed event of its format. One ad per unit is kept
  // ready; showing it uses it up.
  static void LoadInterstitial(const std::string& adUnit);
  static bool IsInterstitialReady(const std::string& adUnit);
  static void ShowInterstitial(const std::string& adUnit);
  static void LoadRewardedAd(const std::string& adUnit);
  static bool IsRewardedAdReady(const std::string& adUnit);
  static void ShowRewardedAd(const std::string& adUnit);
  static void LoadAppOpenAd(const std::string& adUnit);
  static bool IsAppOpenAdReady(const std::string& adUnit);
  static void ShowAppOpenAd(const std::string& adUnit);

  static const std::vector<std::string>& calls();
  // Forgets every handler, ad, setting and record (also when the world is emptied).
  static void Reset();
};

}  // namespace mediation
