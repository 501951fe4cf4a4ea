#include "engine/core/MainThread.h"

#include <mutex>
#include <vector>

namespace {
std::mutex mu;
std::vector<std::function<void()>> queue;
}  // namespace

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
