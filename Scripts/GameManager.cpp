#include "Scripts/GameManager.h"

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/CoinManager.h"
#include "Scripts/RandomImageSelector.h"
#include "Scripts/ReferenceManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"

void GameManager::Start() { ads_Manager = FindObjectOfType<Ads_Manager>(); }

void GameManager::OnClickHome() {
  // Coins paid for an animal whose reveal is still running must not be lost with the scene:
  // the animal is created and saved now.
  if (ReferenceManager* r = ReferenceManager::instance.get(); r && r->randomImageSelector)
    r->randomImageSelector->SpawnPendingAnimal();
  SceneManager::LoadScene("MainMenu");
}

void GameManager::OnClickCoinReward() {
  if (!ads_Manager) {
    Log::Warning("No ad manager: the coin reward cannot be offered");
    return;
  }
  if (!CoinManager::instance) {
    Log::Warning("No wallet in this scene: the coin reward cannot be paid");
    return;
  }
  Ref<GameManager> self(this);
  ads_Manager->ShowRewardedVideo(Ads_Manager::RewardUserDelegate(this, [self] {
    if (self) self->GiveCoinReward();
  }));
}

void GameManager::GiveCoinReward() {
  if (!CoinManager::instance) {
    Log::Warning("No wallet in this scene: the coin reward is not paid");
    return;
  }
  CoinManager::instance->Add_Coins(kCoinReward);
  Prefs::Save();  // a reward the player watched a video for must survive a crash
}
