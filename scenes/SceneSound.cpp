/*
 * Builds a small object tree for sound: the manager at the root, with a looping source for each
 * music track and one source for effects as its children. Clips are fetched by name from the sound
 * bank and handed to the manager's fields.
 */
#include "scenes/SceneSound.h"

#include "Scripts/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "scenes/Sounds.h"

namespace {
constexpr float kMusicVolume = 0.35f;

AudioSource* Music(Transform& parent, const char* name, const char* clip) {
  auto* o = SceneObject::Create(name, &parent);
  auto* source = o->AddComponent<AudioSource>();
  // Null, with a warning logged, when the bank knows no such name.
  source->clip = Sounds::Get(clip);
  source->loop = true;
  source->volume = kMusicVolume;
  return source;
}
}  // namespace

SoundManager* BuildSoundManager() {
  auto* soundObject = SceneObject::Create("SoundManager");
  Transform& st = soundObject->transform();
  SoundManager* sound = soundObject->AddComponent<SoundManager>();
  sound->splashSound = Music(st, "SplashMusic", "MusicSplash");
  sound->mainMainSound = Music(st, "MainMenuMusic", "MusicMenu");
  sound->gameplaySound = Music(st, "GameplayMusic", "MusicGameplay");
  sound->sfxSource = SceneObject::Create("SfxSource", &st)->AddComponent<AudioSource>();
  // Freshly made sounds reach the cache file only once every name has been fetched; this function
  // asks for all 13, so dropping one can leave the file unwritten.
  sound->clickNextSound = Sounds::Get("ClickNext");
  sound->clickBackSound = Sounds::Get("ClickBack");
  sound->shuffleSound = Sounds::Get("ShuffleTick");
  sound->shuffleResultSound = Sounds::Get("ShuffleResult");
  sound->coinCollectSound = Sounds::Get("Coin");
  sound->recordStartSound = Sounds::Get("RecordStart");
  sound->recordEndSound = Sounds::Get("RecordEnd");
  sound->unlockAnimalSound = Sounds::Get("UnlockAnimal");
  sound->buyAnimalSound = Sounds::Get("BuyAnimal");
  sound->playerFootstepSound = Sounds::Get("Footstep");
  return sound;
}
