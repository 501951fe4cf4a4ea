/*
 * Runs one bubble and one endless loop per animal, tied together by a shared record in a table
 * keyed by instance id. The loop waits a random time, then starts a rise and waits for it to end,
 * so an animal shows one emoji at a time. Taking the record out of the table is the signal to
 * stop: both routines ask Holds after each wait and end when the record is no longer the table's.
 */
#include "Scripts/AnimalEmojiManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"

void AnimalEmojiManager::StartSpawningOnAnimal(SceneObject* animal) {
  Ref<SceneObject> a(animal);
  if (!a) {
    Log::Error("❌ Cannot start spawning: animal is null");
    return;
  }
  if (activeAnimals.count(a->instanceId())) {
    Log::Info("ℹ️ Emoji already active on " + a->name);
    return;
  }
  Vector3 at = a->transform().position();
  Log::Info("🎯 Starting emoji on " + a->name + " at position " + Fmt::Vec(at));

  SceneObject* bubble = SceneObject::Create("Emoji_" + a->name);
  bubble->transform().SetParent(&transform(), true);
  auto* renderer = bubble->AddComponent<SpriteRenderer>();
  renderer->sortingOrder = 0;
  renderer->SetEnabled(false);
  bubble->transform().SetLocalScale({emojiScale, emojiScale, 1});
  if (!emojiSprites.empty()) renderer->sprite = emojiSprites.front();

  auto data = std::make_shared<AnimalEmojiData>();
  data->emojiRenderer = renderer;
  data->emojiTransform = &bubble->transform();
  data->isAnimating = false;
  bubble->transform().SetPosition(at + Vector3{0, startYOffset, 0});

  // The entry goes in before the loop starts, because the loop looks its record up there with
  // Holds and ends when it is missing.
  activeAnimals[a->instanceId()] = Entry{a, data};
  data->spawningCoroutine = StartRoutine(EmojiSpawnRoutine(a, data));
}

void AnimalEmojiManager::StopSpawningOnAnimal(SceneObject* animal) {
  Ref<SceneObject> a(animal);
  if (!a) return;
  auto it = activeAnimals.find(a->instanceId());
  if (it == activeAnimals.end()) return;
  Log::Info("🛑 Stopping emoji on " + a->name);
  DataPtr data = it->second.data;
  if (data->spawningCoroutine) StopRoutine(data->spawningCoroutine);
  if (data->emojiRenderer) Destroy(&data->emojiRenderer->gameObject());
  // A rise under way runs as a routine of its own; with the entry gone, its next step finds Holds
  // false and it ends.
  activeAnimals.erase(it);
}

void AnimalEmojiManager::SetEmojiScale(float newScale) {
  emojiScale = newScale;
  for (auto& [id, entry] : activeAnimals)
    if (entry.data->emojiTransform) entry.data->emojiTransform->SetLocalScale({newScale, newScale, 1});
}

void AnimalEmojiManager::Update() {
  // Hidden bubbles keep to their animals; a rise, later in the frame, lifts its own.
  for (auto& [id, entry] : activeAnimals)
    if (entry.animal && entry.data->emojiTransform)
      entry.data->emojiTransform->SetPosition(entry.animal->transform().position() +
                                              Vector3{0, startYOffset, 0});
  CleanupDestroyedAnimals();
}

void AnimalEmojiManager::CleanupDestroyedAnimals() {
  std::erase_if(activeAnimals, [](const auto& kv) { return !kv.second.animal; });
}

// Comparing the record and not just the id matters when bubbles are stopped and started again on
// the same animal: the id is back in the table with a new record, and a routine of the old one
// must still end.
bool AnimalEmojiManager::Holds(const Ref<SceneObject>& animal, const DataPtr& data) const {
  if (!animal) return false;
  auto it = activeAnimals.find(animal->instanceId());
  return it != activeAnimals.end() && it->second.data == data;
}

Routine AnimalEmojiManager::EmojiSpawnRoutine(Ref<SceneObject> animal, DataPtr data) {
  co_await Seconds{startDelay};
  for (;;) {
    if (!Holds(animal, data)) co_return;
    co_await Seconds{Random::Range(minDelayBetweenEmojis, maxDelayBetweenEmojis)};
    if (!Holds(animal, data)) co_return;
    if (data->isAnimating) continue;
    RoutineHandle rise = StartRoutine(AnimateEmoji(animal, data));
    co_await rise;
  }
}

Routine AnimalEmojiManager::AnimateEmoji(Ref<SceneObject> animal, DataPtr data) {
  if (data->isAnimating) co_return;
  if (emojiSprites.empty()) co_return;
  // The bubble is the manager's own object; the rise keeps its own references to it, and
  // touches the record only while the record is still the table's entry for the animal.
  Ref<SpriteRenderer> renderer = data->emojiRenderer;
  Ref<Transform> bubble = data->emojiTransform;
  if (!renderer || !bubble || !animal) co_return;

  data->isAnimating = true;
  renderer->sprite = emojiSprites[size_t(Random::Range(0, int(emojiSprites.size())))];
  bubble->SetLocalScale({emojiScale, emojiScale, 1});
  renderer->sortingOrder = 0;
  Vector3 at = animal->transform().position();
  float fromY = at.y + startYOffset;
  bubble->SetPosition({at.x, fromY, at.z});
  renderer->SetEnabled(true);
  Log::Info("💫 Emoji animating on " + animal->name + " from " + Fmt::Float(fromY) + " to " +
            Fmt::Float(fromY + moveDistance));

  float elapsed = 0;
  for (;;) {
    bool current = Holds(animal, data);
    if (!current || elapsed >= animationDuration || !renderer || !bubble) {
      if (renderer) renderer->SetEnabled(false);
      if (current) data->isAnimating = false;
      co_return;
    }
    float t = elapsed / animationDuration;
    // Ease-out: fast at first, slowing near the top. Halfway through, t = 0.5 gives e = 0.75, so
    // with moveDistance 3 the bubble is already 2.25 above its resting height.
    float e = std::clamp(1 - (1 - t) * (1 - t), 0.f, 1.f);
    // The animal's place is read anew each frame, so the rise follows an animal that moves; Holds
    // above has just confirmed that it still exists.
    Vector3 p = animal->transform().position();
    bubble->SetPosition({p.x, p.y + startYOffset + e * moveDistance, p.z});
    elapsed += Time::deltaTime;
    co_await NextFrame{};
  }
}
