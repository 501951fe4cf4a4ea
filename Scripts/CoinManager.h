#pragma once
// The wallet of the gameplay scene: grants the starting coins once per installation, adds what
// the world pays out and shows the balance in its label. The balance itself lives in the store
// (GlobleData::Coin); the wallet keeps no copy.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Text;

class CoinManager : public Behaviour {
 public:
  static constexpr int kStartingGrant = 1200;

  static inline Ref<CoinManager> instance;  // the last wallet created
  Ref<Text> coinText;                       // shows the balance; optional

  void Awake() override;
  void Start() override;  // the one-time grant, then the label

  // Adds to the balance (stopping at the ends of the int range) and refreshes the label.
  void Add_Coins(int amount);
  // Shows the balance, read from the store, as a plain decimal number.
  void UpdateUI();
  // Takes coins away, never below 0, and refreshes the label.
  void Detect_Coins(int amount);
  int Get_Coins();

 private:
  static constexpr const char* FIRST_TIME_KEY = "first_time_reward";
};
