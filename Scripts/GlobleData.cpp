/*
 * Thin accessors over the key-value store, with nothing cached: each read goes to the store and
 * each write is only as durable as the caller's next flush. The pending-animal count is the one
 * value checked on reading.
 */
#include "Scripts/GlobleData.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"

int GlobleData::Coin() { return Prefs::GetInt(_CoinKey, 0); }
void GlobleData::SetCoin(int value) { Prefs::SetInt(_CoinKey, value); }

// A read can also write here: a stored 3 is returned as it is, while 4 or -1 is logged, replaced
// by 0 in the store and returned as 0.
int GlobleData::PendingAnimals() {
  const int pending = Prefs::GetInt(_PendingAnimalsKey, 0);
  if (pending >= 0 && pending <= kMaxPendingAnimals) return pending;
  Log::Warning("The stored count of animals paid for and not yet arrived, " + std::to_string(pending) +
               ", is not between 0 and " + std::to_string(kMaxPendingAnimals) + "; it reads as 0");
  SetPendingAnimals(0);  // once
  return 0;
}
void GlobleData::SetPendingAnimals(int value) { Prefs::SetInt(_PendingAnimalsKey, value); }

int GlobleData::CurrentLevel() { return Prefs::GetInt(_CurrentLevelKey, 0); }
void GlobleData::SetCurrentLevel(int value) { Prefs::SetInt(_CurrentLevelKey, value); }

int GlobleData::CurrentGameModeState() { return Prefs::GetInt(_CurrentGameModeStateKey, 0); }
void GlobleData::SetCurrentGameModeState(int value) { Prefs::SetInt(_CurrentGameModeStateKey, value); }

int GlobleData::SeekModeCompleteState() { return Prefs::GetInt(_SeekModeCompleteStateKey, 0); }
void GlobleData::SetSeekModeCompleteState(int value) { Prefs::SetInt(_SeekModeCompleteStateKey, value); }

int GlobleData::HideModeCompleteState() { return Prefs::GetInt(_HideModeCompleteStateKey, 0); }
void GlobleData::SetHideModeCompleteState(int value) { Prefs::SetInt(_HideModeCompleteStateKey, value); }
