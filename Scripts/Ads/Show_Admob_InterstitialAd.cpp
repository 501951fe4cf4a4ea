/*
 * Finds the ad manager once, in Awake, and asks it for an interstitial at each enable.
 */
#include "Scripts/Ads/Show_Admob_InterstitialAd.h"

#include "Scripts/Ads/AdPlacement.h"

void Show_Admob_InterstitialAd::Awake() { mediation = AdPlacement::Find(); }

void Show_Admob_InterstitialAd::OnEnable() {
  if (mediation) mediation->ShowInterstitial();
}
