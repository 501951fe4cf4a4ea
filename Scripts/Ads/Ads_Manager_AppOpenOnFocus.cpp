// The ad manager: the mediation network's app-open ad and the rule that shows an app-open ad when the game gets its focus back.
#include "Scripts/Ads/Ads_Manager.h"

#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "Scripts/Ads/PlayerConsent.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

void Ads_Manager::InitializeAppOppen() {
  Log::Info("Initial AppOpen AppLovin");
  auto& e = mediation::Callbacks::AppOpen;
  Attach(e.OnAdHiddenEvent, &Ads_Manager::OnAppOpenDismissedEvent);
  Attach(e.OnAdClickedEvent, &Ads_Manager::OnAppOpenClickedEvent);
  Attach(e.OnAdRevenuePaidEvent, &Ads_Manager::OnAdRevenuePaidEvent);
  Attach(e.OnAdLoadedEvent, &Ads_Manager::OnAppOpenLoadedEvent);
  Attach(e.OnAdDisplayFailedEvent, &Ads_Manager::OnAppOpenDisplayFailedEvent);
}

void Ads_Manager::LoadAppOpen() {
  if (!OnlineAndOn(&RemoteConfigurationSetting::appopenad) || Remote(&RemoteConfigurationSetting::isadmobappopen))
    return;
  Log::Info("Load AppOpen AppLovin");
  mediation::Sdk::LoadAppOpenAd(LovinAppOpen);
}

void Ads_Manager::AppOpenEnded() {
  appOpenShowing = false;
  onScreenAppOpen = nullptr;
}

bool Ads_Manager::AppOpenMayShow() const {
  // Never over another of the game's full-screen ads, nor over an unanswered consent panel or form.
  return !appOpenShowing && !PlayerConsent::Unanswered();
}

void Ads_Manager::ShowAppOpen() {
  if (!OnlineAndOn(&RemoteConfigurationSetting::appopenad) || Remote(&RemoteConfigurationSetting::isadmobappopen))
    return;
  Log::Info("AppOpen AppLovin Show Call");
  if (!AppOpenMayShow()) return;
  if (mediation::Sdk::IsAppOpenAdReady(LovinAppOpen)) {
    Log::Info("Ready To Show AppOpen AppLovin");
    appOpenShowing = true;
    mediation::Sdk::ShowAppOpenAd(LovinAppOpen);
  } else {
    LoadAppOpen();
  }
}

void Ads_Manager::OnApplicationFocus(bool focus) {
  if (!focus) {
    // The focus went to one of the game's own full-screen ads: its return shows no app-open ad.
    focusLostToOwnAd = appOpenShowing;
    return;
  }
  AudioListener::pause = false;
  const bool returnFromOwnAd = focusLostToOwnAd;
  focusLostToOwnAd = false;
  if (firstOpen) return;
  if (OppenApp_Not_Shown) {
    OppenApp_Not_Shown = false;
    return;
  }
  if (returnFromOwnAd) return;
  if (!isDealayCompleteForAppOpenAds()) return;
  if (isAdmobAppOpen) {
    ShowAdmobAppOpenAd();
    ShowAdmobAppOpenAd2();  // asks only when slot 1 showed nothing
  } else {
    ShowAppOpen();
  }
}

bool Ads_Manager::isDealayCompleteForAppOpenAds() {
  // "Never" passes at once: there is no earliest time point to subtract.
  const bool passed = !TimeForAppOpenAds || Clock::SecondsBetween(Clock::UtcNow(), *TimeForAppOpenAds) > 15.0;
  if (passed) setTime1ForAds();
  return passed;
}

void Ads_Manager::setTime1ForAds() { TimeForAppOpenAds = Clock::UtcNow(); }

void Ads_Manager::OnAppOpenLoadedEvent(const std::string&, const mediation::AdInfo&) {
  if (!firstOpen) return;  // later loads wait for the focus rule
  firstOpen = false;
  Log::Info("FirstOpen AppOpen Ad");
  if (Remote(&RemoteConfigurationSetting::isadmobappopen) || firstOpenAdShown) return;
  ShowAppOpen();
  firstOpenAdShown = appOpenShowing;
}

void Ads_Manager::OnAppOpenDismissedEvent(const std::string&, const mediation::AdInfo&) {
  AppOpenEnded();
  AudioListener::pause = false;
  LoadAppOpen();
}

void Ads_Manager::OnAppOpenClickedEvent(const std::string&, const mediation::AdInfo&) {
  Log::Info("AppOpen AD is Clicked");
}

void Ads_Manager::OnAppOpenDisplayFailedEvent(const std::string&, const mediation::ErrorInfo& errorInfo,
                                              const mediation::AdInfo&) {
  AppOpenEnded();
  Log::Info("AppOpen AppLovin failed to display with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  LoadAppOpen();
}
