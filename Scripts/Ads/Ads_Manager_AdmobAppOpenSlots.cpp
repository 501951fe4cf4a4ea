// The ad manager: the second network's two app-open slots.
#include "Scripts/Ads/Ads_Manager.h"

#include "Scripts/Ads/AdsManagerDetail.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "services/admob/FullScreenAd.h"
#include "services/core/Text.h"

// The two slots run the same steps on their own fields.
struct Ads_Manager::AppOpenSlot {
  // Pointers to members, so a slot descriptor holds no ad itself: each use pairs it with a
  // manager, as in this->*slot.ad.
  std::shared_ptr<admob::AppOpenAd> Ads_Manager::*ad;
  LocalStamp Ads_Manager::*expiry;
  const std::chrono::hours Ads_Manager::*timeout;
  // A plain pointer, because the first-open flags are static members of the manager and ResetRun
  // sets them back to true.
  bool* firstOpenFlag;
  bool RemoteConfigurationSetting::*own;  // the slot's own remote switch
  bool restoresTimeScale;                 // slot 2 sets the time scale back to 1 when it ends
};

const Ads_Manager::AppOpenSlot& Ads_Manager::Slot(int n) {
  // Both descriptors must stay static: load answers and ad handlers keep a reference to the slot
  // and run long after the call that made them has returned.
  static const AppOpenSlot one{&Ads_Manager::appOpenAd, &Ads_Manager::appOpenExpireTime,
                               &Ads_Manager::APPOPEN_TIMEOUT, &Ads_Manager::firstOpen,
                               &RemoteConfigurationSetting::isadmobappopen, false};
  static const AppOpenSlot two{&Ads_Manager::appOpenAd2, &Ads_Manager::appOpenExpireTime2,
                               &Ads_Manager::APPOPEN_TIMEOUT2, &Ads_Manager::firstOpen2,
                               &RemoteConfigurationSetting::doubleAppopen, true};
  // Any n other than 1 gives the second slot.
  return n == 1 ? one : two;
}

bool Ads_Manager::SlotSwitchedOn(const AppOpenSlot& slot) const {
  // Three remote switches must be on: the one for all ads, the one for app-open ads and the slot's
  // own.
  return SwitchedOn(&RemoteConfigurationSetting::appopenad) && Remote(slot.own);
}

bool Ads_Manager::SlotAvailable(const AppOpenSlot& slot) const {
  const auto& ad = this->*slot.ad;
  const LocalStamp& expiry = this->*slot.expiry;
  // The expiry is empty until a first load succeeds, so it is tested before it is read. With the 4
  // h timeout, an ad loaded at 10:00 counts as available until just before 14:00.
  return ad && ad->CanShowAd() && expiry && Clock::LocalNow() < *expiry;
}

void Ads_Manager::ShowSlot(const AppOpenSlot& slot) {
  MainThreadOnly();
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
    // This call shows nothing; the ad requested here serves a later show, unless the slot's
    // first-open step below shows it on arrival.
    LoadSlot(slot);
  }
}

void Ads_Manager::LoadSlot(const AppOpenSlot& slot) {
  MainThreadOnly();
  // An ad that can still be shown is kept instead of being requested again; an expired one fails
  // SlotAvailable and is replaced.
  if (!isAdmobInitialized || SlotAvailable(slot) || adsStatus != AdType::Ads || !Online() || !SlotSwitchedOn(slot))
    return;
  Log::Info("VQ >> Admob: AppOpen Ad : LoadRequest");
  LoadSlotAd(slot, ADMOB_ID.ADMOB_AppOpen_AD_ID);
}

void Ads_Manager::LoadSlotAd(const AppOpenSlot& slot, const std::string& ID) {
  // The old ad goes before the request is sent, so the slot stays empty until an answer arrives,
  // and also after a failed one.
  DestroySlot(slot);
  auto onMain = OnMainThread([&slot](Ads_Manager& m, const std::shared_ptr<admob::AppOpenAd>& ad,
                                     const std::optional<admob::LoadAdError>& error) {
    // The pointer refers to the copied error and is good only during this call.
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
  MainThreadOnly();
  if (error) {
    Log::Info("VQ >> Admob: AppOpen Ad : failed to load with error: " + services::StripControl(error->GetMessage()));
    return;
  }
  if (!ad) {
    Log::Info("VQ >> Admob: AppOpen Ad : failed to load : ");
    return;
  }
  Log::Info("VQ >> Admob: AppOpen Ad : loaded. Please background the app and return.");
  // Two requests can overlap, as LoadSlot does not track one that is still out. A failed answer
  // has returned above and leaves the slot's ad alone.
  DestroySlot(slot);  // the answer that arrives last is the slot's ad
  this->*slot.ad = ad;
  // The time runs from the ad's arrival, not from its request.
  this->*slot.expiry = Clock::LocalNow() + std::chrono::duration_cast<std::chrono::microseconds>(this->*slot.timeout);
  const bool two = slot.restoresTimeScale;
  ad->OnAdFullScreenContentOpened.Add(
      this, OnMainThread([](Ads_Manager&) { Log::Info("VQ >> Admob: AppOpen Ad : opened : "); }));
  // The show state ends before the next request, which passes LoadSlot's gates again: offline or
  // switched off, the slot gets no new ad here.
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
  // Unlike a close, a failed show requests no new ad; a later ShowSlot or LoadSlot does.
  ad->OnAdFullScreenContentFailed.Add(this, OnMainThread([two](Ads_Manager& m, const admob::AdError& e) {
    if (two) Time::timeScale = 1;
    m.AppOpenEnded();
    Log::Info("VQ >> Admob: App open ad failed to show with error: " + services::StripControl(e.GetMessage()));
  }));
  ad->OnAdPaid.Add(this, OnMainThread([](Ads_Manager&, const admob::AdValue& v) {
    Log::Info(ads_detail::PaidLine("App open ad received a paid event.", v));
  }));
  // Comes after the expiry and the handlers are set: ShowSlot needs the expiry to find the ad
  // available, and the handlers must hear how the show ends. The flag is used up even if the show
  // is then refused.
  if (*slot.firstOpenFlag) {
    *slot.firstOpenFlag = false;
    Log::Info("FirstOpen AppOpen Ad");
    if (!firstOpenAdShown) {  // the first open shows one ad, whichever slot loads first
      ShowSlot(slot);
      // If slot 1 loads first and shows, this becomes true and slot 2's first load shows nothing.
      // If a gate stopped slot 1, it stays false and slot 2 may still show. An app-open ad already
      // on screen counts as the first one too.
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
// The two loads by ID skip LoadSlot's gates and replace the slot's ad even when it could still be
// shown.
void Ads_Manager::LoadAdmobOpenAd(const std::string& ID) { LoadSlotAd(Slot(1), ID); }
void Ads_Manager::LoadAdmobOpenAd2(const std::string& ID) { LoadSlotAd(Slot(2), ID); }
void Ads_Manager::DestroyAppOpenAd() { DestroySlot(Slot(1)); }
void Ads_Manager::DestroyAppOpenAd2() { DestroySlot(Slot(2)); }
