// The splash and the main menu as a player meets them, run as the real program: the pre-play
// panels, the second network's interstitial from a menu button, exit, quit and the links; and
// the scenario runner's interface checks, quits and presses only where a player could press.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/Run.h"

namespace {

struct MenuCase {
  const char* name;
  const char* script;
  std::vector<std::string> settings;
};

class MenuScenario : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuScenario, Passes) {
  TempDir data, io;
  std::vector<std::string> args{"--headless", "--data-dir", data.path, "--seed", "1"};
  for (const auto& s : GetParam().settings) args.push_back(s.find(".json") != std::string::npos ? Scenario(s) : s);
  args.insert(args.end(), {"--script", Scenario(GetParam().script)});
  RunResult r = RunProgram(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuScenario,
    ::testing::Values(
        MenuCase{"OnlyTheThirdPairOfPanels", "menu_panels.scn",
                 {"--start-scene", "MainMenu", "--remote-config", "menu_panel3.json"}},
        MenuCase{"SecondNetworkInterstitialFromAMenuButton", "menu_admob.scn",
                 {"--start-scene", "MainMenu", "--remote-config", "menu_admob.json", "--services", "menu_admob_plan.json"}},
        MenuCase{"SecondNetworkSwitchedOffShowsTheMediationInterstitial", "menu_admob_fallback.scn",
                 {"--start-scene", "MainMenu", "--remote-config", "menu_admob_fallback.json"}},
        MenuCase{"SecondNetworkLoadFailureAndNoInventory", "menu_admob_failures.scn",
                 {"--start-scene", "MainMenu", "--remote-config", "menu_admob_failures.json", "--services",
                  "menu_admob_failures_plan.json"}},
        MenuCase{"ExitQuitAndLinksFromTheFirstScreen", "menu_exit_links.scn",
                 {"--remote-config", "menu_exit_links.json"}}),
    [](const ::testing::TestParamInfo<MenuCase>& i) { return std::string(i.param.name); });

// A scenario written on the spot, run in the given scene with the ads and panels off.
RunResult RunText(const TempDir& dir, const std::string& scene, const std::string& text) {
  const std::string file = dir.path + "/run.scn";
  std::ofstream(file) << text;
  return RunProgram({"--headless", "--data-dir", dir.path, "--seed", "1", "--start-scene", scene, "--remote-config",
                     Scenario("road_remote.json"), "--script", file});
}

// Remote links with a C1 control, a right-to-left override or a user part hiding the real host:
// none opens, and none reaches the log raw.
TEST(MenuLinks, LinksThatReadAsAnotherAreRefusedAndLoggedEscaped) {
  TempDir data;
  RunResult r = RunProgram({"--headless", "--data-dir", data.path, "--seed", "1", "--remote-config",
                            Scenario("menu_hidden_links.json"), "--script", Scenario("menu_hidden_links.scn")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("\xc2\x85"), std::string::npos);
  EXPECT_EQ(r.err.find("\xe2\x80\xae"), std::string::npos);
  EXPECT_EQ(r.err.find("Opening link"), std::string::npos);
}

TEST(ScenarioRunner, ClickPressesOnlyWhereAPlayerCould) {
  struct Case {
    const char* scene;
    const char* text;
    const char* message;
  } cases[] = {
      // The exit panel covers the menu.
      {"MainMenu", "wait 0.2\nclick ExitButton\nexpect-active ExitPanel true\nclick PlayButton\n",
       "run.scn:4: click: the button \"PlayButton\" is covered by \"ExitPanel\""},
      // The open egg panel covers the Pick button.
      {"Gameplay", "frames 1\njoystick -0.7071 0.7071\nwait 1.5\njoystick 0 0\nwait 2.5\nexpect-active EggPanel true\n"
                   "click PickButton\n",
       "run.scn:7: click: the button \"PickButton\" is covered by \"EggPanel\""},
      // The loading overlay covers everything while Play waits.
      {"MainMenu", "wait 0.2\nclick PlayButton\nclick RateUsButton\n",
       "run.scn:3: click: the button \"RateUsButton\" is covered by \"LoadingOverlay\""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    RunResult r = RunText(dir, c.scene, c.text);
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.text << "\n" << r.err;
    EXPECT_NE(r.err.find("a player cannot press it"), std::string::npos) << r.err;
  }
}

TEST(ScenarioRunner, InterfaceChecksAndQuits) {
  struct Case {
    const char* text;
    int status;
    const char* message;
  } cases[] = {
      {"wait 0.2\nexpect-ui MainMenuPanel alpha 1 0\nexpect-ui PlayButton y 255 0.01\nexpect-ui PlayButton x 0 0\n",
       0, "scenario passed: 3 expectations"},
      {"wait 0.2\nexpect-ui PlayButton y 250 1\n", 1, "run.scn:2: expect-ui: \"PlayButton\" y is 255, not 250 within 1"},
      {"wait 0.2\nexpect-ui MainMenuManager fill 1 0\n", 1, "\"MainMenuManager\" has no image"},
      {"expect-ui Nowhere fill 1 0\n", 1, "no object named \"Nowhere\""},
      {"expect-ui PlayButton size 1 0\n", 1, "run.scn:1: expect-ui: \"size\" is not fill, alpha, x or y"},
      {"expect-ui PlayButton x 1 -1\n", 1, "run.scn:1: expect-ui: the tolerance must not be negative"},
      {"wait 0.2\nexpect-quit\n", 1, "run.scn:2: expect-quit: the game has not asked to quit"},
      // A quit ends the run: what reads what the game left behind still works, nothing else.
      {"wait 0.2\nclick ExitButton\nclick QuitButton\nwait 5\nexpect-quit\nexpect-log \"Main menu ready\"\n", 0,
       "scenario passed: 2 expectations"},
      {"wait 0.2\nclick ExitButton\nclick QuitButton\nwait 1\nclick PlayButton\n", 1,
       "run.scn:5: click: the game quit at line 3"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    RunResult r = RunText(dir, "MainMenu", c.text);
    EXPECT_EQ(r.status, c.status) << c.text << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.text << "\n" << r.err;
  }
}

}  // namespace
