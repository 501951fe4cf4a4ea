/*
 * Builds the object that carries the remote settings, the ad manager and the consent form, and
 * lists the ad unit ids for each service. The manager's fields and AdUnitIds read the same
 * constants, so the two agree as long as a new id is added to both.
 */
#include "scenes/AdsManagerObject.h"

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/GDPRS.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "engine/core/SceneObject.h"

namespace {
// Stand-in identifiers: the desktop build talks to the test services only.
constexpr const char* kBanner = "test-banner";
constexpr const char* kBanner2 = "test-banner-2";
constexpr const char* kMRec = "test-mrec";
constexpr const char* kInterstitial = "test-interstitial";
constexpr const char* kRewarded = "test-rewarded";
constexpr const char* kAppOpen = "test-app-open";
constexpr const char* kAdmobBanner = "test-admob-banner";
constexpr const char* kAdmobInterstitial = "test-admob-interstitial";
constexpr const char* kAdmobAppOpen = "test-admob-app-open";
}  // namespace

// The service name must match exactly; any other gives an empty list.
std::vector<std::string> AdUnitIds(const std::string& service) {
  if (service == "mediation") return {kBanner, kBanner2, kMRec, kInterstitial, kRewarded, kAppOpen};
  if (service == "admob") return {kAdmobBanner, kAdmobInterstitial, kAdmobAppOpen};
  return {};
}

SceneObject* BuildAdsManager() {
  auto* o = SceneObject::Create("AdsManager");
  auto* remote = o->AddComponent<RemoteConfigurationSetting>();
  auto* ads = o->AddComponent<Ads_Manager>();
  // The fields are filled after AddComponent has returned, so code that runs inside that call
  // cannot see them yet.
  ads->remoteSetting = remote;
  ads->MaxSdkKey = "test-sdk-key";
  ads->LovinBanner = kBanner;
  ads->LovinBanner2 = kBanner2;
  ads->LovinMRec = kMRec;
  ads->LovinInterstitial = kInterstitial;
  ads->LovinRewarded = kRewarded;
  ads->LovinAppOpen = kAppOpen;
  ads->ADMOB_ID.ADMOB_APP_ID = "test-admob-app";
  ads->ADMOB_ID.ADMOB_BANNER_AD_ID = kAdmobBanner;
  ads->ADMOB_ID.ADMOB_INTERTITIAL_AD_ID = kAdmobInterstitial;
  ads->ADMOB_ID.ADMOB_AppOpen_AD_ID = kAdmobAppOpen;
  ads->isShowBanner = true;
  ads->_BannerPosition = mediation::BannerPosition::TopCenter;
  ads->_BannerPosition2 = mediation::BannerPosition::BottomCenter;
  // The consent form's flow lives on this object, so the switch to the menu does not end it.
  o->AddComponent<GDPRS>();
  return o;
}

// Nothing here looks for an earlier AdsManager, so each call creates another object; call it once
// per run.
void BuildPersistentObjects() { BuildAdsManager(); }
