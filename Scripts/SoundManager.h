#pragma once
// The audio of a scene: starts the music that belongs to the scene's name and plays short effects
// on one effects source. Every source and clip is optional; what is unset is skipped.
#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class AudioSource;

class SoundManager : public Behaviour {
  static inline Ref<SoundManager> instance_;

 public:
  // The published manager (read only; a second manager in a scene removes itself).
  static inline const Ref<SoundManager>& Instance = instance_;

  Ref<AudioSource> splashSound;    // music of "Splash"
  Ref<AudioSource> mainMainSound;  // music of "MainMenu"
  Ref<AudioSource> gameplaySound;  // music of "Gameplay"
  Ref<AudioSource> sfxSource;      // every effect plays here
  ClipRef clickNextSound;
  ClipRef clickBackSound;
  ClipRef shuffleSound;
  ClipRef shuffleResultSound;
  ClipRef coinCollectSound;
  ClipRef recordStartSound;
  ClipRef recordEndSound;
  ClipRef unlockAnimalSound;
  ClipRef buyAnimalSound;
  ClipRef playerFootstepSound;

  void Awake() override;
  void Start() override;  // SceneWiseSound

  void StopSFX();
  void SceneWiseSound();  // stops all music, then plays the active scene's
  void StopAllMusic();

  void ClickNextSound();
  void ClickBackSound();
  void ShuffleSound();
  void ShuffleResultSound();
  void CoinCollectSound();
  void BuyAnimalSound();
  void RecordStartSound();
  void RecordEndSound();
  void UnlockAnimalSound();
  void PlayerFootstepSound();

 private:
  void PlaySFX(const ClipRef& clip);
};
