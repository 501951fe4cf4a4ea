#pragma once
// Loads a local WAV file into a clip off the main thread; a routine awaits the result.
//
//   auto result = co_await LoadLocalClip(path);
//   if (!result.clip) Log::Error("Load failed: " + result.error);
//
// Loads are done one after another on one loader thread, in the order they were asked for: a
// load holds a file's bytes and its decoded samples (3 bytes of memory for each byte of a 16-bit
// file) only while it runs, so a start that loads many files needs that for one file at a time
// beside the clips already loaded, however many it asks for at once.
#include <cstddef>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Wav.h"
#include "engine/core/Routine.h"

struct ClipLoadResult {
  ClipRef clip;       // set on success
  std::string error;  // set on failure
};

// A file larger than maxBytes is refused by its size before it is read.
AsyncOp<ClipLoadResult> LoadLocalClip(const std::string& path, size_t maxBytes = kWavMaxFileBytes);

// The same read, done now on the calling thread (any thread): the WAV file at path as a clip
// named `name`. A file larger than maxBytes (at most kWavMaxFileBytes) is refused before it is
// read. On failure returns nullptr with "<path>: <reason>" in *error (when error is not null).
ClipRef WavReadFile(const std::string& path, const std::string& name, std::string* error,
                    size_t maxBytes = kWavMaxFileBytes);
