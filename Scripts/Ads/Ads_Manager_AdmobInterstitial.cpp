// The ad manager: the second network's interstitial, its loads and their timeout.
#include "Scripts/Ads/Ads_Manager.h"

#include "Scripts/Ads/AdsManagerDetail.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "Scripts/Ads/PlayerConsent.h"
#include "engine/core/Log.h"
#include "services/admob/FullScreenAd.h"
#include "services/core/Text.h"

namespace {
// A request the SDK never answers gives up after this long (real time), so another may be made.
constexpr double kAdmobInterstitialTimeout = 30;
}  // namespace

// Shows an ad that is ready, or else starts a load for a later call; nothing appears when that
// load completes. The consent check stands before the remote switch so that it also covers the
// fallback to the mediation network's interstitial.
void Ads_Manager::ShowAdmobInterstitial() {
  MainThreadOnly();
  if (!isAdmobInitialized || adsStatus == AdType::NoAds || !Online()) return;
  if (PlayerConsent::PanelPending()) return;  // never over the unanswered consent panel
  if (!SwitchedOn(&RemoteConfigurationSetting::isadmobintersital)) {
    ShowInterstitial();
    return;
  }
  if (IsInterstitialAdReady()) {
    // Set before the ad takes the focus: OnApplicationFocus uses the flag up on the return and
    // skips its app-open ad.
    OppenApp_Not_Shown = true;
    Log::Info("VQ >> Admob:iad:WillDisplay");
    interstitialAd->Show();
    return;
  }
  LoadAdmobInterstitial();
  Log::Info("VQ >> Admob:Interstitial Ad No Inventory.");
}

// Does nothing if an ad is ready or a request is out, so callers may call it freely, as the closed
// handler and a failed show do. After a failure no retry is scheduled here; the next call makes
// the new request.
void Ads_Manager::LoadAdmobInterstitial() {
  MainThreadOnly();
  if (!isAdmobInitialized || IsInterstitialAdReady() || iAdStatus == AdLoadingStatus::Loading ||
      adsStatus != AdType::Ads || !OnlineAndOn(&RemoteConfigurationSetting::isadmobintersital))
    return;
  Log::Info("VQ >> Admob: inter ad :LoadRequest");
  iAdStatus = AdLoadingStatus::Loading;
  LoadInterAd(ADMOB_ID.ADMOB_INTERTITIAL_AD_ID);
}

bool Ads_Manager::IsInterstitialAdAvailable() const { return IsInterstitialAdReady(); }

// A held ad is not enough: CanShowAd must agree too, so an ad that can no longer be shown counts
// as absent and a new load may replace it.
bool Ads_Manager::IsInterstitialAdReady() const { return interstitialAd && interstitialAd->CanShowAd(); }

void Ads_Manager::LoadInterAd(const std::string& ID) {
  if (interstitialAd) DestroyInterstitialAd();
  // The number is captured by the answer's handler and by the timeout, so both can tell whether a
  // newer request has taken over.
  const uint64_t load = ++admobInterstitialLoad;
  auto onMain = OnMainThread([load](Ads_Manager& m, const std::shared_ptr<admob::InterstitialAd>& ad,
                                    const std::optional<admob::LoadAdError>& error) {
    // The pointer refers into the optional copy and is valid only during this call; null means the
    // SDK reported no error.
    m.OnAdmobInterstitialLoaded(load, ad, error ? &*error : nullptr);
  });
  admob::InterstitialAd::Load(ID, CreateAdRequest(),
                              [onMain](std::shared_ptr<admob::InterstitialAd> ad, const admob::LoadAdError* error) {
                                // The error lives on the SDK's thread: the main thread gets a copy.
                                onMain(ad, error ? std::optional<admob::LoadAdError>(*error) : std::nullopt);
                              });
  StartRoutine(AdmobInterstitialTimeout(load));
}

// Only frees the status for another request; the number stays the same. An ad that arrives at 40 s
// is therefore still accepted if no new request was made, while after a new one it is stale and
// destroyed.
Routine Ads_Manager::AdmobInterstitialTimeout(uint64_t load) {
  co_await RealSeconds{kAdmobInterstitialTimeout};
  if (load != admobInterstitialLoad || iAdStatus != AdLoadingStatus::Loading) co_return;
  iAdStatus = AdLoadingStatus::NoInventory;
  Log::Info("VQ >> Admob:Interstitial Ad load timed out.");
}

// Handles the answer in three steps: an outdated number, then an error, then a missing ad. Only an
// answer that passes all three becomes interstitialAd and gets handlers, so a stale answer cannot
// change the status of the request that replaced it.
void Ads_Manager::OnAdmobInterstitialLoaded(uint64_t load, std::shared_ptr<admob::InterstitialAd> ad,
                                            const admob::LoadAdError* error) {
  MainThreadOnly();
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
    // Once opened the ad is used up, so the status no longer says Loaded.
    iAdStatus = AdLoadingStatus::NotLoaded;
    Log::Info("VQ >> Admob:Interstitial Ad open.");
  }));
  ad->OnAdFullScreenContentClosed.Add(this, OnMainThread([](Ads_Manager& m) {
    iAdStatus = AdLoadingStatus::NotLoaded;
    m.LoadAdmobInterstitial();
    Log::Info("VQ >> Admob: Interstitial Ad closed.");
    // Set again on closing, because an earlier focus change may already have used up the flag set
    // at the show.
    OppenApp_Not_Shown = true;
    // With interclosead on, an app-open ad follows the interstitial directly; otherwise both slots
    // are only loaded for later.
    if (m.Remote(&RemoteConfigurationSetting::interclosead)) {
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
    Log::Info(ads_detail::PaidLine("Interstitial ad received a paid event.", v));
  }));
}

// Clears the pointer after Destroy, so a second call returns at the first line and
// IsInterstitialAdReady reports false.
void Ads_Manager::DestroyInterstitialAd() {
  if (!interstitialAd) return;
  Log::Info("VQ >> Admob:Interstitial Ad Destroyed.");
  interstitialAd->Destroy();
  interstitialAd = nullptr;
}
