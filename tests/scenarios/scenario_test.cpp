// Runs the real program on scenario files and checks its status and messages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/Wav.h"
#include "engine/storage/Files.h"
#include "support/Run.h"

// The count in the message is checked along with the status, so a script that ended early or
// skipped an expectation would not pass for a full run.
TEST(ScenarioRun, PassingScenarioWithRestartExitsZero) {
  TempDir dir;
  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--script", Scenario("basic_pass.scn")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: 5 expectations"), std::string::npos) << r.err;
}

// Status 1 stands for a scenario that failed; the message gives file, line and command so that the
// failing step can be found in the script.
TEST(ScenarioRun, FailedExpectationNamesItsLine) {
  TempDir dir;
  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--script", Scenario("basic_fail.scn")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("basic_fail.scn:3: expect-log"), std::string::npos) << r.err;
}

TEST(ScenarioRun, BadLinesAreErrorsWithTheirLineNumber) {
  TempDir dir;
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"frames 1\nfly away\n", ":2: unknown command \"fly\""},
      {"wait\n", ":1: wait takes 1 argument, got 0"},
      {"wait soon\n", ":1: wait: \"soon\" is not a number"},
      {"\n\nexpect-log \"open\n", ":3: unterminated quoted text"},
      {"expect-active Player maybe\n", ":1: expect-active: \"maybe\" is not true or false"},
      {"frames -2\n", ":1: frames: \"-2\" is not a whole number"},
      {"wait nan\n", ":1: wait: \"nan\" is not a number"},
      {"wait inf\n", ":1: wait: \"inf\" is not a number"},
      {"wait 1e39\n", ":1: wait: \"1e39\" is not a number"},
      {"joystick 0 -nan\n", ":1: joystick: \"-nan\" is not a number"},
      {"expect-near Player 0 0 inf\n", ":1: expect-near: \"inf\" is not a number"},
      {"clock soon\n", ":1: clock: \"soon\" is not a number"},
      {"clock 4e9\n", ":1: clock: the move must be within 100 years"},
      {"service mediation\n", ":1: service takes at least 2 arguments, got 1"},
      {"service mediation/rewarded queue boom\n", ":1: service: \"boom\": not fill, fail, empty, silent or late"},
      {"expect-state timeScale fast\n", ":1: expect-state takes timeScale NUMBER or audioPause true|false"},
      {"expect-state volume 1\n", ":1: expect-state takes timeScale NUMBER or audioPause true|false"},
      {"expect-state timeScale 0.5\n", ":1: expect-state: the time scale is 1"},
      {"expect-state audioPause true\n", ":1: expect-state: the audio pause is false"},
  };
  for (const auto& c : cases) {
    std::string file = dir.path + "/bad.scn";
    // Opening the stream empties the file left by the previous case, and the temporary closes it
    // before the program reads it.
    std::ofstream(file) << c.text;
    auto r = RunProgram({"--headless", "--data-dir", dir.path, "--script", file});
    EXPECT_EQ(r.status, 1) << c.text;
    // The messages start with the colon after the file name, so the match ties the line number to
    // this file.
    EXPECT_NE(r.err.find(std::string("bad.scn") + c.message), std::string::npos) << c.text << "\n" << r.err;
  }
}

TEST(ScenarioRun, HeadlessRunForSomeSecondsExitsZero) {
  TempDir dir;
  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--seconds", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// A bad command line ends with status 2, apart from the 1 of a failed scenario, so a caller can
// tell the two. The values cover text, the two non-finite numbers that number parsers commonly
// accept, and a negative length.
TEST(ScenarioRun, BadSettingsAreRefused) {
  for (const char* bad : {"soon", "nan", "inf", "-1"}) {
    auto r = RunProgram({"--headless", "--seconds", bad});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--seconds needs a number"), std::string::npos) << bad << "\n" << r.err;
  }
  auto r = RunProgram({"--fly"});
  EXPECT_EQ(r.status, 2);
}

TEST(ScenarioRun, AudioOutRecordsWhatTheGamePlays) {
  TempDir dir;
  std::string wav = dir.path + "/out.wav";
  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--seconds", "2", "--audio-out", wav});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bytes;
  ASSERT_TRUE(Files::ReadAll(wav, bytes));
  std::string err;
  auto clip = WavDecode(bytes, "out", &err);
  ASSERT_NE(clip, nullptr) << err;
  // The recording must last as long as the run, two seconds give or take 0.05, so lost or doubled
  // stretches of sound show up here.
  EXPECT_NEAR(clip->length(), 2.0f, 0.05f);
  // Looks for the peak over all samples, since a silent file of the right length would pass the
  // check above.
  float loudest = 0;
  for (float s : clip->samples()) loudest = std::max(loudest, std::fabs(s));
  EXPECT_GT(loudest, 0.01f);  // the gameplay music
}
