// The ad manager: the second network's start-up and its requests.
#include "Scripts/Ads/Ads_Manager.h"

#include "Scripts/Ads/PlayerConsent.h"
#include "engine/core/Log.h"
#include "services/core/Text.h"

void Ads_Manager::InitializeAdmob() {
  MainThreadOnly();
  if (WaitForConsentForm()) return;  // its requests carry the player's answer
  if (admobStartRequested) return;  // the SDK is started once a run
  admobStartRequested = true;
  admob::MobileAds::Initialize(
      OnMainThread([](Ads_Manager& m, const admob::InitializationStatus& s) { m.OnAdmobInitialized(s); }));
}

void Ads_Manager::OnAdmobInitialized(const admob::InitializationStatus& initStatus) {
  MainThreadOnly();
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
  request.nonPersonalizedAds = !PlayerConsent::FormAnswer().value_or(PlayerConsent::Given());
  return request;
}
