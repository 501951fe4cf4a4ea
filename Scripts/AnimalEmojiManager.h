#pragma once
// Emoji bubbles over the free animals. For each animal whose bubbles are on, the manager keeps
// one hidden bubble just above it that follows it, and a loop that now and then shows a random
// emoji rising from the bubble's resting place.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"

class SceneObject;
class SpriteRenderer;
class Transform;

class AnimalEmojiManager : public Behaviour {
 public:
  std::vector<SpriteRef> emojiSprites;  // also used by the character's jump emoji
  float animationDuration = 1.0f;       // seconds of one rise
  float moveDistance = 3.0f;            // height climbed during one rise
  float emojiScale = 0.15f;             // local x and y scale of a bubble
  float startYOffset = 0.5f;            // resting height above the animal
  float minDelayBetweenEmojis = 2.0f;
  float maxDelayBetweenEmojis = 4.0f;
  float startDelay = 1.0f;  // wait after bubbles are turned on, before the first random wait

  void StartSpawningOnAnimal(SceneObject* animal);
  void StopSpawningOnAnimal(SceneObject* animal);
  void SetEmojiScale(float newScale);

  void Update() override;

 private:
  struct AnimalEmojiData {
    Ref<SpriteRenderer> emojiRenderer;
    Ref<Transform> emojiTransform;
    RoutineHandle spawningCoroutine;
    bool isAnimating = false;
  };
  // Records are shared with the routines that run for them, so a routine never holds a
  // dangling record; a routine whose record has left the table leaves it alone.
  using DataPtr = std::shared_ptr<AnimalEmojiData>;
  struct Entry {
    Ref<SceneObject> animal;
    DataPtr data;
  };

  Routine EmojiSpawnRoutine(Ref<SceneObject> animal, DataPtr data);
  Routine AnimateEmoji(Ref<SceneObject> animal, DataPtr data);
  void CleanupDestroyedAnimals();
  // Whether `data` is still the table's record for `animal`.
  bool Holds(const Ref<SceneObject>& animal, const DataPtr& data) const;

  std::unordered_map<uint64_t, Entry> activeAnimals;  // by the animal's instance id
};
