// The ads as a player meets them, run as the real program: the camp's rewarded unlock, the
// interstitial's retries, the memory rule, and what each paid impression writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Run.h"
#include "support/Services.h"  // ReadLines

namespace {

struct Case {
  const char* script;
  std::vector<std::string> extra;
};

class AdsScenario : public ::testing::TestWithParam<Case> {};

TEST_P(AdsScenario, Passes) {
  TempDir data, io;
  // No app-open ad at the first open here: these scenarios are about other ads.
  std::vector<std::string> settings{"--start-scene", "Gameplay", "--services", Scenario("no_app_open.json"),
                                    "--screenshot", io.path + "/last.png"};
  settings.insert(settings.end(), GetParam().extra.begin(), GetParam().extra.end());
  RunResult r = RunScenario(GetParam().script, settings, data.path, io.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Player, AdsScenario,
                         ::testing::Values(Case{"camp_rewarded.scn", {}}, Case{"camp_rewarded_early.scn", {}},
                                           Case{"camp_rewarded_offline_start.scn", {"--offline"}},
                                           Case{"memory_no_ads.scn", {"--memory-mb", "1024"}},
                                           Case{"interstitial_retries.scn",
                                                {"--services", Scenario("interstitial_retries.json")}}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           std::string n = i.param.script;
                           return n.substr(0, n.find('.'));
                         });

// A watched rewarded video is one paid impression: one analytics line, one attribution line
// (the banner shown meanwhile has lines of its own).
TEST(AdsRevenue, OnePaidImpressionWritesOneLineToEachService) {
  TempDir data, io;
  const std::string plan = io.path + "/plan.json";
  std::ofstream(plan) << R"({"mediation": {"rewarded": {"revenue": 0.25, "network": "Net\u0007X"}, "appopen": {"default": "silent"}},
                        "admob": {"appopen": {"default": "silent"}}})";
  RunResult r = RunProgram({"--headless", "--data-dir", data.path, "--seed", "1", "--start-scene", "Gameplay",
                            "--services", plan, "--script", Scenario("camp_rewarded.scn")},
                           io.path);
  ASSERT_EQ(r.status, 0) << r.err;
  auto rewarded = [](std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& l) { return l.find("REWARDED") == std::string::npos; });
    return lines;
  };
  auto analytics = rewarded(ReadLines(data.path + "/analytics.jsonl"));
  auto attribution = rewarded(ReadLines(data.path + "/attribution.jsonl"));
  ASSERT_EQ(analytics.size(), 1u);
  ASSERT_EQ(attribution.size(), 1u);
  EXPECT_EQ(analytics[0],
            R"({"event":"ad_impression","params":{"ad_platform":"AppLovin","ad_source":"Net\u0007X",)"
            R"("ad_unit_name":"test-rewarded","ad_format":"REWARDED","value":0.25,"currency":"USD"}})");
  EXPECT_EQ(attribution[0],
            R"({"event":"ad_revenue","monetization_network":"Net\u0007X","mediation_network":"mediation",)"
            R"("revenue":0.25,"currency":"USD","additional_parameters":{"ad_unit":"test-rewarded","ad_type":"REWARDED"}})");
  // The network's name reaches the log without its control character.
  EXPECT_NE(r.err.find("NetX"), std::string::npos);
  EXPECT_EQ(r.err.find("Net\a"), std::string::npos);
}

TEST(AdsOptions, BadSettingsAreClearErrors) {
  TempDir data, io;
  const std::string bad = io.path + "/bad.json";
  std::ofstream(bad) << R"({"mediation": {"interstitial": {"queue": ["explode"]}}})";
  struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--headless", "--services", bad}, "\"explode\": not fill, fail, empty, silent or late"},
      {{"--headless", "--services", io.path + "/missing.json"}, "cannot be read"},
      {{"--headless", "--memory-mb", "-3"}, "--memory-mb needs a whole number above 0"},
      {{"--start-scene", "Gameplay"}, "--start-scene works only with --headless"},
      {{"--headless", "--start-scene", "Nowhere"}, "no scene named \"Nowhere\""},
  };
  for (auto& c : cases) {
    std::vector<std::string> args{"--data-dir", data.path, "--seconds", "0.1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = RunProgram(args);
    EXPECT_NE(r.status, 0) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// The services plan is a test tool: a mistake in it stops the start with status 2 and says which
// key is wrong and what it wanted, before anything plays (an adapter whose name was no text used
// to abort the game a second in, when the second network reported its adapters).
TEST(AdsOptions, AMistakeInTheServicesPlanStopsTheStart) {
  TempDir data, io;
  struct {
    const char* plan;
    const char* says;
  } cases[] = {
      {R"({"admob": {"adapters": [{"name": 5, "state": 1, "description": "Ready"}]}})",
       R"(admob: "adapters" takes a list of adapters, each an object of "name" (a text))"},
      {R"({"admob": {"adapters": [{"name": "a", "state": 1, "description": 7}]}})", "(admob.adapters[0])"},
      {R"({"mediaton": {"rewarded": {"queue": ["fail 204"]}}})", R"("mediaton" is not a service)"},
      {R"({"mediation": {"rewarded": {"queu": ["fail 204"]}}})", "mediation.rewarded.queu: not a setting"},
      {R"({"mediation": {"revenu": 0.5}})", "mediation.revenu: not a setting"},
      {R"({"mediation": {"rewardd": {"rewardTime": 2}}})",
       "mediation.rewardd: not a setting (queue, default, delay, revenue, network, rewardTime, autoClose or refresh) "
       "nor a subject (init, interstitial, rewarded, appopen, banner, mrec or an ad unit of the game (test-banner, "
       "test-banner-2, test-mrec, test-interstitial, test-rewarded, test-app-open))"},
      {R"({"online": {"init": "fail \"x\""}})", "online.init: a subject's plan is an object"},
      {R"({"mediation": {"rewarded": {"rewardTime": 0}}})", R"("rewardTime" takes a number of seconds above 0, not 0)"},
      {R"({"mediation": {"rewardTime": -1}})", R"("rewardTime" takes a number of seconds above 0, not -1)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.plan);
    const std::string plan = io.path + "/plan.json";
    std::ofstream(plan) << c.plan;
    RunResult r = RunProgram({"--headless", "--data-dir", data.path, "--seconds", "2", "--services", plan});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("voicepets: --services " + plan + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // The plan's own ad units and formats are taken, and the game plays on them.
  const std::string plan = io.path + "/plan.json";
  std::ofstream(plan) << R"({"mediation": {"test-rewarded": {"rewardTime": 2}, "rewarded": {"autoClose": 3}},
                            "admob": {"adapters": [{"name": "a", "state": 1, "description": "Ready"}],
                                      "test-admob-app-open": {"default": "silent"}}})";
  RunResult r = RunProgram({"--headless", "--data-dir", data.path, "--seconds", "6", "--services", plan});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("[admob] initialized: 1 adapter(s)"), std::string::npos) << r.err;
}

// The scenario command that changes the plan mid-run is checked the same way: a mistake fails
// the scenario at its line.
TEST(AdsOptions, AMistakeInTheServiceCommandFailsTheScenario) {
  struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"service mediaton/rewarded queue fill", "run.scn:2: service: \"mediaton\" is not a service"},
      {"service mediation/rewarded set rewardTime 0", "run.scn:2: service: mediation: \"rewardTime\" takes a number of seconds above 0, not 0"},
      {"service mediation/rewarded set revenu 1", "run.scn:2: service: mediation.rewarded.revenu: not a setting"},
      {"service mediation/rewardd queue fill", "run.scn:2: service: mediation.rewardd: not a setting"},
      {"service admob set adapters [{\"name\":5}]", "run.scn:2: service: admob: \"adapters\" takes a list of adapters"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir data;
    const std::string script = data.path + "/run.scn";
    std::ofstream(script) << "frames 1\n" << c.line << "\nframes 1\n";
    RunResult r = RunProgram({"--headless", "--data-dir", data.path + "/d", "--seed", "1", "--script", script});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
