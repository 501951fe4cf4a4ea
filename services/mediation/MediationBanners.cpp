#include "services/mediation/MediationBanners.h"

#include <cmath>
#include <map>

#include "engine/device/Application.h"
#include "services/core/BannerStrip.h"
#include "services/core/Plan.h"
#include "services/core/Scheduler.h"
#include "services/mediation/MediationDetail.h"

namespace mediation {

namespace {

using detail::Describe;
using detail::Record;

constexpr const char* kService = "mediation";
constexpr Vector2 kBannerSize{320, 50};
constexpr Vector2 kMRecSize{300, 250};
constexpr double kRefreshSeconds = 30;

struct Kind {
  const char* subject;  // plan subject and log word
  const char* label;    // the SDK's format label
  AdViewEvents* events;
};
const Kind kBanner{"banner", "BANNER", &Callbacks::Banner};
const Kind kMRec{"mrec", "MREC", &Callbacks::MRec};

// One ad view: a banner or a medium rectangle of one ad unit, drawn as a strip.
struct View {
  const Kind* kind = &kBanner;
  std::string unit;
  std::string strip;      // "MaxBanner", "MaxBanner2", "MaxMRec", ...
  bool shown = false;     // shown by the game (visible once an ad has loaded)
  bool filled = false;    // holds a loaded ad
  bool paid = false;      // the loaded ad's impression was paid
  uint64_t generation = 0;  // one per load: answers of an earlier load are dropped
};

struct State {
  std::map<std::string, View> views;  // "banner/unit", "mrec/unit"
  int banners = 0;                    // strips made for banners so far
  uint64_t generation = 0;
};

State& S() {
  static State s;
  return s;
}

std::string Key(const Kind& k, const std::string& unit) { return std::string(k.subject) + "/" + unit; }
std::string Name(const Kind& k, const std::string& unit) { return std::string(k.subject) + " " + unit; }

View* Find(const Kind& k, const std::string& unit) {
  auto it = S().views.find(Key(k, unit));
  return it == S().views.end() ? nullptr : &it->second;
}

services::StripPlace PlaceOf(int position) {
  using V = services::StripV;
  using H = services::StripH;
  // In the order of the SDK's positions: top row, the middle (centred first), bottom row.
  static const services::StripPlace places[] = {
      {V::Top, H::Left},    {V::Top, H::Center},    {V::Top, H::Right},
      {V::Center, H::Center}, {V::Center, H::Left}, {V::Center, H::Right},
      {V::Bottom, H::Left}, {V::Bottom, H::Center}, {V::Bottom, H::Right}};
  return position >= 0 && position < 9 ? places[position] : places[1];
}

AdInfo Info(const View& v) {
  const std::vector<std::string> subjects{v.unit, v.kind->subject};
  services::Plan& plan = services::Plan::Get();
  AdInfo info;
  info.AdUnitIdentifier = v.unit;
  info.AdFormat = v.kind->label;
  info.NetworkName = plan.Text(kService, subjects, "network", "TestNetwork");
  info.Revenue = plan.Number(kService, subjects, "revenue", 0.0015);
  return info;
}

// The strip is on screen while the game shows the view and an ad has loaded into it; each
// loaded ad pays once, when it is first on screen.
void Refresh(View& v) {
  const bool visible = v.shown && v.filled;
  if (visible)
    services::BannerStrip::Show(v.strip);
  else
    services::BannerStrip::Hide(v.strip);
  if (!visible || v.paid) return;
  v.paid = true;
  AdInfo info = Info(v);
  Record().Call(Name(*v.kind, v.unit) + " paid " +
                (std::isfinite(info.Revenue) ? nlohmann::json(info.Revenue).dump() : "not a number") + " USD (" +
                info.NetworkName + ")");
  v.kind->events->OnAdRevenuePaidEvent.Invoke(v.unit, info);
}

void Load(const Kind& k, const std::string& unit);

// After a load's answer the SDK loads the next ad on its own after the refresh time.
void ScheduleRefresh(const Kind& k, const std::string& unit, uint64_t generation) {
  View* v = Find(k, unit);
  const double every = services::Plan::Get().Number(kService, {unit, k.subject}, "refresh", kRefreshSeconds);
  if (!v || !(every > 0) || !std::isfinite(every)) return;
  services::Scheduler::Get().After(every, [&k, unit, generation] {
    View* v = Find(k, unit);
    if (!v || v->generation != generation) return;
    if (v->shown)
      Load(k, unit);
    else
      ScheduleRefresh(k, unit, generation);  // a hidden view does not refresh
  });
}

// Loads an ad into the view as the plan says.
void Load(const Kind& k, const std::string& unit) {
  View* v = Find(k, unit);
  if (!v) return;
  const uint64_t generation = v->generation = ++S().generation;
  Record().Call("load " + Name(k, unit));
  services::Plan& plan = services::Plan::Get();
  const std::vector<std::string> subjects{unit, k.subject};
  services::Outcome o;
  using K = services::Outcome::Kind;
  if (Application::internetReachability() == NetworkReachability::NotReachable) {
    o.kind = K::Fail;
    o.code = int(ErrorCode::NoNetwork);
    o.message = "the device is offline";
  } else if (Sdk::IsInitialized()) {
    o = plan.Next(kService, subjects);
  } else {
    o.kind = K::Fail;
    o.code = int(ErrorCode::Unspecified);
    o.message = "the SDK has not finished starting";
    o.delay = 0;
  }
  if (o.kind == K::Silent) {
    Record().Call(Name(k, unit) + " load: no answer (silent)");
    return;
  }
  const double delay = o.kind == K::Late ? o.late : plan.FillDelay(kService, subjects, o);
  services::Scheduler::Get().After(delay, [&k, unit, generation, o] {
    View* v = Find(k, unit);
    // A late answer for a view made again since is dropped, as the old view is gone.
    if (!v || v->generation != generation) return;
    if (o.kind == K::Fill || o.kind == K::Late) {
      v->filled = true;
      v->paid = false;
      Record().Call(Name(k, unit) + " loaded");
      const AdInfo info = Info(*v);
      k.events->OnAdLoadedEvent.Invoke(unit, info);
      if ((v = Find(k, unit))) Refresh(*v);
    } else {
      const ErrorInfo e = detail::ErrorOf(o);
      v->filled = false;
      Refresh(*v);
      Record().Call(Name(k, unit) + " failed to load: " + Describe(e));
      k.events->OnAdLoadFailedEvent.Invoke(unit, e);
    }
    ScheduleRefresh(k, unit, generation);
  });
}

void Create(const Kind& k, const std::string& unit, int position, const char* positionName) {
  State& s = S();
  View& v = s.views[Key(k, unit)];
  if (v.strip.empty()) {
    v.kind = &k;
    v.unit = unit;
    if (&k == &kMRec)
      v.strip = "MaxMRec";
    else
      v.strip = ++s.banners == 1 ? "MaxBanner" : "MaxBanner" + std::to_string(s.banners);
  }
  Record().Call("create " + Name(k, unit) + " at " + positionName);
  v.shown = v.filled = v.paid = false;
  const std::string kindLabel = &k == &kMRec ? "MREC" : "banner";
  services::BannerStrip::Make(v.strip, "Mediation " + kindLabel, &k == &kMRec ? kMRecSize : kBannerSize,
                              PlaceOf(position), [&k, unit] {
                                View* v = Find(k, unit);
                                if (!v) return;
                                Record().Call(Name(k, unit) + " clicked");
                                const AdInfo info = Info(*v);
                                k.events->OnAdClickedEvent.Invoke(unit, info);
                              });
  Load(k, unit);
}

void SetShown(const Kind& k, const std::string& unit, bool shown) {
  Record().Call(std::string(shown ? "show " : "hide ") + Name(k, unit));
  View* v = Find(k, unit);
  if (!v) return;  // never created: the SDK does nothing
  v->shown = shown;
  Refresh(*v);
}

void Move(const Kind& k, const std::string& unit, int position, const char* positionName) {
  Record().Call("move " + Name(k, unit) + " to " + positionName);
  if (View* v = Find(k, unit)) services::BannerStrip::Move(v->strip, PlaceOf(position));
}

}  // namespace

void Banners::CreateBanner(const std::string& adUnit, BannerPosition position) {
  Create(kBanner, adUnit, int(position), PositionName(position));
}

void Banners::SetBannerExtraParameter(const std::string& adUnit, const std::string& key, const std::string& value) {
  Record().Call("banner " + adUnit + " parameter " + key + " = " + value);
  View* v = Find(kBanner, adUnit);
  // An adaptive banner spans the screen's width, a little taller than a plain one.
  if (v && key == "adaptive_banner" && value == "true")
    services::BannerStrip::Resize(v->strip, {540 - 2 * services::BannerStrip::kSideMargin, 60});
}

void Banners::SetBannerWidth(const std::string& adUnit, float width) {
  if (!(width > 0) || !std::isfinite(width)) {
    Record().Warning("banner " + adUnit + " width " + std::to_string(width) + " refused: not a width");
    return;
  }
  Record().Call("banner " + adUnit + " width " + std::to_string(int(width)));
  if (View* v = Find(kBanner, adUnit))
    services::BannerStrip::Resize(v->strip, {std::min(width, 540.f), kBannerSize.y});
}

void Banners::ShowBanner(const std::string& adUnit) { SetShown(kBanner, adUnit, true); }
void Banners::HideBanner(const std::string& adUnit) { SetShown(kBanner, adUnit, false); }
void Banners::UpdateBannerPosition(const std::string& adUnit, BannerPosition position) {
  Move(kBanner, adUnit, int(position), PositionName(position));
}

void Banners::CreateMRec(const std::string& adUnit, AdViewPosition position) {
  Create(kMRec, adUnit, int(position), PositionName(position));
}
void Banners::ShowMRec(const std::string& adUnit) { SetShown(kMRec, adUnit, true); }
void Banners::HideMRec(const std::string& adUnit) { SetShown(kMRec, adUnit, false); }
void Banners::UpdateMRecPosition(const std::string& adUnit, AdViewPosition position) {
  Move(kMRec, adUnit, int(position), PositionName(position));
}

std::string Banners::StripOf(const std::string& adUnit) {
  if (View* v = Find(kBanner, adUnit)) return v->strip;
  if (View* v = Find(kMRec, adUnit)) return v->strip;
  return {};
}

void Banners::Reset() { S() = State{}; }

}  // namespace mediation
