#include "Scripts/Ads/Ads_Manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Scripts/Ads/GDPRS.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "Scripts/Splash.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/Application.h"
#include "engine/storage/Prefs.h"
#include "services/admob/BannerView.h"
#include "services/admob/FullScreenAd.h"
#include "services/analytics/Analytics.h"
#include "services/attribution/Attribution.h"
#include "services/core/Text.h"
#include "services/mediation/MediationBanners.h"

Ads_Manager::Ads_Manager() = default;

// ============================================================================================
// Lifecycle and mediation start-up
// ============================================================================================

namespace {
// The second network's position of the same name; nullopt outside the enumeration.
std::optional<admob::AdPosition> ToAdmobPosition(BannerPos pos) {
  switch (pos) {
    case BannerPos::Top: return admob::AdPosition::Top;
    case BannerPos::TopLeft: return admob::AdPosition::TopLeft;
    case BannerPos::TopRight: return admob::AdPosition::TopRight;
    case BannerPos::Bottom: return admob::AdPosition::Bottom;
    case BannerPos::BottomLeft: return admob::AdPosition::BottomLeft;
    case BannerPos::BottomRight: return admob::AdPosition::BottomRight;
  }
  return std::nullopt;
}
}  // namespace

void Ads_Manager::Awake() {
  Screen::sleepTimeout = -1;  // the screen stays on while the game runs
  if (instance && instance.get() != this) {
    Destroy(&gameObject());
  } else {
    instance = this;
    DontDestroyOnLoad(&gameObject());
  }
  if (Application::systemMemorySize() > 1024) {
    Log::Info("VQ >> System Memory is greater than 1024, Showing Ads");
    adsStatus = AdType::Ads;
  } else {
    Log::Info("VQ >> System Memory is less than or equal to 1024, Not Showing Ads");
    adsStatus = AdType::NoAds;
  }
  switch (_AdmobBannerSize) {
    case BannerSize::Small: bannerSize = admob::AdSize::Banner(); break;
    case BannerSize::Smart: bannerSize = admob::AdSize::SmartBanner(); break;
    case BannerSize::LeaderBoard: bannerSize = admob::AdSize::Leaderboard(); break;
    case BannerSize::Adaptive: bannerSize = admob::AdSize::AnchoredAdaptive(Screen::width); break;
  }
  SetBannerPos(_AdmobBannerPos);
  RegisterMethod("LoadInterstitial", [this] { LoadInterstitial(); });
  RegisterMethod("LoadRewardedVideo", [this] { LoadRewardedVideo(); });
}

void Ads_Manager::Start() {
  DontDestroyOnLoad(&gameObject());
  instance = this;
  OppenApp_Not_Shown = false;
  InitializeMaxlovin();
}

void Ads_Manager::OnDisable() {
  DestroyBannerAd();
  isSmallBannerLoaded = false;
  smallBannerStatus = AdLoadingStatus::NotLoaded;
}

void Ads_Manager::OnDestroy() { ForgetHandlers(); }

void Ads_Manager::InitializeMaxlovin() {
  // The SDK hears what the player answered: consent comes from the game's consent panel or
  // from the consent form, never before.
  if (!consentForm) consentGiven = consentGiven || Prefs::GetInt("Consent_Check") == 1;
  mediation::Sdk::SetHasUserConsent(consentGiven);
  Log::Info("Initial Max AppLovin");
  Attach(mediation::Callbacks::OnSdkInitializedEvent, &Ads_Manager::OnSdkInitialized);
  mediation::Sdk::SetSdkKey(MaxSdkKey);
  mediation::Sdk::InitializeSdk();
}

void Ads_Manager::SetUserConsent(bool consent) {
  // The game's consent panel gives consent for the run, unless the consent form has answered:
  // the form's answer has the last word (ConsentFlowEnded).
  if (consent && !consentGiven && !consentForm) {
    consentGiven = true;
    mediation::Sdk::SetHasUserConsent(true);
  }
  ShowBannersHeldForConsent();  // the panel is answered
}

void Ads_Manager::OnSdkInitialized(const mediation::SdkConfiguration&) {
  Log::Info("InitSuccess");
  // The handlers are attached even when offline at this moment, so that ads work once the
  // network is back; each load and show keeps its own online gate.
  if (!isAdmobBanner) {
    InitializeSmallBanner();
    if (isDoubleBannerBanner) InitializeSmallBanner2();
  }
  if (!isAdmobAppOpen) InitializeAppOppen();
  InitializeMediumBanner();
  InitializeInterstitialAds();
  InitializeRewardedAds();
}

void Ads_Manager::LoadAllAds() {
  if (!isAdmobBanner) {
    LoadSmallBanner();
    if (isDoubleBannerBanner) LoadSmallBanner2();
  }
  if (!isAdmobAppOpen) LoadAppOpen();
  LoadMediumBanner();
  LoadInterstitial();
  InitializeAdmob();
}

void Ads_Manager::DestroyBannerAd() {
  if (!banner) return;
  Log::Info("VQ >> Admob:smallBanner : Destroyed");
  banner.reset();  // the view leaves the screen with its last owner
}

void Ads_Manager::SetBannerPos(BannerPos Pos) {
  if (auto p = ToAdmobPosition(Pos)) AdmobBannerPos = *p;
}

bool Ads_Manager::Online() const {
  return Application::internetReachability() != NetworkReachability::NotReachable;
}

bool Ads_Manager::Remote(bool RemoteConfigurationSetting::*flag) const {
  return remoteSetting && (*remoteSetting).*flag;
}

void Ads_Manager::ForgetHandlers() {
  for (auto& detach : detach_) detach();
  detach_.clear();
}

// ============================================================================================
// Mediation banners and medium rectangle
// ============================================================================================

// The SDK raises one set of events for every banner and one for every medium rectangle; each
// handler acts only on its own ad unit, so one banner's failure leaves the other as it was. The
// handlers are attached once, so each paid impression is reported once.

void Ads_Manager::InitializeSmallBanner() {
  if (!bannerHandlersAttached) {
    bannerHandlersAttached = true;
    auto& e = mediation::Callbacks::Banner;
    Attach(e.OnAdLoadedEvent, &Ads_Manager::OnBannerAdLoadedEvent);
    Attach(e.OnAdLoadFailedEvent, &Ads_Manager::OnBannerAdFailedEvent);
    Attach(e.OnAdClickedEvent, &Ads_Manager::OnBannerAdClickedEvent);
    // The one revenue handler of the banner events, for both banners.
    Attach(e.OnAdRevenuePaidEvent, &Ads_Manager::OnAdRevenuePaidEvent);
  }
  LoadSmallBanner();
}

void Ads_Manager::InitializeSmallBanner2() {
  if (!banner2HandlersAttached) {
    banner2HandlersAttached = true;
    auto& e = mediation::Callbacks::Banner;
    Attach(e.OnAdLoadedEvent, &Ads_Manager::OnBannerAdLoadedEvent2);
    Attach(e.OnAdLoadFailedEvent, &Ads_Manager::OnBannerAdFailedEvent2);
    Attach(e.OnAdClickedEvent, &Ads_Manager::OnBannerAdClickedEvent2);
  }
  LoadSmallBanner2();
}

void Ads_Manager::InitializeMediumBanner() {
  if (!mrecHandlersAttached) {
    mrecHandlersAttached = true;
    auto& e = mediation::Callbacks::MRec;
    Attach(e.OnAdLoadedEvent, &Ads_Manager::OnMRecAdLoadedEvent);
    Attach(e.OnAdLoadFailedEvent, &Ads_Manager::OnMRecAdFailedEvent);
    Attach(e.OnAdClickedEvent, &Ads_Manager::OnMRecAdClickedEvent);
    Attach(e.OnAdRevenuePaidEvent, &Ads_Manager::OnAdRevenuePaidEvent);
  }
  LoadMediumBanner();
}

void Ads_Manager::LoadSmallBanner() {
  Log::Info("Initialized Banner");
  mediation::Banners::CreateBanner(LovinBanner, _BannerPosition);
  if (Remote(&RemoteConfigurationSetting::adaptiveBanner))
    mediation::Banners::SetBannerExtraParameter(LovinBanner, "adaptive_banner", "true");
  else
    mediation::Banners::SetBannerWidth(LovinBanner, 300);
}

void Ads_Manager::LoadSmallBanner2() {
  if (!Remote(&RemoteConfigurationSetting::adInitializattion) || !Remote(&RemoteConfigurationSetting::bannerad2))
    return;
  Log::Info("Initialized Banner");
  mediation::Banners::CreateBanner(LovinBanner2, _BannerPosition2);
  mediation::Banners::SetBannerWidth(LovinBanner2, 300);
}

void Ads_Manager::LoadMediumBanner() {
  if (!Remote(&RemoteConfigurationSetting::adInitializattion) || !Remote(&RemoteConfigurationSetting::mediumad))
    return;
  Log::Info("Initial MRec AppLovin");
  mediation::Banners::CreateMRec(LovinMRec, mediation::AdViewPosition::BottomLeft);
}

void Ads_Manager::ShowSmallBanner() {
  if (!Online() || !Remote(&RemoteConfigurationSetting::adInitializattion) ||
      Remote(&RemoteConfigurationSetting::adaptiveBanner) || !isBannerShowing)
    return;
  bannerHeld = ConsentUnanswered();  // then it shows once the player has answered
  if (bannerHeld) return;
  mediation::Banners::ShowBanner(LovinBanner);
  Log::Info("Show Banner");
}

void Ads_Manager::ShowSmallBanner2() {
  if (!Online() || !Remote(&RemoteConfigurationSetting::adInitializattion) ||
      !Remote(&RemoteConfigurationSetting::bannerad2) || !isBanner2Showing)
    return;
  banner2Held = ConsentUnanswered();  // then it shows once the player has answered
  if (banner2Held) return;
  mediation::Banners::ShowBanner(LovinBanner2);
  Log::Info("Show Banner2");
}

void Ads_Manager::ShowMediumBanner() {
  if (!Remote(&RemoteConfigurationSetting::adInitializattion) || !Remote(&RemoteConfigurationSetting::mediumad) ||
      !Online() || !isMRecShowing)
    return;
  mrecHeld = ConsentUnanswered();  // then it shows once the player has answered
  if (mrecHeld) return;
  Log::Info("Show MRec AppLovin");
  mediation::Banners::ShowMRec(LovinMRec);
}

void Ads_Manager::HideSmallBanner() {
  bannerHeld = false;
  mediation::Banners::HideBanner(LovinBanner);
  Log::Info("Hide Banner");
}

void Ads_Manager::HideSmallBanner2() {
  banner2Held = false;
  mediation::Banners::HideBanner(LovinBanner2);
  Log::Info("Hide Banner2");
}

void Ads_Manager::HideMediumBanner() {
  mrecHeld = false;
  Log::Info("Hide MRec AppLovin");
  mediation::Banners::HideMRec(LovinMRec);
}

void Ads_Manager::ResetBannerPos(mediation::BannerPosition pos) {
  mediation::Banners::HideBanner(LovinBanner);
  mediation::Banners::UpdateBannerPosition(LovinBanner, pos);
  mediation::Banners::ShowBanner(LovinBanner);
  Log::Info("Show Banner on New Position");
}

void Ads_Manager::ResetBanner2Pos(mediation::BannerPosition pos) {
  mediation::Banners::HideBanner(LovinBanner2);
  mediation::Banners::UpdateBannerPosition(LovinBanner2, pos);
  mediation::Banners::ShowBanner(LovinBanner2);
  Log::Info("Show Banner2 on New Position");
}

void Ads_Manager::ResetMediumBannerPos(mediation::AdViewPosition pos) {
  mediation::Banners::HideMRec(LovinMRec);
  mediation::Banners::UpdateMRecPosition(LovinMRec, pos);
  mediation::Banners::ShowMRec(LovinMRec);
  Log::Info("Show MRec on New Position");
}

void Ads_Manager::OnBannerAdLoadedEvent(const std::string& adUnitId, const mediation::AdInfo&) {
  if (adUnitId != LovinBanner) return;
  Log::Info("Banner ad loaded");
  isBannerShowing = true;
  if (isShowBanner) ShowSmallBanner();
}

void Ads_Manager::OnBannerAdFailedEvent(const std::string& adUnitId, const mediation::ErrorInfo& errorInfo) {
  if (adUnitId != LovinBanner) return;
  Log::Info("Banner ad failed to load with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  isBannerShowing = false;
}

void Ads_Manager::OnBannerAdClickedEvent(const std::string& adUnitId, const mediation::AdInfo&) {
  if (adUnitId != LovinBanner) return;
  Log::Info("Banner ad clicked");
  OppenApp_Not_Shown = true;
}

void Ads_Manager::OnBannerAdLoadedEvent2(const std::string& adUnitId, const mediation::AdInfo&) {
  if (adUnitId != LovinBanner2) return;
  Log::Info("Banner ad loaded");
  isBanner2Showing = true;
  if (isShowBanner) ShowSmallBanner2();
}

void Ads_Manager::OnBannerAdFailedEvent2(const std::string& adUnitId, const mediation::ErrorInfo& errorInfo) {
  if (adUnitId != LovinBanner2) return;
  Log::Info("Banner ad failed to load with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  isBanner2Showing = false;
}

void Ads_Manager::OnBannerAdClickedEvent2(const std::string& adUnitId, const mediation::AdInfo&) {
  if (adUnitId != LovinBanner2) return;
  Log::Info("Banner ad clicked");
  OppenApp_Not_Shown = true;
}

void Ads_Manager::OnMRecAdLoadedEvent(const std::string& adUnitId, const mediation::AdInfo&) {
  if (adUnitId != LovinMRec) return;
  Log::Info("MRec ad loaded");
  isMRecShowing = true;
}

void Ads_Manager::OnMRecAdFailedEvent(const std::string& adUnitId, const mediation::ErrorInfo& errorInfo) {
  if (adUnitId != LovinMRec) return;
  Log::Info("MRec ad failed to load with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  isMRecShowing = false;
}

void Ads_Manager::OnMRecAdClickedEvent(const std::string& adUnitId, const mediation::AdInfo&) {
  if (adUnitId != LovinMRec) return;
  Log::Info("MRec ad clicked");
  OppenApp_Not_Shown = true;
}

// ============================================================================================
// Mediation interstitial and rewarded video
// ============================================================================================

namespace {
// 2, 4, 8, 16, 32, then 64 s for every later consecutive failure.
double RetryDelay(int32_t attempt) { return std::pow(2.0, std::min(6, attempt)); }
// A load the SDK has not answered after this long (real time) has failed.
constexpr double kMediationLoadTimeout = 30;
}  // namespace

void Ads_Manager::LoadSent(MediationLoad& load, const std::string& adUnit, LoadFailedHandler failed) {
  load.out = true;
  ++load.last;
  // Before the handlers are attached no answer reaches the manager, and none is waited for.
  if (load.heard) StartRoutine(LoadTimeout(load, load.last, adUnit, failed));
}

Routine Ads_Manager::LoadTimeout(MediationLoad& load, uint64_t request, std::string adUnit, LoadFailedHandler failed) {
  co_await RealSeconds{float(kMediationLoadTimeout)};
  if (!load.out || load.last != request) co_return;
  // The format's own failure path takes it as its answer; the SDK's, if it ever comes, is dropped.
  (this->*failed)(adUnit, mediation::ErrorInfo{mediation::ErrorCode::NetworkTimeout, "no answer in time"});
  ++load.givenUp;
}

bool Ads_Manager::TakeAnswer(MediationLoad& load) {
  if (!load.out && load.givenUp > 0) {
    --load.givenUp;
    return false;
  }
  load.out = false;
  return true;
}

void Ads_Manager::InitializeInterstitialAds() {
  Log::Info("Initial Inters AppLovin");
  auto& e = mediation::Callbacks::Interstitial;
  Attach(e.OnAdLoadedEvent, &Ads_Manager::OnInterstitialLoadedEvent);
  Attach(e.OnAdLoadFailedEvent, &Ads_Manager::OnInterstitialFailedEvent);
  Attach(e.OnAdDisplayFailedEvent, &Ads_Manager::InterstitialFailedToDisplayEvent);
  Attach(e.OnAdHiddenEvent, &Ads_Manager::OnInterstitialDismissedEvent);
  Attach(e.OnAdRevenuePaidEvent, &Ads_Manager::OnAdRevenuePaidEvent);
  Attach(e.OnAdClickedEvent, &Ads_Manager::OnInterstitialAdClickedEvent);
  interstitialLoad.out = false;  // answers to earlier requests reached no handler
  interstitialLoad.heard = true;
  LoadInterstitial();
}

void Ads_Manager::LoadInterstitial() {
  if (!Remote(&RemoteConfigurationSetting::adInitializattion) || !Remote(&RemoteConfigurationSetting::interstitialad) ||
      !Online())
    return;
  if (interstitialLoad.out) return;  // its answer is still to come: one request, one retry chain
  Log::Info("Load Inters AppLovin");
  LoadSent(interstitialLoad, LovinInterstitial, &Ads_Manager::OnInterstitialFailedEvent);
  mediation::Sdk::LoadInterstitial(LovinInterstitial);
}

void Ads_Manager::ShowInterstitial() {
  if (!Online() || !Remote(&RemoteConfigurationSetting::adInitializattion) ||
      !Remote(&RemoteConfigurationSetting::interstitialad))
    return;
  Log::Info("Inters AppLovin Show Call");
  if (mediation::Sdk::IsInterstitialReady(LovinInterstitial)) {
    OppenApp_Not_Shown = true;
    Log::Info("Inters AppLovin Will Display");
    mediation::Sdk::ShowInterstitial(LovinInterstitial);
  } else {
    Log::Info("Inters AppLovin Not Loaded");
    LoadInterstitial();
  }
}

void Ads_Manager::InitializeRewardedAds() {
  Log::Info("Initial Reward AppLovin");
  auto& e = mediation::Callbacks::Rewarded;
  Attach(e.OnAdLoadedEvent, &Ads_Manager::OnRewardedAdLoadedEvent);
  Attach(e.OnAdLoadFailedEvent, &Ads_Manager::OnRewardedAdFailedEvent);
  Attach(e.OnAdDisplayFailedEvent, &Ads_Manager::OnRewardedAdFailedToDisplayEvent);
  Attach(e.OnAdClickedEvent, &Ads_Manager::OnRewardedAdClickedEvent);
  Attach(e.OnAdHiddenEvent, &Ads_Manager::OnRewardedAdDismissedEvent);
  Attach(e.OnAdReceivedRewardEvent, &Ads_Manager::OnRewardedAdReceivedRewardEvent);
  Attach(e.OnAdRevenuePaidEvent, &Ads_Manager::OnAdRevenuePaidEvent);
  rewardedLoad.out = false;
  rewardedLoad.heard = true;
  LoadRewardedVideo();
}

void Ads_Manager::LoadRewardedVideo() {
  if (!Online()) return;
  if (rewardedLoad.out) return;
  Log::Info("Load Reward AppLovin");
  LoadSent(rewardedLoad, LovinRewarded, &Ads_Manager::OnRewardedAdFailedEvent);
  mediation::Sdk::LoadRewardedAd(LovinRewarded);
}

void Ads_Manager::ShowRewardedVideo(RewardUserDelegate _delegate) {
  if (!Online()) return;
  Log::Info("Reward AppLovin Show Call");
  if (mediation::Sdk::IsRewardedAdReady(LovinRewarded)) {
    OppenApp_Not_Shown = true;
    Log::Info("Reward AppLovin Will Display");
    NotifyReward = std::move(_delegate);
    mediation::Sdk::ShowRewardedAd(LovinRewarded);
  } else {
    Log::Info("Reward AppLovin Not Loaded");
    LoadRewardedVideo();
  }
}

void Ads_Manager::OnInterstitialLoadedEvent(const std::string&, const mediation::AdInfo&) {
  if (!TakeAnswer(interstitialLoad)) return;
  Log::Info("Interstitial loaded");
  interstitialRetryAttempt = 0;
  CancelInvoke("LoadInterstitial");  // the chain ends with a successful load
}

void Ads_Manager::OnInterstitialFailedEvent(const std::string&, const mediation::ErrorInfo& errorInfo) {
  if (!TakeAnswer(interstitialLoad)) return;
  interstitialRetryAttempt++;
  const double retryDelay = RetryDelay(interstitialRetryAttempt);
  Log::Info("Interstitial failed to load with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  if (!IsInvoking("LoadInterstitial")) Invoke("LoadInterstitial", float(retryDelay));
}

void Ads_Manager::InterstitialFailedToDisplayEvent(const std::string&, const mediation::ErrorInfo& errorInfo,
                                                   const mediation::AdInfo&) {
  Log::Info("Interstitial failed to display with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  LoadInterstitial();
}

void Ads_Manager::OnInterstitialDismissedEvent(const std::string&, const mediation::AdInfo&) {
  Log::Info("Interstitial dismissed");
  Time::timeScale = 1;
  AudioListener::pause = false;
  LoadInterstitial();
  OppenApp_Not_Shown = true;
  if (Remote(&RemoteConfigurationSetting::interclosead)) {
    ShowAdmobAppOpenAd();
    ShowAdmobAppOpenAd2();
  } else {
    LoadAdmobAppOpenAd();
    LoadAdmobAppOpenAd2();
  }
}

void Ads_Manager::OnInterstitialAdClickedEvent(const std::string&, const mediation::AdInfo&) {
  Log::Info("Interstitial Ad is Clicked");
  OppenApp_Not_Shown = true;
}

void Ads_Manager::OnRewardedAdLoadedEvent(const std::string&, const mediation::AdInfo&) {
  if (!TakeAnswer(rewardedLoad)) return;
  Log::Info("Rewarded ad loaded");
  rewardedRetryAttempt = 0;
  CancelInvoke("LoadRewardedVideo");
}

void Ads_Manager::OnRewardedAdFailedEvent(const std::string&, const mediation::ErrorInfo& errorInfo) {
  if (!TakeAnswer(rewardedLoad)) return;
  rewardedRetryAttempt++;
  const double retryDelay = RetryDelay(rewardedRetryAttempt);
  Log::Info("Rewarded ad failed to load with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  AudioListener::pause = false;
  if (!IsInvoking("LoadRewardedVideo")) Invoke("LoadRewardedVideo", float(retryDelay));
}

void Ads_Manager::OnRewardedAdFailedToDisplayEvent(const std::string&, const mediation::ErrorInfo& errorInfo,
                                                   const mediation::AdInfo&) {
  Log::Info("Rewarded ad failed to display with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  LoadRewardedVideo();
}

void Ads_Manager::OnRewardedAdClickedEvent(const std::string&, const mediation::AdInfo&) {
  Log::Info("Rewarded ad clicked");
  OppenApp_Not_Shown = true;
  AudioListener::pause = false;
}

void Ads_Manager::OnRewardedAdDismissedEvent(const std::string&, const mediation::AdInfo&) {
  Log::Info("Rewarded ad dismissed");
  OppenApp_Not_Shown = true;
  AudioListener::pause = false;
  LoadRewardedVideo();
}

void Ads_Manager::OnRewardedAdReceivedRewardEvent(const std::string&, const mediation::Reward&,
                                                  const mediation::AdInfo&) {
  Log::Info("Rewarded ad received reward");
  Time::timeScale = 1;
  // Each reward pays once, and only to a receiver that is still there.
  RewardUserDelegate reward = std::move(NotifyReward);
  NotifyReward = {};
  if (!reward)
    Log::Info("Rewarded ad reward not paid: no reward is waiting for it");
  else if (!reward.ReceiverAlive())
    Log::Info("Rewarded ad reward not paid: the screen that asked for it is gone");
  else
    reward.reward();
  AudioListener::pause = false;
}

// ============================================================================================
// App-open ads and the focus rule
// ============================================================================================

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
  if (!Remote(&RemoteConfigurationSetting::adInitializattion) || !Remote(&RemoteConfigurationSetting::appopenad) ||
      Remote(&RemoteConfigurationSetting::isadmobappopen) || !Online())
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
  return !appOpenShowing && !Splash::ConsentPending() && !ConsentFormOpen();
}

void Ads_Manager::ShowAppOpen() {
  if (!Remote(&RemoteConfigurationSetting::adInitializattion) || !Remote(&RemoteConfigurationSetting::appopenad) ||
      Remote(&RemoteConfigurationSetting::isadmobappopen) || !Online())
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

// ============================================================================================
// Revenue reporting
// ============================================================================================

void Ads_Manager::OnAdRevenuePaidEvent(const std::string&, const mediation::AdInfo& impressionData) {
  const double revenue = impressionData.Revenue;
  if (!std::isfinite(revenue)) {
    // Not a number that can be reported: better no record than a broken one.
    Log::Warning("Ad revenue of " + services::StripControl(impressionData.AdUnitIdentifier) +
                 " is not a finite number; not reported");
    return;
  }
  analytics::LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                        {"ad_source", impressionData.NetworkName},
                                        {"ad_unit_name", impressionData.AdUnitIdentifier},
                                        {"ad_format", impressionData.AdFormat},
                                        {"value", revenue},
                                        {"currency", std::string("USD")}});
  attribution::AdRevenue record;
  record.monetizationNetwork = impressionData.NetworkName;
  record.mediationNetwork = attribution::MediationNetwork::Mediation;
  record.revenue = revenue;
  record.currencyCode = "USD";
  record.additionalParameters = {{"ad_unit", impressionData.AdUnitIdentifier}, {"ad_type", impressionData.AdFormat}};
  attribution::LogAdRevenue(record);
}

// ============================================================================================
// AdMob start-up
// ============================================================================================

void Ads_Manager::InitializeAdmob() {
  if (WaitForConsentForm()) return;  // its requests carry the player's answer
  if (admobStartRequested) return;  // the SDK is started once a run
  admobStartRequested = true;
  admob::MobileAds::Initialize(
      OnMainThread([](Ads_Manager& m, const admob::InitializationStatus& s) { m.OnAdmobInitialized(s); }));
}

void Ads_Manager::OnAdmobInitialized(const admob::InitializationStatus& initStatus) {
  Log::Info("VQ >> Admob:Initialized");
  for (const auto& [className, status] : initStatus.getAdapterStatusMap()) {
    // Names and descriptions come from the SDK: logged without control characters.
    const std::string name = services::StripControl(className);
    if (status.InitializationState == admob::AdapterState::NotReady) {
      Log::Info("VQ >> Adapter: " + services::StripControl(status.Description) + " not ready.Name=" + name);
    } else if (status.InitializationState == admob::AdapterState::Ready) {
      Log::Info("VQ >> Adapter: " + name + " is initialized.");
      MediationAdapterConsent(className);
    }
  }
}

void Ads_Manager::MediationAdapterConsent(const std::string& AdapterClassname) {
  if (AdapterClassname.find("MobileAds") == std::string::npos) return;
  // A second report of the SDK's own adapter starts nothing again.
  if (isAdmobInitialized) return;
  Log::Info("VQ >> Admob consent is send");
  isAdmobInitialized = true;
  isAdmobBannerInitialized = true;
  if (isAdmobBanner) LoadAdmobSmallBanner();
  if (isAdmobAppOpen) {
    LoadAdmobAppOpenAd();
    LoadAdmobAppOpenAd2();
  }
  LoadAdmobInterstitial();
}

admob::AdRequest Ads_Manager::CreateAdRequest() const {
  admob::AdRequest request;
  // Without the player's consent, no personalised ads: the network's own consent form has the
  // last word on its requests.
  request.nonPersonalizedAds = !consentForm.value_or(consentGiven);
  return request;
}

// ============================================================================================
// AdMob banner
// ============================================================================================

namespace {
// A banner request the SDK never answers gives up after this long (real time).
constexpr double kAdmobBannerTimeout = 30;
// "LABEL (currency: USD, value: 1500" (the interstitial's section has it).
std::string PaidLine(const char* label, const admob::AdValue& value);
}  // namespace

void Ads_Manager::LoadAdmobSmallBanner() {
  if (isAdmobInitialized && !isSmallBannerLoaded && smallBannerStatus != AdLoadingStatus::Loading &&
      adsStatus == AdType::Ads) {
    if (!Online() || !Remote(&RemoteConfigurationSetting::adInitializattion)) return;
    Log::Info("VQ >> Admob:smallBanner:LoadRequest");
    smallBannerStatus = AdLoadingStatus::Loading;
    LoadAdmobBannerAd(ADMOB_ID.ADMOB_BANNER_AD_ID);
    return;
  }
  Log::Info("VQ >> Admob:smallBanner: No Request Generated");
}

void Ads_Manager::LoadAdmobBannerAd(const std::string& ID) {
  if (banner) DestroyBannerAd();
  banner = std::make_shared<admob::BannerView>(ID, bannerSize.value_or(admob::AdSize::Banner()), AdmobBannerPos);
  banner->OnBannerAdLoaded.Add(this, OnMainThread([](Ads_Manager& m) {
    Log::Info("VQ >> Admob:smallBanner:Loaded.");
    isSmallBannerLoaded = true;
    smallBannerStatus = AdLoadingStatus::Loaded;
    m.ShowLoadedAdmobBanner();
  }));
  banner->OnBannerAdLoadFailed.Add(this, OnMainThread([](Ads_Manager&, const admob::LoadAdError& e) {
    Log::Info("VQ >> Admob:smallBanner:NoInventory :: " + services::StripControl(e.GetMessage()));
    isSmallBannerLoaded = false;
    smallBannerStatus = AdLoadingStatus::NoInventory;
  }));
  banner->OnAdImpressionRecorded.Add(this, OnMainThread([](Ads_Manager&) {
    Log::Info("VQ >> Admob:smallBanner:Displayed");
    Log::Info("VQ >> Admob:smallBanner:Displayed recorded an impression");
  }));
  banner->OnAdClicked.Add(this, OnMainThread([](Ads_Manager&) {
    Log::Info("VQ >> Admob:smallBanner : Click.");
    OppenApp_Not_Shown = true;  // the click takes the player away: coming back shows no app-open ad
  }));
  banner->OnAdFullScreenContentOpened.Add(
      this, OnMainThread([](Ads_Manager&) { Log::Info("VQ >> Admob:smallBanner : Opening."); }));
  banner->OnAdFullScreenContentClosed.Add(
      this, OnMainThread([](Ads_Manager&) { Log::Info("VQ >> Admob:smallBanner : Closed."); }));
  banner->OnAdPaid.Add(this, OnMainThread([](Ads_Manager&, const admob::AdValue& v) {
    Log::Info(PaidLine("Banner ad received a paid event.", v));
  }));
  banner->LoadAd(CreateAdRequest());
  // The view stays off the screen until its ad has loaded; with isShowBanner on it shows then.
  admobBannerWanted = isShowBanner;
  StartRoutine(AdmobBannerTimeout(++admobBannerLoad));
}

void Ads_Manager::ShowLoadedAdmobBanner() {
  if (!banner || !isSmallBannerLoaded || !admobBannerWanted || ConsentUnanswered()) return;
  banner->Show();
  banner->SetPosition(AdmobBannerPos);
}

Routine Ads_Manager::AdmobBannerTimeout(uint64_t load) {
  co_await RealSeconds{kAdmobBannerTimeout};
  if (load != admobBannerLoad || smallBannerStatus != AdLoadingStatus::Loading) co_return;
  isSmallBannerLoaded = false;
  smallBannerStatus = AdLoadingStatus::NoInventory;
  Log::Info("VQ >> Admob:smallBanner:NoInventory :: no answer in time");
}

void Ads_Manager::ShowAdmobSmallBanner(BannerPos position) {
  if (!isAdmobBannerInitialized || !isAdmobInitialized || adsStatus == AdType::NoAds) return;
  if (!Online() || !Remote(&RemoteConfigurationSetting::adInitializattion)) return;
  SetBannerPos(position);
  ShowAdmobSmallBanner();
}

void Ads_Manager::ShowAdmobSmallBanner() {
  if (!isAdmobBannerInitialized || !isAdmobInitialized || adsStatus == AdType::NoAds) return;
  if (!Online() || !Remote(&RemoteConfigurationSetting::adInitializattion)) return;
  Log::Info("VQ >> Admob:smallBanner:ShowCall");
  admobBannerWanted = true;  // shown now if loaded, else as soon as it has loaded
  if (banner) {
    Log::Info("VQ >> Admob:smallBanner:Hide Previous");
    banner->Hide();
    Log::Info("VQ >> Admob:smallBanner:WillDisplay");
    banner->SetPosition(AdmobBannerPos);
    ShowLoadedAdmobBanner();
  } else {
    Log::Info("VQ >> Admob:smallBanner: No Ad Loaded");
    LoadAdmobSmallBanner();
    admobBannerWanted = true;
  }
}

void Ads_Manager::HideAdmobSmallBanner() {
  if (!banner) return;
  Log::Info("VQ >> Admob:smallBanner:Hide");
  admobBannerWanted = false;
  banner->Hide();
}

bool Ads_Manager::IsBannerAdAvailable() const { return banner != nullptr; }
bool Ads_Manager::IsAdmobSmallBannerReady() const { return isSmallBannerLoaded; }

// ============================================================================================
// AdMob interstitial
// ============================================================================================

namespace {
// A request the SDK never answers gives up after this long (real time), so another may be made.
constexpr double kAdmobInterstitialTimeout = 30;

std::string PaidLine(const char* label, const admob::AdValue& value) {
  return std::string(label) + " (currency: " + services::StripControl(value.CurrencyCode) +
         ", value: " + std::to_string(value.Value);
}
}  // namespace

void Ads_Manager::ShowAdmobInterstitial() {
  if (!isAdmobInitialized || adsStatus == AdType::NoAds || !Online()) return;
  if (Splash::ConsentPending()) return;  // never over the unanswered consent panel
  const RemoteConfigurationSetting* r = remoteSetting.get();
  if (!r || !r->adInitializattion || !r->isadmobintersital) {
    ShowInterstitial();
    return;
  }
  if (IsInterstitialAdReady()) {
    OppenApp_Not_Shown = true;
    Log::Info("VQ >> Admob:iad:WillDisplay");
    interstitialAd->Show();
    return;
  }
  LoadAdmobInterstitial();
  Log::Info("VQ >> Admob:Interstitial Ad No Inventory.");
}

void Ads_Manager::LoadAdmobInterstitial() {
  const RemoteConfigurationSetting* r = remoteSetting.get();
  if (!isAdmobInitialized || IsInterstitialAdReady() || iAdStatus == AdLoadingStatus::Loading ||
      adsStatus != AdType::Ads || !Online() || !r || !r->adInitializattion || !r->isadmobintersital)
    return;
  Log::Info("VQ >> Admob: inter ad :LoadRequest");
  iAdStatus = AdLoadingStatus::Loading;
  LoadInterAd(ADMOB_ID.ADMOB_INTERTITIAL_AD_ID);
}

bool Ads_Manager::IsInterstitialAdAvailable() const { return IsInterstitialAdReady(); }

bool Ads_Manager::IsInterstitialAdReady() const { return interstitialAd && interstitialAd->CanShowAd(); }

void Ads_Manager::LoadInterAd(const std::string& ID) {
  if (interstitialAd) DestroyInterstitialAd();
  const uint64_t load = ++admobInterstitialLoad;
  auto onMain = OnMainThread([load](Ads_Manager& m, const std::shared_ptr<admob::InterstitialAd>& ad,
                                    const std::optional<admob::LoadAdError>& error) {
    m.OnAdmobInterstitialLoaded(load, ad, error ? &*error : nullptr);
  });
  admob::InterstitialAd::Load(ID, CreateAdRequest(),
                              [onMain](std::shared_ptr<admob::InterstitialAd> ad, const admob::LoadAdError* error) {
                                // The error lives on the SDK's thread: the main thread gets a copy.
                                onMain(ad, error ? std::optional<admob::LoadAdError>(*error) : std::nullopt);
                              });
  StartRoutine(AdmobInterstitialTimeout(load));
}

Routine Ads_Manager::AdmobInterstitialTimeout(uint64_t load) {
  co_await RealSeconds{kAdmobInterstitialTimeout};
  if (load != admobInterstitialLoad || iAdStatus != AdLoadingStatus::Loading) co_return;
  iAdStatus = AdLoadingStatus::NoInventory;
  Log::Info("VQ >> Admob:Interstitial Ad load timed out.");
}

void Ads_Manager::OnAdmobInterstitialLoaded(uint64_t load, std::shared_ptr<admob::InterstitialAd> ad,
                                            const admob::LoadAdError* error) {
  if (load != admobInterstitialLoad) {  // a newer request is under way: this answer is stale
    if (ad) ad->Destroy();
    return;
  }
  if (error) {
    iAdStatus = AdLoadingStatus::NoInventory;
    Log::Info("VQ >> Admob:Interstitial Ad failed to load with error: " + services::StripControl(error->GetMessage()));
    return;
  }
  if (!ad) {
    iAdStatus = AdLoadingStatus::NoInventory;
    Log::Info("VQ >> Admob:Interstitial Ad failed to load.");
    return;
  }
  iAdStatus = AdLoadingStatus::Loaded;
  Log::Info("VQ >> Admob:Interstitial Ad loaded.");
  interstitialAd = ad;
  ad->OnAdFullScreenContentOpened.Add(this, OnMainThread([](Ads_Manager&) {
    iAdStatus = AdLoadingStatus::NotLoaded;
    Log::Info("VQ >> Admob:Interstitial Ad open.");
  }));
  ad->OnAdFullScreenContentClosed.Add(this, OnMainThread([](Ads_Manager& m) {
    iAdStatus = AdLoadingStatus::NotLoaded;
    m.LoadAdmobInterstitial();
    Log::Info("VQ >> Admob: Interstitial Ad closed.");
    OppenApp_Not_Shown = true;
    if (m.remoteSetting && m.remoteSetting->interclosead) {
      m.ShowAdmobAppOpenAd();
      m.ShowAdmobAppOpenAd2();
    } else {
      m.LoadAdmobAppOpenAd();
      m.LoadAdmobAppOpenAd2();
    }
  }));
  ad->OnAdImpressionRecorded.Add(
      this, OnMainThread([](Ads_Manager&) { Log::Info("VQ >> Admob:Interstitial Ad recorded an impression."); }));
  ad->OnAdClicked.Add(this, OnMainThread([](Ads_Manager&) {
    Log::Info("VQ >> Admob:Interstitial Ad recorded a click.");
    OppenApp_Not_Shown = true;
  }));
  ad->OnAdFullScreenContentFailed.Add(this, OnMainThread([](Ads_Manager&, const admob::AdError& e) {
    Log::Info("VQ >> Admob:Interstitial Ad failed to show with error: " + services::StripControl(e.GetMessage()));
  }));
  ad->OnAdPaid.Add(this, OnMainThread([](Ads_Manager&, const admob::AdValue& v) {
    Log::Info(PaidLine("Interstitial ad received a paid event.", v));
  }));
}

void Ads_Manager::DestroyInterstitialAd() {
  if (!interstitialAd) return;
  Log::Info("VQ >> Admob:Interstitial Ad Destroyed.");
  interstitialAd->Destroy();
  interstitialAd = nullptr;
}
// ============================================================================================
// AdMob app-open slots
// ============================================================================================

// The two slots run the same steps on their own fields.
struct Ads_Manager::AppOpenSlot {
  std::shared_ptr<admob::AppOpenAd> Ads_Manager::*ad;
  LocalStamp Ads_Manager::*expiry;
  const std::chrono::hours Ads_Manager::*timeout;
  bool* firstOpenFlag;
  bool RemoteConfigurationSetting::*own;  // the slot's own remote switch
  bool restoresTimeScale;                 // slot 2 sets the time scale back to 1 when it ends
};

const Ads_Manager::AppOpenSlot& Ads_Manager::Slot(int n) {
  static const AppOpenSlot one{&Ads_Manager::appOpenAd, &Ads_Manager::appOpenExpireTime,
                               &Ads_Manager::APPOPEN_TIMEOUT, &Ads_Manager::firstOpen,
                               &RemoteConfigurationSetting::isadmobappopen, false};
  static const AppOpenSlot two{&Ads_Manager::appOpenAd2, &Ads_Manager::appOpenExpireTime2,
                               &Ads_Manager::APPOPEN_TIMEOUT2, &Ads_Manager::firstOpen2,
                               &RemoteConfigurationSetting::doubleAppopen, true};
  return n == 1 ? one : two;
}

bool Ads_Manager::SlotSwitchedOn(const AppOpenSlot& slot) const {
  return Remote(&RemoteConfigurationSetting::adInitializattion) && Remote(&RemoteConfigurationSetting::appopenad) &&
         Remote(slot.own);
}

bool Ads_Manager::SlotAvailable(const AppOpenSlot& slot) const {
  const auto& ad = this->*slot.ad;
  const LocalStamp& expiry = this->*slot.expiry;
  return ad && ad->CanShowAd() && expiry && Clock::LocalNow() < *expiry;
}

void Ads_Manager::ShowSlot(const AppOpenSlot& slot) {
  if (!isAdmobInitialized || adsStatus != AdType::Ads || !Online() || !SlotSwitchedOn(slot)) return;
  if (!AppOpenMayShow()) return;  // one full-screen ad at a time: slot 2 asks only when slot 1 showed nothing
  Log::Info("VQ >> Admob: AppOpen Ad:ShowCall");
  if (SlotAvailable(slot)) {
    Log::Info("VQ >> Admob: AppOpen Ad:WillDisplay");
    appOpenShowing = true;
    onScreenAppOpen = this->*slot.ad;  // kept until it has closed, whatever the slot holds by then
    onScreenAppOpen->Show();
  } else {
    Log::Info("VQ >> Admob: AppOpen Ad: No Ad Loaded");
    LoadSlot(slot);
  }
}

void Ads_Manager::LoadSlot(const AppOpenSlot& slot) {
  if (!isAdmobInitialized || SlotAvailable(slot) || adsStatus != AdType::Ads || !Online() || !SlotSwitchedOn(slot))
    return;
  Log::Info("VQ >> Admob: AppOpen Ad : LoadRequest");
  LoadSlotAd(slot, ADMOB_ID.ADMOB_AppOpen_AD_ID);
}

void Ads_Manager::LoadSlotAd(const AppOpenSlot& slot, const std::string& ID) {
  DestroySlot(slot);
  auto onMain = OnMainThread([&slot](Ads_Manager& m, const std::shared_ptr<admob::AppOpenAd>& ad,
                                     const std::optional<admob::LoadAdError>& error) {
    m.OnSlotLoaded(slot, ad, error ? &*error : nullptr);
  });
  admob::AppOpenAd::Load(ID, CreateAdRequest(),
                         [onMain](std::shared_ptr<admob::AppOpenAd> ad, const admob::LoadAdError* error) {
                           // The error lives on the SDK's thread: the main thread gets a copy.
                           onMain(ad, error ? std::optional<admob::LoadAdError>(*error) : std::nullopt);
                         });
}

void Ads_Manager::DestroySlot(const AppOpenSlot& slot) {
  auto& ad = this->*slot.ad;
  if (!ad) return;
  if (ad != onScreenAppOpen) ad->Destroy();  // the ad on screen still ends with its closed event
  ad = nullptr;
}

void Ads_Manager::OnSlotLoaded(const AppOpenSlot& slot, std::shared_ptr<admob::AppOpenAd> ad,
                               const admob::LoadAdError* error) {
  if (error) {
    Log::Info("VQ >> Admob: AppOpen Ad : failed to load with error: " + services::StripControl(error->GetMessage()));
    return;
  }
  if (!ad) {
    Log::Info("VQ >> Admob: AppOpen Ad : failed to load : ");
    return;
  }
  Log::Info("VQ >> Admob: AppOpen Ad : loaded. Please background the app and return.");
  DestroySlot(slot);  // the answer that arrives last is the slot's ad
  this->*slot.ad = ad;
  this->*slot.expiry = Clock::LocalNow() + std::chrono::duration_cast<std::chrono::microseconds>(this->*slot.timeout);
  const bool two = slot.restoresTimeScale;
  ad->OnAdFullScreenContentOpened.Add(
      this, OnMainThread([](Ads_Manager&) { Log::Info("VQ >> Admob: AppOpen Ad : opened : "); }));
  ad->OnAdFullScreenContentClosed.Add(this, OnMainThread([two, &slot](Ads_Manager& m) {
    if (two) Time::timeScale = 1;
    m.AppOpenEnded();
    Log::Info("VQ >> Admob: AppOpen Ad : closed : ");
    m.LoadSlot(slot);
  }));
  ad->OnAdImpressionRecorded.Add(
      this, OnMainThread([](Ads_Manager&) { Log::Info("VQ >> Admob: App open ad recorded an impression : "); }));
  ad->OnAdClicked.Add(this,
                      OnMainThread([](Ads_Manager&) { Log::Info("VQ >> Admob: App open ad recorded a click : "); }));
  ad->OnAdFullScreenContentFailed.Add(this, OnMainThread([two](Ads_Manager& m, const admob::AdError& e) {
    if (two) Time::timeScale = 1;
    m.AppOpenEnded();
    Log::Info("VQ >> Admob: App open ad failed to show with error: " + services::StripControl(e.GetMessage()));
  }));
  ad->OnAdPaid.Add(this, OnMainThread([](Ads_Manager&, const admob::AdValue& v) {
    Log::Info(PaidLine("App open ad received a paid event.", v));
  }));
  if (*slot.firstOpenFlag) {
    *slot.firstOpenFlag = false;
    Log::Info("FirstOpen AppOpen Ad");
    if (!firstOpenAdShown) {  // the first open shows one ad, whichever slot loads first
      ShowSlot(slot);
      firstOpenAdShown = appOpenShowing;
    }
  }
}

void Ads_Manager::ShowAdmobAppOpenAd() { ShowSlot(Slot(1)); }
void Ads_Manager::ShowAdmobAppOpenAd2() { ShowSlot(Slot(2)); }
void Ads_Manager::LoadAdmobAppOpenAd() { LoadSlot(Slot(1)); }
void Ads_Manager::LoadAdmobAppOpenAd2() { LoadSlot(Slot(2)); }
bool Ads_Manager::IsAppOpenAdAvailable() const { return SlotAvailable(Slot(1)); }
bool Ads_Manager::IsAppOpenAdAvailable2() const { return SlotAvailable(Slot(2)); }
void Ads_Manager::LoadAdmobOpenAd(const std::string& ID) { LoadSlotAd(Slot(1), ID); }
void Ads_Manager::LoadAdmobOpenAd2(const std::string& ID) { LoadSlotAd(Slot(2), ID); }
void Ads_Manager::DestroyAppOpenAd() { DestroySlot(Slot(1)); }
void Ads_Manager::DestroyAppOpenAd2() { DestroySlot(Slot(2)); }

// ============================================================================================
// Consent form
// ============================================================================================

void Ads_Manager::ConsentFlowEnded(bool consent) {
  // What the player chose on the form reaches both networks, a "no" included.
  consentForm = consent;
  consentGiven = consent;
  mediation::Sdk::SetHasUserConsent(consent);
  ShowBannersHeldForConsent();
  if (!admobWaitsForConsent) return;
  admobWaitsForConsent = false;
  InitializeAdmob();
}

bool Ads_Manager::ConsentFormOpen() const {
  const GDPRS* form = gameObject().GetComponent<GDPRS>();
  return form && !form->answered();
}

bool Ads_Manager::ConsentUnanswered() const { return Splash::ConsentPending() || ConsentFormOpen(); }

void Ads_Manager::ShowBannersHeldForConsent() {
  if (ConsentUnanswered()) return;
  if (std::exchange(bannerHeld, false)) ShowSmallBanner();
  if (std::exchange(banner2Held, false)) ShowSmallBanner2();
  if (std::exchange(mrecHeld, false)) ShowMediumBanner();
  ShowLoadedAdmobBanner();  // shows only what is wanted on screen and has loaded
}

bool Ads_Manager::WaitForConsentForm() {
  if (!ConsentFormOpen()) return false;
  admobWaitsForConsent = true;
  return true;
}
