// The shuffle reveal in the real gameplay scene: its pace, its picks and what it hands on.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Scripts/AnimalPrefabController.h"
#include "Scripts/RandomImageSelector.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/GameplayWorld.h"

namespace {

// What the flipping picture showed, frame by frame.
struct Shown {
  double at;  // game time since PlayShuffle
  std::string sprite;
  bool colour;  // the final pick shows in colour, the ticks as black silhouettes
};

class ShuffleScene : public GameplayWorld {
 protected:
  static constexpr double kFine = 0.001;  // small frames, so every wait ends close to its time

  void SetUp() override {
    GameplayWorld::SetUp();
    Frames(1);
  }

  RandomImageSelector& Selector() const { return *ReferenceManager::instance->randomImageSelector; }
  Image& Picture() const { return *Selector().targetImage; }
  SceneObject* RecorderPanel() const { return ReferenceManager::instance->voiceRecorderManager->voiceRecorderPanel; }
  size_t Animals() const { return ReferenceManager::instance->animalPrefabController->spawnedAnimals.size(); }

  // Plays one reveal and records every change of the picture until the recorder panel opens.
  std::vector<Shown> Reveal(double* recorderAt = nullptr, double step = kFine, double limit = 8) {
    RecorderPanel()->SetActive(false);
    Picture().sprite.clear();
    Picture().color = Color::white();
    const double start = Time::time;
    Selector().shufflerPanel->SetActive(true);
    Selector().PlayShuffle();
    std::vector<Shown> seen;
    std::string last;
    bool lastColour = false;
    while (Time::time - start < limit) {
      Frames(1, step);
      const bool colour = Picture().color == Color::white();
      if (Picture().sprite != last || colour != lastColour) {
        last = Picture().sprite;
        lastColour = colour;
        if (!last.empty()) seen.push_back({Time::time - start, last, colour});
      }
      if (RecorderPanel()->activeInHierarchy()) {
        if (recorderAt) *recorderAt = Time::time - start;
        break;
      }
    }
    return seen;
  }
  static std::vector<Shown> Ticks(const std::vector<Shown>& seen) {
    std::vector<Shown> t;
    for (const Shown& s : seen)
      if (!s.colour) t.push_back(s);
    return t;
  }
};

TEST_F(ShuffleScene, DefaultPaceIsSeventeenSlowingTicksThenThePickAndTheRecorder) {
  LogCapture log;
  const size_t before = Animals();
  double recorderAt = -1;
  const std::vector<Shown> seen = Reveal(&recorderAt);
  const std::vector<Shown> ticks = Ticks(seen);

  ASSERT_EQ(ticks.size(), 17u);
  // Tick k waits 0.05 x 1.1^k after it; the first comes after the 0.8 s silhouette wait.
  double expected = 0.8;
  for (size_t k = 0; k < ticks.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(ticks[k].at, expected, 0.002 * double(k + 1));
    expected += 0.05 * std::pow(1.1, double(k));
  }
  ASSERT_TRUE(seen.back().colour);
  EXPECT_NEAR(seen.back().at, 2.827, 0.03);
  EXPECT_NEAR(recorderAt, 4.827, 0.03);

  EXPECT_TRUE(log.Contains("Final Sprite Locked: "));
  EXPECT_EQ(Animals(), before + 1);
  EXPECT_FALSE(Selector().shufflerPanel->activeInHierarchy());
  EXPECT_FALSE(Selector().assignTargetShiner->gameObject().activeInHierarchy());
}

TEST_F(ShuffleScene, TheLockedPictureIsTheAnimalThatComesOut) {
  LogCapture log;
  const std::vector<Shown> seen = Reveal();
  ASSERT_FALSE(seen.empty());
  const std::vector<std::string>& sprites = Selector().sprites;
  const int picked = int(std::find(sprites.begin(), sprites.end(), seen.back().sprite) - sprites.begin());
  ASSERT_LT(picked, int(sprites.size()));
  EXPECT_TRUE(log.Contains("Final Sprite Locked: " + std::to_string(picked)));
  const auto& roster = *ReferenceManager::instance->animalPrefabController;
  ASSERT_FALSE(roster.saveData.animals.empty());
  EXPECT_EQ(roster.saveData.animals.back().prefabIndex, picked);
}

// The card's title says "Hatching..." while the pictures flip and names the animal once it is
// locked; the next reveal hatches again.
TEST_F(ShuffleScene, TheTitleNamesTheRevealedAnimalOnceItIsLocked) {
  SceneObject* titleObject = Named("ShufflerPanelTitle", true);
  ASSERT_TRUE(titleObject);
  Text* title = titleObject->GetComponent<Text>();
  ASSERT_TRUE(title);
  const auto& roster = *ReferenceManager::instance->animalPrefabController;
  for (int reveal = 0; reveal < 2; ++reveal) {
    SCOPED_TRACE(reveal);
    RecorderPanel()->SetActive(false);
    Selector().shufflerPanel->SetActive(true);
    Selector().PlayShuffle();
    Frames(1);
    EXPECT_EQ(title->text, "Hatching...");
    Seconds(2.5);  // still flipping
    EXPECT_EQ(title->text, "Hatching...");
    Seconds(0.5);  // locked, the shine shows
    ASSERT_TRUE(Selector().assignTargetShiner->gameObject().activeInHierarchy());
    ASSERT_FALSE(roster.spawnedAnimals.empty());
    EXPECT_EQ(title->text, "It's a " + roster.spawnedAnimals.back()->name + "!");
    Seconds(2.1);
    EXPECT_TRUE(RecorderPanel()->activeInHierarchy());
  }
}

// Many reveals in a row: a first tick that forgot the last pick would repeat it at a join by
// chance only, so one join alone proves little. Frames of 10 ms still end every tick's wait in
// a frame of its own (the shortest wait is 50 ms).
TEST_F(ShuffleScene, TwoPicturesAlternateStrictlyAcrossTicksPicksAndReveals) {
  Selector().sprites.resize(2);
  constexpr size_t kReveals = 12;
  std::vector<Shown> all;
  for (size_t r = 0; r < kReveals; ++r) {
    const std::vector<Shown> seen = Reveal(nullptr, 0.01);
    all.insert(all.end(), seen.begin(), seen.end());
  }
  ASSERT_EQ(all.size(), 18 * kReveals);  // 17 ticks and a pick each
  for (size_t i = 1; i < all.size(); ++i) EXPECT_NE(all[i].sprite, all[i - 1].sprite) << "at " << i;
}

TEST_F(ShuffleScene, OnePictureShowsOnlyItAndCreatesTheFirstAnimal) {
  Selector().sprites.resize(1);
  LogCapture log;
  const std::vector<Shown> seen = Reveal();
  ASSERT_EQ(seen.size(), 2u);  // the silhouette, then the same picture in colour
  EXPECT_EQ(seen[1].sprite, Selector().sprites[0]);
  EXPECT_TRUE(log.Contains("Final Sprite Locked: 0"));
}

TEST_F(ShuffleScene, EmptyListStopsAfterTheSilhouetteWait) {
  Selector().sprites.clear();
  const size_t before = Animals();
  LogCapture log;
  Selector().shufflerPanel->SetActive(true);
  Selector().PlayShuffle();
  Seconds(6);
  EXPECT_EQ(Picture().color, Color::black());
  EXPECT_TRUE(Selector().shufflerPanel->activeInHierarchy());
  EXPECT_FALSE(RecorderPanel()->activeInHierarchy());
  EXPECT_FALSE(log.Contains("Final Sprite Locked: "));
  EXPECT_EQ(Animals(), before);
}

TEST_F(ShuffleScene, TimeScaleZeroHoldsTheReveal) {
  const size_t before = Animals();
  Selector().shufflerPanel->SetActive(true);
  Selector().PlayShuffle();
  Seconds(1.2);
  const std::string shown = Picture().sprite;
  Time::timeScale = 0;
  Seconds(10);
  EXPECT_EQ(Picture().sprite, shown);
  EXPECT_EQ(Animals(), before);
  Time::timeScale = 1;
  Seconds(4);
  EXPECT_EQ(Animals(), before + 1);
  EXPECT_TRUE(RecorderPanel()->activeInHierarchy());
}

}  // namespace
