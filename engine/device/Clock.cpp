/*
 * Works out UTC as a source time plus the shift that Move has built up. The source is the injected
 * function if there is one, else the system clock if switched on, else the fixed start advanced by
 * realtimeSinceStartup. Local time is derived from the shifted UTC, so a move affects both.
 */
#include "engine/device/Clock.h"

#include <cmath>
#include <ctime>
#include <cstdio>

#include "engine/core/Time.h"

namespace {
using namespace std::chrono;

bool systemClock = false;
microseconds moved{0};
minutes zoneOffset{0};
std::function<UtcTime()> injected;

microseconds FromSeconds(double s) { return duration_cast<microseconds>(duration<double>(s)); }

UtcTime Source() {
  if (injected) return injected();
  if (systemClock) return time_point_cast<microseconds>(system_clock::now());
  return Clock::FixedStart() + FromSeconds(Time::realtimeSinceStartup);
}

// The system's offset from UTC at `t` (daylight saving included).
seconds SystemOffset(UtcTime t) {
  std::time_t tt = system_clock::to_time_t(time_point_cast<system_clock::duration>(t));
  std::tm local{};
  if (!localtime_r(&tt, &local)) return seconds{0};
  return seconds{local.tm_gmtoff};
}
}  // namespace

UtcTime Clock::FixedStart() { return sys_days{year{2026} / March / 2} + hours{9}; }

UtcTime Clock::UtcNow() { return Source() + moved; }

LocalTime Clock::LocalNow() {
  UtcTime utc = UtcNow();
  // The offset is looked up at the shifted instant, so a move past a daylight saving change gets
  // the new offset. An injected source uses zoneOffset even with the system clock on.
  microseconds offset = systemClock && !injected ? duration_cast<microseconds>(SystemOffset(utc)) : zoneOffset;
  return LocalTime{utc.time_since_epoch() + offset};
}

std::string Clock::Text(UtcTime t) {
  // Rounding down keeps the time of day positive before 1970 as well.
  auto day = floor<days>(t);
  year_month_day ymd{day};
  hh_mm_ss<seconds> hms{floor<seconds>(t - day)};
  char buf[100];  // room for any value of every field, so nothing is ever cut
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02lld:%02lld:%02lldZ", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()), (long long)hms.hours().count(), (long long)hms.minutes().count(),
                (long long)hms.seconds().count());
  return buf;
}

bool Clock::Move(double s) {
  if (!std::isfinite(s) || std::fabs(s) > kMaxMoveSeconds) return false;
  microseconds next = moved + FromSeconds(s);
  // The total is limited too: after 60 years forward, another 60 is refused and the shift stays at
  // 60.
  if (abs(next) > FromSeconds(kMaxMoveSeconds)) return false;
  moved = next;
  return true;
}

void Clock::UseSystemClock() { systemClock = true; }
void Clock::UseFixedStart() { systemClock = false; }
void Clock::SetZoneOffsetMinutes(int m) { zoneOffset = minutes{m}; }
void Clock::Inject(std::function<UtcTime()> source) { injected = std::move(source); }
void Clock::ResetForTests() {
  systemClock = false;
  moved = microseconds{0};
  zoneOffset = minutes{0};
  injected = nullptr;
}
