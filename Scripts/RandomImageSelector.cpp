/*
 * Runs a reveal as one routine, with revealPending marking that an animal is still owed. Spawn
 * lowers the flag before it creates the animal, so whichever comes first, the routine's final pick
 * or SpawnPendingAnimal, settles the reveal and the other does nothing. A picked index serves both
 * as the picture and as the animal template.
 */
#include "Scripts/RandomImageSelector.h"

#include <algorithm>

#include "Scripts/AnimalPrefabController.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/SoundManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

namespace {
void ShowObjectOf(const Ref<Image>& image, bool on) {
  if (image) image->gameObject().SetActive(on);
}
}  // namespace

void RandomImageSelector::Start() {
  if (shufflerPanel) shufflerPanel->SetActive(false);
}

void RandomImageSelector::PlayShuffle() {
  // Raised before the routine starts, because the routine gives up after its first wait when the
  // flag is down.
  revealPending = true;
  StartRoutine(ShowRandomImage());
}

void RandomImageSelector::Spawn(int picked) {
  revealPending = false;
  ReferenceManager* reg = ReferenceManager::instance.get();
  if (reg && reg->animalPrefabController) reg->animalPrefabController->SpawnAnimal(picked);
}

void RandomImageSelector::SpawnPendingAnimal() {
  if (!revealPending || sprites.empty()) return;
  const int picked = GetRandomIndex();
  Spawn(picked);
  Log::Info("Reveal cut short: animal " + std::to_string(picked) + " created");
}

std::string RandomImageSelector::WhyCannotShuffle() const {
  if (sprites.empty()) return "the shuffle has no pictures";
  if (!targetImage) return "the shuffle has no image to show its pictures";
  if (!isActiveAndEnabled()) return "the shuffle's object is not active";
  ReferenceManager* reg = ReferenceManager::instance.get();
  AnimalPrefabController* roster = reg ? reg->animalPrefabController.get() : nullptr;
  if (!roster) return "there is no animal roster to create the animal";
  // A picture's index is used as a template index: with 5 pictures and 4 templates, a pick of 4
  // would have no template.
  if (sprites.size() > roster->animalPrefabs.size())
    return "the shuffle has " + std::to_string(sprites.size()) + " pictures but the roster only " +
           std::to_string(roster->animalPrefabs.size()) + " animal templates";
  return {};
}

int RandomImageSelector::GetRandomIndex() {
  const int n = int(sprites.size());
  // With one picture the redraw below would never end once lastIndex is 0.
  if (n == 1) return 0;
  int i;
  // Redraws until the index differs from the previous pick, so the picture changes on every tick.
  // Both callers rule out an empty list first.
  do i = Random::Range(0, n);
  while (i == lastIndex);
  lastIndex = i;
  return i;
}

Routine RandomImageSelector::ShowRandomImage() {
  ShowObjectOf(assignTargetShiner, false);
  if (targetImage) targetImage->color = {0, 0, 0, 1};  // silhouettes until the pick
  co_await Seconds{delayBeforeStartAnimation};

  if (sprites.empty() || !targetImage || !revealPending) co_return;

  // The pace is counted as the sum of the delays, not the clock, so the number of ticks stays
  // the same whatever the frame rate.
  float elapsed = 0;
  while (elapsed < shuffleDuration) {
    if (!targetImage || !revealPending) co_return;
    targetImage->sprite = sprites[GetRandomIndex()];
    const float now = float(Time::time);
    if (SoundManager::Instance && now >= lastShuffleSoundTime + shuffleSoundCooldown) {
      SoundManager::Instance->ShuffleSound();
      lastShuffleSoundTime = now;
    }
    // The delay grows in a straight line with progress: 0.05 s at the start, 0.15 s at an elapsed
    // 1.0 of 2.0, nearly 0.25 s at the end. That makes 17 ticks with the default values.
    const float f = std::clamp(elapsed / shuffleDuration, 0.f, 1.f);
    const float delay = minDelay + (maxDelay - minDelay) * f;
    co_await Seconds{delay};
    elapsed += delay;
  }

  if (!revealPending) co_return;  // created already, as the scene was left
  const int picked = GetRandomIndex();
  // The image may have gone during the last wait; the animal is still created below.
  if (targetImage) {
    targetImage->sprite = sprites[picked];
    targetImage->color = {1, 1, 1, 1};
  }
  if (assignTargetImage) {
    assignTargetImage->sprite = sprites[picked];
    assignTargetImage->color = {1, 1, 1, 1};
  }
  ShowObjectOf(assignTargetShiner, true);
  if (SoundManager::Instance) SoundManager::Instance->ShuffleResultSound();
  Spawn(picked);
  Log::Info("Final Sprite Locked: " + std::to_string(picked));
  co_await Seconds{2.0f};

  if (shufflerPanel) shufflerPanel->SetActive(false);
  ShowObjectOf(assignTargetShiner, false);
  ReferenceManager* reg = ReferenceManager::instance.get();
  if (reg && reg->voiceRecorderManager && reg->voiceRecorderManager->voiceRecorderPanel)
    reg->voiceRecorderManager->voiceRecorderPanel->SetActive(true);
}
