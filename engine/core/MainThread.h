#pragma once
// Work that other threads hand to the main thread; drained in order early in every frame.
#include <functional>

class MainThread {
 public:
  static void Post(std::function<void()> fn);  // any thread
  static void Drain();                         // main thread, once a frame
  static void Clear();
};
