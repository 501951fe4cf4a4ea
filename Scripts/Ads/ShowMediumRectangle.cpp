/*
 * Shows the medium rectangle while its object is enabled; only showing depends on
 * AdPlacement::Online, hiding is asked for regardless.
 */
#include "Scripts/Ads/ShowMediumRectangle.h"

#include "Scripts/Ads/AdPlacement.h"

void ShowMediumRectangle::Awake() { mediation = AdPlacement::Find(); }

void ShowMediumRectangle::OnEnable() {
  if (mediation && AdPlacement::Online()) mediation->ShowMediumBanner();
}

void ShowMediumRectangle::OnDisable() {
  if (mediation) mediation->HideMediumBanner();
}
