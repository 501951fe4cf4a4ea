/*
 * Runs one full-screen test ad at a time, on an overlay that is built once and then shown and
 * hidden. Show fills the shared state and schedules the displayed, reward and auto-close answers,
 * while Click and Close schedule theirs when called. The network's handlers run only from the
 * Scheduler, never inside the call that caused them. Each answer carries the generation of its ad
 * and does nothing once a newer ad has taken over the state.
 */
#include "services/core/TestAd.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/device/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/core/Scheduler.h"

namespace services {

namespace {

// Keeps the timer text in step with real time while the ad is up.
struct TestAdTimer : Behaviour {
  void Update() override;
};

// Between Close and the hidden event `visible` is already false while `up` is still true: the
// overlay is gone, yet a new ad is refused until the old one has reported its end.
struct State {
  Ref<SceneObject> root;
  Ref<Text> title, timer;
  bool up = false;       // from Show until the hidden event went out
  bool visible = false;  // the overlay is on screen
  bool rewarded = false;
  double shownAt = 0;
  TestAdSpec spec;
  TestAdEvents events;
  Scheduler::Id rewardId = 0, autoCloseId = 0;
  uint64_t generation = 0;  // one per shown ad: late answers of an earlier one are ignored
};

State& S() {
  static State s;
  return s;
}

// Leaves the text empty: the caller writes it, at once for fixed words or later through the kept
// Ref for the title and timer.
Text* Label(Transform& parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size, int fontSize, Color c) {
  auto* o = SceneObject::Create(name, &parent);
  PlaceRect(*o, anchor, anchor, pos, size);
  auto* t = o->AddComponent<Text>();
  t->fontSize = fontSize;
  t->color = c;
  return t;
}

// The caption is a child as large as the button, named after it: "TestAdCloseButton" gets
// "TestAdCloseButtonLabel".
Button* MakeButton(Transform& parent, const char* name, const char* label, Vector2 anchor, Vector2 pos, Vector2 size,
                   Color face, Color ink, std::function<void()> onClick) {
  auto* o = SceneObject::Create(name, &parent);
  PlaceRect(*o, anchor, anchor, pos, size);
  o->AddComponent<Image>()->color = face;
  auto* b = o->AddComponent<Button>();
  b->onClick.AddListener(std::move(onClick));
  Label(o->transform(), (std::string(name) + "Label").c_str(), {0.5f, 0.5f}, {0, 0}, size, 26, ink)->text = label;
  return b;
}

// The overlay, made once and kept across scenes; hidden between ads.
void Build() {
  State& s = S();
  // If the overlay no longer exists it is built anew, and the title and timer Refs are pointed at
  // the new texts.
  if (s.root) return;
  Engine::Get().BeginBuild();
  auto* root = SceneObject::Create("TestAd");
  root->AddComponent<Canvas>()->sortingOrder = 10000;
  FillRect(*root);
  auto* shade = root->AddComponent<Image>();  // catches every press
  shade->color = {0.08f, 0.09f, 0.13f, 1};
  root->AddComponent<TestAdTimer>();
  Transform& t = root->transform();

  // The ad's "creative": a card in the middle of the screen.
  auto* card = SceneObject::Create("TestAdCard", &t);
  PlaceRect(*card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {440, 520});
  card->AddComponent<Image>()->color = {0.96f, 0.97f, 1, 1};
  auto* band = SceneObject::Create("TestAdBand", &card->transform());
  PlaceRect(*band, {0.5f, 1}, {0.5f, 1}, {0, -60}, {440, 120});
  band->AddComponent<Image>()->color = {0.25f, 0.47f, 0.95f, 1};
  Label(band->transform(), "TestAdBadge", {0.5f, 0.5f}, {0, 0}, {420, 60}, 40, Color::white())->text = "TEST AD";
  s.title = Label(card->transform(), "TestAdTitle", {0.5f, 0.5f}, {0, 60}, {420, 60}, 30, {0.1f, 0.12f, 0.2f, 1});
  Label(card->transform(), "TestAdNote", {0.5f, 0.5f}, {0, 0}, {420, 40}, 22, {0.4f, 0.42f, 0.5f, 1})->text =
      "This is a test ad: nothing is paid.";
  s.timer = Label(card->transform(), "TestAdTimer", {0.5f, 0.5f}, {0, -60}, {420, 50}, 28, {0.85f, 0.35f, 0.1f, 1});
  MakeButton(card->transform(), "TestAdClickButton", "Learn more", {0.5f, 0}, {0, 80}, {300, 72},
             {0.25f, 0.47f, 0.95f, 1}, Color::white(), [] { TestAd::Click(); });
  MakeButton(t, "TestAdCloseButton", "X", {1, 1}, {-50, -50}, {72, 72}, {0.9f, 0.9f, 0.92f, 1},
             {0.1f, 0.12f, 0.2f, 1}, [] { TestAd::Close(); });
  root->SetActive(false);
  DontDestroyOnLoad(root);
  Engine::Get().KeepRunningWhileCovered(root);  // its timer counts while the game stands still
  Engine::Get().EndBuild();
  s.root = root;
  // On screen, the ad takes the game's place: the scenes stand still until it is closed.
  static const bool cover = (Engine::Get().AddCover([] { return S().visible && S().root; }), true);
  (void)cover;
}

// Whole seconds, rounded up. A plan may give any time, even one past what an integer holds:
// such a count is written in exponent form.
std::string WholeSeconds(double seconds) {
  // The tiny subtraction keeps rounding noise from adding a second: 3.0000000001 gives 3, while
  // 3.2 gives 4.
  const double whole = std::ceil(std::max(0.0, seconds) - 1e-9);
  // Below this bound the cast to long long is well defined; 2.5e20 takes the other path and
  // becomes "2.5e+20".
  if (whole < 1e15) return std::to_string(static_cast<long long>(whole));
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", whole);
  return text;
}

void UpdateTimer() {
  State& s = S();
  if (!s.timer) return;
  const double up = TestAd::UpSeconds();
  auto left = [&](double total) { return WholeSeconds(total - up); };
  // The reward countdown comes first, so a rewarded ad that also closes by itself does not show
  // its closing time. With a reward time of 5 and 1.3 seconds up, 3.7 are left and the text says
  // 4.
  if (s.rewarded)
    s.timer->text = up + 1e-9 >= s.spec.rewardTime ? "Reward granted" : "Reward in " + left(s.spec.rewardTime) + " s";
  else if (s.spec.autoClose > 0 && std::isfinite(s.spec.autoClose))
    s.timer->text = "Closes in " + left(s.spec.autoClose) + " s";
  else
    s.timer->text = "Close the ad to go on";
}

void TestAdTimer::Update() { UpdateTimer(); }

}  // namespace

bool TestAd::Show(const TestAdSpec& spec, TestAdEvents events) {
  State& s = S();
  // Both are tested so that an `up` left over from an overlay that is gone does not block new ads.
  if (s.up && s.root) return false;
  Build();
  s.up = true;
  s.visible = true;
  s.spec = spec;
  s.events = std::move(events);
  // Zero, negative, NaN and infinite times all make an ad without a reward, so no reward answer is
  // scheduled for it.
  s.rewarded = spec.rewardTime > 0 && std::isfinite(spec.rewardTime);
  s.shownAt = Time::realtimeSinceStartup;
  const uint64_t gen = ++s.generation;
  s.title->text = spec.network + " - " + spec.format;
  s.root->SetActive(true);
  UpdateTimer();
  Scheduler& sched = Scheduler::Get();
  // An ad closed before this runs sends no displayed event and does not take the focus away.
  sched.After(0, [gen] {
    State& s = S();
    if (s.generation != gen || !s.visible) return;
    Application::SetFocused(false);
    Engine::Get().SendApplicationFocus(false);
    AudioListener::pause = true;
    if (s.events.displayed) s.events.displayed();
  });
  // Scheduled ahead of the auto-close, so when both times are equal, say 5 and 5, the reward is
  // sent before the ad closes.
  if (s.rewarded)
    s.rewardId = sched.After(spec.rewardTime, [gen] {
      State& s = S();
      if (s.generation != gen || !s.visible) return;
      if (s.events.reward) s.events.reward();
    });
  if (spec.autoClose > 0 && std::isfinite(spec.autoClose))
    s.autoCloseId = sched.After(spec.autoClose, [gen] {
      if (S().generation == gen) Close();
    });
  return true;
}

bool TestAd::IsShowing() { return S().up && S().root; }

// Counts from Show, not from the displayed event, and drops to 0 as soon as Close is called.
double TestAd::UpSeconds() {
  State& s = S();
  return s.visible && s.root ? Time::realtimeSinceStartup - s.shownAt : 0;
}

void TestAd::Click() {
  State& s = S();
  if (!s.visible || !s.root) return;
  const uint64_t gen = s.generation;
  // Visibility is not tested again on delivery: a click followed by Close in the same frame is
  // still reported, and before hidden, because it was scheduled first.
  Scheduler::Get().After(0, [gen] {
    State& s = S();
    if (s.generation == gen && s.events.clicked) s.events.clicked();
  });
}

void TestAd::Close() {
  State& s = S();
  // A second Close, or an auto-close after a press, stops here, so hidden is sent once.
  if (!s.visible || !s.root) return;
  s.visible = false;
  s.root->SetActive(false);
  Scheduler& sched = Scheduler::Get();
  // An id left from an earlier ad is harmless here, since the Scheduler counts ids upward and the
  // old one matches nothing pending.
  sched.Cancel(s.rewardId);
  sched.Cancel(s.autoCloseId);
  const uint64_t gen = s.generation;
  sched.After(0, [gen] {
    State& s = S();
    if (s.generation != gen) return;
    Application::SetFocused(true);
    Engine::Get().SendApplicationFocus(true);
    // The state is released and the handlers are moved out before hidden runs, so that handler may
    // show the next ad at once. Clearing the events after the call would wipe those of the new ad.
    s.up = false;
    auto hidden = std::move(s.events.hidden);
    s.events = {};
    if (hidden) hidden();
  });
}

}  // namespace services
