#pragma once
// Loads a local WAV file into a clip off the main thread; a routine awaits the result.
//
//   auto result = co_await LoadLocalClip(path);
//   if (!result.clip) Log::Error("Load failed: " + result.error);
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Routine.h"

struct ClipLoadResult {
  ClipRef clip;       // set on success
  std::string error;  // set on failure
};

AsyncOp<ClipLoadResult> LoadLocalClip(const std::string& path);

// The same read, done now on the calling thread (any thread): the WAV file at path as a clip
// named `name`. A file larger than kWavMaxFileBytes is refused before it is read. On failure
// returns nullptr with "<path>: <reason>" in *error (when error is not null).
ClipRef WavReadFile(const std::string& path, const std::string& name, std::string* error);
