// The ad manager: the second network's banner.
#include "Scripts/Ads/Ads_Manager.h"

#include "Scripts/Ads/AdsManagerDetail.h"
#include "Scripts/Ads/PlayerConsent.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "engine/core/Log.h"
#include "services/admob/BannerView.h"
#include "services/core/Text.h"

namespace {
// A banner request the SDK never answers gives up after this long (real time).
constexpr double kAdmobBannerTimeout = 30;
}  // namespace

// The status guard keeps one request in flight: a call made while one is Loading, or after one has
// loaded, falls through to the last log line. A failure or a timeout leaves NoInventory, which
// passes the guard, so a later call may ask again.
void Ads_Manager::LoadAdmobSmallBanner() {
  MainThreadOnly();
  if (isAdmobInitialized && !isSmallBannerLoaded && smallBannerStatus != AdLoadingStatus::Loading &&
      adsStatus == AdType::Ads) {
    if (!OnlineAndOn()) return;
    Log::Info("VQ >> Admob:smallBanner:LoadRequest");
    // Set before the request goes out, since AdmobBannerTimeout gives up only on a load whose
    // status is still Loading.
    smallBannerStatus = AdLoadingStatus::Loading;
    LoadAdmobBannerAd(ADMOB_ID.ADMOB_BANNER_AD_ID);
    return;
  }
  Log::Info("VQ >> Admob:smallBanner: No Request Generated");
}

// Replaces any earlier view, so the manager holds one banner at a time. bannerSize is optional;
// without a value the view takes the standard Banner size.
void Ads_Manager::LoadAdmobBannerAd(const std::string& ID) {
  if (banner) DestroyBannerAd();
  banner = std::make_shared<admob::BannerView>(ID, bannerSize.value_or(admob::AdSize::Banner()), AdmobBannerPos);
  // The handlers are attached before LoadAd so that no answer can come ahead of them. OnMainThread
  // wraps them because they change state that the rest of the manager uses on the main thread.
  banner->OnBannerAdLoaded.Add(this, OnMainThread([](Ads_Manager& m) {
    Log::Info("VQ >> Admob:smallBanner:Loaded.");
    // Must be set before ShowLoadedAdmobBanner runs, which returns at once while it is false.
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
    Log::Info(ads_detail::PaidLine("Banner ad received a paid event.", v));
  }));
  banner->LoadAd(CreateAdRequest());
  // The view stays off the screen until its ad has loaded; with isShowBanner on it shows then.
  admobBannerWanted = isShowBanner;
  // The increment gives this load its own number, by which the routine later tells whether it is
  // still the current one.
  StartRoutine(AdmobBannerTimeout(++admobBannerLoad));
}

// The gate for putting a loaded banner on screen: it needs a view, a loaded ad, a standing wish to
// show it and an answered consent question. If one is lacking, the call does nothing and
// admobBannerWanted keeps its value.
void Ads_Manager::ShowLoadedAdmobBanner() {
  MainThreadOnly();
  if (!banner || !isSmallBannerLoaded || !admobBannerWanted || PlayerConsent::Unanswered()) return;
  banner->Show();
  banner->SetPosition(AdmobBannerPos);
}

Routine Ads_Manager::AdmobBannerTimeout(uint64_t load) {
  co_await RealSeconds{kAdmobBannerTimeout};
  // If load 1 fails after 10 s and load 2 starts at 20 s, the first routine wakes at 30 s, finds 1
  // against 2 and leaves; load 2 keeps its own 30 s, up to 50 s.
  if (load != admobBannerLoad || smallBannerStatus != AdLoadingStatus::Loading) co_return;
  isSmallBannerLoaded = false;
  smallBannerStatus = AdLoadingStatus::NoInventory;
  Log::Info("VQ >> Admob:smallBanner:NoInventory :: no answer in time");
}

// The checks are made here as well as in the overload below, so that a call that cannot show
// anything leaves the stored position unchanged.
void Ads_Manager::ShowAdmobSmallBanner(BannerPos position) {
  if (!isAdmobBannerInitialized || !isAdmobInitialized || adsStatus == AdType::NoAds) return;
  if (!OnlineAndOn()) return;
  SetBannerPos(position);
  ShowAdmobSmallBanner();
}

void Ads_Manager::ShowAdmobSmallBanner() {
  MainThreadOnly();
  if (!isAdmobBannerInitialized || !isAdmobInitialized || adsStatus == AdType::NoAds) return;
  if (!OnlineAndOn()) return;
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
    // Set again because LoadAdmobBannerAd overwrites it with isShowBanner; without this line an
    // explicit show call would be forgotten when isShowBanner is off.
    admobBannerWanted = true;
  }
}

void Ads_Manager::HideAdmobSmallBanner() {
  if (!banner) return;
  Log::Info("VQ >> Admob:smallBanner:Hide");
  // Withdraws the wish as well as the view, so a load that finishes after the hide does not bring
  // the banner back.
  admobBannerWanted = false;
  banner->Hide();
}

// True as soon as a view exists, even while its ad is still loading; IsAdmobSmallBannerReady is
// the one that asks for a loaded ad.
bool Ads_Manager::IsBannerAdAvailable() const { return banner != nullptr; }
bool Ads_Manager::IsAdmobSmallBannerReady() const { return isSmallBannerLoaded; }
