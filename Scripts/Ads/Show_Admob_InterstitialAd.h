#pragma once
// On a panel: asks for an interstitial each time the panel is shown. Despite its name it asks
// for the mediation network's interstitial, as the menu's other panels do.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Ads_Manager;

class Show_Admob_InterstitialAd : public Behaviour {
 public:
  void Awake() override;
  void OnEnable() override;

 private:
  Ref<Ads_Manager> mediation;
};
