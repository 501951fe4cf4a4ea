// The character in the real program: the walk to the egg shop, a drop and a kick that lasts.
#include <gtest/gtest.h>

#include <string>

#include "engine/storage/Prefs.h"
#include "support/Run.h"

TEST(CharacterScenario, WalkToTheEggShopThenDropAndKickTheBunny) {
  TempDir dir;
  // The first start finds a bunny in the character's hands.
  Prefs::Open(dir.path + "/prefs.db");
  Prefs::SetString("ANIMAL_JSON",
                   R"({"animals":[{"id":0,"prefabIndex":2,"position":{"x":0.0,"y":0.8,"z":0.0},)"
                   R"("isPicked":true,"voicePath":"","uniqueID":""}],"coins":[]})");
  Prefs::Save();
  Prefs::Close();

  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--seed", "1", "--start-scene", "Gameplay", "--services", Scenario("no_app_open.json"), "--script", Scenario("character_walk.scn")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scenario passed: 9 expectations"), std::string::npos) << r.err;
}
