#pragma once
// A fresh, empty world for each test, stepped on the headless clock.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/device/Clock.h"
#include "engine/storage/Prefs.h"

class WorldTest : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 60.0;
  void SetUp() override {
    Log::SetStderr(false);
    Engine::Reset();
    Clock::ResetForTests();
    Random::InitState(1234);
  }
  void TearDown() override {
    Engine::Reset();
    Log::SetStderr(true);
  }
  void Frames(int n, double dt = kStep) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // Steps frames until at least `seconds` of real time have passed.
  void Seconds(double seconds, double dt = kStep) {
    double end = Time::realtimeSinceStartup + seconds - 1e-9;
    while (Time::realtimeSinceStartup < end) Frame(dt);
  }
  // One frame, as the headless runner steps it: work on other threads lands first.
  static void Frame(double dt = kStep) {
    MainThread::WaitForWork();
    Engine::Get().Frame(dt);
  }
};

// A world whose store lives in memory only: nothing is read from or written to disk.
class MemoryStoreTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Prefs::Close();
  }
  void TearDown() override {
    Prefs::Close();
    WorldTest::TearDown();
  }
};
