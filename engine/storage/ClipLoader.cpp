#include "engine/storage/ClipLoader.h"

#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/audio/Wav.h"
#include "engine/core/MainThread.h"
#include "engine/storage/Files.h"

ClipRef WavReadFile(const std::string& path, const std::string& name, std::string* error) {
  std::string bytes, err;
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return ClipRef();
  };
  const auto size = Files::FileSize(path);
  if (!size) return fail("no such file");
  if (*size > kWavMaxFileBytes) return fail("file is larger than 256 MiB");
  if (!Files::ReadAll(path, bytes, &err)) return fail(err);
  ClipRef clip = WavDecode(bytes, name, &err);
  if (!clip) return fail(err);
  return clip;
}

AsyncOp<ClipLoadResult> LoadLocalClip(const std::string& path) {
  AsyncOp<ClipLoadResult> op;
  auto shared = op.shared;
  // Delivered on the main thread; the awaiting routine resumes in the same frame's routine pass.
  auto deliver = [shared](ClipLoadResult r) {
    MainThread::Post([shared, r = std::move(r)] {
      shared->result = r;
      shared->done = true;
    });
  };
  MainThread::BeginWork();
  try {
    std::thread([deliver, path] {
      ClipLoadResult r;
      r.clip = WavReadFile(path, std::filesystem::path(path).stem().string(), &r.error);
      deliver(std::move(r));
      MainThread::EndWork();
    }).detach();
  } catch (const std::system_error& e) {  // no thread can be started
    deliver({nullptr, path + ": cannot start loading: " + e.what()});
    MainThread::EndWork();
  }
  return op;
}
