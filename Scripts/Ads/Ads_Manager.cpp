#include "Scripts/Ads/Ads_Manager.h"

#include "Scripts/Ads/RemoteConfigurationSetting.h"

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

void Ads_Manager::InitializeAdmob() {}
void Ads_Manager::MediationAdapterConsent(const std::string&) {}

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

void Ads_Manager::ShowAdmobInterstitial() {}
void Ads_Manager::LoadAdmobInterstitial() {}
bool Ads_Manager::IsInterstitialAdAvailable() const { return false; }
bool Ads_Manager::IsInterstitialAdReady() const { return false; }
void Ads_Manager::LoadInterAd(const std::string&) {}
void Ads_Manager::DestroyInterstitialAd() {}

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
