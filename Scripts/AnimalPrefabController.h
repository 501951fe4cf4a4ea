#pragma once
// The animals of the gameplay scene. Keeps the roster (one scene object per record of the animal
// document, index for index), restores the saved world at start, creates the animal the shuffle
// picks, tracks the selected and the held animal, picks up and drops at the carry point, and runs
// each animal's coin drops and voice loop.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Scripts/AnimalDocumentWriter.h"
#include "Scripts/AnimalSaveData.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

class AnimalEmojiManager;

class AnimalPrefabController : public Behaviour {
 public:
  static constexpr float kPickDistance = 2.0f;
  static constexpr float kCoinInterval = 5.0f;   // seconds of game time between drops
  static constexpr float kVoiceInterval = 5.0f;  // seconds of game time between "voice" triggers

  std::vector<Template> animalPrefabs;  // index = prefabIndex = the shuffle's picture index
  Ref<SceneObject> animalSpawnPoint;    // the carry point
  Template coinPrefab;
  Ref<AnimalEmojiManager> emojiManager;  // optional; looked up at start when unset
  Ref<SceneObject> playerTransform;      // optional; the object tagged "Player" when unset
  // The ground the character can reach, corner to corner: kicks, drops and restored positions
  // keep the animals on it. An empty area puts no bounds on them.
  Vector2 groundMin{}, groundMax{};

  std::vector<Ref<SceneObject>> spawnedAnimals;  // index i: the animal of record i (empty: no template)
  AnimalSaveData saveData;

  void Start() override;  // restore, then the look-ups
  // The coins dropped in a frame are saved together at its end: a round in which hundreds of
  // animals drop at once is one save, not one per coin. Switched off or destroyed first, the
  // roster saves them then.
  void LateUpdate() override;
  void OnDisable() override;

  void SpawnAnimal(int index);
  void PickAnimal();
  void DropAnimal();
  void SetSelectedAnimal(SceneObject* animal);
  void ClearSelectedAnimal();
  SceneObject* GetPickedAnimal() const { return pickedAnimal.get(); }
  SceneObject* GetSelectedAnimal() const { return currentAnimal.get(); }

  // Stores the whole document under "ANIMAL_JSON" and flushes the store; false when the flush
  // failed (the document stays pending in the store for the next flush).
  bool SaveToJSON();
  // Takes the first coin record with this id out of the document, then saves: a collected coin
  // has no record (nothing would ever read it, and the document would grow with every drop).
  void RemoveCoinFromSave(int id);
  // A kicked animal's new place: stored in its record, applied to a free animal, saved.
  void UpdateAnimalPosition(SceneObject* animal, Vector3 newPosition);
  // The nearest place to p on the reachable ground (p itself when it lies on it).
  Vector3 KeepOnGround(Vector3 p) const;

 private:
  int GetAnimalID(const SceneObject* animal) const;
  void LoadFromJSON();
  bool HasTemplate(const AnimalData& record) const;
  bool HasGround() const;
  void KeepDocumentAside(const std::string& text, const std::string& what, const std::string& outcome);
  void EndKickReaction(SceneObject& animal);
  void RestoreVoice(const AnimalData& record, SceneObject* animal);
  void Attach(SceneObject& animal);

  // Coin drops.
  void StartCoinSystem(SceneObject* animal, int id);
  Routine CoinRoutine(Ref<SceneObject> animal, int id);
  void SpawnCoinPopup(Vector3 startPos);
  Routine CoinFallAnimation(Ref<SceneObject> coin, Vector3 startPos, Vector3 targetPos);
  Routine CoinBounce(Ref<SceneObject> coin);
  void LoadCoins();
  int NewCoinId();

  // Voice loop.
  void StartVoiceLoop(SceneObject* animal);
  Routine VoiceLoop(Ref<SceneObject> animal);

  std::unordered_map<uint64_t, RoutineHandle> activeCoinRoutines;   // by the animal's instance id
  std::unordered_map<uint64_t, RoutineHandle> activeVoiceRoutines;  // by the animal's instance id
  std::string saveKey = "ANIMAL_JSON";
  AnimalDocumentWriter documentWriter;  // rewrites only what changed since the last save
  bool dropsToSave = false;             // coins dropped since the last save
  Ref<SceneObject> currentAnimal;  // the selected animal
  Ref<SceneObject> pickedAnimal;   // the held animal

  // Coin ids of the document's records, so a drop draws an id that no record has (a document
  // of an older build may hold one id twice).
  std::unordered_multiset<int> coinIdsInUse;
  size_t coinIdsCounted = 0;  // records of saveData.coins already in coinIdsInUse
};
