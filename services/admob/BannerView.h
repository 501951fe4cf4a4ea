#pragma once
// The second network's banner view: one persistent strip "AdmobBanner" (see
// services/core/BannerStrip.h) with its "AdmobBannerPosition" text. A new view is hidden until
// shown; a load answers as the plan says (subjects: the ad unit's id, then "banner"), and a
// loaded view that is shown records an impression and a paid event. Pressing the strip sends
// clicked, then opens and closes the landing page. Every event is raised on the SDK's worker
// thread (see MobileAds.h). Destroying the view (or dropping its last owner) takes the strip
// off the screen and ends its events.
#include <memory>
#include <string>

#include "services/admob/AdmobTypes.h"
#include "services/admob/MobileAds.h"
#include "services/core/Event.h"

namespace admob {

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static constexpr const char* kStrip = "AdmobBanner";

  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  services::Event<> OnBannerAdLoaded;
  services::Event<const LoadAdError&> OnBannerAdLoadFailed;
  services::Event<> OnAdImpressionRecorded;
  services::Event<> OnAdClicked;
  services::Event<> OnAdFullScreenContentOpened;
  services::Event<> OnAdFullScreenContentClosed;
  services::Event<const AdValue&> OnAdPaid;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void SetPosition(AdPosition position);
  void Destroy();

  bool loaded() const { return loaded_; }
  bool visible() const { return visible_; }

 private:
  void Impression();
  template <class F>
  void Raise(const char* what, F fire);

  std::string unit_;
  AdSize size_;
  AdPosition position_;
  bool loaded_ = false;
  bool visible_ = false;
  bool impressed_ = false;  // one impression for each loaded ad
  bool destroyed_ = false;
  uint64_t generation_;
};

// "top-center", "bottom-left", ... as the strip's position text says.
const char* PositionName(AdPosition position);

}  // namespace admob
