#include "Scripts/CoinShopSystemManager.h"

#include "Scripts/Ads/Ads_Manager.h"

#include "Scripts/CoinManager.h"
#include "Scripts/GlobleData.h"
#include "Scripts/PlayerController.h"
#include "Scripts/RandomImageSelector.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/SoundManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {
constexpr float kFillSeconds = 2.0f;
constexpr int kEggShop = 0;
constexpr int kCamp = 3;

ReferenceManager* Registry() { return ReferenceManager::instance.get(); }

void SetMoveSpeed(float speed) {
  if (ReferenceManager* r = Registry(); r && r->playerController) r->playerController->moveSpeed = speed;
}

void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

bool Shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

void AfterPurchase() {
  if (CoinManager::instance) CoinManager::instance->UpdateUI();
  if (SoundManager::Instance) SoundManager::Instance->BuyAnimalSound();
}
}  // namespace

void CoinShopSystemManager::Awake() { LoadData(); }

void CoinShopSystemManager::Start() {
  // The rewarded unlock goes through the ad manager, when a loaded object carries one.
  ads_Manager = FindObjectOfType<Ads_Manager>();
  DisableUIPanel();
}

void CoinShopSystemManager::LoadData() {
  if (shops.empty())
    shops = {{"Shop1", 500, 500}, {"Shop2", 1000, 1000}, {"Shop3", 1500, 1500}, {"Shop4", 2000, 2000}};
  if (shop1Eggs.empty()) shop1Eggs = {{"Egg1", 200, 200}, {"Egg2", 400, 400}, {"Egg3", 600, 600}};
  for (ShopItemData& item : shops) {
    // An unlock flag counts only together with the item's price.
    if (!Prefs::HasKey(item.shopId + "_cost")) continue;
    item.currentCost = Prefs::GetInt(item.shopId + "_cost");
    item.isUnlocked = Prefs::GetInt(item.shopId + "_unlock") == 1;
  }
  for (EggData& egg : shop1Eggs)
    if (Prefs::HasKey(egg.eggId + "_cost")) egg.currentCost = Prefs::GetInt(egg.eggId + "_cost");
}

void CoinShopSystemManager::SaveData() {
  for (const ShopItemData& item : shops) {
    Prefs::SetInt(item.shopId + "_cost", item.currentCost);
    Prefs::SetInt(item.shopId + "_unlock", item.isUnlocked ? 1 : 0);
  }
  Prefs::Save();
}

void CoinShopSystemManager::SaveEggData() {
  for (const EggData& egg : shop1Eggs) Prefs::SetInt(egg.eggId + "_cost", egg.currentCost);
  Prefs::Save();
}

void CoinShopSystemManager::OpenShopPanel(int index) {
  if (index < 0 || (index != kEggShop && index >= int(shops.size()))) {
    Log::Error("No shop with index " + std::to_string(index) + ": " + std::to_string(shops.size()) +
               " camp items");
    return;
  }
  currentShopIndex = index;
  bool opened = false;
  if (index == kCamp && campPanel) {
    campPanel->SetActive(true);
    opened = true;
  }
  if (index != kEggShop) {
    if (campCostText) campCostText->text = std::to_string(shops[index].currentCost);
  } else {
    if (eggPanel) {
      eggPanel->SetActive(true);
      opened = true;
    }
    for (size_t i = 0; i < shop1Eggs.size(); ++i) {
      if (i < costText.size() && costText[i])
        costText[i]->text = std::to_string(shop1Eggs[i].currentCost);
      else
        Log::Error("The egg panel has no price label for " + shop1Eggs[i].eggId);
    }
  }
  // Only a panel with a close button may hold the character still.
  if (opened) SetMoveSpeed(0);
  Show(coinEnoughCoins, false);
}

void CoinShopSystemManager::CloseShopPanel() {
  if (currentShopIndex == kCamp) Show(campPanel, false);
  if (currentShopIndex == kEggShop) Show(eggPanel, false);
  SetMoveSpeed(5);
}

void CoinShopSystemManager::DisableUIPanel() { Show(iAPCoinsPanel, false); }

void CoinShopSystemManager::CloseIAPCoinsPanel() { Show(iAPCoinsPanel, false); }

void CoinShopSystemManager::OnClickRewardedUnlockShopItem() {
  if (!ads_Manager) return;
  ads_Manager->ShowRewardedVideo(Ads_Manager::RewardUserDelegate(this, [this] { GiveShopItemReward(); }));
}

void CoinShopSystemManager::GiveShopItemReward() {
  DisableUIPanel();
  BuyCurrentShop(true);
}

void CoinShopSystemManager::BuyCurrentShop(bool isRewarded) {
  if (currentShopIndex < 0 || currentShopIndex >= int(shops.size())) {
    Log::Error("No camp item at index " + std::to_string(currentShopIndex) + ": " +
               std::to_string(shops.size()) + " camp items");
    return;
  }
  ShopItemData& item = shops[currentShopIndex];
  if (GlobleData::Coin() < item.currentCost && !isRewarded) {
    Log::Info("Not enough coins!");
    Show(iAPCoinsPanel, true);
    return;
  }
  if (std::string why = ShuffleProblem(); !why.empty()) {
    Log::Error(item.shopId + " not sold: " + why);
    return;
  }
  if (!isRewarded) {
    GlobleData::SetCoin(GlobleData::Coin() - item.currentCost);
    item.currentCost += item.increaseAmount;
  }
  item.isUnlocked = true;
  SaveData();  // its flush makes the new balance durable too
  if (currentShopIndex == kCamp) Show(campPanel, false);
  if (currentShopIndex == kEggShop) Show(eggPanel, false);
  // The character stays frozen through the shuffle and the recording.
  PlayerTrigger();
  AfterPurchase();
  if (item.animalVoice) {
    if (ReferenceManager* r = Registry(); r && r->voiceRecorderManager)
      r->voiceRecorderManager->currentAnimal = item.animalVoice;
    Log::Info("Ready to record for: " + item.shopId);
  }
  Log::Info(item.shopId + " Purchased Successfully!");
}

void CoinShopSystemManager::BuyEgg(int eggIndex) {
  if (eggIndex < 0 || eggIndex >= int(shop1Eggs.size())) {
    Log::Error("No egg at index " + std::to_string(eggIndex) + ": " + std::to_string(shop1Eggs.size()) +
               " eggs");
    return;
  }
  currentEggIndex = eggIndex;
  EggData& egg = shop1Eggs[eggIndex];
  if (GlobleData::Coin() < egg.currentCost) {
    Show(iAPCoinsPanel, true);
    return;
  }
  if (std::string why = ShuffleProblem(); !why.empty()) {
    Log::Error(egg.eggId + " not sold: " + why);
    return;
  }
  GlobleData::SetCoin(GlobleData::Coin() - egg.currentCost);
  egg.currentCost += egg.increaseAmount;
  SaveEggData();
  Show(eggPanel, false);
  PlayerTrigger();
  AfterPurchase();
  Log::Info(egg.eggId + " Purchased!");
}

std::string CoinShopSystemManager::ShuffleProblem() const {
  ReferenceManager* r = Registry();
  if (!r || !r->randomImageSelector) return "there is no shuffle to reveal the animal";
  return r->randomImageSelector->WhyCannotShuffle();
}

void CoinShopSystemManager::PlayerTrigger() {
  ReferenceManager* r = Registry();
  if (!r || !r->randomImageSelector) return;
  RandomImageSelector& selector = *r->randomImageSelector;
  Show(selector.shufflerPanel, true);
  selector.PlayShuffle();
}

void CoinShopSystemManager::ResetAll() {
  for (ShopItemData& item : shops) {
    item.isUnlocked = false;
    item.currentCost = item.baseCost;
    Prefs::DeleteKey(item.shopId + "_cost");
    Prefs::DeleteKey(item.shopId + "_unlock");
  }
}

void CoinShopSystemManager::StartFillerLoading(int shopIndex) {
  StopFillerLoading();
  isLoadingActive = true;
  if (!playerLoadingFiller) return;
  Image& bar = *playerLoadingFiller;
  bar.gameObject().SetActive(true);
  bar.SetFillAmount(0);
  Ref<CoinShopSystemManager> self(this);
  fillTween = Tweens::Fill(bar, 1, kFillSeconds).SetEase(Ease::Linear).OnComplete([self, shopIndex] {
    if (!self) return;
    if (self->playerLoadingFiller) self->playerLoadingFiller->gameObject().SetActive(false);
    if (self->isLoadingActive) self->OpenShopPanel(shopIndex);
  });
}

void CoinShopSystemManager::StopFillerLoading() {
  Log::Info("Exit");
  isLoadingActive = false;
  if (fillTween && fillTween.IsActive()) fillTween.Kill();
  if (playerLoadingFiller) {
    playerLoadingFiller->SetFillAmount(0);
    playerLoadingFiller->gameObject().SetActive(false);
  }
}

void CoinShopSystemManager::OnClickVoiceRecorderPanelClose() {
  Show(voiceRecorderPanel, false);
  StopFillerLoading();
  if (ReferenceManager* r = Registry(); r && r->voiceRecorderManager) r->voiceRecorderManager->ResetTimer();
  SetMoveSpeed(5);
}

bool CoinShopSystemManager::PurchaseUnderWay() const {
  if (Shown(eggPanel) || Shown(campPanel) || Shown(iAPCoinsPanel) || Shown(voiceRecorderPanel)) return true;
  ReferenceManager* r = Registry();
  if (!r) return false;
  if (r->randomImageSelector && Shown(r->randomImageSelector->shufflerPanel)) return true;
  return r->voiceRecorderManager && Shown(r->voiceRecorderManager->voiceRecorderPanel);
}
