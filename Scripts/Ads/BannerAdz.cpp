#include "Scripts/Ads/BannerAdz.h"

#include "Scripts/Ads/AdPlacement.h"
#include "Scripts/Ads/CustomMediumBanner.h"

void BannerAdz::Awake() {
  mediation = AdPlacement::Find();
  RegisterMethod("CallOnStart", [this] { CallOnStart(); });
}

void BannerAdz::OnEnable() { CallOnStart(); }

void BannerAdz::Start() { InvokeRepeating("CallOnStart", 1.0f, 3.0f); }

void BannerAdz::CallOnStart() {
  if (!mediation || !AdPlacement::Online()) return;
  // A medium-rectangle panel holds the first banner's place while it is up.
  if (!CustomMediumBanner::AnyShown()) mediation->ShowSmallBanner();
  mediation->ShowSmallBanner2();
}
