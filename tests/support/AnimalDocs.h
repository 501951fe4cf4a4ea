#pragma once
// Small builders for stored animal documents in tests.
#include <string>
#include <utility>
#include <vector>

#include "Scripts/AnimalSaveData.h"

inline AnimalData Rec(int id, int prefab, Vector3 at, bool picked = false, std::string voice = "") {
  AnimalData a;
  a.id = id;
  a.prefabIndex = prefab;
  a.position = at;
  a.isPicked = picked;
  a.voicePath = std::move(voice);
  return a;
}

inline CoinPopupData Coin(int id, Vector3 at, bool collected = false) {
  CoinPopupData c;
  c.coinId = id;
  c.position = at;
  c.collected = collected;
  return c;
}

inline std::string Doc(std::vector<AnimalData> animals, std::vector<CoinPopupData> coins = {}) {
  AnimalSaveData d;
  d.animals = std::move(animals);
  d.coins = std::move(coins);
  return WriteAnimalDocument(d);
}
