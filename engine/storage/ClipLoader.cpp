#include "engine/storage/ClipLoader.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/MainThread.h"
#include "engine/storage/Files.h"

namespace {

std::string SizeText(size_t bytes) {
  constexpr size_t kMiB = size_t(1) << 20;
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// The loads waiting for the loader thread. The thread runs while there are any and ends when
// none is left; the next load starts it again.
struct Queue {
  std::mutex mu;
  std::deque<std::function<void()>> loads;
  bool running = false;
};
Queue& TheQueue() {
  static Queue* q = new Queue;  // never destroyed: the loader thread may still be ending at exit
  return *q;
}

void RunLoads() {
  Queue& q = TheQueue();
  for (;;) {
    std::function<void()> load;
    {
      std::lock_guard<std::mutex> g(q.mu);
      if (q.loads.empty()) {
        q.running = false;
        return;
      }
      load = std::move(q.loads.front());
      q.loads.pop_front();
    }
    load();
  }
}

}  // namespace

ClipRef WavReadFile(const std::string& path, const std::string& name, std::string* error, size_t maxBytes) {
  std::string bytes, err;
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return ClipRef();
  };
  maxBytes = std::min(maxBytes, kWavMaxFileBytes);
  const auto size = Files::FileSize(path);
  if (!size) return fail("no such file");
  if (*size > maxBytes) return fail("file is larger than " + SizeText(maxBytes));
  if (!Files::ReadAll(path, bytes, &err)) return fail(err);
  ClipRef clip = WavDecode(bytes, name, &err);
  if (!clip) return fail(err);
  return clip;
}

AsyncOp<ClipLoadResult> LoadLocalClip(const std::string& path, size_t maxBytes) {
  AsyncOp<ClipLoadResult> op;
  auto shared = op.shared;
  // Delivered on the main thread; the awaiting routine resumes in the same frame's routine pass.
  auto deliver = [shared](ClipLoadResult r) {
    MainThread::Post([shared, r = std::move(r)] {
      shared->result = r;
      shared->done = true;
    });
    MainThread::EndWork();
  };
  MainThread::BeginWork();
  Queue& q = TheQueue();
  std::unique_lock<std::mutex> g(q.mu);
  q.loads.push_back([deliver, path, maxBytes] {
    ClipLoadResult r;
    r.clip = WavReadFile(path, std::filesystem::path(path).stem().string(), &r.error, maxBytes);
    deliver(std::move(r));
  });
  if (q.running) return op;
  try {
    std::thread(RunLoads).detach();
    q.running = true;
  } catch (const std::system_error& e) {  // no thread can be started
    q.loads.clear();  // only this load: the queue was empty while no thread ran
    g.unlock();
    deliver({nullptr, path + ": cannot start loading: " + e.what()});
  }
  return op;
}
