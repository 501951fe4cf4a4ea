// App-open ads and the consent form as a player meets them, run as the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Run.h"

namespace {

// Each case names a script, its extra arguments and what to check afterwards. The one
// parameterized test runs it through RunScenario with two fresh folders, then judges the exit
// status and the error output. A screenshot and an exact count of error lines are checked only
// where the case sets them.
struct Case {
  const char* script;
  std::vector<std::string> extra;
  const char* screenshot = nullptr;  // one the scenario takes
  int errorLines = -1;               // < 0: not counted
};

class AppOpenScenario : public ::testing::TestWithParam<Case> {};

// Counts a match only at the start of the text or right after a newline, so "error: a\nload error:
// b\n" gives 1.
int ErrorLines(const std::string& err) {
  int n = 0;
  for (size_t at = err.find("error: "); at != std::string::npos; at = err.find("error: ", at + 1))
    n += at == 0 || err[at - 1] == '\n';
  return n;
}

TEST_P(AppOpenScenario, Passes) {
  // Both stay in scope until the end because the screenshot is looked up in io after the run.
  TempDir data, io;
  RunResult r = RunScenario(GetParam().script, GetParam().extra, data.path, io.path);
  // A failed run ends the test here, so the later checks see only runs that exited with 0.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;
  if (GetParam().screenshot) {
    EXPECT_TRUE(IsPng(io.path + "/" + GetParam().screenshot));
  }
  if (GetParam().errorLines >= 0) {
    EXPECT_EQ(ErrorLines(r.err), GetParam().errorLines) << r.err;
  }
}

std::string Plan(const char* name) { return Scenario(name); }

INSTANTIATE_TEST_SUITE_P(
    Ads, AppOpenScenario,
    ::testing::Values(
        Case{"appopen_mediation.scn",
             {"--start-scene", "Gameplay", "--remote-config", Scenario("appopen_remote_mediation.json")},
             "appopen_test_ad.png"},
        Case{"appopen_interstitial.scn",
             {"--start-scene", "MainMenu", "--remote-config", Scenario("appopen_remote_mediation.json")}},
        Case{"appopen_banner_click.scn",
             {"--start-scene", "Gameplay", "--remote-config", Scenario("appopen_remote_mediation.json")}},
        Case{"appopen_admob.scn", {"--start-scene", "Gameplay"}},
        Case{"consent_eea.scn", {"--services", Plan("consent_eea.json")}, "consent_form.png"},
        Case{"consent_declined.scn", {"--services", Plan("consent_eea.json")}},
        Case{"consent_not_eea.scn", {"--services", Plan("consent_not_eea.json")}},
        Case{"consent_panel_banner.scn", {}, "consent_panel_answered_banner.png"},
        Case{"consent_update_error.scn", {"--services", Plan("consent_update_error.json")}, nullptr, 1}),
    [](const ::testing::TestParamInfo<Case>& i) {
      // gtest allows no dot in a test name, and names must be unique, so two cases cannot share a
      // script.
      std::string n = i.param.script;
      return n.substr(0, n.find('.'));
    });

}  // namespace
