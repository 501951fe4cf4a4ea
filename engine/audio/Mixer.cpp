/*
 * Mixes a clip into an interleaved buffer from a fractional read position, and turns collected
 * output into a WAV file. MixVoice keeps no state: the caller passes a position in and gets the
 * next one back, so a voice carries on across buffers when each result feeds the following call.
 * WavRecorder gathers blocks through Append, Encode hands them to WavEncode16, and WriteFile
 * stores those bytes.
 */
#include "engine/audio/Mixer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/audio/Wav.h"
#include "engine/core/Log.h"

MixResult MixVoice(const AudioClip& clip, double position, float volume, bool loop,
                   const MixBuffer& out, Resample mode) {
  if (!out.samples || out.frames < 1 || out.channels < 1 || out.frequency < 1) {
    return {position, false};
  }
  const int frames = clip.frames();
  if (frames == 0) return {0, !loop};
  if (!std::isfinite(position) || position < 0) position = 0;
  if (position >= frames) {
    if (!loop) return {double(frames), true};
    position = std::fmod(position, double(frames));
  }
  if (std::isnan(volume)) volume = 0;

  const int cc = clip.channels();
  const int oc = out.channels;
  const float* src = clip.samples().data();
  // A 22050 Hz clip in a 44100 Hz output steps 0.5, so a clip frame lasts two output frames.
  const double step = double(clip.frequency()) / double(out.frequency);
  const bool linear = mode == Resample::Linear;
  double p = position;
  float* dst = out.samples;
  for (int i = 0; i < out.frames; ++i, dst += oc) {
    // The two clip frames around p and the weight of the second.
    int i0 = int(p);
    float t = float(p - i0);
    if (!linear) {
      // Rounds half up: p = 2.5 picks frame 3. Rounding past the last frame wraps or holds.
      if (t >= 0.5f) ++i0;
      t = 0;
      if (i0 >= frames) i0 = loop ? 0 : frames - 1;
    }
    int i1 = i0 + 1 < frames ? i0 + 1 : (loop ? 0 : i0);
    const float* a = src + size_t(i0) * size_t(cc);
    const float* b = src + size_t(i1) * size_t(cc);
    if (oc == 1 && cc > 1) {
      float sum = 0;
      for (int c = 0; c < cc; ++c) sum += a[c] + (b[c] - a[c]) * t;
      dst[0] += sum / float(cc) * volume;
    } else {
      for (int c = 0; c < oc; ++c) {
        const int sc = c % cc;
        dst[c] += (a[sc] + (b[sc] - a[sc]) * t) * volume;
      }
    }
    p += step;
    if (p >= frames) {
      if (!loop) return {double(frames), true};
      // Keeps the overshoot so the loop stays in time, even when one step exceeds the clip: with
      // 10 frames, 10.25 continues at 0.25.
      p = std::fmod(p, double(frames));
    }
  }
  return {p, false};
}

void WavRecorder::Append(const float* samples, int frames) {
  if (!samples || frames < 1 || channels_ < 1) return;
  samples_.insert(samples_.end(), samples, samples + size_t(frames) * size_t(channels_));
}

std::string WavRecorder::Encode() const {
  return WavEncode16(samples_.data(), frames(), channels_, frequency_);
}

bool WavRecorder::WriteFile(const std::string& path) const {
  const std::string bytes = Encode();
  if (bytes.empty()) {
    Log::Error("WavRecorder: nothing written to '" + path + "'");
    return false;
  }
  const std::string temp = path + ".part";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered, so a full disk shows in the test below, before the
    // rename replaces the earlier file.
    f.close();
    if (!f) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      Log::Error("WavRecorder: cannot write '" + path + "'");
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    Log::Error("WavRecorder: cannot write '" + path + "': " + ec.message());
    return false;
  }
  return true;
}
