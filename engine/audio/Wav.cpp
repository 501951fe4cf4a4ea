/*
 * Converts between clips and 16-bit PCM WAV bytes. Encoding checks its arguments, sizes the whole
 * string once, then writes the header and samples through a single advancing pointer. Decoding
 * first walks the chunks to locate fmt and data, validates the format, and only then creates a
 * clip and converts the samples. Decode reports a refusal as text, with an empty string meaning
 * success, and WavDecode turns that text into the caller's error and a null clip.
 */
#include "engine/audio/Wav.h"

#include <cmath>
#include <cstring>
#include <exception>

#include "engine/core/Log.h"

int16_t FloatToPcm16(float v) {
  // Tested first because NaN passes both clamps below, and converting it to an integer is
  // undefined.
  if (std::isnan(v)) return 0;
  if (v > 1.f) v = 1.f;
  if (v < -1.f) v = -1.f;
  return int16_t(v * 32767.f);
}

namespace {
// The Put helpers take the pointer by reference and move it on, so the order of the calls is the
// layout of the file.
void Put16(char*& p, uint16_t v) {
  *p++ = char(v & 0xff);
  *p++ = char(v >> 8);
}
void Put32(char*& p, uint32_t v) {
  for (int i = 0; i < 4; ++i) *p++ = char((v >> (8 * i)) & 0xff);
}
void PutTag(char*& p, const char* tag) {
  std::memcpy(p, tag, 4);
  p += 4;
}
// Values are built byte by byte, which works at odd addresses and on a host of either byte order.
uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
}  // namespace

std::string WavEncode16(const float* samples, int frames, int channels, int frequency) {
  auto fail = [](const std::string& why) {
    Log::Error("WavEncode16: " + why);
    return std::string();
  };
  if (channels < 1 || channels > kWavMaxChannels) {
    return fail("unsupported channel count " + std::to_string(channels));
  }
  if (frequency < 1 || frequency > kWavMaxFrequency) {
    return fail("unsupported sample rate " + std::to_string(frequency));
  }
  if (frames < 0) return fail("negative frame count");
  if (!samples && frames > 0) return fail("no samples given");
  // Widened before multiplying, since frames * channels can exceed an int.
  const uint64_t count = uint64_t(frames) * uint64_t(channels);
  const uint64_t dataBytes = count * 2;
  // The RIFF size field is 32 bits and counts what follows its own 8 bytes. 100 stereo frames make
  // 400 data bytes, a RIFF size of 436 and a file of 444 bytes.
  if (dataBytes + kWavHeaderBytes - 8 > UINT32_MAX) return fail("too long for a WAV file");

  std::string out(kWavHeaderBytes + size_t(dataBytes), '\0');
  char* p = out.data();
  PutTag(p, "RIFF");
  Put32(p, uint32_t(dataBytes + kWavHeaderBytes - 8));
  PutTag(p, "WAVE");
  PutTag(p, "fmt ");
  Put32(p, 16);
  Put16(p, 1);  // PCM
  Put16(p, uint16_t(channels));
  Put32(p, uint32_t(frequency));
  Put32(p, uint32_t(frequency) * uint32_t(channels) * 2);  // byte rate
  Put16(p, uint16_t(channels * 2));                        // block align
  Put16(p, 16);                                            // bits per sample
  PutTag(p, "data");
  Put32(p, uint32_t(dataBytes));
  for (uint64_t i = 0; i < count; ++i) Put16(p, uint16_t(FloatToPcm16(samples[i])));
  return out;
}

std::string WavEncode16(const AudioClip& clip) {
  return WavEncode16(clip.samples().data(), clip.frames(), clip.channels(), clip.frequency());
}

namespace {
struct Chunk {
  bool found = false;
  uint64_t offset = 0;  // first byte after the chunk header
  uint32_t size = 0;
};

// Unprintable bytes become '?', so a damaged id still gives a readable message.
std::string ChunkName(const unsigned char* id) {
  std::string s = "'";
  for (int i = 0; i < 4; ++i) s += (id[i] >= 0x20 && id[i] < 0x7f) ? char(id[i]) : '?';
  return s + "'";
}

// The decoder proper; returns the reason for refusing the file, or "" with *clip set.
std::string Decode(std::string_view bytes, const std::string& name, ClipRef* clip) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const uint64_t size = bytes.size();
  if (size == 0) return "file is empty";
  if (size > kWavMaxFileBytes) return "file is larger than 256 MiB";
  // The size test must come first: it keeps both comparisons, and the read of the RIFF size below,
  // inside the buffer.
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    return "not a RIFF/WAVE file";
  }
  // Summed in 64 bits, because a size field near the 32-bit maximum would otherwise wrap to a
  // small end.
  const uint64_t riffEnd = 8 + uint64_t(Get32(b + 4));
  const uint64_t end = riffEnd < size ? riffEnd : size;

  Chunk fmt, data;
  uint64_t pos = 12;
  while (pos < end) {
    if (pos + 8 > end) return "truncated chunk header";
    const unsigned char* id = b + pos;
    const uint32_t chunkSize = Get32(b + pos + 4);
    const uint64_t bodyEnd = pos + 8 + chunkSize;
    const bool isFmt = std::memcmp(id, "fmt ", 4) == 0;
    const bool isData = std::memcmp(id, "data", 4) == 0;
    // Checked against the real file before the body is used; later reads through fmt.offset and
    // data.offset rely on it.
    if (bodyEnd > size) {
      return (isData ? std::string("data") : ChunkName(id)) + " chunk runs past the end of the file";
    }
    if (bodyEnd > riffEnd) {
      return (isData ? std::string("data") : ChunkName(id)) + " chunk runs past the RIFF size";
    }
    if (isFmt || isData) {
      Chunk& c = isFmt ? fmt : data;
      if (c.found) return isFmt ? "more than one fmt chunk" : "more than one data chunk";
      c = {true, pos + 8, chunkSize};
    }
    // Chunks start on even offsets: one at 12 with a size of 3 ends at 23, and the next header is
    // at 24.
    pos = bodyEnd + (chunkSize & 1);
  }
  // The padded position may lie one byte past the file. A RIFF size that counts a missing final
  // pad byte therefore passes, while a larger shortfall is refused.
  if (riffEnd > size && pos < riffEnd) return "RIFF size runs past the end of the file";
  if (!fmt.found) return "no fmt chunk";
  if (fmt.size < 16) return "fmt chunk too short";
  const unsigned char* f = b + fmt.offset;
  const unsigned format = Get16(f);
  const unsigned channels = Get16(f + 2);
  const uint32_t rate = Get32(f + 4);
  const unsigned blockAlign = Get16(f + 12);
  const unsigned bits = Get16(f + 14);
  if (format != 1) return "unsupported format tag " + std::to_string(format) + " (only PCM)";
  if (bits != 16) return "unsupported sample size of " + std::to_string(bits) + " bits (only 16)";
  if (channels < 1 || channels > unsigned(kWavMaxChannels)) {
    return "unsupported channel count " + std::to_string(channels);
  }
  if (rate < 1 || rate > uint32_t(kWavMaxFrequency)) {
    return "unsupported sample rate " + std::to_string(rate);
  }
  // With channels at least 1, passing this also makes blockAlign nonzero, which the division by it
  // below needs.
  if (blockAlign != channels * 2) {
    return "block align " + std::to_string(blockAlign) + " does not match " +
           std::to_string(channels) + " channels of 16 bits";
  }
  if (!data.found) return "no data chunk";
  if (data.size % blockAlign != 0) {
    return "data size " + std::to_string(data.size) + " is not a whole number of frames";
  }

  // The file size limit keeps this within an int: 256 MiB holds fewer than 2^27 mono frames.
  const int frames = int(data.size / blockAlign);
  ClipRef c = AudioClip::Create(name, frames, int(channels), int(rate));
  if (!c) return "cannot create the clip";
  float* out = c->samples().data();
  const unsigned char* in = b + data.offset;
  const size_t count = data.size / 2;
  for (size_t i = 0; i < count; ++i) out[i] = Pcm16ToFloat(int16_t(Get16(in + 2 * i)));
  *clip = std::move(c);
  return "";
}
}  // namespace

ClipRef WavDecode(std::string_view bytes, const std::string& name, std::string* error) {
  ClipRef clip;
  std::string why;
  try {
    why = Decode(bytes, name, &clip);
  } catch (const std::exception&) {  // only allocation can throw here
    why = "out of memory";
    clip.reset();
  }
  if (error) *error = why;
  return why.empty() ? clip : nullptr;
}
