// The wall clock: repeatable headless times, moves of the device's clock, local zones, injection.
#include "engine/device/Clock.h"

#include <cstdlib>
#include <ctime>

#include "support/World.h"

using namespace std::chrono;

using ClockTest = WorldTest;

// The exact comparison has to come first, while no real time has passed since the world was set
// up; after two seconds of frames only the near comparison can hold, because elapsed time is a sum
// of frame lengths.
TEST_F(ClockTest, HeadlessClockIsTheFixedStartPlusRealTime) {
  EXPECT_EQ(Clock::UtcNow(), Clock::FixedStart());
  Seconds(2.0);
  EXPECT_NEAR(Clock::SecondsBetween(Clock::UtcNow(), Clock::FixedStart()), Time::realtimeSinceStartup, 1e-6);
  EXPECT_EQ(Clock::Text(Clock::FixedStart()), "2026-03-02 09:00:00Z");
}

TEST_F(ClockTest, MovingTheClockLeavesGameTimeAlone) {
  Frames(10);
  const double game = Time::time, real = Time::realtimeSinceStartup;
  const UtcTime before = Clock::UtcNow();
  ASSERT_TRUE(Clock::Move(14400));
  EXPECT_DOUBLE_EQ(Clock::SecondsBetween(Clock::UtcNow(), before), 14400.0);
  // LocalTime is built from the raw UTC count, so the difference is 14400 only while the zone
  // offset is zero.
  EXPECT_DOUBLE_EQ(Clock::SecondsBetween(Clock::LocalNow(), LocalTime{before.time_since_epoch()}), 14400.0);
  EXPECT_EQ(Time::time, game);
  EXPECT_EQ(Time::realtimeSinceStartup, real);
  ASSERT_TRUE(Clock::Move(-20000));  // set back
  // Moves add up: 14400 - 20000 = -5600, measured from the reading taken before the first move.
  EXPECT_DOUBLE_EQ(Clock::SecondsBetween(Clock::UtcNow(), before), -5600.0);
}

TEST_F(ClockTest, MovesOutOfRangeAreRefusedAndChangeNothing) {
  const UtcTime before = Clock::UtcNow();
  // NaN compares false with every bound, so a check that only asks "too large or too small" would
  // let it through.
  for (double bad : {Clock::kMaxMoveSeconds * 2, -Clock::kMaxMoveSeconds * 2, std::nan(""), HUGE_VAL})
    EXPECT_FALSE(Clock::Move(bad)) << bad;
  // The limit itself is accepted, and this also shows that the refused moves above left no trace
  // in the running sum.
  ASSERT_TRUE(Clock::Move(Clock::kMaxMoveSeconds));
  EXPECT_FALSE(Clock::Move(1.0)) << "the sum of moves is bounded too";
  EXPECT_DOUBLE_EQ(Clock::SecondsBetween(Clock::UtcNow(), before), Clock::kMaxMoveSeconds);
}

TEST_F(ClockTest, LocalTimeFollowsTheZoneAndUtcDoesNot) {
  const UtcTime utc = Clock::UtcNow();
  Clock::SetZoneOffsetMinutes(-300);
  EXPECT_EQ(Clock::UtcNow(), utc);
  // SecondsBetween is first minus second, so with UTC first a zone 300 minutes behind gives
  // +18000.
  EXPECT_DOUBLE_EQ(Clock::SecondsBetween(LocalTime{utc.time_since_epoch()}, Clock::LocalNow()), 300 * 60.0);
}

TEST_F(ClockTest, AnInjectedSourceStandsInAndMovesStillApply) {
  UtcTime now = Clock::FixedStart() + hours{1};
  // The source captures now by reference, so changing the variable changes the clock; it must be
  // taken out before now goes out of scope.
  Clock::Inject([&] { return now; });
  EXPECT_EQ(Clock::UtcNow(), now);
  now += seconds{15};
  EXPECT_EQ(Clock::UtcNow(), now);
  Clock::Move(1);
  EXPECT_EQ(Clock::UtcNow(), now + seconds{1});
  Clock::Inject(nullptr);
  // The earlier move outlives the injected source, so +1 needs this -1 before the clock is back at
  // its start.
  Clock::Move(-1);
  EXPECT_EQ(Clock::UtcNow(), Clock::FixedStart());
}

TEST_F(ClockTest, TheWindowReadsTheSystemClock) {
  Clock::UseSystemClock();
  const auto system = time_point_cast<microseconds>(system_clock::now());
  EXPECT_LT(std::fabs(Clock::SecondsBetween(Clock::UtcNow(), system)), 5.0);
  // Local time is UTC moved by the system's zone (a POSIX zone 5:30 east of UTC here).
  const char* old = std::getenv("TZ");
  // Copied before setenv, which may invalidate the text getenv returned; afterwards old only tells
  // whether TZ was set at all.
  const std::string saved = old ? old : "";
  setenv("TZ", "XYZ-5:30", 1);
  tzset();
  EXPECT_NEAR(Clock::SecondsBetween(Clock::LocalNow(), LocalTime{Clock::UtcNow().time_since_epoch()}), 5.5 * 3600, 1.0);
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  Clock::UseFixedStart();
  EXPECT_EQ(Clock::UtcNow(), Clock::FixedStart());
}
