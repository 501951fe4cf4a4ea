// The app-open ads' 15-second gate on an injected wall clock: "never" passes, the edge holds,
// and only UTC counts.
#include "Scripts/Ads/Ads_Manager.h"
#include "engine/device/Clock.h"
#include "support/World.h"

using namespace std::chrono;

namespace {
// Moves a wall clock by hand through now and asks the app-open gate whether more than 15 seconds
// have gone by since its stamp, the static TimeForAppOpenAds. A call that passes also moves the
// stamp to the present, so the first call in a test opens the gate and starts the wait that later
// steps measure.
class AppOpenGateTest : public MemoryStoreTest {
 protected:
  void SetUp() override {
    MemoryStoreTest::SetUp();
    Clock::Inject([this] { return now; });
    ads = SceneObject::Create("AdsManager")->AddComponent<Ads_Manager>();
  }
  void TearDown() override {
    // The injected clock reads a member of this fixture, so it must not outlive it.
    Clock::Inject(nullptr);
    MemoryStoreTest::TearDown();
  }
  UtcTime now = Clock::FixedStart();
  Ads_Manager* ads = nullptr;
};
}  // namespace

TEST_F(AppOpenGateTest, NeverPassesAtOnceAndStampsTheTime) {
  EXPECT_TRUE(ads->isDealayCompleteForAppOpenAds());
  EXPECT_EQ(Ads_Manager::TimeForAppOpenAds, UtcStamp(now));
}

TEST_F(AppOpenGateTest, FifteenSecondsIsTheEdge) {
  ASSERT_TRUE(ads->isDealayCompleteForAppOpenAds());
  const UtcTime stamp = now;
  struct Step {
    microseconds after;  // since the stamp
    bool passes;
  } steps[] = {
      {seconds{10}, false},
      {seconds{15}, false},               // 15.0 s is not more than 15
      {seconds{15} + microseconds{1000}, true},  // 15.001 s is
  };
  for (const auto& s : steps) {
    // Counted from the first stamp, not the previous step; the passing step comes last because it
    // moves the stamp.
    now = stamp + s.after;
    EXPECT_EQ(ads->isDealayCompleteForAppOpenAds(), s.passes) << s.after.count();
    EXPECT_EQ(*Ads_Manager::TimeForAppOpenAds, s.passes ? now : stamp) << "a refused gate keeps its stamp";
  }
}

TEST_F(AppOpenGateTest, ATimeZoneChangeDoesNotOpenItAndAClockSetBackKeepsItShut) {
  ASSERT_TRUE(ads->isDealayCompleteForAppOpenAds());
  const UtcTime stamp = now;
  // Were local time counted, 5 s would look like 12 hours and open the gate.
  Clock::SetZoneOffsetMinutes(12 * 60);
  now = stamp + seconds{5};
  EXPECT_FALSE(ads->isDealayCompleteForAppOpenAds());
  // The elapsed time is now minus one hour, which is not more than 15 s.
  now = stamp - hours{1};  // set back
  EXPECT_FALSE(ads->isDealayCompleteForAppOpenAds());
  now = stamp + seconds{14};
  EXPECT_FALSE(ads->isDealayCompleteForAppOpenAds());
  now = stamp + seconds{16};
  EXPECT_TRUE(ads->isDealayCompleteForAppOpenAds());
}
