// An animal's recorded voice loops while the character is within its play range.
#include <string>
#include <vector>

#include "Scripts/AnimalPrefabController.h"
#include "Scripts/AnimalVoice.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/storage/Prefs.h"
#include "support/GameplayWorld.h"
#include "support/World.h"

namespace {

class VoiceTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    player = SceneObject::Create("Player");
    player->tag = "Player";
    clip = AudioClip::Create("voice", 4410, 1, 44100);
  }

  AnimalVoice* MakeAnimal(const std::string& name, Vector3 at, bool withClip = true) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    auto* v = o->AddComponent<AnimalVoice>();
    if (withClip) v->voiceClip = clip;
    return v;
  }
  void PlayerAt(float x) { player->transform().SetPosition({x, 0, 0}); }
  static AudioSource* Source(AnimalVoice* v) { return v->audioSource.get(); }

  SceneObject* player = nullptr;
  ClipRef clip;
};

TEST_F(VoiceTest, AddsALoopingSourceWhenTheTemplateHasNone) {
  AnimalVoice* v = MakeAnimal("Cat", {0, 0, 0});
  Frames(1);
  ASSERT_NE(Source(v), nullptr);
  EXPECT_EQ(&Source(v)->gameObject(), &v->gameObject());
  EXPECT_TRUE(Source(v)->loop);
  EXPECT_FALSE(Source(v)->playOnAwake);

  SceneObject* o = SceneObject::Create("Dog");
  auto* own = o->AddComponent<AudioSource>();
  own->playOnAwake = true;
  auto* w = o->AddComponent<AnimalVoice>();
  w->audioSource = own;
  Frames(1);
  EXPECT_EQ(Source(w), own);
  EXPECT_EQ(o->GetComponents<AudioSource>().size(), 1u);
  EXPECT_TRUE(own->loop);
  EXPECT_FALSE(own->playOnAwake);
}

TEST_F(VoiceTest, RangeBoundaryIsInclusive) {
  struct Case {
    float distance;
    float range;
    bool plays;
  };
  const Case cases[] = {{0, 5, true}, {5, 5, true}, {5.001f, 5, false}, {2, 1.5f, false}, {1.5f, 1.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " of " << c.range);
    Engine::Reset();
    SetUp();
    AnimalVoice* v = MakeAnimal("Cat", {0, 0, 0});
    v->playRange = c.range;
    player->transform().SetPosition({0, c.distance, 0});
    LogCapture log;
    Frames(2);
    EXPECT_EQ(Source(v)->isPlaying(), c.plays);
    EXPECT_EQ(log.Count("Cat PLAY"), c.plays ? 1 : 0);
    if (c.plays) {
      EXPECT_EQ(Source(v)->clip, clip);
    }
  }
}

// Walking in and out: one line per change, none while staying on one side.
TEST_F(VoiceTest, OnePlayOrStopLinePerCrossing) {
  AnimalVoice* v = MakeAnimal("Cat", {0, 0, 0});
  const float path[] = {9, 4, 3, 0, 5, 6, 8, 5, 5, 7, 1, 2};
  const std::vector<std::string> expected = {"Cat PLAY", "Cat STOP", "Cat PLAY", "Cat STOP", "Cat PLAY"};
  LogCapture log;
  for (float x : path) {
    PlayerAt(x);
    Frames(3);
    EXPECT_EQ(Source(v)->isPlaying(), x <= 5) << x;
  }
  EXPECT_EQ(log.Texts(), expected);
}

TEST_F(VoiceTest, SilentWithoutAClipOrWithoutACharacter) {
  AnimalVoice* mute = MakeAnimal("Cat", {0, 0, 0}, false);
  LogCapture log;
  Frames(5);
  EXPECT_FALSE(Source(mute)->isPlaying());

  // The character is looked for once, before the first frame; one that comes later is not seen.
  Destroy(player);
  Frames(1);
  AnimalVoice* alone = MakeAnimal("Dog", {0, 0, 0});
  Frames(2);
  SceneObject* late = SceneObject::Create("Player");
  late->tag = "Player";
  Frames(5);
  EXPECT_FALSE(Source(alone)->isPlaying());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(VoiceTest, TwoAnimalsInRangePlayOnTheirOwnSources) {
  AnimalVoice* a = MakeAnimal("Cat", {1, 0, 0});
  AnimalVoice* b = MakeAnimal("Dog", {-1, 0, 0});
  LogCapture log;
  Frames(2);
  EXPECT_NE(Source(a), Source(b));
  EXPECT_TRUE(Source(a)->isPlaying());
  EXPECT_TRUE(Source(b)->isPlaying());
  EXPECT_EQ(log.Count(" PLAY"), 2);
}

TEST_F(VoiceTest, HeldAnimalPlaysByItsCarriedPosition) {
  SceneObject* carry = SceneObject::Create("CarryPoint", &player->transform());
  carry->transform().SetLocalPosition({0.5f, 0, 0});
  AnimalVoice* v = MakeAnimal("Cat", {40, 0, 0});
  v->transform().SetParent(&carry->transform(), true);
  v->transform().SetLocalPosition({0, 0, 0});
  LogCapture log;
  Frames(2);
  EXPECT_TRUE(Source(v)->isPlaying());
  player->transform().SetPosition({100, 50, 0});  // the carried animal moves along
  Frames(2);
  EXPECT_TRUE(Source(v)->isPlaying());
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"Cat PLAY"});
}

// While the recorder has switched the animal's source off the rule stands aside: no Play on
// a disabled source and no PLAY line every frame; once the source is back on it plays again.
TEST_F(VoiceTest, DisabledSourceIsLeftAloneUntilSwitchedBackOn) {
  AnimalVoice* v = MakeAnimal("Cat", {0, 0, 0});
  LogCapture log;
  Frames(2);
  ASSERT_TRUE(Source(v)->isPlaying());

  Source(v)->SetEnabled(false);
  Frames(30);
  EXPECT_FALSE(Source(v)->isPlaying());
  EXPECT_EQ(log.Count("Cat PLAY"), 1);
  EXPECT_EQ(log.Count("Cat STOP"), 0);
  EXPECT_FALSE(log.Contains("disabled audio source"));

  // Walking away and back while it is off changes nothing either.
  PlayerAt(20);
  Frames(5);
  PlayerAt(1);
  Frames(5);
  EXPECT_EQ(log.lines().size(), 1u);

  Source(v)->SetEnabled(true);
  Frames(2);
  EXPECT_TRUE(Source(v)->isPlaying());
  EXPECT_EQ(log.Count("Cat PLAY"), 2);
}

TEST_F(VoiceTest, NewClipIsTakenAtTheNextStart) {
  AnimalVoice* v = MakeAnimal("Cat", {0, 0, 0});
  Frames(2);
  ClipRef second = AudioClip::Create("second", 2205, 1, 44100);
  v->voiceClip = second;
  Frames(2);
  EXPECT_EQ(Source(v)->clip, clip);  // still looping the old one
  PlayerAt(9);
  Frames(1);
  PlayerAt(0);
  Frames(1);
  EXPECT_EQ(Source(v)->clip, second);
}

// ---------------------------------------------------------------- in the real scene

class VoiceScene : public GameplayWorld {
  void BeforeLoad() override {
    Prefs::SetString("ANIMAL_JSON",
                     R"({"animals":[{"id":0,"prefabIndex":0,"position":{"x":2.0,"y":1.0,"z":0.0},)"
                     R"("isPicked":false,"voicePath":"","uniqueID":""}],"coins":[]})");
  }
};

// A restored animal with a voice plays it near the character; while the recorder listens it
// has every animal's source switched off, and the voice waits quietly until it is back on.
TEST_F(VoiceScene, RecorderSilencesTheVoiceWithoutRetries) {
  Frames(1);
  SceneObject* player = Named("Player");
  AnimalPrefabController* roster = Find<AnimalPrefabController>();
  ASSERT_TRUE(player && roster && roster->spawnedAnimals.size() == 1u && roster->spawnedAnimals[0]);
  SceneObject* cat = roster->spawnedAnimals[0].get();
  auto* voice = cat->GetComponent<AnimalVoice>();
  ASSERT_NE(voice, nullptr);
  player->transform().SetPosition(cat->transform().position() + Vector3{1, 0, 0});

  LogCapture log;
  voice->voiceClip = AudioClip::Create("voice", 44100, 1, 44100);
  Frames(2);
  EXPECT_EQ(log.Count(cat->name + " PLAY"), 1);

  auto* recorder = Find<VoiceRecorderManager>(true);
  ASSERT_NE(recorder, nullptr);
  recorder->StartRecording();
  ASSERT_FALSE(voice->audioSource->enabled());
  Frames(30);
  EXPECT_EQ(log.Count(cat->name + " PLAY"), 1);
  EXPECT_FALSE(log.Contains("disabled audio source"));

  recorder->StopRecording();
  Frames(2);
  EXPECT_TRUE(voice->audioSource->isPlaying());
  EXPECT_EQ(log.Count(cat->name + " PLAY"), 2);

  player->transform().SetPosition(cat->transform().position() + Vector3{9, 0, 0});
  Frames(3);
  EXPECT_EQ(log.Count(cat->name + " STOP"), 1);
}

}  // namespace
