#pragma once
// 16-bit PCM WAV files: encoding a clip to bytes and decoding bytes to a clip.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

// What the encoder writes and the decoder reads.
constexpr int kWavMaxChannels = 8;
constexpr int kWavMaxFrequency = 384000;
constexpr size_t kWavMaxFileBytes = size_t(256) << 20;  // 256 MiB
constexpr size_t kWavHeaderBytes = 44;

// One float sample to 16-bit PCM: NaN is 0, the value is clamped to -1..1, scaled by 32767 and
// truncated toward zero (so 1 -> 32767, -1 -> -32767, 0.5 -> 16383).
int16_t FloatToPcm16(float v);
// One 16-bit PCM sample to float: divided by 32768 (so -32768 -> -1, 32767 -> 0.99997).
inline float Pcm16ToFloat(int16_t v) { return float(v) / 32768.f; }

// A whole WAV file: the 44-byte RIFF/WAVE header (PCM, 16 bits) and the interleaved samples in
// little-endian order. `samples` holds frames * channels floats. Returns "" and logs an error
// when channels is outside 1..kWavMaxChannels, frequency outside 1..kWavMaxFrequency, frames is
// negative, or the data would not fit in a WAV file.
std::string WavEncode16(const float* samples, int frames, int channels, int frequency);
std::string WavEncode16(const AudioClip& clip);

// Reads a 16-bit PCM WAV file. Returns the clip, or nullptr with a short reason in *error
// (when error is not null). Never throws and never reads outside `bytes`.
// Accepted: a RIFF/WAVE file no larger than kWavMaxFileBytes whose chunks all lie inside the
// file and the RIFF size, holding one "fmt " chunk (16 bytes or more: format 1, 1..8 channels,
// rate 1..384000, 16 bits, block align channels * 2) and one "data" chunk whose size is a whole
// number of frames. Other chunks are skipped; a chunk of odd size is followed by one pad byte,
// which may be missing at the very end of the file. An empty data chunk gives a clip of 0
// frames. Bytes after the end given by the RIFF size are ignored.
ClipRef WavDecode(std::string_view bytes, const std::string& name, std::string* error);
