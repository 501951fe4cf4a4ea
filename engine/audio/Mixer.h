#pragma once
// The mixing core: adds one playing clip into an output buffer, and records mixed output.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

// An interleaved float buffer at the output's channel count and rate. Mixing adds into it.
struct MixBuffer {
  float* samples = nullptr;  // frames * channels floats
  int frames = 0;
  int channels = 0;
  int frequency = 0;
};

// How clip frames are picked when the clip's rate differs from the output's.
enum class Resample { Nearest, Linear };

struct MixResult {
  double position = 0;     // in clip frames, fractional when resampling
  bool playedOut = false;  // a one-shot clip reached its end
};

// Adds `clip` from `position` (in clip frames) into `out`, scaled by `volume`, stepping
// clip.frequency() / out.frequency clip frames per output frame. Channels: equal counts map one
// to one; a mono output gets the average of the clip's channels; otherwise output channel c
// plays clip channel c % clip.channels() (a mono clip is heard at full level on every channel).
// A looping clip wraps around and never plays out; a one-shot clip stops at its last frame,
// leaves the rest of the buffer alone and returns its length with playedOut set (also when it
// ends exactly at the buffer's end). Linear resampling holds the last frame at a one-shot end.
// A position that is negative or not finite starts at 0; a NaN volume is silence. An invalid
// buffer (null, no frames, channels or frequency below 1) is left alone and the position kept.
// An empty clip adds nothing and plays out unless it loops.
MixResult MixVoice(const AudioClip& clip, double position, float volume, bool loop,
                   const MixBuffer& out, Resample mode = Resample::Linear);

// Collects mixed output and writes it as a 16-bit WAV file.
class WavRecorder {
 public:
  WavRecorder(int channels, int frequency) : channels_(channels), frequency_(frequency) {}

  // Appends `frames` interleaved frames of the recorder's channel count.
  void Append(const float* samples, int frames);
  void Clear() { samples_.clear(); }

  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int frames() const { return channels_ > 0 ? int(samples_.size() / size_t(channels_)) : 0; }
  const std::vector<float>& samples() const { return samples_; }

  // The WAV bytes of everything appended ("" with an error logged when it cannot be encoded).
  std::string Encode() const;
  // Writes Encode() to `path` through a temporary file renamed over it, so a failed write
  // leaves any earlier file whole. False (and an error logged) on failure.
  bool WriteFile(const std::string& path) const;

 private:
  int channels_;
  int frequency_;
  std::vector<float> samples_;
};
