#pragma once
// Writes a clip as a voice file: a RIFF/WAVE file with the 44-byte header and 16-bit PCM
// samples, little-endian. The file is written under a temporary name in its folder and renamed
// into place, so a failed write leaves nothing behind and an existing file stays whole.
#include <cstddef>
#include <string>

#include "engine/audio/AudioClip.h"

class SaveWav {
 public:
  SaveWav() = delete;

  static constexpr size_t kHeaderSize = 44;

  // Writes clip at filename (a full path, used as given), creating the folder when needed.
  // On failure returns false with the reason in *error (when given); nothing is left at
  // filename that was not there before.
  static bool Save(const std::string& filename, const ClipRef& clip, std::string* error = nullptr);

 private:
  // The file's bytes are assembled in memory: 44 zero bytes standing in for the header, the
  // samples, then the header written over the placeholder.
  static std::string CreateEmpty(size_t dataBytes);
  static void ConvertAndWrite(std::string& file, const AudioClip& clip);
  static void WriteHeader(std::string& file, const AudioClip& clip);
};
