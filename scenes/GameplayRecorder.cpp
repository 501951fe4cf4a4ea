// The recorder part of the gameplay scene: the voice recorder and its panel (record, pause,
// confirm, the preview buttons, the timer, the time bar and the recording light). The panel
// starts hidden; the shuffle reveal opens it for the newest animal.
#include "Scripts/CoinShopSystemManager.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/SoundManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "scenes/ArtRecorder.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiKit.h"

namespace {
constexpr Color kInk{0.3f, 0.2f, 0.2f};
constexpr Color kDim{0, 0, 0, 0.45f};
constexpr Color kRecord{0.93f, 0.42f, 0.45f, 1};
constexpr Color kCalm{0.55f, 0.8f, 0.95f, 1};
constexpr Color kGo{0.5f, 0.85f, 0.5f, 1};
constexpr Color kClose{0.9f, 0.5f, 0.45f, 1};

}  // namespace

void BuildRecorder(GameplayScene& g) {
  RegisterRecorderArt();
  Transform& canvas = g.canvas->transform();

  auto* object = SceneObject::Create("VoiceRecorder");
  object->AddComponent<AudioSource>();  // the preview
  VoiceRecorderManager* recorder = object->AddComponent<VoiceRecorderManager>();
  Ref<VoiceRecorderManager> r(recorder);
  g.recorder = recorder;
  if (g.sound && g.sound->gameplaySound) recorder->gameplayBgMusic = &g.sound->gameplaySound->gameObject();

  // The panel: a card over a dimmed screen that catches the pointer, so nothing behind the
  // panel can be pressed while it is up.
  Image* dim = UiKit::Fill(canvas, "VoiceRecorderPanel")->AddComponent<Image>();
  dim->color = kDim;
  Image* cardImage =
      UiKit::Panel(dim->transform(), "VoiceRecorderCard", {0.5f, 0.5f}, {0, 0}, {440, 600}, Color::white());
  cardImage->sprite = "RecorderPanel";
  Transform& card = cardImage->transform();
  UiKit::Label(card, "VoiceRecorderTitle", "Record a voice!", {0.5f, 1}, {0, -50}, {400, 60}, 34,
               Color::white());
  // Below the title's banner, with room between them.
  UiKit::Picture(card, "RecorderMic", "RecorderMic", {0, 142}, {76, 112});

  // The recording light, beside the microphone.
  SceneObject* light = UiKit::Element(card, "RecordAnimation", {0.5f, 0.5f}, {-130, 140}, {120, 60});
  UiKit::Picture(light->transform(), "RecordAnimationDot", "RecorderDot", {-30, 0}, {56, 56});
  UiKit::Label(light->transform(), "RecordAnimationLabel", "REC", {0.5f, 0.5f}, {28, 0}, {70, 40}, 26,
               kRecord);
  recorder->recordAnimation = light;

  recorder->timerText = UiKit::Label(card, "TimerText", "00:00", {0.5f, 0.5f}, {0, 40}, {200, 56}, 44, kInk);
  UiKit::Picture(card, "RecordFillFrame", "RecorderBarFrame", {0, -10}, {328, 34});
  Image* bar = UiKit::Picture(card, "RecordFillBar", "RecorderBar", {0, -10}, {320, 26});
  bar->fillMethod = FillMethod::Horizontal;
  bar->SetFillAmount(0);
  recorder->recordFillImage = bar;

  // Record, pause and confirm share one place: the layouts show one of them at a time.
  const Vector2 main{0, -90}, mainSize{220, 70};
  recorder->recordStartBtn = &UiKit::MakeButton(
                                  card, "RecordStartButton", "Record", {0.5f, 0.5f}, main, mainSize,
                                  [r] {
                                    if (r) r->StartRecording();
                                  },
                                  kRecord)
                                  ->gameObject();
  recorder->recordPauseBtn = &UiKit::MakeButton(
                                  card, "RecordPauseButton", "Pause", {0.5f, 0.5f}, main, mainSize,
                                  [r] {
                                    if (r) r->PauseRecording();
                                  },
                                  kCalm)
                                  ->gameObject();
  recorder->recordConfirmBtn = &UiKit::MakeButton(
                                    card, "RecordConfirmButton", "Confirm", {0.5f, 0.5f}, main, mainSize,
                                    [r] {
                                      if (r) r->ConfirmRecording();
                                    },
                                    kGo)
                                    ->gameObject();

  UiKit::MakeButton(
      card, "RecordPlayButton", "Play", {0.5f, 0.5f}, {-95, -175}, {170, 60},
      [r] {
        if (r) r->PlayRecording();
      },
      kCalm);
  UiKit::MakeButton(
      card, "RecordStopPlayButton", "Stop", {0.5f, 0.5f}, {95, -175}, {170, 60},
      [r] {
        if (r) r->StopPlayback();
      },
      kCalm);

  // The close button belongs to the shop, which is built after the recorder: it is found
  // through the registry when pressed.
  Ref<SceneObject> panel(&dim->gameObject());
  UiKit::MakeButton(
      card, "VoiceRecorderCloseButton", "Close", {0.5f, 0.5f}, {0, -255}, {200, 60},
      [r, panel] {
        if (ReferenceManager::instance && ReferenceManager::instance->coinShopSystemManager) {
          ReferenceManager::instance->coinShopSystemManager->OnClickVoiceRecorderPanelClose();
          return;
        }
        // A scene without a shop: close the recorder alone.
        if (r) r->ResetTimer();
        if (panel) panel->SetActive(false);
      },
      kClose);
  recorder->voiceRecorderPanel = panel;

  // The ended layout, hidden until the reveal opens it.
  light->SetActive(false);
  recorder->recordPauseBtn->SetActive(false);
  recorder->recordConfirmBtn->SetActive(false);
  dim->gameObject().SetActive(false);
}
