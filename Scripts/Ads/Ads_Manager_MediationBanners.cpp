// The ad manager: the mediation network's two banners and its medium rectangle.
#include "Scripts/Ads/Ads_Manager.h"

#include <utility>

#include "Scripts/Ads/PlayerConsent.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "engine/core/Log.h"
#include "services/mediation/MediationBanners.h"

// The SDK raises one set of events for every banner and one for every medium rectangle; each
// view's handlers act only on its own ad unit, so one banner's failure leaves the other as it
// was. The handlers are attached once, so each paid impression is reported once.

// The three views run the same handlers on their own fields.
struct Ads_Manager::MediationView {
  const char* kind;  // as the log names it
  // The two banner rows point to the same event set, which is why the handlers compare ad units.
  mediation::AdViewEvents* events;
  // A pointer to member, not a copy: the unit is read from the manager each time an event arrives,
  // so one static table serves without holding an instance's values.
  std::string Ads_Manager::*unit;
  // Points to the flags named isBannerShowing, isBanner2Showing and isMRecShowing. The handlers
  // set them on load and clear them on failure, so they say that an ad is loaded, not that it is
  // on screen.
  bool Ads_Manager::*loaded;
  bool Ads_Manager::*handlersAttached;
  bool reportsRevenue;                // the banners' events have one revenue handler, for both
  void (Ads_Manager::*showOnLoad)();  // called on load while isShowBanner is set; none: no show
};

const Ads_Manager::MediationView& Ads_Manager::View(int n) {
  // The order is fixed by the callers: 0 is the first banner, 1 the second, 2 the medium
  // rectangle, and n must be one of these. The table is static because the attached handlers keep
  // references to its rows long after View returns.
  static const MediationView views[] = {
      {"Banner", &mediation::Callbacks::Banner, &Ads_Manager::LovinBanner, &Ads_Manager::isBannerShowing,
       &Ads_Manager::bannerHandlersAttached, true, &Ads_Manager::ShowSmallBanner},
      {"Banner", &mediation::Callbacks::Banner, &Ads_Manager::LovinBanner2, &Ads_Manager::isBanner2Showing,
       &Ads_Manager::banner2HandlersAttached, false, &Ads_Manager::ShowSmallBanner2},
      {"MRec", &mediation::Callbacks::MRec, &Ads_Manager::LovinMRec, &Ads_Manager::isMRecShowing,
       &Ads_Manager::mrecHandlersAttached, true, nullptr},
  };
  return views[n];
}

void Ads_Manager::AttachViewHandlers(const MediationView& v) {
  // exchange stores true and returns the old value, so the first call goes on and each later one
  // for the same view stops here. A second set of handlers would run every reaction twice.
  if (std::exchange(this->*v.handlersAttached, true)) return;
  Attach(v.events->OnAdLoadedEvent,
         [&v](Ads_Manager& m, const std::string& adUnitId, const mediation::AdInfo&) { m.OnViewLoaded(v, adUnitId); });
  Attach(v.events->OnAdLoadFailedEvent, [&v](Ads_Manager& m, const std::string& adUnitId, const mediation::ErrorInfo& e) {
    m.OnViewFailed(v, adUnitId, e);
  });
  Attach(v.events->OnAdClickedEvent,
         [&v](Ads_Manager& m, const std::string& adUnitId, const mediation::AdInfo&) { m.OnViewClicked(v, adUnitId); });
  // This handler is attached without a unit filter, so if both banner rows attached it, each paid
  // banner impression would be reported twice.
  if (v.reportsRevenue) Attach(v.events->OnAdRevenuePaidEvent, &Ads_Manager::OnAdRevenuePaidEvent);
}

void Ads_Manager::OnViewLoaded(const MediationView& v, const std::string& adUnitId) {
  // With both banners attached, a load of LovinBanner2 runs this once for each row: row 0 finds
  // another unit and leaves, row 1 goes on and sets isBanner2Showing.
  if (adUnitId != this->*v.unit) return;
  Log::Info(std::string(v.kind) + " ad loaded");
  // Must come before the show call, because the show methods return while this flag is false.
  this->*v.loaded = true;
  if (v.showOnLoad && isShowBanner) (this->*v.showOnLoad)();
}

void Ads_Manager::OnViewFailed(const MediationView& v, const std::string& adUnitId, const mediation::ErrorInfo& errorInfo) {
  if (adUnitId != this->*v.unit) return;
  Log::Info(std::string(v.kind) + " ad failed to load with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  // Blocks the show methods until a later load sets the flag again.
  this->*v.loaded = false;
}

void Ads_Manager::OnViewClicked(const MediationView& v, const std::string& adUnitId) {
  if (adUnitId != this->*v.unit) return;
  Log::Info(std::string(v.kind) + " ad clicked");
  // The click may take the player out of the game; the flag makes the next return of focus skip
  // the app-open ad.
  OppenApp_Not_Shown = true;
}

// Handlers go on before the banner is created, so its first load answer finds them. The other two
// views follow the same order.
void Ads_Manager::InitializeSmallBanner() {
  AttachViewHandlers(View(0));
  LoadSmallBanner();
}

void Ads_Manager::InitializeSmallBanner2() {
  AttachViewHandlers(View(1));
  LoadSmallBanner2();
}

void Ads_Manager::InitializeMediumBanner() {
  AttachViewHandlers(View(2));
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
  // With the switch off no view is created, though InitializeSmallBanner2 has already attached the
  // handlers; a later call can then create it without attaching again.
  if (!SwitchedOn(&RemoteConfigurationSetting::bannerad2)) return;
  Log::Info("Initialized Banner");
  mediation::Banners::CreateBanner(LovinBanner2, _BannerPosition2);
  mediation::Banners::SetBannerWidth(LovinBanner2, 300);
}

void Ads_Manager::LoadMediumBanner() {
  if (!SwitchedOn(&RemoteConfigurationSetting::mediumad)) return;
  Log::Info("Initial MRec AppLovin");
  mediation::Banners::CreateMRec(LovinMRec, mediation::AdViewPosition::BottomLeft);
}

// Writes the result both ways, so a show call made after the player has answered also clears the
// old mark. The method can be const because it changes only the caller's variable.
bool Ads_Manager::HeldForConsent(bool& held) const {
  held = PlayerConsent::Unanswered();  // then it shows once the player has answered
  return held;
}

// The load check precedes the consent check, so a banner without an ad is not marked as held. If
// isShowBanner is set, OnViewLoaded calls this again once the ad is there.
void Ads_Manager::ShowSmallBanner() {
  if (!OnlineAndOn() || Remote(&RemoteConfigurationSetting::adaptiveBanner) || !isBannerShowing) return;
  if (HeldForConsent(bannerHeld)) return;
  mediation::Banners::ShowBanner(LovinBanner);
  Log::Info("Show Banner");
}

void Ads_Manager::ShowSmallBanner2() {
  if (!OnlineAndOn(&RemoteConfigurationSetting::bannerad2) || !isBanner2Showing) return;
  if (HeldForConsent(banner2Held)) return;
  mediation::Banners::ShowBanner(LovinBanner2);
  Log::Info("Show Banner2");
}

void Ads_Manager::ShowMediumBanner() {
  if (!OnlineAndOn(&RemoteConfigurationSetting::mediumad) || !isMRecShowing) return;
  if (HeldForConsent(mrecHeld)) return;
  Log::Info("Show MRec AppLovin");
  mediation::Banners::ShowMRec(LovinMRec);
}

void Ads_Manager::HideSmallBanner() {
  // Cancels a show that was waiting for the consent answer; otherwise the banner could appear
  // after it had been hidden.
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

// Ends with the banner shown even if it was hidden before, so it is meant for a banner that should
// be visible. The two methods below behave alike for their views.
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
