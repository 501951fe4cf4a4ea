/*
 * Save first checks that the clip fits the header's fields, then builds the whole file in one
 * string and hands it over in a single atomic write. The header comes last because its RIFF size
 * is taken from the finished string. Each failure leaves through one lambda that passes the reason
 * on.
 */
#include "Scripts/SaveWav.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "engine/storage/Files.h"

namespace {

// Low byte first by shifting, whatever the machine's own byte order: 0x1234 is stored as 34 12.
void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char(v >> 8);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
// Takes four-letter tags; the literal's closing zero is not copied.
void PutText(std::string& b, size_t at, const char (&text)[5]) { b.replace(at, 4, text, 4); }

// -1..1 scaled by 32767 in single precision and truncated toward zero. Values outside the
// range are held at its ends and NaN is silence, so nothing wraps round.
int16_t ToPcm16(float v) {
  if (std::isnan(v)) return 0;
  if (v > 1.f) v = 1.f;
  if (v < -1.f) v = -1.f;
  // 0.5 gives 16383 and -1 gives -32767, so -32768 is never produced.
  return int16_t(v * 32767.f);
}

}  // namespace

std::string SaveWav::CreateEmpty(size_t dataBytes) {
  std::string file;
  // Room for the samples too, so appending them does not reallocate.
  file.reserve(kHeaderSize + dataBytes);
  file.assign(kHeaderSize, '\0');
  return file;
}

void SaveWav::ConvertAndWrite(std::string& file, const AudioClip& clip) {
  // Every channel's value of every frame, in the clip's interleaved order.
  const auto& samples = clip.samples();
  const size_t at = file.size();
  file.resize(at + samples.size() * 2);
  char* out = file.data() + at;
  for (float v : samples) {
    const uint16_t s = uint16_t(ToPcm16(v));
    *out++ = char(s & 0xFF);
    *out++ = char(s >> 8);
  }
}

void SaveWav::WriteHeader(std::string& file, const AudioClip& clip) {
  const uint32_t channels = uint32_t(clip.channels());
  const uint32_t frequency = uint32_t(clip.frequency());
  const uint32_t frames = uint32_t(clip.frames());
  PutText(file, 0, "RIFF");
  // The RIFF size leaves out the tag and this field, 8 bytes: 100 bytes of samples give 144 - 8 =
  // 136.
  Put32(file, 4, uint32_t(file.size() - 8));
  PutText(file, 8, "WAVE");
  PutText(file, 12, "fmt ");
  Put32(file, 16, 16);
  Put16(file, 20, 1);  // PCM
  Put16(file, 22, uint16_t(channels));
  Put32(file, 24, frequency);
  Put32(file, 28, frequency * channels * 2);
  Put16(file, 32, uint16_t(channels * 2));
  Put16(file, 34, 16);
  PutText(file, 36, "data");
  Put32(file, 40, frames * channels * 2);
}

bool SaveWav::Save(const std::string& filename, const ClipRef& clip, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!clip) return fail("no clip to write to " + filename);
  // The header keeps the channel count in 16 bits and the byte rate in a signed 32-bit field.
  const int64_t byteRate = int64_t(clip->frequency()) * clip->channels() * 2;
  // The product was formed in 64 bits, so an oversized rate is seen here rather than wrapped.
  if (clip->channels() > 0xFFFF || byteRate > std::numeric_limits<int32_t>::max())
    return fail("the clip " + clip->name + " cannot be described by a WAV header");
  const size_t dataBytes = clip->samples().size() * 2;
  // The header size is taken off the limit, so no sum can overflow.
  if (dataBytes > size_t(std::numeric_limits<int32_t>::max()) - kHeaderSize)
    return fail("the clip " + clip->name + " is too long for a WAV file");

  std::string err;
  const std::string folder = std::filesystem::path(filename).parent_path().string();
  // A bare file name has no parent folder, so there is nothing to create.
  if (!folder.empty() && !Files::CreateDirectories(folder, &err)) return fail(err);

  std::string file = CreateEmpty(dataBytes);
  ConvertAndWrite(file, *clip);
  WriteHeader(file, *clip);
  if (!Files::WriteAtomic(filename, file, &err)) return fail(err);
  return true;
}
