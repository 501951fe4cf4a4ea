#include "Scripts/CoinShopSystemManager.h"

#include <algorithm>
#include <cstdint>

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
#include "engine/core/Routine.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {
constexpr float kFillSeconds = 2.0f;
constexpr int kEggShop = 0;
constexpr int kCamp = 3;

// The highest price the shop takes from the store. Spending the largest balance an int holds on
// one item, 250 dearer each time, raises its price to about a million: a stored price outside 0
// to a billion was never written by play.
constexpr int kMaxPrice = 1'000'000'000;

// A price after its raise, within 0 and the highest price.
int Raised(int price, int increase) {
  return int(std::clamp<std::int64_t>(std::int64_t(price) + increase, 0, kMaxPrice));
}

// The price stored under key, or the item's starting price, with a warning, for one that lies
// outside 0 to the highest price.
int StoredPrice(const std::string& key, int start) {
  const int stored = Prefs::GetInt(key, start);
  if (stored >= 0 && stored <= kMaxPrice) return stored;
  Log::Warning("The stored price " + key + " " + std::to_string(stored) + " is not between 0 and " +
               std::to_string(kMaxPrice) + "; the starting price " + std::to_string(start) + " is used");
  return start;
}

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

// What every purchase changes in the store besides its prices: the balance and the count of
// animals paid for and not yet arrived. Taken before the purchase; Undo puts both back.
struct PurchaseStart {
  int coins = GlobleData::Coin();
  int pending = GlobleData::PendingAnimals();
  void Undo() const {
    GlobleData::SetCoin(coins);
    GlobleData::SetPendingAnimals(pending);
  }
};

void Refuse(const std::string& what) {
  Log::Error(what + " not sold: the game cannot save right now, so the purchase is undone");
}
}  // namespace

void CoinShopSystemManager::Awake() { LoadData(); }

void CoinShopSystemManager::Start() {
  // The rewarded unlock goes through the ad manager, when a loaded object carries one.
  ads_Manager = FindObjectOfType<Ads_Manager>();
  DisableUIPanel();
  if (GlobleData::PendingAnimals() > 0) StartRoutine(FinishPaidPurchase());
}

// A purchase paid for in an earlier run whose animal never arrived (the game was quit or killed
// during the reveal): the reveal runs again, as after the purchase, once the scene has started.
Routine CoinShopSystemManager::FinishPaidPurchase() {
  co_await NextFrame{};
  if (std::string why = ShuffleProblem(); !why.empty()) {
    Log::Error("A purchase paid for earlier cannot be finished: " + why);
    co_return;
  }
  Log::Info("Finishing a purchase paid for before the game stopped");
  SetMoveSpeed(0);  // as after any purchase, until the recording is over
  PlayerTrigger();
}

void CoinShopSystemManager::LoadData() {
  if (shops.empty())
    shops = {{"Shop1", 500, 500}, {"Shop2", 1000, 1000}, {"Shop3", 1500, 1500}, {"Shop4", 2000, 2000}};
  if (shop1Eggs.empty()) shop1Eggs = {{"Egg1", 200, 200}, {"Egg2", 400, 400}, {"Egg3", 600, 600}};
  for (ShopItemData& item : shops) {
    // An unlock flag counts only together with the item's price.
    if (!Prefs::HasKey(item.shopId + "_cost")) continue;
    item.currentCost = StoredPrice(item.shopId + "_cost", item.baseCost);
    item.isUnlocked = Prefs::GetInt(item.shopId + "_unlock") == 1;
  }
  for (EggData& egg : shop1Eggs)
    if (Prefs::HasKey(egg.eggId + "_cost")) egg.currentCost = StoredPrice(egg.eggId + "_cost", egg.baseCost);
}

bool CoinShopSystemManager::SaveData() {
  WriteData();
  return Prefs::Save();
}

void CoinShopSystemManager::WriteData() {
  for (const ShopItemData& item : shops) {
    Prefs::SetInt(item.shopId + "_cost", item.currentCost);
    Prefs::SetInt(item.shopId + "_unlock", item.isUnlocked ? 1 : 0);
  }
}

bool CoinShopSystemManager::SaveEggData() {
  WriteEggData();
  return Prefs::Save();
}

void CoinShopSystemManager::WriteEggData() {
  for (const EggData& egg : shop1Eggs) Prefs::SetInt(egg.eggId + "_cost", egg.currentCost);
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
  SetMoveSpeed(PlayerController::kWalkSpeed);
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
  if (!Sell(item.shopId, item.currentCost, item.increaseAmount, !isRewarded, &item.isUnlocked)) return;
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
  if (!Sell(egg.eggId, egg.currentCost, egg.increaseAmount, true, nullptr)) return;
  Show(eggPanel, false);
  PlayerTrigger();
  AfterPurchase();
  Log::Info(egg.eggId + " Purchased!");
}

bool CoinShopSystemManager::Sell(const std::string& id, int& price, int increase, bool withCoins, bool* unlocked) {
  const bool camp = unlocked != nullptr;
  if (withCoins && GlobleData::Coin() < price) {
    if (camp) Log::Info("Not enough coins!");  // the camp's line only
    Show(iAPCoinsPanel, true);
    return false;
  }
  if (std::string why = ShuffleProblem(); !why.empty()) {
    Log::Error(id + " not sold: " + why);
    return false;
  }
  const PurchaseStart before;
  const int priceBefore = price;
  if (withCoins) {
    GlobleData::SetCoin(before.coins - price);  // covered, and no price is below 0
    price = Raised(price, increase);
  }
  const bool unlockedBefore = camp && *unlocked;
  if (camp) *unlocked = true;
  GlobleData::SetPendingAnimals(before.pending + 1);
  // Its flush makes the new balance and the animal to come durable too; a purchase that
  // cannot be kept is not made.
  if (camp ? SaveData() : SaveEggData()) return true;
  price = priceBefore;
  if (camp) *unlocked = unlockedBefore;
  camp ? WriteData() : WriteEggData();
  before.Undo();
  Refuse(id);
  return false;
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
  SetMoveSpeed(PlayerController::kWalkSpeed);
}

bool CoinShopSystemManager::PurchaseUnderWay() const {
  if (Shown(eggPanel) || Shown(campPanel) || Shown(iAPCoinsPanel) || Shown(voiceRecorderPanel)) return true;
  ReferenceManager* r = Registry();
  if (!r) return false;
  if (r->randomImageSelector && Shown(r->randomImageSelector->shufflerPanel)) return true;
  return r->voiceRecorderManager && Shown(r->voiceRecorderManager->voiceRecorderPanel);
}
