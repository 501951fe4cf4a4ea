#pragma once
// On a panel: asks for an interstitial each time the panel is shown.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Ads_Manager;

class ShowMenuInterstitial : public Behaviour {
 public:
  void OnEnable() override;

 private:
  Ref<Ads_Manager> mediation;
};
