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

  // True on the thread that runs the frames: the one the program started on.
  static bool IsCurrent();
  // Debug builds: ends the program, naming `what`, when called on any other thread. For what
  // belongs to the main thread (the preferences store, the ad handlers...).
  static void Expect([[maybe_unused]] const char* what) {
#ifndef NDEBUG
    if (!IsCurrent()) UsedElsewhere(what);
#endif
  }

 private:
  [[noreturn]] static void UsedElsewhere(const char* what);
};
