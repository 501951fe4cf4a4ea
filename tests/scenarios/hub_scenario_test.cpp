// The gameplay screen's hub, ad break and coming-soon zones as a player meets them, run as the
// real program: the coin reward, the ad break from the splash on, the coming-soon label.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/Run.h"

namespace {

struct Case {
  const char* script;
  std::vector<std::string> extra;  // settings after the common ones
};

class HubScenario : public ::testing::TestWithParam<Case> {};

TEST_P(HubScenario, Passes) {
  TempDir data, io;
  RunResult r = RunScenario(GetParam().script, GetParam().extra, data.path, io.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;
}

const std::vector<std::string> kInGame{"--start-scene", "Gameplay"};

INSTANTIATE_TEST_SUITE_P(
    Hub, HubScenario,
    ::testing::Values(Case{"coin_reward.scn", kInGame}, Case{"coin_reward_early.scn", kInGame},
                      Case{"coming_soon.scn", kInGame},
                      Case{"ad_break.scn", {"--remote-config", Scenario("ad_break_remote.json")}},
                      Case{"ad_break_long_ads.scn",
                           {"--services", Scenario("ad_break_long_ads.json"), "--remote-config",
                            Scenario("ad_break_long_ads_remote.json")}},
                      Case{"silent_first_loads.scn",
                           {"--services", Scenario("silent_first_loads.json"), "--remote-config",
                            Scenario("silent_first_loads_remote.json")}}),
    [](const ::testing::TestParamInfo<Case>& i) {
      std::string n = i.param.script;
      return n.substr(0, n.find('.'));
    });

// Remote intervals that would start a break within frames of every interstitial, or overflow
// the count: each is refused at the fetch, and the player gets no breaks at all.
TEST(AdBreakInterval, AnIntervalTheBreakCannotHoldTurnsTheBreaksOff) {
  for (const char* interval : {"0.001", "1e-30", "0.5", "9.99", "86400.5", "1e10", "3.4e38"}) {
    SCOPED_TRACE(interval);
    TempDir data, io;
    const std::string document = io.path + "/remote.json";
    std::ofstream(document) << R"({"interstitialAdOnClick1": false, "interstitialAdOnClick2": false,)"
                            << R"( "interstitialAdOnClick3": false, "interstitialAdOnClick4": false, "ingameadTime": )"
                            << interval << "}";
    RunResult r = RunScenario("ad_break_unusable.scn", {"--remote-config", document}, data.path, io.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("-2147483648"), std::string::npos) << r.err;
  }
}

}  // namespace
