/*
 * Builds clips of interleaved float samples and copies blocks in and out of them. Both factories
 * pass the same shape check first, so a clip that exists has at least one channel, a positive rate
 * and a bounded size. A deferred clip holds only its length and maker until the first access to
 * its samples, which runs the maker under a once flag. Reads and writes share one range check that
 * refuses a bad request whole.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace {
// Logs why a clip of that shape cannot be made; false when it can.
bool Refused(const std::string& name, int frames, int channels, int frequency) {
  auto fail = [&](const std::string& why) {
    Log::Error("AudioClip.Create '" + name + "': " + why);
    return true;
  };
  if (frames < 0) return fail("frames must not be negative (got " + std::to_string(frames) + ")");
  if (channels < 1) return fail("channels must be 1 or more (got " + std::to_string(channels) + ")");
  if (frequency < 1) {
    return fail("frequency must be 1 or more (got " + std::to_string(frequency) + ")");
  }
  // Widened before multiplying, since the product of two ints could overflow before the limit is
  // tested.
  size_t count = size_t(frames) * size_t(channels);
  if (count > AudioClip::kMaxSamples) return fail("clip too large (" + std::to_string(count) + " samples)");
  return false;
}
}  // namespace

ClipRef AudioClip::Create(std::string name, int frames, int channels, int frequency) {
  if (Refused(name, frames, channels, frequency)) return nullptr;
  return std::make_shared<AudioClip>(Key(), std::move(name), channels, frequency, size_t(frames) * size_t(channels));
}

ClipRef AudioClip::CreateDeferred(std::string name, int frames, int channels, int frequency,
                                  std::function<std::vector<float>()> make) {
  if (!make) return Create(std::move(name), frames, channels, frequency);
  if (Refused(name, frames, channels, frequency)) return nullptr;
  ClipRef c = std::make_shared<AudioClip>(Key(), std::move(name), channels, frequency, 0);
  c->deferred_ = size_t(frames) * size_t(channels);
  c->make_ = std::move(make);
  // Set last, once length and maker are in place, because a set flag sends readers to both.
  c->pending_.store(true, std::memory_order_release);
  return c;
}

void AudioClip::MakeNow() const {
  std::vector<float> s = make_();
  s.resize(deferred_, 0.f);
  // The samples must be stored before the flag is cleared: a thread that sees it false skips the
  // once flag and reads them directly.
  samples_ = std::move(s);
  pending_.store(false, std::memory_order_release);
  make_ = nullptr;
}

// The constructor is public for make_shared, but Key is private, which leaves creation to the
// checked factories.
AudioClip::AudioClip(Key, std::string name_, int channels, int frequency, size_t samples)
    : name(std::move(name_)), channels_(channels), frequency_(frequency), samples_(samples, 0.f) {}

bool AudioClip::CheckRange(const char* what, const void* ptr, size_t count, int offsetFrames) const {
  Make();
  const size_t total = samples_.size();
  std::string why;
  if (offsetFrames < 0 || offsetFrames > frames()) {
    why = "offset " + std::to_string(offsetFrames) + " is outside the clip's " +
          std::to_string(frames()) + " frames";
  } else if (count > total - size_t(offsetFrames) * size_t(channels_)) {
    // The offset test above keeps this subtraction from wrapping below zero. A stereo clip of 100
    // frames holds 200 samples, so offset 90 leaves room for 20.
    why = std::to_string(count) + " samples at frame " + std::to_string(offsetFrames) +
          " run past the clip's " + std::to_string(total) + " samples";
  } else if (!ptr && count > 0) {
    why = "no buffer given";
  } else {
    return true;
  }
  Log::Warning("AudioClip '" + name + "': " + what + " refused: " + why);
  return false;
}

bool AudioClip::GetData(float* out, size_t count, int offsetFrames) const {
  if (!CheckRange("GetData", out, count, offsetFrames)) return false;
  const float* from = samples_.data() + size_t(offsetFrames) * size_t(channels_);
  std::copy(from, from + count, out);
  return true;
}

bool AudioClip::SetData(const float* data, size_t count, int offsetFrames) {
  if (!CheckRange("SetData", data, count, offsetFrames)) return false;
  std::copy(data, data + count, samples_.data() + size_t(offsetFrames) * size_t(channels_));
  return true;
}
