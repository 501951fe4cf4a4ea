#pragma once
// The gameplay scene is built in parts, one file each; the parts meet in this record.
// Order (scenes/Gameplay.cpp): the screen and services, the hub, the character, the animals, the
// recorder, the shop, the hub's overlays; last the registry is wired to what the parts made.
#include "engine/core/SceneObject.h"

class ReferenceManager;
class CoinManager;
class SoundManager;
class AnimalPrefabController;
class AnimalEmojiManager;
class PlayerController;
class VoiceRecorderManager;
class RandomImageSelector;
class CoinShopSystemManager;
class Joystick;
class GameManager;
class AdTimer;

struct GameplayScene {
  SceneObject* canvas = nullptr;   // the screen interface, 540 x 960
  SceneObject* player = nullptr;   // "Player", tagged "Player"
  Transform* carryPoint = nullptr; // "CarryPoint", moves with the character
  SceneObject* eggShopZone = nullptr;  // "EggShopZone", where the tutorial arrow points

  ReferenceManager* registry = nullptr;
  CoinManager* wallet = nullptr;
  SoundManager* sound = nullptr;
  AnimalPrefabController* roster = nullptr;
  AnimalEmojiManager* emoji = nullptr;
  PlayerController* playerController = nullptr;
  Joystick* joystick = nullptr;
  VoiceRecorderManager* recorder = nullptr;
  RandomImageSelector* shuffle = nullptr;
  CoinShopSystemManager* shop = nullptr;
  GameManager* hub = nullptr;
  AdTimer* adTimer = nullptr;
};

void BuildGameplay();                  // scenes/Gameplay.cpp
void BuildCharacter(GameplayScene& g); // scenes/GameplayCharacter.cpp
void BuildRecorder(GameplayScene& g);  // scenes/GameplayRecorder.cpp
void BuildShop(GameplayScene& g);      // scenes/GameplayShop.cpp
void BuildHub(GameplayScene& g);       // scenes/GameplayHub.cpp: under the panels
void BuildHubOverlays(GameplayScene& g);  // scenes/GameplayHub.cpp: over them
