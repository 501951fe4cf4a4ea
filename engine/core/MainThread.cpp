#include "engine/core/MainThread.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {
std::mutex mu;
std::vector<std::function<void()>> queue;
std::condition_variable idle;
int working = 0;
}  // namespace

void MainThread::BeginWork() {
  std::lock_guard<std::mutex> g(mu);
  ++working;
}

void MainThread::EndWork() {
  std::lock_guard<std::mutex> g(mu);
  if (--working <= 0) {
    working = 0;
    idle.notify_all();
  }
}

void MainThread::WaitForWork() {
  std::unique_lock<std::mutex> g(mu);
  idle.wait(g, [] { return working == 0; });
}

void MainThread::Post(std::function<void()> fn) {
  std::lock_guard<std::mutex> g(mu);
  queue.push_back(std::move(fn));
}

void MainThread::Drain() {
  std::vector<std::function<void()>> now;
  {
    std::lock_guard<std::mutex> g(mu);
    now.swap(queue);
  }
  for (auto& fn : now) fn();
}

void MainThread::Clear() {
  std::lock_guard<std::mutex> g(mu);
  queue.clear();
}
