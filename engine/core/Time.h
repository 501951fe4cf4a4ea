#pragma once
// The frame clock. Game time stands still at timeScale 0; real time always moves.

struct Time {
  static inline float deltaTime = 0;          // real step (clamped) times timeScale
  static inline float unscaledDeltaTime = 0;
  static inline double time = 0;              // accumulated game time
  static inline double unscaledTime = 0;
  static inline double realtimeSinceStartup = 0;
  static inline float timeScale = 1;
  static inline float fixedDeltaTime = 0.02f;
  static inline float maximumDeltaTime = 1.f / 3.f;
  static inline double fixedTime = 0;
  static inline long frameCount = 0;
  static void Reset() {
    deltaTime = unscaledDeltaTime = 0;
    time = unscaledTime = realtimeSinceStartup = fixedTime = 0;
    timeScale = 1;
    fixedDeltaTime = 0.02f;
    frameCount = 0;
  }
};
