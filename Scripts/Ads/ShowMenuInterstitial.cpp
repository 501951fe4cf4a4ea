/*
 * Looks up the ad manager at each enable, then asks it for an interstitial.
 */
#include "Scripts/Ads/ShowMenuInterstitial.h"

#include "Scripts/Ads/AdPlacement.h"

void ShowMenuInterstitial::OnEnable() {
  mediation = AdPlacement::Find();
  if (mediation) mediation->ShowInterstitial();
}
