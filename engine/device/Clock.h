#pragma once
// The wall clock: UTC and local date and time of the device. In the window it is the system
// clock; headless (and in tests) it is a fixed start instant plus the real time since start, so
// every run reads the same times. `Move` sets the device's clock forward or back, as a player can.
// "Never" is an empty stamp: there is no minimum time point to subtract from.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;
using LocalTime = std::chrono::local_time<std::chrono::microseconds>;
using UtcStamp = std::optional<UtcTime>;
using LocalStamp = std::optional<LocalTime>;

class Clock {
 public:
  static UtcTime UtcNow();
  static LocalTime LocalNow();
  // later - earlier, in seconds.
  template <class T>
  static double SecondsBetween(T later, T earlier) {
    return std::chrono::duration<double>(later - earlier).count();
  }
  static std::string Text(UtcTime t);  // "2026-03-02 09:00:00Z"

  // The largest move the clock accepts either way (100 years).
  static constexpr double kMaxMoveSeconds = 100.0 * 365 * 24 * 3600;
  // Sets the device's clock forward (or back, for a negative value); false when out of range.
  static bool Move(double seconds);

  static void UseSystemClock();  // the window
  static void UseFixedStart();   // headless and tests (the default)
  // The headless local zone, as minutes east of UTC (0 unless set); the window uses the system's.
  static void SetZoneOffsetMinutes(int minutes);
  // Tests: a source of UTC time in place of the clock (moves still apply); empty restores it.
  static void Inject(std::function<UtcTime()> source);
  static void ResetForTests();

  static UtcTime FixedStart();
};
