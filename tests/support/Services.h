#pragma once
// A world for tests of the service stand-ins and the ad code: a temporary data folder (for the
// analytics and attribution files), a store in memory, the device online and focused, no plan,
// and the services' records and the audio pause cleared before and after.
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/device/Application.h"
#include "engine/storage/DataFolder.h"
#include "services/analytics/Analytics.h"
#include "services/attribution/Attribution.h"
#include "services/core/Plan.h"
#include "support/Run.h"
#include "support/World.h"

class ServicesTest : public MemoryStoreTest {
 protected:
  void SetUp() override {
    MemoryStoreTest::SetUp();
    Clean();
    DataFolder::SetOverride(dir.path);
  }
  void TearDown() override {
    Clean();
    MemoryStoreTest::TearDown();
    DataFolder::Reset();
  }
  TempDir dir;

 private:
  static void Clean() {
    services::Plan::Get().Clear();
    Application::ResetForTests();
    AudioListener::pause = false;
  }
};

// The lines of a text file (none when it cannot be read).
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
