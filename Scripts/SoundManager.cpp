/*
 * The first manager to wake publishes itself through instance_, and a later one destroys its own
 * object. Start silences the three music sources and plays the one that matches the active scene's
 * name. The named effect methods all go through PlaySFX, which skips a missing source or clip.
 */
#include "Scripts/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

void SoundManager::Awake() {
  // Comparing with this keeps the published manager from destroying itself if Awake runs again.
  if (instance_ && instance_.get() != this) {
    Destroy(&gameObject());
    return;
  }
  instance_ = this;
}

void SoundManager::Start() { SceneWiseSound(); }

void SoundManager::PlaySFX(const ClipRef& clip) {
  if (sfxSource && clip) sfxSource->PlayOneShot(clip, 1.0f);
}

void SoundManager::StopSFX() {
  if (sfxSource) sfxSource->Stop();
}

void SoundManager::StopAllMusic() {
  for (const Ref<AudioSource>* s : {&splashSound, &mainMainSound, &gameplaySound})
    if (*s) (*s)->Stop();
}

void SoundManager::SceneWiseSound() {
  StopAllMusic();
  const std::string scene = SceneManager::GetActiveScene().name;
  // A scene with another name, or with its source unset, stays without music, since everything was
  // stopped above.
  if (scene == "Splash" && splashSound)
    splashSound->Play();
  else if (scene == "MainMenu" && mainMainSound)
    mainMainSound->Play();
  else if (scene == "Gameplay" && gameplaySound)
    gameplaySound->Play();
}

void SoundManager::ClickNextSound() { PlaySFX(clickNextSound); }
void SoundManager::ClickBackSound() { PlaySFX(clickBackSound); }
void SoundManager::ShuffleSound() { PlaySFX(shuffleSound); }
void SoundManager::ShuffleResultSound() { PlaySFX(shuffleResultSound); }
void SoundManager::CoinCollectSound() { PlaySFX(coinCollectSound); }
void SoundManager::BuyAnimalSound() { PlaySFX(buyAnimalSound); }
void SoundManager::RecordStartSound() { PlaySFX(recordStartSound); }
void SoundManager::RecordEndSound() { PlaySFX(recordEndSound); }
void SoundManager::UnlockAnimalSound() { PlaySFX(unlockAnimalSound); }
void SoundManager::PlayerFootstepSound() { PlaySFX(playerFootstepSound); }
