#pragma once
// A world with its own data folder (where the consent choice is kept) and an empty services
// plan; Plan() sets the plan's "consent" section.
#include <string>

#include "../engine/storage_temp_dir.h"
#include "engine/storage/DataFolder.h"
#include "services/core/Plan.h"
#include "support/World.h"

class ConsentWorldTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    DataFolder::SetOverride(dir.path());
    services::Plan::Get().Clear();
  }
  void TearDown() override {
    services::Plan::Get().Clear();
    DataFolder::Reset();
    WorldTest::TearDown();
  }
  static void Plan(const std::string& json) {
    std::string err;
    ASSERT_TRUE(services::Plan::Get().LoadText("{\"consent\":" + json + "}", &err)) << err;
  }
  TempDir dir;
};
