// The ad manager: its start-up, the mediation network's start-up, the gates every format passes, the consent answers.
#include "Scripts/Ads/Ads_Manager.h"

#include <utility>

#include "Scripts/Ads/PlayerConsent.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "services/admob/BannerView.h"

Ads_Manager::Ads_Manager() { Engine::OnReset(&Ads_Manager::ResetRun); }

void Ads_Manager::ResetRun() {
  instance = nullptr;
  OppenApp_Not_Shown = false;
  NotifyReward = {};
  TimeForAppOpenAds.reset();
  firstOpen = firstOpen2 = true;
  adsStatus = AdType::NoAds;
  smallBannerStatus = iAdStatus = AdLoadingStatus::NotLoaded;
  isSmallBannerLoaded = false;
}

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
  PlayerConsent::TakeKeptPanelAnswer();
  mediation::Sdk::SetHasUserConsent(PlayerConsent::Given());
  Log::Info("Initial Max AppLovin");
  Attach(mediation::Callbacks::OnSdkInitializedEvent, &Ads_Manager::OnSdkInitialized);
  mediation::Sdk::SetSdkKey(MaxSdkKey);
  mediation::Sdk::InitializeSdk();
}

void Ads_Manager::SetUserConsent(bool consent) {
  // The game's consent panel gives consent for the run, unless the consent form has answered:
  // the form's answer has the last word (ConsentFlowEnded).
  if (consent && PlayerConsent::PanelGaveConsent()) mediation::Sdk::SetHasUserConsent(true);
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

bool Ads_Manager::SwitchedOn(bool RemoteConfigurationSetting::*format) const {
  return Remote(&RemoteConfigurationSetting::adInitializattion) && (!format || Remote(format));
}

bool Ads_Manager::OnlineAndOn(bool RemoteConfigurationSetting::*format) const { return Online() && SwitchedOn(format); }

void Ads_Manager::ForgetHandlers() {
  for (auto& detach : detach_) detach();
  detach_.clear();
}

// ---- Consent ----

void Ads_Manager::ConsentFlowEnded(bool consent) {
  // What the player chose on the form reaches both networks, a "no" included.
  PlayerConsent::FormSaid(consent);
  mediation::Sdk::SetHasUserConsent(consent);
  ShowBannersHeldForConsent();
  if (!admobWaitsForConsent) return;
  admobWaitsForConsent = false;
  InitializeAdmob();
}

void Ads_Manager::ShowBannersHeldForConsent() {
  if (PlayerConsent::Unanswered()) return;
  if (std::exchange(bannerHeld, false)) ShowSmallBanner();
  if (std::exchange(banner2Held, false)) ShowSmallBanner2();
  if (std::exchange(mrecHeld, false)) ShowMediumBanner();
  ShowLoadedAdmobBanner();  // shows only what is wanted on screen and has loaded
}

bool Ads_Manager::WaitForConsentForm() {
  if (!PlayerConsent::FormPending()) return false;
  admobWaitsForConsent = true;
  return true;
}
