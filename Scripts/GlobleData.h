#pragma once
// The persisted values of the game, each an int in the key-value store under its own key.
// Reading an absent key gives 0. Writing does not flush the store.
class GlobleData {
 public:
  GlobleData() = delete;

  // The coin balance.
  static int Coin();
  static void SetCoin(int value);

  // Purchases paid for whose animal has not arrived yet: set in the purchase's own flush and
  // taken back in the flush that saves the new animal, so a purchase cut short by a quit or a
  // crash is finished at the next start. Purchases wait for the animal of the one before, so
  // hardly more than one is ever pending: a stored count outside 0 to kMaxPendingAnimals was not
  // written by play, and reads as 0 (written back, so it is warned of once).
  static constexpr int kMaxPendingAnimals = 3;
  static int PendingAnimals();
  static void SetPendingAnimals(int value);

  // Progress values kept for the store's layout; nothing in the game reads them.
  static int CurrentLevel();
  static void SetCurrentLevel(int value);
  static int CurrentGameModeState();
  static void SetCurrentGameModeState(int value);
  static int SeekModeCompleteState();
  static void SetSeekModeCompleteState(int value);
  static int HideModeCompleteState();
  static void SetHideModeCompleteState(int value);

 private:
  static constexpr const char* _CoinKey = "Coin";
  static constexpr const char* _PendingAnimalsKey = "pending_animals";
  static constexpr const char* _CurrentLevelKey = "CurrentLevel";
  static constexpr const char* _CurrentGameModeStateKey = "CurrentGameModeState";
  static constexpr const char* _SeekModeCompleteStateKey = "SeekModeCompleteState";
  static constexpr const char* _HideModeCompleteStateKey = "HideModeCompleteState";
};
