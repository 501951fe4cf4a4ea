#pragma once
// The gameplay screen's hub: the home button back to the main menu, the coin-reward button that
// pays 100 coins for a rewarded video watched to the end, and the coming-soon label that the
// coming-soon zones share. The registry names it (ReferenceManager::gameManager).
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class Ads_Manager;

class GameManager : public Behaviour {
 public:
  static constexpr int kCoinReward = 100;

  Ref<SceneObject> comingSoonText;  // the coming-soon zones' label; the hub never touches it

  void Start() override;  // finds the ad manager

  void OnClickHome();
  void OnClickCoinReward();

 private:
  void GiveCoinReward();

  Ref<Ads_Manager> ads_Manager;
};
