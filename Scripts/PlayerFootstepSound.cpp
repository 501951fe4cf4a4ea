/*
 * Registers the footstep handler by name in Awake; a call without a sound manager stays silent.
 */
#include "Scripts/PlayerFootstepSound.h"

#include "Scripts/SoundManager.h"

void PlayerFootstepSound::Awake() {
  RegisterMethod("PlayPlayerFootstepSound", [this] { PlayPlayerFootstepSound(); });
}

void PlayerFootstepSound::PlayPlayerFootstepSound() {
  if (SoundManager::Instance) SoundManager::Instance->PlayerFootstepSound();
}
