#include "Scripts/AnimalVoice.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

void AnimalVoice::Start() {
  if (SceneObject* p = FindWithTag("Player")) player = &p->transform();
  if (!audioSource) audioSource = gameObject().AddComponent<AudioSource>();
  audioSource->loop = true;
  audioSource->playOnAwake = false;
}

void AnimalVoice::Update() {
  // A clip without samples is no voice: it would "play" and end again every frame.
  if (!player || !voiceClip || voiceClip->frames() == 0 || !audioSource) return;
  // The recorder switches the animals' sources off while it listens; a switched-off source
  // cannot play, so the rule waits until it is back on instead of retrying every frame.
  if (!audioSource->isActiveAndEnabled()) return;

  float d = Vector3::Distance(transform().position(), player->position());
  if (d <= playRange) {
    if (audioSource->isPlaying()) return;
    audioSource->clip = voiceClip;
    audioSource->Play();
    Log::Info(gameObject().name + " PLAY");
  } else {
    if (!audioSource->isPlaying()) return;
    audioSource->Stop();
    Log::Info(gameObject().name + " STOP");
  }
}
