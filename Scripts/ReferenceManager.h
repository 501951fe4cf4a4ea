#pragma once
// The gameplay scene's registry: the one place through which the gameplay components reach each
// other. The scene sets the fields; readers take them from `instance` at the moment of use.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class GameManager;
class VoiceRecorderManager;
class PlayerController;
class RandomImageSelector;
class AnimalPrefabController;
class CoinShopSystemManager;

class ReferenceManager : public Behaviour {
 public:
  static inline Ref<ReferenceManager> instance;  // the last registry created

  Ref<GameManager> gameManager;
  Ref<VoiceRecorderManager> voiceRecorderManager;
  Ref<PlayerController> playerController;
  Ref<RandomImageSelector> randomImageSelector;
  Ref<AnimalPrefabController> animalPrefabController;
  Ref<CoinShopSystemManager> coinShopSystemManager;

  void Awake() override { instance = this; }
};
