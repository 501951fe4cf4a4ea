#include "Scripts/Ads/Ads_Manager.h"

#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "Scripts/Splash.h"
#include "engine/core/Log.h"
#include "services/admob/FullScreenAd.h"
#include "services/core/Text.h"

Ads_Manager::Ads_Manager() = default;

// ============================================================================================
// Lifecycle and mediation start-up
// ============================================================================================

void Ads_Manager::Awake() {}
void Ads_Manager::Start() {}
void Ads_Manager::OnDisable() {}
void Ads_Manager::OnDestroy() {}
void Ads_Manager::InitializeMaxlovin() {}
void Ads_Manager::LoadAllAds() {}
void Ads_Manager::DestroyBannerAd() {}
void Ads_Manager::SetBannerPos(BannerPos) {}
void Ads_Manager::SetUserConsent(bool) {}
void Ads_Manager::OnSdkInitialized(const mediation::SdkConfiguration&) {}
bool Ads_Manager::Online() const { return false; }
void Ads_Manager::ForgetHandlers() {}

// ============================================================================================
// Mediation banners and medium rectangle
// ============================================================================================

void Ads_Manager::InitializeSmallBanner() {}
void Ads_Manager::InitializeSmallBanner2() {}
void Ads_Manager::InitializeMediumBanner() {}
void Ads_Manager::LoadSmallBanner() {}
void Ads_Manager::LoadSmallBanner2() {}
void Ads_Manager::LoadMediumBanner() {}
void Ads_Manager::ShowSmallBanner() {}
void Ads_Manager::ShowSmallBanner2() {}
void Ads_Manager::ShowMediumBanner() {}
void Ads_Manager::HideSmallBanner() {}
void Ads_Manager::HideSmallBanner2() {}
void Ads_Manager::HideMediumBanner() {}
void Ads_Manager::ResetBannerPos(mediation::BannerPosition) {}
void Ads_Manager::ResetBanner2Pos(mediation::BannerPosition) {}
void Ads_Manager::ResetMediumBannerPos(mediation::AdViewPosition) {}
void Ads_Manager::OnBannerAdLoadedEvent(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnBannerAdFailedEvent(const std::string&, const mediation::ErrorInfo&) {}
void Ads_Manager::OnBannerAdClickedEvent(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnBannerAdLoadedEvent2(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnBannerAdFailedEvent2(const std::string&, const mediation::ErrorInfo&) {}
void Ads_Manager::OnBannerAdClickedEvent2(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnMRecAdLoadedEvent(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnMRecAdFailedEvent(const std::string&, const mediation::ErrorInfo&) {}
void Ads_Manager::OnMRecAdClickedEvent(const std::string&, const mediation::AdInfo&) {}

// ============================================================================================
// Mediation interstitial and rewarded video
// ============================================================================================

void Ads_Manager::InitializeInterstitialAds() {}
void Ads_Manager::InitializeRewardedAds() {}
void Ads_Manager::LoadInterstitial() {}
void Ads_Manager::ShowInterstitial() {}
void Ads_Manager::LoadRewardedVideo() {}
void Ads_Manager::ShowRewardedVideo(RewardUserDelegate) {}
void Ads_Manager::OnInterstitialLoadedEvent(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnInterstitialFailedEvent(const std::string&, const mediation::ErrorInfo&) {}
void Ads_Manager::InterstitialFailedToDisplayEvent(const std::string&, const mediation::ErrorInfo&,
                                                   const mediation::AdInfo&) {}
void Ads_Manager::OnInterstitialDismissedEvent(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnInterstitialAdClickedEvent(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnRewardedAdLoadedEvent(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnRewardedAdFailedEvent(const std::string&, const mediation::ErrorInfo&) {}
void Ads_Manager::OnRewardedAdFailedToDisplayEvent(const std::string&, const mediation::ErrorInfo&,
                                                   const mediation::AdInfo&) {}
void Ads_Manager::OnRewardedAdClickedEvent(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnRewardedAdDismissedEvent(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnRewardedAdReceivedRewardEvent(const std::string&, const mediation::Reward&,
                                                  const mediation::AdInfo&) {}

// ============================================================================================
// App-open ads and the focus rule
// ============================================================================================

void Ads_Manager::InitializeAppOppen() {}
void Ads_Manager::LoadAppOpen() {}
void Ads_Manager::ShowAppOpen() {}
void Ads_Manager::OnApplicationFocus(bool) {}
bool Ads_Manager::isDealayCompleteForAppOpenAds() { return false; }
void Ads_Manager::setTime1ForAds() {}
void Ads_Manager::OnAppOpenLoadedEvent(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnAppOpenDismissedEvent(const std::string&, const mediation::AdInfo&) {}
void Ads_Manager::OnAppOpenClickedEvent(const std::string&, const mediation::AdInfo&) {}

// ============================================================================================
// Revenue reporting
// ============================================================================================

void Ads_Manager::OnAdRevenuePaidEvent(const std::string&, const mediation::AdInfo&) {}

// ============================================================================================
// AdMob start-up
// ============================================================================================

void Ads_Manager::InitializeAdmob() {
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

admob::AdRequest Ads_Manager::CreateAdRequest() const { return admob::AdRequest{}; }

// ============================================================================================
// AdMob banner
// ============================================================================================

void Ads_Manager::LoadAdmobSmallBanner() {}
void Ads_Manager::LoadAdmobBannerAd(const std::string&) {}
void Ads_Manager::ShowAdmobSmallBanner(BannerPos) {}
void Ads_Manager::ShowAdmobSmallBanner() {}
void Ads_Manager::HideAdmobSmallBanner() {}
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

void Ads_Manager::ShowAdmobAppOpenAd() {}
void Ads_Manager::ShowAdmobAppOpenAd2() {}
void Ads_Manager::LoadAdmobAppOpenAd() {}
void Ads_Manager::LoadAdmobAppOpenAd2() {}
bool Ads_Manager::IsAppOpenAdAvailable() const { return false; }
bool Ads_Manager::IsAppOpenAdAvailable2() const { return false; }
void Ads_Manager::LoadAdmobOpenAd(const std::string&) {}
void Ads_Manager::LoadAdmobOpenAd2(const std::string&) {}
void Ads_Manager::DestroyAppOpenAd() {}
void Ads_Manager::DestroyAppOpenAd2() {}
