#pragma once
// An animal's recorded voice: loops the clip while the character is within playRange of the
// animal and stops it when the character walks farther away.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class AudioSource;
class Transform;

class AnimalVoice : public Behaviour {
 public:
  Ref<AudioSource> audioSource;  // optional; one is added to the animal when unset
  ClipRef voiceClip;             // the recorded voice; none means silence
  float playRange = 5;
  int animalID = 0;

  void Start() override;
  void Update() override;

 private:
  Ref<Transform> player;

 public:
  std::string voicePath;  // the clip's WAV file, kept for the recorder
};
