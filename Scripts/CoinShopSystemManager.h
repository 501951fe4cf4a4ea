#pragma once
// The shop: the camp items and the eggs with their stored prices, the panels of the shop zones,
// the shared fill bar that leads into them, purchases with coins or for a rewarded video, and
// the close button of the voice recorder panel.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"

class AnimalVoice;
class Ads_Manager;
class Image;
class Text;

// One item of the animal camp; its position in `shops` is the shop index that sells it.
struct ShopItemData {
  std::string shopId;
  int baseCost = 0;
  int currentCost = 0;
  int increaseAmount = 250;
  bool isUnlocked = false;
  Ref<AnimalVoice> animalVoice;  // optional: buying the item makes it the recorder's target
};

// One egg of the egg shop; its position in `shop1Eggs` is what its buy button passes.
struct EggData {
  std::string eggId;
  int baseCost = 0;
  int currentCost = 0;
  int increaseAmount = 250;
};

class CoinShopSystemManager : public Behaviour {
 public:
  // Shop Data
  std::vector<ShopItemData> shops;

  // Shop 1 Egg Variations
  std::vector<EggData> shop1Eggs;

  // UI
  Ref<SceneObject> eggPanel;   // shop index 0
  Ref<SceneObject> campPanel;  // shop index 3
  std::vector<Ref<Text>> costText;  // the egg panel's price labels, in the order of shop1Eggs
  Ref<Text> campCostText;
  Ref<SceneObject> voiceRecorderPanel;
  Ref<Image> playerLoadingFiller;  // the fill bar of the shop zones
  Ref<SceneObject> coinEnoughCoins;
  Ref<SceneObject> iAPCoinsPanel;  // not enough coins

  void Awake() override;
  void Start() override;

  void OpenShopPanel(int index);
  void CloseShopPanel();
  void CloseIAPCoinsPanel();
  void OnClickRewardedUnlockShopItem();
  void BuyEgg(int eggIndex);
  void BuyCurrentShop(bool isRewarded);
  void ResetAll();
  void StartFillerLoading(int shopIndex);
  void StopFillerLoading();
  void OnClickVoiceRecorderPanelClose();
  void PlayerTrigger();

  // From an opened shop panel until the player closes it or, after a purchase, until the
  // shuffle and the recorder panel are over. Zone entries meanwhile start no fill.
  bool PurchaseUnderWay() const;

 private:
  void DisableUIPanel();
  void GiveShopItemReward();
  // Each writes its prices and flushes the store; false when the flush failed.
  bool SaveData();
  bool SaveEggData();
  void WriteData();     // without the flush
  void WriteEggData();  // without the flush
  void LoadData();
  Routine FinishPaidPurchase();
  // What both purchases share: unless `withCoins` is false (a rewarded unlock), the balance must
  // cover `price` (else the not-enough-coins panel); the shuffle must be able to reveal the
  // animal. Then the price is paid and raised by `increase`, a camp item (one with `unlocked`)
  // unlocked, the animal to come counted, and all of it saved with the list's prices in one
  // flush; a flush that fails puts it all back. True when sold.
  bool Sell(const std::string& id, int& price, int increase, bool withCoins, bool* unlocked);
  // Empty when the shuffle can reveal an animal; checked before any coins are taken.
  std::string ShuffleProblem() const;

  Ref<Ads_Manager> ads_Manager;
  int currentShopIndex = 0;
  int currentEggIndex = 0;
  TweenRef fillTween;
  bool isLoadingActive = false;
};
