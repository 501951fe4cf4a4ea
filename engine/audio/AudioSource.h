#pragma once
// Sources play clips; the audio system moves them on by the real clock (also headless), mixes
// what they play and hands it to the outputs (the sound card, a WAV file).
#include <functional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

class AudioSource : public Behaviour {
 public:
  ClipRef clip;
  bool loop = false;
  float volume = 1;
  bool playOnAwake = false;
  bool mute = false;

  void Play();
  void Stop();  // also ends every one-shot of this source
  void Pause();
  void UnPause();
  void PlayOneShot(const ClipRef& c, float volumeScale = 1);
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  float time() const;  // seconds into the clip
  int oneShotCount() const { return int(oneShots_.size()); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  struct Voice {
    ClipRef clip;
    double position = 0;  // clip frames
    float volume = 1;
  };
  Voice main_;
  bool playing_ = false;
  bool paused_ = false;
  std::vector<Voice> oneShots_;
};

// The global pause and volume.
struct AudioListener {
  static inline bool pause = false;
  static inline float volume = 1;
};

class AudioSystem : public EngineSystem {
 public:
  static AudioSystem& Get();
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  // An output gets every mixed block: interleaved stereo floats at kRate.
  using Output = std::function<void(const float* samples, int frames)>;
  int AddOutput(Output o);
  void RemoveOutput(int id);

  void Render() override;  // catches up with the real clock
  void Reset() override;
  void Register(AudioSource* s);

 private:
  void Advance(int frames);
  std::vector<Ref<AudioSource>> sources_;
  std::vector<std::pair<int, Output>> outputs_;
  std::vector<float> block_;
  int nextOutput_ = 1;
  double emittedSeconds_ = 0;
  long long emittedFrames_ = 0;
};
