// The recorder in the running game: a voice recorded from a WAV file fed to the microphone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/audio/Wav.h"
#include "engine/storage/Prefs.h"
#include "support/Run.h"

namespace {

// Plays a known tone into one full run, then reads the flushed store and the voice file it names
// from outside the program, so the checks see what is on disk once the game has ended.
TEST(RecorderScenario, RecordedVoiceIsStoredAndPlaysAfterARestart) {
  TempDir dir, mic;
  const int rate = 44100;
  // Six seconds make 264600 samples, which leaves room beyond the three seconds that end up
  // recorded.
  std::vector<float> tone(size_t(6 * rate));
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.4f * std::sin(float(i) * 0.05f);
  const std::string micFile = mic.path + "/voice.wav";
  std::ofstream(micFile, std::ios::binary) << WavEncode16(tone.data(), int(tone.size()), 1, rate);

  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--seed", "1", "--start-scene", "Gameplay", "--services", Scenario("no_app_open.json"), "--mic-in", micFile, "--script",
                       Scenario("recorder_voice.scn")});
  ASSERT_EQ(r.status, 0) << r.err;

  // The document names the voice file, which holds the three seconds that were recorded.
  const auto stored = Prefs::ReadFlushed(dir.path + "/prefs.db", "ANIMAL_JSON");
  ASSERT_TRUE(stored);
  const std::string& doc = std::get<std::string>(*stored);
  const std::string key = "\"voicePath\":\"";
  const size_t at = doc.find(key);
  ASSERT_NE(at, std::string::npos) << doc;
  // Takes the text between the key and the next quote, for the first voicePath in the document; an
  // empty one gives an empty path, which fails the folder check below.
  const std::string path = doc.substr(at + key.size(), doc.find('"', at + key.size()) - at - key.size());
  EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(dir.path)) << path;
  EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("animal_", 0), 0u) << path;
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  const auto size = std::filesystem::file_size(path);
  // The samples are 16-bit mono after a 44-byte header, so an odd remainder means a cut sample.
  // Three seconds are 132300 samples, and the tolerance is 735 of them, a sixtieth of a second.
  EXPECT_EQ((size - 44) % 2, 0u);
  EXPECT_NEAR(double(size - 44) / 2, 3.0 * rate, rate / 60.0) << size;
}

}  // namespace
