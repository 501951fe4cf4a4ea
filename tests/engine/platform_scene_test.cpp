// A small scene that uses every facility at once, run on the headless clock with the mixer's
// output recorded to a WAV file.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Wav.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/storage/Files.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "support/Run.h"
#include "support/World.h"

namespace {
// The stick is read again on each fixed step, so full deflection {1, 0} gives velocity {4, 0}. The
// stick must be assigned before physics first runs.
struct Walker : Behaviour {
  Ref<Joystick> stick;
  void FixedUpdate() override { GetComponent<Rigidbody2D>()->SetVelocity(stick->Direction() * 4.f); }
};

// Counts entries by objects tagged Player and starts the bar's fill on each; bar must be set
// before the player arrives.
struct Gate : Behaviour {
  int entered = 0;
  Ref<Image> bar;
  void OnTriggerEnter2D(Collider2D& other) override {
    if (!other.gameObject().CompareTag("Player")) return;
    ++entered;
    Tweens::Fill(*bar, 1, 1);
  }
};
}  // namespace

class PlatformSceneTest : public WorldTest {};

TEST_F(PlatformSceneTest, JoystickWalkTriggerTweenButtonAndLoopingSound) {
  TempDir dir;
  // The output lambda keeps a reference to this local, so the recorder has to outlive the
  // registration.
  WavRecorder recorder(AudioSystem::kChannels, AudioSystem::kRate);
  int out = AudioSystem::Get().AddOutput([&](const float* s, int n) { recorder.Append(s, n); });

  auto* canvas = SceneObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  auto* stickObj = SceneObject::Create("Joystick", &canvas->transform());
  stickObj->AddComponent<RectTransform>();
  auto* stick = stickObj->AddComponent<Joystick>();
  auto* barObj = SceneObject::Create("Bar", &canvas->transform());
  barObj->AddComponent<RectTransform>();
  auto* bar = barObj->AddComponent<Image>();
  bar->SetFillAmount(0);
  int clicks = 0;
  auto* buttonObj = SceneObject::Create("Go", &canvas->transform());
  buttonObj->AddComponent<RectTransform>();
  buttonObj->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

  auto* player = SceneObject::Create("Player");
  player->tag = "Player";
  player->AddComponent<Rigidbody2D>();
  player->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
  player->AddComponent<Walker>()->stick = stick;
  auto* gateObj = SceneObject::Create("Gate");
  // At 4 units per second the player's centre reaches x = 3 after 0.75 s, inside the first
  // one-second run, which leaves the fill time to finish in the second.
  gateObj->transform().SetPosition({3, 0, 0});
  gateObj->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
  auto* gate = gateObj->AddComponent<Gate>();
  gate->bar = bar;

  // 4410 samples at 44100 Hz last 0.1 s, so two seconds of sound need about twenty passes of the
  // loop.
  auto clip = AudioClip::Create("hum", 4410, 1, 44100);
  for (auto& s : clip->samples()) s = 0.2f;
  auto* music = SceneObject::Create("Music")->AddComponent<AudioSource>();
  music->clip = clip;
  music->loop = true;
  music->Play();

  stick->SetInput({1, 0});
  Seconds(1.0);
  EXPECT_EQ(gate->entered, 1);
  // Only a started fill is asked for here; its end value is checked a second later.
  EXPECT_GT(bar->fillAmount(), 0.f);
  Seconds(1.0);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1.f);
  ASSERT_NE(UI::FindButton("Go"), nullptr);
  EXPECT_TRUE(UI::FindButton("Go")->Press());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(music->isPlaying());

  // Unregistering ends the recording before the file is written and before the recorder goes out
  // of scope.
  AudioSystem::Get().RemoveOutput(out);
  std::string file = dir.path + "/out.wav";
  ASSERT_TRUE(recorder.WriteFile(file));
  std::string bytes;
  ASSERT_TRUE(Files::ReadAll(file, bytes));
  auto heard = WavDecode(bytes, "out", nullptr);
  ASSERT_NE(heard, nullptr);
  EXPECT_NEAR(heard->length(), 2.0f, 0.05f);
  // The middle sample lies about 1 s in, ten clip lengths after the start, where a clip played
  // once would have left silence.
  EXPECT_NEAR(heard->samples()[heard->samples().size() / 2], 0.2f, 0.01f);  // the loop still plays
}
