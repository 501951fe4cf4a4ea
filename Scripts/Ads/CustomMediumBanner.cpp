/*
 * Swaps the first banner for the medium rectangle while a panel is enabled; a count shared by all
 * the panels decides when the banner is asked for again.
 */
#include "Scripts/Ads/CustomMediumBanner.h"

#include "Scripts/Ads/AdPlacement.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"

void CustomMediumBanner::Awake() { mediation = AdPlacement::Find(); }

void CustomMediumBanner::OnEnable() {
  if (!mediation || !AdPlacement::Online() || holding) return;
  // The position reset shows the medium rectangle whatever its switches say: ask them first.
  const RemoteConfigurationSetting* remote = mediation->remoteSetting.get();
  if (!remote || !remote->adInitializattion || !remote->mediumad) return;
  holding = true;
  ++shownCount;
  mediation->ResetMediumBannerPos(mediation::AdViewPosition::BottomCenter);
  mediation->HideSmallBanner();
}

void CustomMediumBanner::OnDisable() {
  if (holding) {
    holding = false;
    // Counted down before the AnyShown test below: with two panels holding, the first to close
    // leaves 1 and the banner stays hidden.
    --shownCount;
  }
  if (!mediation) return;
  mediation->HideMediumBanner();
  if (!AnyShown()) mediation->ShowSmallBanner();
}
