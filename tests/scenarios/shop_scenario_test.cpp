// The whole road of one purchase, run as the real program: from the consent panel through the
// menu and the egg shop to a restart that brings back the animal, its voice, the balance and the
// raised price.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/audio/Wav.h"
#include "engine/storage/Prefs.h"
#include "support/Run.h"

namespace {

// A voice for the microphone: three seconds of a soft tone.
std::string WriteVoice(const std::string& dir) {
  const int rate = 44100, frames = rate * 3;
  std::vector<float> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) samples[size_t(i)] = 0.4f * std::sin(2 * 3.14159265f * 330.f * float(i) / float(rate));
  const std::string path = dir + "/voice.wav";
  std::ofstream(path, std::ios::binary) << WavEncode16(samples.data(), frames, 1, rate);
  return path;
}

// Screenshots named in a scenario land in the working folder; keep them in the test's folder.
class InFolder {
 public:
  explicit InFolder(const std::string& dir) : old_(std::filesystem::current_path()) { std::filesystem::current_path(dir); }
  ~InFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

TEST(ShopScenario, TheWholeRoadOfOnePurchaseSurvivesARestart) {
  TempDir data, io;
  const std::string mic = WriteVoice(io.path);
  RunResult r;
  {
    InFolder here(io.path);
    r = RunProgram({"--headless", "--data-dir", data.path, "--seed", "1", "--mic-in", mic, "--remote-config",
                    Scenario("road_remote.json"), "--script", Scenario("road.scn")});
  }
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;
  for (const char* shot : {"road_consent.png", "road_loading.png", "road_menu.png", "road_egg_panel.png"})
    EXPECT_TRUE(IsPng(io.path + "/" + shot)) << shot;
  EXPECT_TRUE(IsPng(io.path + "/road_recorder_panel.png"));

  // One voice file of about the two recorded seconds, next to the store.
  std::vector<std::filesystem::path> voices;
  for (const auto& e : std::filesystem::directory_iterator(data.path))
    if (e.path().filename().string().rfind("animal_", 0) == 0) voices.push_back(e.path());
  ASSERT_EQ(voices.size(), 1u);
  const auto bytes = std::filesystem::file_size(voices[0]);
  EXPECT_NEAR(double(bytes - kWavHeaderBytes) / 2 / 44100, 2.0, 0.1);

  const auto coin = Prefs::ReadFlushed(data.path + "/prefs.db", "Coin");
  ASSERT_TRUE(coin && std::holds_alternative<int>(*coin));
  EXPECT_EQ(std::get<int>(*coin), 1012);
  const auto animals = Prefs::ReadFlushed(data.path + "/prefs.db", "ANIMAL_JSON");
  ASSERT_TRUE(animals && std::holds_alternative<std::string>(*animals));
  EXPECT_NE(std::get<std::string>(*animals).find(voices[0].filename().string()), std::string::npos);
}

TEST(ShopScenario, FailingSavesRefuseAPurchaseAndAPaidPurchaseIsFinishedAfterARestart) {
  TempDir data, io;
  RunResult r;
  {
    InFolder here(io.path);
    r = RunProgram({"--headless", "--data-dir", data.path, "--seed", "1", "--start-scene", "Gameplay", "--services",
                    Scenario("no_app_open.json"), "--script", Scenario("saves_fail.scn")});
  }
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: "), std::string::npos) << r.err;
  EXPECT_TRUE(IsPng(io.path + "/saves_fail_notice.png"));
}

}  // namespace
