#pragma once
// A clip of sound: interleaved float samples with a channel count and a sample rate.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AudioClip;
// Clips are shared by whoever plays, records or loads them.
using ClipRef = std::shared_ptr<AudioClip>;

class AudioClip {
  struct Key {
    explicit Key() = default;
  };

 public:
  // The largest clip Create accepts, in samples (frames * channels): 1 GiB of floats.
  static constexpr size_t kMaxSamples = size_t(1) << 28;

  // A silent clip. Returns nullptr (and logs an error) when frames < 0, channels < 1,
  // frequency < 1 or the clip would exceed kMaxSamples.
  static ClipRef Create(std::string name, int frames, int channels, int frequency);
  // A clip of that shape whose samples `make` gives the first time they are needed (samples(),
  // GetData, SetData): until then it keeps no memory for them, and one never played costs
  // nothing. What make gives is cut or padded with silence to the clip's length. The same
  // refusals as Create.
  static ClipRef CreateDeferred(std::string name, int frames, int channels, int frequency,
                                std::function<std::vector<float>()> make);

  AudioClip(Key, std::string name, int channels, int frequency, size_t samples);

  std::string name;

  // Frames are what the engine's API calls "samples": one value per channel each.
  int frames() const {
    return int((pending_.load(std::memory_order_acquire) ? deferred_ : samples_.size()) / size_t(channels_));
  }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  float length() const { return float(frames()) / float(frequency_); }  // seconds

  // Copy `count` floats out of / into the clip, starting at the first sample of frame
  // `offsetFrames`. A request that does not fit inside the clip (negative offset, offset past
  // the end, count running past the last sample, null pointer with count > 0) is refused as a
  // whole: nothing is copied, a warning is logged and the result is false. count need not be a
  // whole number of frames.
  bool GetData(float* out, size_t count, int offsetFrames) const;
  bool SetData(const float* data, size_t count, int offsetFrames);

  // The interleaved samples, for the engine's own mixing and recording. frames() follows the
  // vector's size, so resizing it keeps every accessor in bounds.
  std::vector<float>& samples() {
    Make();
    return samples_;
  }
  const std::vector<float>& samples() const {
    Make();
    return samples_;
  }

 private:
  bool CheckRange(const char* what, const void* ptr, size_t count, int offsetFrames) const;
  void Make() const {
    if (pending_.load(std::memory_order_acquire)) std::call_once(made_, [this] { MakeNow(); });
  }
  void MakeNow() const;

  int channels_;
  int frequency_;
  mutable std::vector<float> samples_;
  // A deferred clip: its maker, its length in samples and whether the maker is still to run.
  mutable std::function<std::vector<float>()> make_;
  size_t deferred_ = 0;
  mutable std::atomic<bool> pending_{false};
  mutable std::once_flag made_;
};
