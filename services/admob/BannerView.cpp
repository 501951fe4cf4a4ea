/*
 * Plays one banner ad's life on a strip shared by name between views: a load asks the plan for an
 * outcome, a scheduled answer marks the view loaded or failed, and the events go to handlers on
 * the worker thread. Loading and showing may come in either order; whichever completes the pair
 * records the impression. Answers and clicks hold the view weakly and check its state again when
 * they arrive, since it may be gone or destroyed by then.
 */
#include "services/admob/BannerView.h"

#include <algorithm>
#include <cmath>

#include "services/admob/Worker.h"
#include "services/core/BannerStrip.h"
#include "services/core/Plan.h"
#include "services/core/Scheduler.h"
#include "services/core/ServiceLog.h"

namespace admob {
namespace {
constexpr const char* kService = "admob";

services::StripPlace PlaceOf(AdPosition p) {
  using V = services::StripV;
  using H = services::StripH;
  switch (p) {
    case AdPosition::Top: return {V::Top, H::Center};
    case AdPosition::Bottom: return {V::Bottom, H::Center};
    case AdPosition::TopLeft: return {V::Top, H::Left};
    case AdPosition::TopRight: return {V::Top, H::Right};
    case AdPosition::BottomLeft: return {V::Bottom, H::Left};
    case AdPosition::BottomRight: return {V::Bottom, H::Right};
  }
  return {V::Top, H::Center};
}

// On the 540-unit-wide portrait screen: full width for the smart and adaptive sizes, and no
// wider than the screen for the others.
Vector2 StripSize(const AdSize& s) {
  const float full = 540 - 2 * services::BannerStrip::kSideMargin;
  // A leaderboard's 728 is cut to the full width, while a width of zero or less, such as the smart
  // banner's -1, takes the full width.
  const float w = s.width <= 0 || s.kind == AdSize::Kind::SmartBanner || s.kind == AdSize::Kind::AnchoredAdaptive
                      ? full
                      : std::min(float(s.width), full);
  return {w, float(std::clamp(s.height, 32, 120))};
}

std::string SizeName(const AdSize& s) {
  switch (s.kind) {
    case AdSize::Kind::Banner: return "banner 320x50";
    case AdSize::Kind::SmartBanner: return "smart banner";
    case AdSize::Kind::Leaderboard: return "leaderboard 728x90";
    case AdSize::Kind::AnchoredAdaptive: return "adaptive " + std::to_string(s.width) + "x" + std::to_string(s.height);
  }
  return "?";
}
}  // namespace

const char* PositionName(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return "top-center";
    case AdPosition::Bottom: return "bottom-center";
    case AdPosition::TopLeft: return "top-left";
    case AdPosition::TopRight: return "top-right";
    case AdPosition::BottomLeft: return "bottom-left";
    case AdPosition::BottomRight: return "bottom-right";
  }
  return "?";
}

// The generation is taken once, here: after a reset this view raises nothing more, even if it is
// loaded again.
BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : unit_(std::move(adUnitId)), size_(size), position_(position), generation_(Generation()) {
  Log().Call("banner " + unit_ + " created (" + SizeName(size_) + ", " + PositionName(position_) + ")");
  // A view is made for each request: the one strip is made again for it, hidden.
  services::BannerStrip::Make(kStrip, "AdMob banner", StripSize(size_), PlaceOf(position_), nullptr);
}

BannerView::~BannerView() {
  // A destroyed view has hidden the strip already; hiding it again here could take away what a
  // later view shows on it.
  if (!destroyed_) services::BannerStrip::Hide(kStrip);
}

template <class F>
void BannerView::Raise(const char* what, F fire) {
  // Tested when the event is raised, before it is queued. The queued call then owns the view, so
  // it lives until its handlers have run; this needs a view held by a shared_ptr.
  if (destroyed_ || !Current(generation_)) return;
  Log().Call(std::string(what) + " banner " + unit_);
  RaiseOnWorker([self = shared_from_this(), fire] { fire(*self); });
}

void BannerView::LoadAd(const AdRequest& request) {
  if (destroyed_) return;
  auto& plan = services::Plan::Get();
  const std::vector<std::string> subjects{unit_, "banner"};
  Log().Call("load banner " + unit_ + (request.nonPersonalizedAds ? " (non-personalised)" : ""));
  // The strip answers its click for this view while the view lives.
  std::weak_ptr<BannerView> weak = weak_from_this();
  // The strip keeps this function, so a strong pointer in it would keep the view alive after its
  // last owner let go.
  services::BannerStrip::Make(kStrip, "AdMob banner", StripSize(size_), PlaceOf(position_), [weak] {
    auto v = weak.lock();
    // A press before an ad has loaded sends nothing.
    if (!v || !v->loaded_) return;
    v->Raise("clicked", [](BannerView& b) { b.OnAdClicked.Invoke(); });
    v->Raise("opened", [](BannerView& b) { b.OnAdFullScreenContentOpened.Invoke(); });
    v->Raise("closed", [](BannerView& b) { b.OnAdFullScreenContentClosed.Invoke(); });
  });
  // Making the strip again leaves it hidden, so a view shown earlier has to be put back on the
  // screen.
  if (visible_) services::BannerStrip::Show(kStrip);
  services::Outcome o = plan.Next(kService, subjects);
  using K = services::Outcome::Kind;
  // Neither loaded nor load failed follows, and loaded_ keeps what an earlier load left in it.
  if (o.kind == K::Silent) {
    Log().Call("load banner " + unit_ + ": no answer (" + o.text + ")");
    return;
  }
  const double delay = o.kind == K::Late ? o.late : plan.FillDelay(kService, subjects, o);
  services::Scheduler::Get().After(delay, [weak, o] {
    auto v = weak.lock();
    if (!v || v->destroyed_ || !Current(v->generation_)) return;
    if (o.kind == K::Fill || o.kind == K::Late) {
      v->loaded_ = true;
      // Each filled load may record one impression anew.
      v->impressed_ = false;
      v->Raise("loaded", [](BannerView& b) { b.OnBannerAdLoaded.Invoke(); });
      // Comes after "loaded" so that handlers get that event first; a hidden view records its
      // impression in Show instead.
      if (v->visible_) v->Impression();
      return;
    }
    LoadAdError e;
    e.code = o.code.value_or(3);
    if (o.kind == K::Empty) {
      e.message = "No fill.";
    } else {
      // Without a message from the plan the code is put into one: code 3 gives "Request failed
      // with error code 3".
      e.message = o.message.empty() ? "Request failed with error code " + std::to_string(e.code) : o.message;
    }
    // A failed load also drops an earlier ad's loaded state, so a later Show records no
    // impression.
    v->loaded_ = false;
    Log().Call("no ad for banner " + v->unit_ + ": " + e.message);
    v->Raise("load failed", [e](BannerView& b) { b.OnBannerAdLoadFailed.Invoke(e); });
  });
}

void BannerView::Impression() {
  // Called from both Show and the load's answer; only the call that finds the view loaded, visible
  // and not yet counted goes on.
  if (impressed_ || !loaded_ || !visible_) return;
  impressed_ = true;
  auto& plan = services::Plan::Get();
  const std::vector<std::string> subjects{unit_, "banner"};
  AdValue value;
  value.CurrencyCode = plan.Text(kService, subjects, "currency", "USD");
  const double revenue = plan.Number(kService, subjects, "revenue", 0.0015);
  // Revenue goes out in millionths: 0.0015 becomes 1500. The bound keeps the product below 9e18,
  // which fits a signed 64-bit integer; larger or non-finite values become 0.
  value.Value = std::isfinite(revenue) && std::fabs(revenue) < 9e12 ? std::llround(revenue * 1e6) : 0;
  Raise("impression", [](BannerView& b) { b.OnAdImpressionRecorded.Invoke(); });
  Raise("paid", [value](BannerView& b) { b.OnAdPaid.Invoke(value); });
}

void BannerView::Show() {
  if (destroyed_) return;
  Log().Call("show banner " + unit_);
  // Must be set before Impression, which does nothing for a view that is not visible.
  visible_ = true;
  services::BannerStrip::Show(kStrip);
  Impression();
}

void BannerView::Hide() {
  if (destroyed_) return;
  Log().Call("hide banner " + unit_);
  // impressed_ stays as it is, so hiding and showing the same ad does not count it twice.
  visible_ = false;
  services::BannerStrip::Hide(kStrip);
}

void BannerView::SetPosition(AdPosition position) {
  if (destroyed_) return;
  // Kept for the next LoadAd too, which makes the strip again at this place.
  position_ = position;
  Log().Call(std::string("banner ") + unit_ + " moved to " + PositionName(position));
  services::BannerStrip::Move(kStrip, PlaceOf(position));
}

void BannerView::Destroy() {
  if (destroyed_) return;
  Log().Call("destroy banner " + unit_);
  // Final: from here on each public call returns early, and a scheduled answer that still arrives
  // is dropped.
  destroyed_ = true;
  visible_ = false;
  services::BannerStrip::Hide(kStrip);
  OnBannerAdLoaded.Clear();
  OnBannerAdLoadFailed.Clear();
  OnAdImpressionRecorded.Clear();
  OnAdClicked.Clear();
  OnAdFullScreenContentOpened.Clear();
  OnAdFullScreenContentClosed.Clear();
  OnAdPaid.Clear();
}

}  // namespace admob
