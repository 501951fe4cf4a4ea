#pragma once
// Work that other threads hand to the main thread; drained in order early in every frame.
#include <functional>

class MainThread {
 public:
  static void Post(std::function<void()> fn);  // any thread
  static void Drain();                         // main thread, once a frame
  static void Clear();

  // Work under way on other threads that will post its result. A headless run waits for it
  // before each frame, so that what finishes "soon" finishes in the same frame every run.
  static void BeginWork();
  static void EndWork();  // after the result has been posted
  static void WaitForWork();
};
