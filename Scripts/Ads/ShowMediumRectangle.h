#pragma once
// On a panel: asks for the medium rectangle where it stands while the panel is shown.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Ads_Manager;

class ShowMediumRectangle : public Behaviour {
 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<Ads_Manager> mediation;
};
