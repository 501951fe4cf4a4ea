/*
 * Keeps the voices of each source and moves them on in blocks sized by the real clock. Playing
 * only registers the source and sets up voices; the sound is produced later, when the system's
 * Render works out the frames due and Advance mixes them. With no output attached, voices still
 * move and end, just without mixing.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

void AudioSource::Awake() { AudioSystem::Get().Register(this); }

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  playing_ = paused_ = false;
  oneShots_.clear();
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source (" + gameObject().name + ")");
    return;
  }
  AudioSystem::Get().Register(this);
  // The voice takes its own reference to the clip, so assigning another clip is heard only after
  // the next Play.
  main_ = {clip, 0, 1};
  playing_ = clip != nullptr;
  paused_ = false;
}

void AudioSource::Stop() {
  playing_ = paused_ = false;
  main_.position = 0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  // Holds the main voice only; one-shots keep running in Advance.
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(const ClipRef& c, float volumeScale) {
  if (!c) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source (" + gameObject().name + ")");
    return;
  }
  AudioSystem::Get().Register(this);
  oneShots_.push_back({c, 0, volumeScale});
}

float AudioSource::time() const {
  if (!main_.clip || main_.clip->frequency() <= 0) return 0;
  return float(main_.position / main_.clip->frequency());
}

AudioSystem& AudioSystem::Get() {
  // Created on first use and never deleted, as the engine keeps the pointer.
  static AudioSystem* s = [] {
    auto* sys = new AudioSystem();
    Engine::Get().AddSystem(sys);
    return sys;
  }();
  return *s;
}

void AudioSystem::Register(AudioSource* s) {
  // A source listed twice would be stepped twice per block and play at double speed.
  for (auto& r : sources_)
    if (r.get() == s) return;
  sources_.push_back(Ref<AudioSource>(s));
}

int AudioSystem::AddOutput(Output o) {
  outputs_.push_back({nextOutput_, std::move(o)});
  return nextOutput_++;
}

void AudioSystem::RemoveOutput(int id) {
  outputs_.erase(std::remove_if(outputs_.begin(), outputs_.end(), [&](auto& p) { return p.first == id; }),
                 outputs_.end());
}

void AudioSystem::Reset() {
  sources_.clear();
  // Counting restarts from the present moment, so time already past is not mixed again. Outputs
  // stay attached.
  emittedSeconds_ = Time::unscaledTime;
  emittedFrames_ = 0;
  AudioListener::pause = false;
  AudioListener::volume = 1;
}

void AudioSystem::Render() {
  // Audio runs on the real clock: what is due since the last frame is mixed now.
  long long due = (long long)std::llround((Time::unscaledTime - emittedSeconds_) * kRate);
  // Subtracting running totals keeps rounding from adding up. Steps of 1/16 s are 2756.25 frames
  // each and give 2756, 2757, 2756 and 2756, exactly 11025 together.
  int frames = int(due - emittedFrames_);
  if (frames <= 0) return;
  emittedFrames_ = due;
  Advance(frames);
}

void AudioSystem::Advance(int frames) {
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](auto& r) { return !r; }), sources_.end());
  bool mixing = !outputs_.empty();
  if (mixing) block_.assign(size_t(frames) * kChannels, 0.f);
  MixBuffer out{block_.data(), frames, kChannels, kRate};
  // Moves one voice on and returns true when it is finished. An empty clip finishes at once, even
  // when looping, so fmod below never divides by zero.
  auto step = [&](AudioSource::Voice& v, float vol, bool loop) {
    if (!v.clip || v.clip->frames() == 0) return true;
    if (mixing && !AudioListener::pause) {
      MixResult r = MixVoice(*v.clip, v.position, vol * AudioListener::volume, loop, out);
      v.position = r.position;
      return r.playedOut;
    }
    // Converts output frames to clip frames: 735 at 44100 Hz move a 22050 Hz clip by 367.5.
    v.position += double(frames) * v.clip->frequency() / kRate;
    if (v.position >= v.clip->frames()) {
      if (!loop) return true;
      v.position = std::fmod(v.position, double(v.clip->frames()));
    }
    return false;
  };
  if (!AudioListener::pause) {
    for (auto& r : sources_) {
      AudioSource* s = r.get();
      if (!s->isActiveAndEnabled()) continue;
      float vol = s->mute ? 0.f : s->volume;
      if (s->playing_ && !s->paused_ && step(s->main_, vol, s->loop)) {
        s->playing_ = false;
        s->main_.position = 0;
      }
      auto& shots = s->oneShots_;
      shots.erase(std::remove_if(shots.begin(), shots.end(), [&](auto& v) { return step(v, vol * v.volume, false); }),
                  shots.end());
    }
  }
  // Outputs are called during a global pause too, with the block still all zeros, so their stream
  // keeps pace with the clock.
  if (mixing)
    for (auto& [id, o] : outputs_) o(block_.data(), frames);
}
