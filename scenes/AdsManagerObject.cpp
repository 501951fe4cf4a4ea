#include "scenes/AdsManagerObject.h"

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/GDPRS.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "engine/core/SceneObject.h"

SceneObject* BuildAdsManager() {
  auto* o = SceneObject::Create("AdsManager");
  auto* remote = o->AddComponent<RemoteConfigurationSetting>();
  auto* ads = o->AddComponent<Ads_Manager>();
  ads->remoteSetting = remote;
  // Stand-in identifiers: the desktop build talks to the test services only.
  ads->MaxSdkKey = "test-sdk-key";
  ads->LovinBanner = "test-banner";
  ads->LovinBanner2 = "test-banner-2";
  ads->LovinMRec = "test-mrec";
  ads->LovinInterstitial = "test-interstitial";
  ads->LovinRewarded = "test-rewarded";
  ads->LovinAppOpen = "test-app-open";
  ads->ADMOB_ID.ADMOB_APP_ID = "test-admob-app";
  ads->ADMOB_ID.ADMOB_BANNER_AD_ID = "test-admob-banner";
  ads->ADMOB_ID.ADMOB_INTERTITIAL_AD_ID = "test-admob-interstitial";
  ads->ADMOB_ID.ADMOB_AppOpen_AD_ID = "test-admob-app-open";
  ads->isShowBanner = true;
  ads->_BannerPosition = mediation::BannerPosition::TopCenter;
  ads->_BannerPosition2 = mediation::BannerPosition::BottomCenter;
  // The consent form's flow lives on this object, so the switch to the menu does not end it.
  o->AddComponent<GDPRS>();
  return o;
}

void BuildPersistentObjects() { BuildAdsManager(); }
