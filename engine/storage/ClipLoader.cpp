#include "engine/storage/ClipLoader.h"

#include <filesystem>
#include <thread>

#include "engine/audio/Wav.h"
#include "engine/core/MainThread.h"
#include "engine/storage/Files.h"

AsyncOp<ClipLoadResult> LoadLocalClip(const std::string& path) {
  AsyncOp<ClipLoadResult> op;
  auto shared = op.shared;
  MainThread::BeginWork();
  std::thread([shared, path] {
    ClipLoadResult r;
    std::string bytes, err;
    auto size = Files::FileSize(path);
    if (!size) {
      r.error = path + ": no such file";
    } else if (*size > kWavMaxFileBytes) {
      r.error = path + ": the file is too large for a voice";
    } else if (!Files::ReadAll(path, bytes, &err)) {
      r.error = path + ": " + err;
    } else {
      std::string name = std::filesystem::path(path).stem().string();
      r.clip = WavDecode(bytes, name, &err);
      if (!r.clip) r.error = path + ": " + err;
    }
    // Delivered on the main thread; the awaiting routine resumes in the same frame's routine pass.
    MainThread::Post([shared, r] {
      shared->result = r;
      shared->done = true;
    });
    MainThread::EndWork();
  }).detach();
  return op;
}
