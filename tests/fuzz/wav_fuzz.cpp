// Fuzz target for the WAV decoder: any input is either a clip that holds together or an error
// text, never a crash, a hang or a read outside the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/audio/Wav.h"
#include "engine/core/Log.h"

namespace {
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "wav_fuzz: %s\n", what);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    Log::SetStderr(false);
    return true;
  }();
  (void)quiet;

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  ClipRef clip = WavDecode(bytes, "fuzz", &error);
  if (!clip) {
    if (error.empty()) Fail("refused without a reason");
    return 0;
  }
  if (!error.empty()) Fail("a clip and an error");
  const auto& s = clip->samples();
  if (clip->channels() < 1 || clip->channels() > kWavMaxChannels) Fail("channel count");
  if (clip->frequency() < 1 || clip->frequency() > kWavMaxFrequency) Fail("sample rate");
  if (s.size() != size_t(clip->frames()) * size_t(clip->channels())) Fail("sample count");
  if (kWavHeaderBytes + 2 * s.size() > size) Fail("more samples than the input holds");
  for (float v : s) {
    if (!(v >= -1.f && v < 1.f)) Fail("sample out of range");
  }

  // What we write from a decoded clip reads back with the same shape.
  ClipRef again = WavDecode(WavEncode16(*clip), "again", &error);
  if (!again) Fail("re-encoded clip refused");
  if (again->frames() != clip->frames() || again->channels() != clip->channels() ||
      again->frequency() != clip->frequency()) {
    Fail("re-encoded clip changed shape");
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (again->samples()[i] != Pcm16ToFloat(FloatToPcm16(s[i]))) Fail("re-encoded sample");
  }
  return 0;
}
