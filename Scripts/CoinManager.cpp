/*
 * Each balance change is computed in 64 bits, clamped to the int range, written to the store and
 * then shown from there.
 */
#include "Scripts/CoinManager.h"

#include <cstdint>
#include <limits>
#include <string>

#include "Scripts/GlobleData.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Text.h"

namespace {
int Saturated(int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(v);
}
}  // namespace

void CoinManager::Awake() { instance = this; }

void CoinManager::Start() {
  // The flag is set with the first grant, so later starts skip it; the grant adds to any balance
  // already stored.
  if (Prefs::GetInt(FIRST_TIME_KEY, 0) == 0) {
    GlobleData::SetCoin(Saturated(int64_t(GlobleData::Coin()) + kStartingGrant));
    Prefs::SetInt(FIRST_TIME_KEY, 1);
  }
  UpdateUI();
}

void CoinManager::Add_Coins(int amount) {
  GlobleData::SetCoin(Saturated(int64_t(GlobleData::Coin()) + amount));
  UpdateUI();
}

void CoinManager::UpdateUI() {
  if (coinText) coinText->text = std::to_string(GlobleData::Coin());
}

void CoinManager::Detect_Coins(int amount) {
  // Taking 50 from 30 gives -20, stored as 0; a negative amount raises the balance, hence the
  // upper clamp.
  int64_t left = int64_t(GlobleData::Coin()) - amount;
  GlobleData::SetCoin(left < 0 ? 0 : Saturated(left));
  UpdateUI();
}

int CoinManager::Get_Coins() { return GlobleData::Coin(); }
