/*
 * Steps a simulated world frame by frame and checks tween values, callback order and handle states
 * between the steps. A step lasts 1/60 second unless a test passes its own, so 0.5 seconds means
 * 30 frames, and the frame counts in the tests follow from that. The fixture supplies a bar image
 * to fill and a log that callbacks append to, and the order in that log is what the sequence and
 * callback tests compare. Cases that differ only in their numbers run as parameterised tests; the
 * others each follow one timeline.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/World.h"

namespace {
// GoogleTest builds a new fixture object for each test, so the log starts empty and the bar is
// made afresh every time.
class TweenTest : public WorldTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, so that the bar is created in the world it prepares.
    WorldTest::SetUp();
    bar = SceneObject::Create("Bar")->AddComponent<Image>();
    // An Image starts out full, at 1. Without this reset a fill towards 1 would have no distance
    // to cover and the half-way checks would mean nothing.
    bar->SetFillAmount(0);
  }
  // Records what ran, in order.
  std::function<void()> Note(std::string what) {
    // The closure holds its own copy of the text but reaches the log through the fixture, so it
    // must not run once the fixture is gone.
    return [this, what] { log.push_back(what); };
  }
  Image* bar = nullptr;
  std::vector<std::string> log;
};
}  // namespace

// ---- eases ----

struct EaseCase {
  // Progress goes in as t, normally 0 to 1, and want is the eased progress expected back.
  Ease ease;
  float t, want;
};

class TweenEaseTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(TweenEaseTest, Evaluates) {
  EXPECT_NEAR(Eases::Evaluate(GetParam().ease, GetParam().t), GetParam().want, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, TweenEaseTest,
    ::testing::Values(EaseCase{Ease::Linear, 0.5f, 0.5f}, EaseCase{Ease::OutQuad, 0.5f, 0.75f},
                      EaseCase{Ease::OutCubic, 0.5f, 0.875f}, EaseCase{Ease::InOutQuad, 0.5f, 0.5f},
                      EaseCase{Ease::InOutQuad, 0.25f, 0.125f}, EaseCase{Ease::InOutQuad, 0.75f, 0.875f},
                      EaseCase{Ease::OutQuad, 0.f, 0.f}, EaseCase{Ease::OutCubic, 1.f, 1.f},
                      EaseCase{Ease::InOutQuad, 1.f, 1.f}, EaseCase{Ease::OutQuad, -1.f, 0.f},
                      EaseCase{Ease::OutCubic, 2.f, 1.f}, EaseCase{Ease::Linear, NAN, 0.f}));

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  auto* g = SceneObject::Create("G")->AddComponent<CanvasGroup>();
  Tweens::Fade(*g, 0, 1);  // alpha 1 -> 0
  Frames(30);              // half way
  // Half way the eased progress is 0.75, so alpha should be 0.25. A linear default would leave
  // 0.5, which is how this check tells the two apart.
  EXPECT_NEAR(g->alpha, 1 - Eases::Evaluate(Ease::OutQuad, 0.5f), 1e-4);
}

// ---- clocks ----

struct ClockCase {
  // Also serves as the suffix of the test's name, so it must be unique within the suite and use
  // only letters, digits and underscores.
  const char* what;
  bool delayedCall;  // else a 2-second linear fill
  float timeScale;
  // True makes the tween count unscaled time, so that timeScale has no effect on it.
  bool realTime;
  int framesToEnd;  // 0: never ends in 300 frames
};

// TweenTest already brings in the GoogleTest base class, so only the parameter interface is added
// here; TestWithParam would bring in that base a second time.
class TweenClockTest : public TweenTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(TweenClockTest, EndsExactlyWhenItsClockReachesTheDuration) {
  const auto& c = GetParam();
  Time::timeScale = c.timeScale;
  int calls = 0;
  // The two kinds take the clock choice differently: the delayed call as its last argument, the
  // fill through SetUpdate. The fill is linear so that its value can be worked out from the frame
  // count alone.
  TweenRef t = c.delayedCall ? Tweens::DelayedCall(1, [&] { ++calls; }, c.realTime)
                             : Tweens::Fill(*bar, 1, 2).SetEase(Ease::Linear).SetUpdate(c.realTime).OnComplete([&] { ++calls; });
  if (c.framesToEnd == 0) {
    // Five seconds of frames is well past both durations, so a tween that still has not moved is
    // really standing still and not just slow.
    Frames(300);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(bar->fillAmount(), 0.f);
    return;
  }
  // Stops one frame short of the end. A 120-frame fill must then stand at 119/120, about 0.9917,
  // and must not have completed early through rounding.
  Frames(c.framesToEnd - 1);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(t.IsActive());
  if (!c.delayedCall) {
    EXPECT_NEAR(bar->fillAmount(), float(c.framesToEnd - 1) / float(c.framesToEnd), 1e-4);
  }
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(t.IsComplete());
  if (!c.delayedCall) {
    EXPECT_EQ(bar->fillAmount(), 1.f);  // exactly the end value
  }
  // Further frames must not run the completion a second time.
  Frames(10);
  EXPECT_EQ(calls, 1);
}

// Durations turn into frames at 60 per second: the 2-second fill needs 120, or 60 when timeScale
// is 2, and the 1-second call needs 60. On the game clock a timeScale of 0 never ends, while on
// the real clock it changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Modes, TweenClockTest,
    ::testing::Values(ClockCase{"fill_game_scale1", false, 1, false, 120},
                      ClockCase{"fill_game_scale0", false, 0, false, 0},
                      ClockCase{"fill_real_scale0", false, 0, true, 120},
                      ClockCase{"fill_real_scale1", false, 1, true, 120},
                      ClockCase{"fill_game_double_speed", false, 2, false, 60},
                      ClockCase{"call_game_scale1", true, 1, false, 60},
                      ClockCase{"call_game_scale0", true, 0, false, 0},
                      ClockCase{"call_real_scale0", true, 0, true, 60}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TweenTest, GameTimeTweenPausesAtTimeScaleZeroAndGoesOnFromWhereItStood) {
  auto t = Tweens::Fill(*bar, 1, 2).SetEase(Ease::Linear);
  Frames(60);
  // Kept so that the value after the pause can be compared exactly: with no time passing, not even
  // a rounding difference is allowed.
  float half = bar->fillAmount();
  EXPECT_NEAR(half, 0.5f, 1e-4);
  Time::timeScale = 0;
  Frames(100);
  EXPECT_EQ(bar->fillAmount(), half);
  Time::timeScale = 1;
  // The 60 frames before the pause plus these 59 make 119 of the 120 needed. The 100 paused frames
  // must not count, so the tween is still one frame from its end.
  Frames(59);
  EXPECT_TRUE(t.IsActive());
  Frames(1);
  EXPECT_EQ(bar->fillAmount(), 1.f);
}

TEST_F(TweenTest, DelayComesFirstAndTheStartValueIsReadWhenItEnds) {
  auto* g = SceneObject::Create("G")->AddComponent<CanvasGroup>();
  Tweens::Fade(*g, 0, 1).SetDelay(0.5f).SetEase(Ease::Linear);
  // Half of the 30-frame delay.
  Frames(15);
  g->alpha = 0.5f;  // changed during the delay: the tween starts from here
  Frames(15);
  EXPECT_EQ(g->alpha, 0.5f);
  Frames(30);
  // Half way from 0.5 to 0 is 0.25. Had the start value been read when the tween was made, with
  // alpha at 1, this would be 0.5.
  EXPECT_NEAR(g->alpha, 0.25f, 1e-4);
  Frames(30);
  EXPECT_EQ(g->alpha, 0.f);
}

TEST_F(TweenTest, MovesTransformsAndRectTransforms) {
  auto* o = SceneObject::Create("O");
  auto* parent = SceneObject::Create("P");
  parent->transform().SetPosition({10, 0, 0});
  auto* child = SceneObject::Create("C", &parent->transform());
  auto* rt = SceneObject::Create("R")->AddComponent<RectTransform>();
  rt->anchoredPosition = {7, 100};
  Tweens::Move(o->transform(), {4, -2, 0}, 1).SetEase(Ease::Linear);
  // The target is in the parent's space. With the parent at x = 10, a local x of 2 must end up as
  // a world x of 12.
  Tweens::LocalMove(child->transform(), {2, 2, 0}, 1).SetEase(Ease::Linear);
  Tweens::AnchorPosY(*rt, 250, 0.5f).SetEase(Ease::OutCubic);
  Frames(15);
  // 15 of 30 frames is t = 0.5, which OutCubic turns into 0.875, so y has covered 131.25 of its
  // 150 units and stands at 231.25. The x check shows that the y-only tween leaves the other axis
  // alone.
  EXPECT_NEAR(rt->anchoredPosition.y, 100 + 150 * 0.875f, 1e-2);
  EXPECT_EQ(rt->anchoredPosition.x, 7.f);
  Frames(45);
  EXPECT_EQ(o->transform().position(), (Vector3{4, -2, 0}));
  EXPECT_EQ(child->transform().localPosition(), (Vector3{2, 2, 0}));
  EXPECT_NEAR(child->transform().position().x, 12, 1e-5);
  EXPECT_EQ(rt->anchoredPosition, (Vector2{7, 250}));
  Tweens::AnchorPos(*rt, {0, 0}, 0.5f);
  Frames(30);
  EXPECT_EQ(rt->anchoredPosition, (Vector2{0, 0}));
}

// ---- killing ----

struct KillCase {
  const char* what;
  bool complete;
  float delay;
  // Compared only after a completing kill. After a plain kill the test expects the value the bar
  // had just before it.
  float wantFill;
  int wantCalls;
};

class TweenKillTest : public TweenTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(TweenKillTest, OnlyACompletingKillRunsTheCompletion) {
  const auto& c = GetParam();
  int calls = 0;
  auto t = Tweens::Fill(*bar, 1, 2).SetEase(Ease::Linear).SetDelay(c.delay).OnComplete([&] { ++calls; });
  // One second in, the 2-second fill without a delay is at 0.5, while the one with a 5-second
  // delay has not begun and is still at 0.
  Frames(60);
  float before = bar->fillAmount();
  // The effects of a kill are checked with no frame in between, so the end value and the
  // completion have to arrive inside this call.
  t.Kill(c.complete);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(t.IsComplete(), c.complete);
  EXPECT_EQ(calls, c.wantCalls);
  EXPECT_NEAR(bar->fillAmount(), c.complete ? c.wantFill : before, 1e-4);
  Frames(200);
  t.Kill(true);  // ended: nothing more happens
  EXPECT_EQ(calls, c.wantCalls);
  if (!c.complete) {
    EXPECT_EQ(bar->fillAmount(), before);
  }
}

// Completing during the delay skips what is left of it: the fill jumps straight to 1 and the
// completion runs once, just as it does for a tween already under way.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TweenKillTest,
    ::testing::Values(KillCase{"stop", false, 0, 0.5f, 0}, KillCase{"complete", true, 0, 1, 1},
                      KillCase{"stop_in_delay", false, 5, 0, 0}, KillCase{"complete_in_delay", true, 5, 1, 1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
  auto* g = SceneObject::Create("G")->AddComponent<CanvasGroup>();
  auto* rt = SceneObject::Create("R")->AddComponent<RectTransform>();
  int done = 0;
  auto a = Tweens::AnchorPosY(*rt, 100, 1).OnComplete([&] { ++done; });
  auto b = Tweens::AnchorPos(*rt, {5, 5}, 1).OnComplete([&] { ++done; });
  auto other = Tweens::Fade(*g, 0, 1);
  // A tween built from a getter and a setter names no object, so SetTarget is what makes it
  // findable by g.
  auto named = Tweens::To([] { return 0.f; }, [](float) {}, 1, 1).SetTarget(g);
  auto seq = Tweens::NewSequence();
  auto nested = Tweens::AnchorPosY(*rt, 50, 1);
  seq.Append(nested);
  Frames(10);
  // The count covers a and b. The nested tween also moves rt, but it is driven by its sequence and
  // is neither counted nor stopped.
  EXPECT_EQ(Tweens::Kill(rt), 2);
  EXPECT_FALSE(a.IsActive());
  EXPECT_FALSE(b.IsActive());
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(other.IsActive());
  EXPECT_TRUE(seq.IsActive());  // tweens inside a sequence belong to it
  EXPECT_TRUE(nested.IsActive());
  // The fade and the getter/setter tween both match g. Completing them puts alpha at its end value
  // without any frame passing.
  EXPECT_EQ(Tweens::Kill(g, true), 2);
  EXPECT_EQ(g->alpha, 0.f);
  EXPECT_TRUE(named.IsComplete());
  // A null target matches nothing, not even the sequence, which has no target of its own.
  EXPECT_EQ(Tweens::Kill(nullptr), 0);
}

TEST_F(TweenTest, DestroyedTargetStopsSilently) {
  auto* o = SceneObject::Create("O");
  auto* g = SceneObject::Create("G")->AddComponent<CanvasGroup>();
  int done = 0;
  auto move = Tweens::Move(o->transform(), {5, 0, 0}, 1).OnComplete([&] { ++done; });
  auto seq = Tweens::NewSequence();
  // The sequence depends on g only through the fade inside it. Losing g must still end the whole
  // sequence, including the callback and completion that do not touch g.
  seq.Append(Tweens::Fade(*g, 0, 0.5f)).AppendCallback([&] { ++done; }).OnComplete([&] { ++done; });
  // SetTarget ties a call that animates nothing to the lifetime of o.
  auto bound = Tweens::DelayedCall(0.5f, [&] { ++done; }).SetTarget(o);
  Frames(10);
  Destroy(o);
  Destroy(g);
  EXPECT_TRUE(move.IsActive());  // destruction waits for the end of the frame
  Frames(1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(seq.IsActive());
  EXPECT_FALSE(bound.IsActive());
  // Two seconds is longer than every timeline above, so a completion that was merely postponed
  // would show up here.
  Frames(120);
  EXPECT_EQ(done, 0);
  move.Kill(true);  // safe on a tween whose target is gone
  seq.Kill(true);
  EXPECT_EQ(done, 0);
}

// ---- sequences ----

TEST_F(TweenTest, SequenceRunsAppendsJoinsIntervalsAndCallbacksInTimelineOrder) {
  auto* g = SceneObject::Create("G")->AddComponent<CanvasGroup>();
  auto* rt = SceneObject::Create("R")->AddComponent<RectTransform>();
  rt->anchoredPosition = {0, 0};
  auto seq = Tweens::NewSequence();
  // The timeline in seconds: the rise runs from 0 to 0.5, the joined fade starts with it and ends
  // at 0.25, the interval lasts until 1, the callback falls at 1, and the fill runs from 1 to 1.3,
  // where the sequence ends. That places the events at frames 15, 30, 60 and 78.
  seq.Append(Tweens::AnchorPosY(*rt, 100, 0.5f).SetEase(Ease::Linear).OnComplete(Note("rise")))
      .Join(Tweens::Fade(*g, 0, 0.25f).OnComplete(Note("fade")))
      .AppendInterval(0.5f)
      .AppendCallback(Note("callback"))
      .Append(Tweens::Fill(*bar, 1, 0.3f).OnComplete(Note("fill")))
      .OnComplete(Note("done"));
  Frames(15);  // 0.25 s
  EXPECT_NEAR(rt->anchoredPosition.y, 50, 0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"fade"}));
  Frames(15);  // 0.5 s
  EXPECT_EQ(log, (std::vector<std::string>{"fade", "rise"}));
  Frames(29);  // just before 1 s: the interval holds
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(bar->fillAmount(), 0.f);
  Frames(1);
  EXPECT_EQ(log.back(), "callback");
  // This makes 77 frames in all, one short of the 78 that 1.3 seconds need.
  Frames(17);
  EXPECT_TRUE(seq.IsActive());
  Frames(1);  // 1.3 s
  EXPECT_EQ(log, (std::vector<std::string>{"fade", "rise", "callback", "fill", "done"}));
  EXPECT_EQ(bar->fillAmount(), 1.f);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, OneLongFrameStillRunsTheItemsInOrderFromWhereTheOnesBeforeLeftOff) {
  auto seq = Tweens::NewSequence();
  // The callback logs the bar's value at the moment it runs. Reading "top 1.000000" proves that
  // the first fill had delivered its end value before the next item began, even within a single
  // frame.
  seq.Append(Tweens::Fill(*bar, 1, 0.5f).OnComplete(Note("up")))
      .AppendCallback([&] { log.push_back("top " + std::to_string(bar->fillAmount())); })
      .Append(Tweens::Fill(*bar, 0, 0.5f).SetEase(Ease::Linear).OnComplete(Note("down")))
      .OnComplete(Note("done"));
  Time::timeScale = 3;
  Frames(1, 0.25);  // 0.75 s of game time
  EXPECT_EQ(log, (std::vector<std::string>{"up", "top 1.000000"}));
  // Of the 0.75 seconds, 0.5 go to the first fill and the remaining 0.25 carry over into the
  // second, which is half way from 1 to 0.
  EXPECT_NEAR(bar->fillAmount(), 0.5f, 1e-4);  // the second fill started from 1
  Frames(1, 0.25);
  EXPECT_EQ(log.back(), "done");
  EXPECT_EQ(bar->fillAmount(), 0.f);
}

TEST_F(TweenTest, SequenceKilledFromItsOwnCallback) {
  for (bool complete : {false, true}) {
    log.clear();
    bar->SetFillAmount(0);
    Sequence seq = Tweens::NewSequence();
    // The callback needs the handle of the sequence that runs it, so seq is declared first and
    // captured by reference. It stays valid because the sequence has ended before this pass of the
    // loop does.
    seq.AppendCallback([&, complete] {
         log.push_back("first");
         seq.Kill(complete);
       })
        .Append(Tweens::Fill(*bar, 1, 1).OnComplete(Note("fill")))
        .OnComplete(Note("done"));
    Frames(100);
    // A completing kill plays the rest at once, so the fill and the final completion follow
    // "first". A plain kill drops both and leaves the bar at 0.
    auto want = complete ? std::vector<std::string>{"first", "fill", "done"} : std::vector<std::string>{"first"};
    EXPECT_EQ(log, want) << complete;
    EXPECT_EQ(bar->fillAmount(), complete ? 1.f : 0.f);
    EXPECT_EQ(seq.IsComplete(), complete);
  }
}

TEST_F(TweenTest, SequenceOnRealTimeAndDelayedRunsWhileGameTimeStands) {
  Time::timeScale = 0;
  auto seq = Tweens::NewSequence();
  // The delay and the interval add up to one second, 60 frames of real time, although SetDelay and
  // SetUpdate are called after the items were added.
  seq.AppendInterval(0.5f).AppendCallback(Note("call")).SetDelay(0.5f).SetUpdate(true);
  Frames(59);
  EXPECT_TRUE(log.empty());
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"call"}));
}

TEST_F(TweenTest, CompletingKillOfASequenceRunsEverythingLeftInOrder) {
  auto seq = Tweens::NewSequence();
  seq.Append(Tweens::Fill(*bar, 1, 1).OnComplete(Note("fill")))
      .AppendInterval(3)
      .AppendCallback(Note("callback"))
      .OnComplete(Note("done"));
  Frames(5);
  // The fill has barely begun. Its end value, the callback behind the 3-second interval and the
  // completion must all come from this one call, with the interval skipped.
  seq.Kill(true);
  EXPECT_EQ(log, (std::vector<std::string>{"fill", "callback", "done"}));
  EXPECT_EQ(bar->fillAmount(), 1.f);
}

// ---- callbacks that start and kill tweens ----

TEST_F(TweenTest, CompletionsMayStartAndKillOtherTweens) {
  auto* g = SceneObject::Create("G")->AddComponent<CanvasGroup>();
  TweenRef later;
  TweenRef victim = Tweens::Fade(*g, 0, 1).OnComplete(Note("victim"));  // would end in the same frame
  TweenRef first = Tweens::Fill(*bar, 1, 1).OnComplete([&] {
    log.push_back("first");
    // Tweens that end in the same frame run in the order they were made, so victim has already
    // completed by now and this kill changes nothing. The same holds when third tries to complete
    // first again.
    victim.Kill();
    later = Tweens::Fill(*bar, 0, 0.5f).OnComplete(Note("later"));
  });
  // Order in the list: victim before first, so also kill one that already ran this frame.
  TweenRef third = Tweens::DelayedCall(1, [&] { log.push_back("third"); first.Kill(true); });
  Frames(60);
  EXPECT_EQ(log, (std::vector<std::string>{"victim", "first", "third"}));
  EXPECT_TRUE(later.IsActive());
  // A tween made inside a callback takes no share of the current frame, otherwise the bar would
  // already be below 1.
  EXPECT_EQ(bar->fillAmount(), 1.f);  // the new tween starts moving next frame
  Frames(30);
  EXPECT_EQ(log.back(), "later");
  EXPECT_EQ(bar->fillAmount(), 0.f);
}

TEST_F(TweenTest, ACallCompletingItsOwnTweenAsItEndsRunsOnce) {
  // A delayed call, and a setter that completes its tween as the end value arrives: each runs
  // its end once and its completion once.
  int calls = 0, done = 0;
  TweenRef call;
  // The completing kill arrives while the call itself is still running. It must neither start the
  // call again nor run the completion twice. The handle is declared beforehand because the lambda
  // captures it by reference.
  call = Tweens::DelayedCall(0.1f, [&] { ++calls; call.Kill(true); }).OnComplete([&] { ++done; });
  float v = 0;
  int ends = 0, toDone = 0;
  TweenRef to;
  // Completing delivers the end value through the setter, so a kill from within the setter could
  // call it again with 1. The ends counter shows that this happens only once.
  to = Tweens::To([&] { return v; }, [&](float x) { v = x; if (x >= 1) { ++ends; to.Kill(true); } }, 1, 0.1f)
           .OnComplete([&] { ++toDone; });
  Frames(20);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(toDone, 1);
  EXPECT_TRUE(call.IsComplete());

  // Inside a sequence the call may complete the sequence around it.
  int seqCalls = 0;
  std::vector<std::string> order;
  Sequence seq = Tweens::NewSequence();
  // The nested call completes the sequence that is running it. The remaining callback and the
  // completion must still run, in order, without repeating the call.
  seq.Append(Tweens::DelayedCall(0.1f, [&] { ++seqCalls; seq.Kill(true); }))
      .AppendCallback([&] { order.push_back("after"); })
      .OnComplete([&] { order.push_back("done"); });
  Frames(20);
  EXPECT_EQ(seqCalls, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"after", "done"}));
  call = {};
  to = {};
  seq = {};
}

TEST_F(TweenTest, KilledInTheFrameItWouldEndNeverCompletes) {
  TweenRef victim, self;
  // Made first, so it runs first in frame 60 and stops victim just before victim's own end in that
  // frame. The lambda looks at victim when it runs, so the handle may still be empty here.
  auto killer = Tweens::DelayedCall(1, [&] { victim.Kill(); });
  victim = Tweens::DelayedCall(1, Note("victim"));  // later in the list than its killer
  // Kills itself without completing while its end value is being set, so it ends up neither active
  // nor complete.
  self = Tweens::To([] { return 0.f; }, [&](float v) { if (v >= 1) self.Kill(); }, 1, 0.5f).OnComplete(Note("self"));
  Frames(120);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(killer.IsComplete());
  EXPECT_FALSE(self.IsActive());
  EXPECT_FALSE(self.IsComplete());
}

namespace {
Routine WaitGameSecond(std::vector<std::string>* log) {
  co_await ::Seconds{1};
  log->push_back("routine " + std::to_string(Time::frameCount));
}

// Starts a one-second delayed call and a one-second routine wait in its first Update.
struct Starter : Behaviour {
  // Must be set before the first Update, which passes it on without checking it. The test does so
  // before it steps the next frame.
  std::vector<std::string>* log = nullptr;
  bool started = false;
  void Update() override {
    if (started) return;
    started = true;
    Tweens::DelayedCall(1, [this] { log->push_back("tween " + std::to_string(Time::frameCount)); });
    StartRoutine(WaitGameSecond(log));
  }
};
}  // namespace

TEST_F(TweenTest, TweenMadeInAFrameEndsInTheSameFrameAsARoutineWaitMadeWithIt) {
  // Uses up three frames, so that the first Update of the new object falls in frame 4 and not at
  // the very start of the count.
  Frames(3);
  SceneObject::Create("S")->AddComponent<Starter>()->log = &log;
  Frames(100);
  ASSERT_EQ(log.size(), 2u);
  // Compares the entries from the space onwards, which leaves just the frame numbers and drops the
  // words before them.
  EXPECT_EQ(log[0].substr(log[0].find(' ')), log[1].substr(log[1].find(' ')));
  // Being second in the log also fixes the order within a frame: the routine resumes before the
  // tween completes.
  EXPECT_EQ(log[1], "tween 64");  // made in frame 4, one second is 60 frames later
}

// ---- scenes, reset and handles ----

TEST_F(TweenTest, SceneLoadStopsTweensOfTheOldSceneOnly) {
  TweenRef scoped, kept, unbound, seqWithScoped;
  Engine::Get().RegisterScene("One", [&] {
    auto* img = SceneObject::Create("Bar")->AddComponent<Image>();
    auto* keep = SceneObject::Create("Keep");
    DontDestroyOnLoad(keep);
    // Only the parent is marked to survive the load. The image is its child, so the test also
    // covers a target kept through its parent.
    auto* keepImg = SceneObject::Create("KeepBar", &keep->transform())->AddComponent<Image>();
    scoped = Tweens::Fill(*img, 0, 5).OnComplete(Note("scoped"));
    kept = Tweens::Fill(*keepImg, 0, 5).OnComplete(Note("kept"));
    unbound = Tweens::DelayedCall(5, Note("unbound"));
    auto s = Tweens::NewSequence();
    // The interval would run without any object. The fill on the old scene's image is what ties
    // this sequence to that scene.
    s.AppendInterval(1).Append(Tweens::Fill(*img, 1, 1)).OnComplete(Note("seq"));
    seqWithScoped = s;
  });
  Engine::Get().RegisterScene("Two", [] { SceneObject::Create("two"); });
  // Runs the builder of the scene registered first, which fills in the handles declared above.
  Engine::Get().LoadSceneNow(0);
  Frames(10);
  Engine::Get().LoadScene("Two");
  Frames(1);
  EXPECT_FALSE(scoped.IsActive());
  EXPECT_FALSE(seqWithScoped.IsActive());
  EXPECT_TRUE(kept.IsActive());
  EXPECT_FALSE(unbound.IsActive());  // bound to nothing: ends with the scene
  // Long enough for each 5-second tween to have reached its end, so any that had only been paused
  // would add its own entry to the log.
  Seconds(6);
  EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
}

TEST_F(TweenTest, EngineResetEndsEveryTweenWithoutCompleting) {
  // Runs on real time, so the reset has to end tweens on that clock too.
  auto t = Tweens::DelayedCall(0.5f, Note("call"), true);
  Engine::Reset();
  EXPECT_FALSE(t.IsActive());
  Frames(60);
  EXPECT_TRUE(log.empty());
}

TEST_F(TweenTest, HandlesStaySafeAndEmptyOnesDoNothing) {
  TweenRef empty;
  Sequence noSeq;
  EXPECT_FALSE(empty);
  EXPECT_FALSE(empty.IsActive());
  // Each setter on an empty handle returns something that can be chained further, so callers need
  // no check between the calls.
  empty.SetEase(Ease::Linear).SetDelay(1).OnComplete(Note("x")).Kill(true);
  noSeq.Append(empty).AppendInterval(1).AppendCallback(Note("x")).Kill(true);
  TweenRef t = Tweens::Fill(*bar, 1, 0.1f);
  EXPECT_TRUE(t);
  Frames(10);
  EXPECT_TRUE(t.IsComplete());
  // The tween has already ended, so a completion attached now is dropped and the kill does not
  // bring it back.
  t.SetEase(Ease::OutCubic).OnComplete(Note("late")).Kill(true);
  Frames(5);
  EXPECT_TRUE(log.empty());
}

TEST_F(TweenTest, BadSetUpIsReportedAndIgnored) {
  LogCapture capture;
  // Refused set-up yields an empty handle, which tests as false.
  EXPECT_FALSE(Tweens::To(nullptr, [](float) {}, 1, 1));
  EXPECT_FALSE(Tweens::DelayedCall(1, nullptr));
  auto* o = SceneObject::Create("O");
  EXPECT_FALSE(Tweens::Move(o->transform(), {NAN, 0, 0}, 1));
  auto quick = Tweens::Fill(*bar, 1, -3).OnComplete(Note("quick"));  // counts as 0 seconds
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"quick"}));
  EXPECT_EQ(bar->fillAmount(), 1.f);

  auto started = Tweens::Fill(*bar, 0, 1);
  Frames(1);
  auto seq = Tweens::NewSequence();
  seq.Append(started).Append(seq);  // a running tween, and the sequence itself
  auto inner = Tweens::DelayedCall(0.1f, Note("inner"));
  seq.Append(inner);
  Sequence other = Tweens::NewSequence();
  other.Append(inner);  // already in a sequence
  inner.Kill(true);     // refused: it belongs to the sequence
  inner.SetDelay(5);    // refused as well
  Frames(1);
  seq.AppendInterval(1);  // too late: running
  started.SetDelay(2);
  // Covers the refused calls on the running tween, the sequence and its inner call. The bound is a
  // minimum, so extra messages do not break the test.
  EXPECT_GE(capture.Count("ignored"), 5);
  EXPECT_GE(capture.Count("must be a number"), 1);
  Frames(10);
  EXPECT_EQ(log, (std::vector<std::string>{"quick", "inner"}));
  EXPECT_TRUE(started.IsActive());
  // Shows that the late one-second interval was really left out: only the 0.1-second inner call
  // remained, and it fits into the 11 frames run since. That inner fired at all shows the same for
  // its 5-second delay.
  EXPECT_TRUE(seq.IsComplete());
}
