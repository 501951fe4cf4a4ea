#pragma once
// Shows the banners while its object is enabled, and asks again 1 s after its first frame and
// every 3 s of game time after that (a banner hidden by other code comes back). The first
// banner stays hidden while a medium-rectangle panel is up (CustomMediumBanner).
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Ads_Manager;

class BannerAdz : public Behaviour {
 public:
  void Awake() override;
  void OnEnable() override;
  void Start() override;

 private:
  void CallOnStart();

  Ref<Ads_Manager> mediation;
};
