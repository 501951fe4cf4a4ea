#include "engine/core/MainThread.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {
struct Shared {
  std::mutex mu;
  std::vector<std::function<void()>> queue;
  std::condition_variable idle;
  int working = 0;
};
// Never destroyed: a detached worker may still post while the program exits, after the
// static destructors have run.
Shared& S() {
  static Shared* s = new Shared;
  return *s;
}
// Set while the program starts, before main and before any thread of its own.
const std::thread::id kMainThread = std::this_thread::get_id();
}  // namespace

bool MainThread::IsCurrent() { return std::this_thread::get_id() == kMainThread; }

void MainThread::UsedElsewhere(const char* what) {
  std::fprintf(stderr, "%s belongs to the main thread and was used on another one\n", what);
  std::abort();
}

void MainThread::BeginWork() {
  std::lock_guard<std::mutex> g(S().mu);
  ++S().working;
}

void MainThread::EndWork() {
  std::lock_guard<std::mutex> g(S().mu);
  if (--S().working <= 0) {
    S().working = 0;
    S().idle.notify_all();
  }
}

void MainThread::WaitForWork() {
  std::unique_lock<std::mutex> g(S().mu);
  S().idle.wait(g, [] { return S().working == 0; });
}

void MainThread::Post(std::function<void()> fn) {
  std::lock_guard<std::mutex> g(S().mu);
  S().queue.push_back(std::move(fn));
}

void MainThread::Drain() {
  Expect("MainThread::Drain");
  std::vector<std::function<void()>> now;
  {
    std::lock_guard<std::mutex> g(S().mu);
    now.swap(S().queue);
  }
  for (auto& fn : now) fn();
}

void MainThread::Clear() {
  std::lock_guard<std::mutex> g(S().mu);
  S().queue.clear();
}
