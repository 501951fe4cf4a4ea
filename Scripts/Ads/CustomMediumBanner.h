#pragma once
// On a panel: while the panel is shown, the medium rectangle sits at the bottom centre and the
// first banner is hidden; closing the panel hides the medium rectangle and asks for the banner.
// With the remote switch of the medium rectangle off, the panel changes nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Ads_Manager;

class CustomMediumBanner : public Behaviour {
 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // A panel holding the medium rectangle in place of the banner is shown.
  static bool AnyShown() { return shownCount > 0; }

 private:
  Ref<Ads_Manager> mediation;
  bool holding = false;  // this panel placed the medium rectangle and hid the banner
  static inline int shownCount = 0;
};
