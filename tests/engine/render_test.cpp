/*
 * Checks sprites, cameras, the animator and the drawn picture, the last by rendering offscreen and
 * reading pixels back. The fixtures build a fresh scene on top of WorldTest, and they also reset
 * what is shared between tests: the sprite registry, the screen size and the list of screen
 * overlays. Animator tests set parameters, advance the clock by frames and then look at the state,
 * its time and the calls a Listener recorded. Render tests place sprites or overlays, call Render,
 * and only then turn world points into pixels, because rendering is what tells the cameras the
 * size of the target.
 */
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Offscreen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/internal/DrawList.h"
#include "support/World.h"

namespace {

// ---------------------------------------------------------------- sprites and camera

class SpriteTest : public WorldTest {
 protected:
  // The registry is shared by all tests in the process, so it is emptied on both sides of each
  // one; a name left behind would otherwise be found by a later test that expects it to be
  // missing.
  void SetUp() override {
    WorldTest::SetUp();
    SpriteRegistry::Clear();
  }
  void TearDown() override {
    SpriteRegistry::Clear();
    WorldTest::TearDown();
  }
};

TEST_F(SpriteTest, RegistryFindsSharesAndReplacesByName) {
  Sprite s;
  s.shapes.push_back(SpriteShape::Circle({0, 0}, 50, Color::red()));
  SpriteRef a = SpriteRegistry::Register("Ball", s);
  ASSERT_TRUE(a);
  // The name of s was never set, so the stored sprite's name comes from the first argument of
  // Register.
  EXPECT_EQ(a->name, "Ball");
  EXPECT_EQ(SpriteRegistry::Get("Ball"), a);
  EXPECT_EQ(SpriteRegistry::Get("Nope"), nullptr);

  SpriteRef b = SpriteRegistry::Register("Ball", s);
  EXPECT_EQ(SpriteRegistry::Get("Ball"), b);
  EXPECT_EQ(a->shapes.size(), 1u);  // the old one lives on for whoever holds it
}

TEST_F(SpriteTest, RegistryRefusesBadSprites) {
  LogCapture log;
  Sprite zero;
  zero.pixelsPerUnit = 0;
  Sprite nan;
  // NaN needs its own case: comparisons such as NaN <= 0 are false, so a plain test for a positive
  // scale written that way would let it through.
  nan.pixelsPerUnit = std::nanf("");
  EXPECT_EQ(SpriteRegistry::Register("Zero", zero), nullptr);
  EXPECT_EQ(SpriteRegistry::Register("Nan", nan), nullptr);
  EXPECT_EQ(SpriteRegistry::Register("", Sprite{}), nullptr);
  EXPECT_FALSE(SpriteRegistry::Has("Zero"));
  // One line is logged for each refusal: zero scale, NaN scale and empty name.
  EXPECT_EQ(log.Count("SpriteRegistry"), 3);
}

// Bounds are in sprite pixels, not world units. Circles and ellipses take radii, so the ellipse
// {20, 5} turned by 90 degrees reaches 5 sideways and 20 up. Rectangles and emoji take full sizes
// around a centre: {40, 20} at {0, 10} spans x from -20 to 20 and y from 0 to 20.
TEST_F(SpriteTest, BoundsHoldEveryShape) {
  struct Case {
    const char* what;
    SpriteShape shape;
    Vector2 min, max;
  };
  const Case cases[] = {
      {"circle", SpriteShape::Circle({10, 0}, 5, Color::white()), {5, -5}, {15, 5}},
      {"ellipse turned 90", SpriteShape::Ellipse({0, 0}, {20, 5}, Color::white(), 90), {-5, -20}, {5, 20}},
      {"rounded rect", SpriteShape::RoundedRect({0, 10}, {40, 20}, 4, Color::white()), {-20, 0}, {20, 20}},
      {"triangle", SpriteShape::Triangle({0, 0}, {30, 0}, {0, -10}, Color::white()), {0, -10}, {30, 0}},
      {"emoji", SpriteShape::Emoji("\xF0\x9F\x90\xB6", {0, 0}, 64), {-32, -32}, {32, 32}},
  };
  for (const Case& c : cases) {
    Sprite s;
    s.shapes.push_back(c.shape);
    SpriteBounds b = s.Bounds();
    EXPECT_NEAR(b.min.x, c.min.x, 1e-3) << c.what;
    EXPECT_NEAR(b.min.y, c.min.y, 1e-3) << c.what;
    EXPECT_NEAR(b.max.x, c.max.x, 1e-3) << c.what;
    EXPECT_NEAR(b.max.y, c.max.y, 1e-3) << c.what;
  }
  Sprite two;
  two.pixelsPerUnit = 10;
  two.shapes = {SpriteShape::Circle({-10, 0}, 5, Color::white()), SpriteShape::Circle({10, 0}, 5, Color::white())};
  // The circles span x from -15 to 15 and y from -5 to 5, so 30 by 10 pixels at 10 pixels per unit
  // make 3 by 1 units.
  EXPECT_NEAR(two.worldSize().x, 3, 1e-5);
  EXPECT_NEAR(two.worldSize().y, 1, 1e-5);
  // With no shapes the box collapses to zero size instead of keeping extreme start values.
  EXPECT_EQ(Sprite{}.Bounds().size(), Vector2(0, 0));
}

// A failed lookup does not keep the previous sprite: it clears the field, and the renderer stops
// being visible. A registered sprite without shapes still counts as visible, since visible() is
// true for the empty Coin.
TEST_F(SpriteTest, RendererSetSpriteByNameWarnsOnUnknownNames) {
  SpriteRegistry::Register("Coin", Sprite{});
  auto* r = SceneObject::Create("Coin")->AddComponent<SpriteRenderer>();
  EXPECT_TRUE(r->SetSprite("Coin"));
  EXPECT_TRUE(r->visible());
  LogCapture log;
  EXPECT_FALSE(r->SetSprite("Missing"));
  EXPECT_EQ(r->sprite, nullptr);
  EXPECT_FALSE(r->visible());
  EXPECT_TRUE(log.Contains("no sprite named 'Missing'"));
}

class CameraTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Camera::SetScreenSize(540, 960);
  }
  // The size is half the height of the view in world units, so 5 shows 10 units from top to
  // bottom.
  Camera* MakeCamera(const std::string& name, Vector3 at, float size = 5) {
    auto* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    auto* c = o->AddComponent<Camera>();
    c->orthographicSize = size;
    return c;
  }
};

TEST_F(CameraTest, WorldAndScreenPointsMapBothWays) {
  Camera* cam = MakeCamera("Main", {2, -1, -10});
  EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 96);  // 960 pixels over 10 units
  struct Case {
    Vector3 world, screen;
  };
  // Screen x is half the width plus the distance from the camera times the scale: 270 + (3 - 2) *
  // 96 = 366. The left edge is therefore 270 / 96 = 2.8125 units from the centre, at x = -0.8125.
  // Screen y grows upwards from the bottom, and z is the depth in front of the camera, 1 - (-10) =
  // 11 for the last case.
  const Case cases[] = {
      {{2, -1, 0}, {270, 480, 10}},      // the camera's centre
      {{3, -1, 0}, {366, 480, 10}},      // one unit right
      {{2, 4, 0}, {270, 960, 10}},       // the top edge
      {{-0.8125f, -6, 1}, {0, 0, 11}},   // the bottom-left corner
  };
  for (const Case& c : cases) {
    Vector3 s = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3);
    EXPECT_NEAR(s.z, c.screen.z, 1e-4);
    Vector3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(back.x, c.world.x, 1e-4);
    EXPECT_NEAR(back.y, c.world.y, 1e-4);
    EXPECT_NEAR(back.z, c.world.z, 1e-4);
  }
  // The screen size belongs to the Camera class, so an existing camera follows it at once. 200
  // pixels over 10 units give 20 a unit, and 50 + 20 = 70.
  Camera::SetScreenSize(100, 200);
  EXPECT_NEAR(cam->WorldToScreenPoint({3, -1, 0}).x, 70, 1e-3);  // 20 pixels a unit now
  Camera::SetScreenSize(0, -3);  // ignored
  EXPECT_EQ(Camera::screenWidth(), 100);
}

// The tag beats creation order, but only while that camera is enabled and its object active.
// Without a usable tagged camera the choice falls back to the first usable one, and with none left
// the result is null.
TEST_F(CameraTest, MainPrefersTheTaggedEnabledActiveCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera("First", {});
  Camera* tagged = MakeCamera("Tagged", {});
  EXPECT_EQ(Camera::main(), first);
  tagged->gameObject().tag = "MainCamera";
  EXPECT_EQ(Camera::main(), tagged);
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::main(), first);
  first->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

// ---------------------------------------------------------------- animator

struct Listener : Behaviour {
  std::vector<std::string> calls;
  std::vector<float> stateTimes;  // the animator's state time at each call
  Animator* anim = nullptr;
  // The name m is captured by value because the loop variable refers into a parameter that is gone
  // once the constructor returns. anim is read at the time of the call, so it may be assigned
  // after construction; -1 records that there was none.
  explicit Listener(std::vector<std::string> methods) {
    for (const std::string& m : methods)
      RegisterMethod(m, [this, m] {
        calls.push_back(m);
        stateTimes.push_back(anim ? anim->stateTime() : -1);
      });
  }
};

class AnimatorTest : public WorldTest {
 protected:
  SceneObject* obj = nullptr;
  Animator* anim = nullptr;
  void SetUp() override {
    WorldTest::SetUp();
    obj = SceneObject::Create("Hero");
    anim = obj->AddComponent<Animator>();
  }
  // The character's machine: Idle and Run by the bool, Kick by a trigger from any state,
  // back to Idle when the kick has played.
  void BuildHero() {
    // Parameters and states come before the transitions that name them, because a transition to an
    // unknown state or on an unknown parameter is dropped with a warning. A state is given as
    // name, length in seconds, whether it loops, and its events with their times.
    anim->AddBool("IsRun");
    anim->AddTrigger("Kick");
    anim->AddState({"Idle", 1.0f, true});
    anim->AddState({"Run", 0.5f, true, {{0.25f, "Step"}}});
    anim->AddState({"Kick", 0.3f, false, {{0.1f, "KickNow"}}});
    anim->AddTransition({"Idle", "Run", {{"IsRun", true}}});
    anim->AddTransition({"Run", "Idle", {{"IsRun", false}}});
    anim->AddTransition({AnimatorTransition::AnyState, "Kick", {{"Kick", true}}});
    // The empty condition list is accepted only because of the final true, which makes the end of
    // the state the reason to leave.
    anim->AddTransition({"Kick", "Idle", {}, true});
  }
};

TEST_F(AnimatorTest, BoolsMoveBetweenStates) {
  BuildHero();
  EXPECT_EQ(anim->CurrentStateName(), "Idle");  // the first state is the default
  Frames(3);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  anim->SetBool("IsRun", true);
  EXPECT_TRUE(anim->GetBool("IsRun"));
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Run");
  // The transition is taken first and the new state then plays the same frame, so one frame after
  // SetBool its time is one step, not zero.
  EXPECT_NEAR(anim->stateTime(), kStep, 1e-6);
  Frames(5);
  EXPECT_EQ(anim->CurrentStateName(), "Run");
  EXPECT_NEAR(anim->stateTime(), 6 * kStep, 1e-5);  // not re-entered while the bool holds
  anim->SetBool("IsRun", false);
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

// Setting a trigger changes no state by itself; the next frame does. The transition that takes it
// must also clear it, since Kick can be entered from any state and a trigger still set would start
// it again.
TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItTakes) {
  BuildHero();
  anim->SetTrigger("Kick");
  EXPECT_TRUE(anim->GetTrigger("Kick"));
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Kick");
  EXPECT_FALSE(anim->GetTrigger("Kick"));
  Frames(5);
  EXPECT_EQ(anim->CurrentStateName(), "Kick");  // consumed: no re-entry, the kick plays on
  // One frame to enter and five more make six steps; a restart on the way would leave a smaller
  // time.
  EXPECT_NEAR(anim->stateTime(), 6 * kStep, 1e-5);

  anim->SetTrigger("Kick");
  anim->ResetTrigger("Kick");
  EXPECT_FALSE(anim->GetTrigger("Kick"));
}

TEST_F(AnimatorTest, TriggerWaitsUntilATransitionTakesIt) {
  anim->AddTrigger("Go");
  anim->AddState({"A", 1, true});
  anim->AddState({"B", 1, true});
  anim->AddState({"C", 1, true});
  anim->AddTransition({"B", "C", {{"Go", true}}});
  anim->SetTrigger("Go");
  Frames(10);
  // Go is used only by the transition out of B, and nothing leads from A to B. A trigger is thus
  // cleared by being used, not by frames going by.
  EXPECT_EQ(anim->CurrentStateName(), "A");
  EXPECT_TRUE(anim->GetTrigger("Go"));
}

// Unlike a trigger, a bool stays set, so the condition for entering Hit holds on all ten frames.
// An any-state transition must therefore skip the state it is already in; otherwise the time would
// be stuck near one step instead of reaching ten.
TEST_F(AnimatorTest, AnyStateBoolDoesNotRestartItsTargetEveryFrame) {
  anim->AddBool("Hit");
  anim->AddState({"Idle", 1, true});
  anim->AddState({"Hit", 0.5f, true});
  anim->AddTransition({AnimatorTransition::AnyState, "Hit", {{"Hit", true}}});
  anim->AddTransition({"Hit", "Idle", {{"Hit", false}}});
  anim->SetBool("Hit", true);
  Frames(10);
  EXPECT_EQ(anim->CurrentStateName(), "Hit");
  EXPECT_NEAR(anim->stateTime(), 10 * kStep, 1e-5);
  anim->SetBool("Hit", false);
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, ExitTimeLeavesAStateOnlyWhenItHasPlayed) {
  BuildHero();
  anim->SetTrigger("Kick");
  Frames(1);  // enters Kick and plays one step
  Frames(16);  // 17 steps: 0.283 s of 0.3 s
  EXPECT_EQ(anim->CurrentStateName(), "Kick");
  Frames(1);  // 0.3 s: finished
  // A value of 1 or more also shows that the machine is still in Kick: a newly entered Idle, one
  // second long, would be at about 0.017. The exit is taken by the following frame, which looks at
  // transitions before it advances time.
  EXPECT_GE(anim->normalizedTime(), 1.f);
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, EventsFireAtTheirTimeOncePerLoop) {
  BuildHero();
  auto* l = obj->AddComponent<Listener>(std::vector<std::string>{"Step", "KickNow"});
  l->anim = anim;
  anim->SetBool("IsRun", true);
  // The steps fall at 0.25, 0.75, 1.25 and 1.75 s, so the end of the run is well clear of the last
  // one and rounding cannot change the count.
  Seconds(2.0);  // Run lasts 0.5 s with a step at 0.25 s: four loops
  ASSERT_EQ(l->calls, std::vector<std::string>(4, "Step"));
  for (size_t k = 0; k < l->stateTimes.size(); ++k) {
    // State time keeps counting across loops instead of wrapping, so the second step is expected
    // at 0.75 and not at 0.25 again.
    float at = 0.25f + 0.5f * float(k);
    EXPECT_GE(l->stateTimes[k], at) << k;  // fired in the step that crossed its moment
    EXPECT_LE(l->stateTimes[k], at + kStep + 1e-5) << k;
  }

  // A non-looping state fires its event once, however long it stays.
  l->calls.clear();
  // Clearing the bool keeps the machine in Idle after the kick. Were it still set, Run would start
  // again after about 0.3 s and add another Step 0.25 s later, within the one-second window.
  anim->SetBool("IsRun", false);
  anim->SetTrigger("Kick");
  Seconds(1.0);
  EXPECT_EQ(l->calls, std::vector<std::string>{"KickNow"});
}

TEST_F(AnimatorTest, LongStepsFireEveryLoopTheyCross) {
  // A step covers its start but not its end. That lets an event at time 0 fire on the very first
  // step, and an event lying exactly between two steps fires once, in the later one. The second
  // argument of Frames below is the step length, here two and a half loops.
  anim->AddState({"Spin", 0.1f, true, {{0.0f, "Tick"}}});
  auto* l = obj->AddComponent<Listener>(std::vector<std::string>{"Tick"});
  Frames(1, 0.25);  // [0, 0.25): the ticks at 0, 0.1 and 0.2
  EXPECT_EQ(l->calls.size(), 3u);
  Frames(1, 0.25);  // [0.25, 0.5): 0.3 and 0.4
  EXPECT_EQ(l->calls.size(), 5u);
}

TEST_F(AnimatorTest, EventsReachOnlyBehavioursThatHaveTheMethod) {
  anim->AddState({"Voice", 0.2f, false, {{0.05f, "Sing"}}});
  auto* singer = obj->AddComponent<Listener>(std::vector<std::string>{"Sing"});
  auto* other = obj->AddComponent<Listener>(std::vector<std::string>{"Dance"});
  LogCapture log;
  Frames(10);
  EXPECT_EQ(singer->calls.size(), 1u);
  EXPECT_TRUE(other->calls.empty());
  // One receiver is enough: a second behaviour that lacks the method is passed over silently.
  EXPECT_FALSE(log.Contains("has no such method"));

  auto* mute = SceneObject::Create("Mute")->AddComponent<Animator>();
  mute->AddState({"Voice", 0.1f, true, {{0.05f, "Sing"}}});
  Frames(30);  // several loops, one warning
  // 30 frames are 0.5 s, about five loops of 0.1 s. The singer's state and event have the same
  // names, so a count of one also shows that the singer caused no such warning.
  EXPECT_EQ(log.Count("animation event 'Sing' of state 'Voice' has no receiver"), 1);
}

// A parameter is looked up by name and kind together, so using a bool as a trigger, or the
// reverse, is treated like an unknown name. Reading an unknown bool gives false.
TEST_F(AnimatorTest, UnknownParametersWarnOnceAndChangeNothing) {
  BuildHero();
  LogCapture log;
  anim->SetBool("IsJump", true);
  anim->SetBool("IsJump", true);
  EXPECT_FALSE(anim->GetBool("IsJump"));
  anim->SetTrigger("Kick2");
  anim->SetBool("Kick", true);      // a trigger, not a bool
  anim->SetTrigger("IsRun");        // a bool, not a trigger
  Frames(3);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  EXPECT_FALSE(anim->GetBool("IsRun"));
  EXPECT_EQ(log.Count("no bool parameter named 'IsJump'"), 1);
  EXPECT_EQ(log.Count("no trigger parameter named 'Kick2'"), 1);
  // The closing quote keeps the message about 'Kick2' from matching, and the kind in the text
  // separates the two ways Kick is used.
  EXPECT_EQ(log.Count("no bool parameter named 'Kick'"), 1);
  EXPECT_EQ(log.Count("no trigger parameter named 'IsRun'"), 1);
}

TEST_F(AnimatorTest, BadDefinitionsAreLeftOutWithAWarning) {
  anim->AddBool("On");
  anim->AddState({"A", 1, true});
  // The capture starts after the valid definitions, so the count below covers just the ten bad
  // calls, one warning for each.
  LogCapture log;
  anim->AddBool("On");                                       // twice
  anim->AddState({"A", 1, true});                            // twice
  anim->AddState({"", 1, true});                             // no name
  anim->AddState({"Zero", 0, true});                         // a loop of no length
  anim->AddState({"Neg", -1, false});
  // An event must lie before the end of its state: with a length of 1, time 1.0 is already
  // outside, while time 0 is allowed.
  anim->AddState({"Late", 1, true, {{1.0f, "X"}}});          // event outside the loop
  anim->AddTransition({"A", "Nowhere", {{"On", true}}});     // unknown state
  anim->AddTransition({"A", "A", {{"Off", true}}});          // unknown parameter
  anim->AddTransition({"A", "A", {}});                       // could never be taken
  anim->AddTransition({AnimatorTransition::AnyState, "A", {}, true});
  EXPECT_EQ(log.lines().size(), 10u);
  for (const LogLine& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Warning) << l.text;
  // On is a valid parameter and is now set, so a rejected transition that had been kept in part
  // could show up as a change of state.
  anim->SetBool("On", true);
  Frames(3);
  EXPECT_EQ(anim->CurrentStateName(), "A");
}

TEST_F(AnimatorTest, DefaultStateAndFrozenGameTime) {
  anim->AddState({"A", 1, true});
  anim->AddState({"B", 1, true});
  anim->SetDefaultState("B");
  EXPECT_EQ(anim->CurrentStateName(), "B");
  // Frames still run at scale 0, but the animator lives on scaled game time and so stays at zero.
  // The scale is global and is put back before the second half, where 30 frames make half of the
  // one-second state.
  Time::timeScale = 0;
  Frames(10);
  EXPECT_EQ(anim->stateTime(), 0.f);
  Time::timeScale = 1;
  Frames(30);
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-4);
  EXPECT_EQ(Animator().CurrentStateName(), "");  // no states, nothing to do
}

// ---------------------------------------------------------------- drawing

constexpr int kW = 270, kH = 480;  // ortho size 5: 48 pixels a unit

// The tolerance holds for each channel on its own, alpha included, and its limit counts as near.
// It absorbs rounding and blending differences between renderers.
bool Near(Color32 a, Color32 b, int tol = 8) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
         std::abs(a.a - b.a) <= tol;
}

// Sets up one tagged camera at the origin that looks at a 10-unit-high view over a known
// background colour. Helpers place sprites, register overlays and read pixels back; whatever they
// register outside the scene is recorded here so that TearDown can undo it.
class RenderTest : public WorldTest {
 protected:
  const Color bg{0.1f, 0.2f, 0.3f, 1};
  Color32 bg32 = Color32::From(bg);
  Camera* cam = nullptr;
  std::vector<int> overlays;
  std::string dir;

  void SetUp() override {
    WorldTest::SetUp();
    SpriteRegistry::Clear();
    auto* o = SceneObject::Create("Camera");
    o->tag = "MainCamera";
    o->transform().SetPosition({0, 0, -10});
    cam = o->AddComponent<Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = bg;
  }
  // Overlays outlive the scene and may hold references to a test's locals, so they must be gone
  // before the next test renders. The screen size is restored because each Render sets it to the
  // size of its target. The base class comes last, after the additions of this fixture are undone.
  void TearDown() override {
    for (int id : overlays) ScreenOverlays::Remove(id);
    if (!dir.empty()) std::filesystem::remove_all(dir);
    SpriteRegistry::Clear();
    Camera::SetScreenSize(540, 960);
    WorldTest::TearDown();
  }
  void Overlay(ScreenOverlays::Source s) { overlays.push_back(ScreenOverlays::Add(std::move(s))); }
  // mkdtemp writes the final name into its argument, which is why the template is a local array
  // and not a literal. On failure dir stays empty and TearDown removes nothing. Only the latest
  // directory is remembered, so call this once per test.
  std::string TempDir() {
    char tmpl[] = "/tmp/vp-render-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    dir = made ? made : "";
    return dir;
  }
  // A sprite of one shape; pixelsPerUnit 100.
  static SpriteRef One(const std::string& name, SpriteShape s) {
    Sprite sp;
    sp.shapes.push_back(std::move(s));
    return SpriteRegistry::Register(name, sp);
  }
  SpriteRenderer* Put(const std::string& name, SpriteRef sprite, Vector3 at, int order = 0) {
    auto* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->sortingOrder = order;
    return r;
  }
  // Valid only after a Render: the conversion uses the current screen size, and that becomes the
  // size of the target when it is rendered.
  Color32 At(const Offscreen& off, Vector3 world) const {
    Vector3 s = cam->WorldToScreenPoint(world);
    return off.ReadPixel(s.x, s.y);
  }
  // Bounding box (screen space) of the pixels of `region` that differ from the background.
  static ScreenRect Ink(const Offscreen& off, ScreenRect region, Color32 background, int* count = nullptr) {
    // The box starts inside out, so the first inked pixel sets all four sides. The far sides use x
    // + 1 and y + 1, so a single pixel gives a box of width and height 1, and a region without ink
    // gives an empty rectangle. The tolerance of 24 leaves out the faintest edge pixels.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    int n = 0;
    for (int y = int(region.y); y < int(region.y + region.height); ++y)
      for (int x = int(region.x); x < int(region.x + region.width); ++x)
        if (!Near(off.ReadPixel(float(x), float(y)), background, 24)) {
          ++n;
          x0 = std::min(x0, float(x)), y0 = std::min(y0, float(y));
          x1 = std::max(x1, float(x + 1)), y1 = std::max(y1, float(y + 1));
        }
    if (count) *count = n;
    return n ? ScreenRect{x0, y0, x1 - x0, y1 - y0} : ScreenRect{};
  }
};

TEST_F(RenderTest, RedCircleAndTextLandWhereTheyMust) {
  Put("Ball", One("Ball", SpriteShape::Circle({0, 0}, 50, Color::red())), {0, 0, 0});  // 24 px radius
  Overlay([](DrawList& l) {
    l.Text({20, 400, 230, 40}, "HELLO", 28, Color::white(), DrawList::HAlign::Left, DrawList::VAlign::Top);
  });
  Offscreen off(kW, kH);
  ASSERT_TRUE(off.ok());
  off.Render();

  const Color32 red{255, 0, 0, 255};
  EXPECT_TRUE(Near(off.ReadPixel(135, 240), red));
  EXPECT_TRUE(Near(off.ReadPixel(135 + 20, 240), red));
  EXPECT_TRUE(Near(off.ReadPixel(135, 240 - 20), red));
  EXPECT_TRUE(Near(off.ReadPixel(135 + 28, 240), bg32));  // just past the rim
  // 18 across and 18 up are 25.5 pixels from the centre: outside the 24-pixel radius but inside
  // the 48-pixel square, so a ball drawn as a box fails here.
  EXPECT_TRUE(Near(off.ReadPixel(135 + 18, 240 + 18), bg32));  // the corner of its box
  EXPECT_TRUE(Near(off.ReadPixel(5, 5), bg32));
  EXPECT_EQ(off.ReadPixel(kW, 0), Color32{});  // outside the frame

  int inked = 0;
  // The region starts at y = 300, above the ball, whose top is at 264, so only the text can leave
  // ink in it. The text rectangle ends at 400 + 40 = 440, the upper limit checked below.
  ScreenRect ink = Ink(off, {0, 300, float(kW), 180}, bg32, &inked);
  EXPECT_GT(inked, 100);
  EXPECT_GE(ink.x, 20);  // left aligned in its rectangle, starting at its top
  EXPECT_LE(ink.x, 26);
  EXPECT_LE(ink.y + ink.height, 440);
  EXPECT_GE(ink.y + ink.height, 425);
  EXPECT_LT(ink.width, 230);
  // Letters are white on the background.
  bool white = false;
  // Ink accepts anything unlike the background, so the text colour needs a check of its own; one
  // fully white pixel is enough and ends both loops.
  for (float x = ink.x; x < ink.x + ink.width && !white; ++x)
    for (float y = ink.y; y < ink.y + ink.height && !white; ++y)
      white = Near(off.ReadPixel(x, y), {255, 255, 255, 255}, 10);
  EXPECT_TRUE(white);
}

TEST_F(RenderTest, TextAlignsInItsRectangle) {
  struct Case {
    DrawList::HAlign h;
    DrawList::VAlign v;
    float centerX, centerY;  // of the ink, in the rectangle (10, 100, 250, 200)
  };
  // The rectangle covers x from 10 to 260 and y from 100 to 300, so its centre is (135, 200). The
  // other two cases expect the ink's centre 25 pixels in from a side and 15 from the top or
  // bottom, which the 12-pixel tolerance cannot confuse with centred text.
  const Case cases[] = {
      {DrawList::HAlign::Center, DrawList::VAlign::Middle, 135, 200},
      {DrawList::HAlign::Right, DrawList::VAlign::Bottom, 235, 115},
      {DrawList::HAlign::Left, DrawList::VAlign::Top, 35, 285},
  };
  for (const Case& c : cases) {
    // The overlay is removed within the same pass; left in place, its text would join the next
    // case's ink and widen the measured box.
    int id = ScreenOverlays::Add([&](DrawList& l) { l.Text({10, 100, 250, 200}, "MMM", 20, Color::black(), c.h, c.v); });
    Offscreen off(kW, kH);
    off.Render();
    ScreenOverlays::Remove(id);
    ScreenRect ink = Ink(off, {0, 0, float(kW), float(kH)}, bg32);
    EXPECT_NEAR(ink.x + ink.width / 2, c.centerX, 12) << int(c.h);
    EXPECT_NEAR(ink.y + ink.height / 2, c.centerY, 12) << int(c.v);
  }
}

TEST_F(RenderTest, WrappedTextBreaksAtTheRectangleWidth) {
  Overlay([](DrawList& l) {
    l.Text({10, 200, 120, 200}, "one two three four five", 20, Color::white(), DrawList::HAlign::Left,
           DrawList::VAlign::Top, true);
  });
  Offscreen off(kW, kH);
  off.Render();
  ScreenRect ink = Ink(off, {0, 0, float(kW), float(kH)}, bg32);
  // The rectangle ends at 10 + 120 = 130, and one pixel is allowed for soft edges.
  EXPECT_LE(ink.x + ink.width, 131);
  EXPECT_GT(ink.height, 50);  // several lines
}

TEST_F(RenderTest, SortingOrderThenCreationOrderDecideWhatIsOnTop) {
  // 100 sprite pixels are one world unit, or 48 screen pixels. Each pair is stacked at exactly the
  // same place, so the pixel at its centre shows which one was drawn last.
  SpriteRef redBox = One("Red", SpriteShape::RoundedRect({0, 0}, {100, 100}, 0, Color::red()));
  SpriteRef blueBox = One("Blue", SpriteShape::RoundedRect({0, 0}, {100, 100}, 0, Color::blue()));
  Put("Top", redBox, {-1.5f, 0, 0}, 5);
  Put("Under", blueBox, {-1.5f, 0, 0}, 1);  // later but lower
  Put("First", redBox, {1.5f, 0, 0});
  Put("Second", blueBox, {1.5f, 0, 0});  // same order: the later one on top
  Offscreen off(kW, kH);
  off.Render();
  EXPECT_TRUE(Near(At(off, {-1.5f, 0, 0}), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(At(off, {1.5f, 0, 0}), {0, 0, 255, 255}));
}

// Seen from above, with the camera's sort axis up: of two sprites of one sortingOrder, the one
// lower on the screen stands in front, whichever was made first; sortingOrder still comes first.
TEST_F(RenderTest, TheSortAxisPutsWhatStandsLowerInFrontWithinOneSortingOrder) {
  // The boxes are one unit high and shifted by 0.3 up or down, so they overlap from y = -0.2 to
  // 0.2 and a sample at y = 0 lies in both.
  SpriteRef redBox = One("Red", SpriteShape::RoundedRect({0, 0}, {100, 100}, 0, Color::red()));
  SpriteRef blueBox = One("Blue", SpriteShape::RoundedRect({0, 0}, {100, 100}, 0, Color::blue()));
  Put("LowRed", redBox, {-1.5f, -0.3f, 0});
  Put("HighBlue", blueBox, {-1.5f, 0.3f, 0});  // made later, but further back
  Put("HighRedOnTop", redBox, {1.5f, 0.3f, 0}, 2);
  Put("LowBlue", blueBox, {1.5f, -0.3f, 0}, 1);
  const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  Offscreen off(kW, kH);
  off.Render();
  EXPECT_TRUE(Near(At(off, {-1.5f, 0, 0}), blue)) << "without an axis the later one is on top";
  // The axis is read at each Render, so the same scene and target give a different order without
  // anything being rebuilt.
  cam->transparencySortAxis = {0, 1};
  off.Render();
  EXPECT_TRUE(Near(At(off, {-1.5f, 0, 0}), red));
  EXPECT_TRUE(Near(At(off, {1.5f, 0, 0}), red)) << "the higher sortingOrder wins";
}

TEST_F(RenderTest, TransformFlipAndTintShapeThePicture) {
  // A bar from the pivot to the right: 1 unit long, 0.2 thick.
  SpriteRef bar = One("Bar", SpriteShape::RoundedRect({50, 0}, {100, 20}, 0, Color::white()));
  const Color32 white{255, 255, 255, 255};

  Put("Plain", bar, {0, 3, 0});
  SpriteRenderer* flipped = Put("Flipped", bar, {0, 1, 0});
  // Flipping mirrors around the pivot, not around the middle of the shape, so this bar now runs
  // from x = 0 to -1.
  flipped->flipX = true;
  SpriteRenderer* turned = Put("Turned", bar, {0, -1, 0});
  turned->transform().SetLocalEulerAngles({0, 0, 90});  // points up
  SpriteRenderer* scaled = Put("Scaled", bar, {-2, -3, 0});
  // Stretched to two units, the bar runs from x = -2 to 0. The sample at -0.5 is 1.5 units along
  // it, a point the unscaled bar would not reach. The tint multiplies the white of the shape,
  // which leaves pure green.
  scaled->transform().SetLocalScale({2, 1, 1});
  scaled->color = Color(0, 1, 0, 1);
  SpriteRenderer* mirrored = Put("Mirrored", bar, {0, -4, 0});
  // A negative scale turns the outline's winding round, and the bar must still be filled.
  mirrored->transform().SetLocalScale({-1, 1, 1});

  Offscreen off(kW, kH);
  off.Render();
  EXPECT_TRUE(Near(At(off, {0.5f, 3, 0}), white));
  EXPECT_TRUE(Near(At(off, {-0.5f, 3, 0}), bg32));
  EXPECT_TRUE(Near(At(off, {-0.5f, 1, 0}), white));
  EXPECT_TRUE(Near(At(off, {0.5f, 1, 0}), bg32));
  EXPECT_TRUE(Near(At(off, {0, -0.5f, 0}), white));
  EXPECT_TRUE(Near(At(off, {0.5f, -1, 0}), bg32));
  EXPECT_TRUE(Near(At(off, {-0.5f, -3, 0}), {0, 255, 0, 255}));  // two units long, tinted
  EXPECT_TRUE(Near(At(off, {-2.5f, -3, 0}), bg32));
  EXPECT_TRUE(Near(At(off, {-0.5f, -4, 0}), white));
}

TEST_F(RenderTest, OnlyVisibleRenderersAreDrawnAndTheCameraMoves) {
  SpriteRef dot = One("Dot", SpriteShape::Circle({0, 0}, 30, Color::green()));
  SpriteRenderer* off1 = Put("Disabled", dot, {-2, 2, 0});
  off1->SetEnabled(false);
  SpriteRenderer* off2 = Put("Inactive", dot, {2, 2, 0});
  off2->gameObject().SetActive(false);
  Put("Empty", nullptr, {0, 2, 0});
  SpriteRenderer* half = Put("Faint", dot, {0, -2, 0});
  half->color = Color(1, 1, 1, 0.5f);

  Offscreen off(kW, kH);
  off.Render();
  EXPECT_TRUE(Near(At(off, {-2, 2, 0}), bg32));
  EXPECT_TRUE(Near(At(off, {2, 2, 0}), bg32));
  // Half of green (0, 1, 0) plus half of the background (0.1, 0.2, 0.3) gives (0.05, 0.6, 0.15).
  Color32 blend = Color32::From(Color(0.05f, 0.6f, 0.15f, 1));  // half green over the background
  EXPECT_TRUE(Near(At(off, {0, -2, 0}), blend, 12));

  cam->transform().SetPosition({0, -2, -10});  // the faint dot is now in the middle
  off.Render();
  EXPECT_TRUE(Near(off.ReadPixel(135, 240), blend, 12));
}

TEST_F(RenderTest, PolygonsOfEitherWindingAndConcaveShapesFill) {
  // An L of three unit squares, clockwise.
  std::vector<Vector2> l = {{0, 0}, {0, 200}, {100, 200}, {100, 100}, {200, 100}, {200, 0}};
  SpriteRef ell = One("L", SpriteShape::Polygon(l, Color::white()));
  // Placed at (-1, -1), world point (0.5, 0.5) is sprite pixel (150, 150), in the middle of the
  // missing square, while the three white samples are the middles of the filled ones.
  Put("L", ell, {-1, -1, 0});
  Offscreen off(kW, kH);
  off.Render();
  const Color32 white{255, 255, 255, 255};
  EXPECT_TRUE(Near(At(off, {-0.5f, -0.5f, 0}), white));
  EXPECT_TRUE(Near(At(off, {-0.5f, 0.5f, 0}), white));
  EXPECT_TRUE(Near(At(off, {0.5f, -0.5f, 0}), white));
  EXPECT_TRUE(Near(At(off, {0.5f, 0.5f, 0}), bg32));  // the notch
}

TEST_F(RenderTest, EmojiIsDrawnInsideItsBox) {
  Put("Dog", One("Dog", SpriteShape::Emoji("\xF0\x9F\x90\xB6", {0, 0}, 100)), {0, 0, 0});  // 48 px box
  Offscreen off(kW, kH);
  off.Render();
  int inked = 0;
  ScreenRect ink = Ink(off, {0, 0, float(kW), float(kH)}, bg32, &inked);
  // The exact look of the glyph depends on the font, so only a third of the 48 by 48 box, 768
  // pixels, has to be inked. The limits below allow one pixel beyond each side.
  EXPECT_GT(inked, 48 * 48 / 3);
  EXPECT_GE(ink.x, 135 - 25);
  EXPECT_LE(ink.x + ink.width, 135 + 25);
  EXPECT_GE(ink.y, 240 - 25);
  EXPECT_LE(ink.y + ink.height, 240 + 25);
}

TEST_F(RenderTest, ScreenListDrawsRectsImagesAndFilledSpritesInOrder) {
  SpriteRef box = One("Box", SpriteShape::RoundedRect({0, 0}, {10, 10}, 0, Color::white()));
  auto img = std::make_shared<PixelImage>();
  img->width = 2;
  img->height = 1;
  // Four bytes per pixel, left to right. The picture is stretched to 40 by 20 and sampled 5 pixels
  // from either end, away from the middle where scaling may mix the two colours.
  img->rgba = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
  Overlay([&](DrawList& l) {
    l.FillRect({0, 0, 100, 50}, Color::green());
    l.FillRect({50, 0, 100, 50}, Color::red());                                       // over the green
    l.SpriteRect({0, 100, 200, 40}, box, Color::white(), 0.25f);                      // 50 px of 200
    // Without a sprite a plain rectangle is drawn. The vertical fill rises from the bottom, so y
    // from 200 to 250 is blue and 270 is still background.
    l.SpriteRect({0, 200, 40, 100}, nullptr, Color::blue(), 0.5f, DrawList::Fill::Vertical);  // 50 px
    l.ImageRect({200, 300, 40, 20}, img);
  });
  Offscreen off(kW, kH);
  off.Render();
  EXPECT_TRUE(Near(off.ReadPixel(25, 25), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(off.ReadPixel(75, 25), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(off.ReadPixel(25, 120), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(off.ReadPixel(60, 120), bg32));
  EXPECT_TRUE(Near(off.ReadPixel(20, 220), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(off.ReadPixel(20, 270), bg32));
  EXPECT_TRUE(Near(off.ReadPixel(205, 310), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(off.ReadPixel(235, 310), {0, 0, 255, 255}));
}

TEST_F(RenderTest, FillsShowTheRightPartOfARectangle) {
  using F = DrawList::Fill;
  struct Case {
    F fill;
    float amount;
    std::vector<std::pair<Vector2, bool>> points;  // in the square (100, 100)-(200, 200): drawn?
  };
  // Horizontal fills grow from the left and vertical ones from the bottom. Radial ones start at
  // the top and turn clockwise: 0.25 is just the upper right quarter. An amount of 0.6 is 216
  // degrees, so (145, 110), at about 187 degrees, is drawn, and (125, 125), at 225 degrees, is
  // not.
  const Case cases[] = {
      {F::Horizontal, 0.3f, {{{125, 150}, true}, {{135, 150}, false}, {{190, 150}, false}}},
      {F::Vertical, 0.7f, {{{150, 165}, true}, {{150, 175}, false}, {{150, 105}, true}}},
      {F::Radial, 0.25f, {{{175, 175}, true}, {{125, 175}, false}, {{175, 125}, false}, {{125, 125}, false}}},
      {F::Radial, 0.6f, {{{175, 175}, true}, {{175, 125}, true}, {{145, 110}, true}, {{125, 125}, false}, {{125, 175}, false}}},
      {F::Radial, 1.0f, {{{125, 175}, true}, {{105, 105}, true}}},
      {F::Radial, 0.0f, {{{175, 175}, false}}},
  };
  SpriteRef box = One("Box", SpriteShape::RoundedRect({0, 0}, {10, 10}, 0, Color::white()));
  for (const Case& c : cases)
    for (SpriteRef sprite : {SpriteRef{}, box}) {  // a plain rectangle and a sprite fill alike
      int id = ScreenOverlays::Add([&](DrawList& l) { l.SpriteRect({100, 100, 100, 100}, sprite, Color::white(), c.amount, c.fill); });
      Offscreen off(kW, kH);
      off.Render();
      ScreenOverlays::Remove(id);
      for (auto [p, drawn] : c.points)
        EXPECT_EQ(Near(off.ReadPixel(p.x, p.y), {255, 255, 255, 255}), drawn)
            << int(c.fill) << " " << c.amount << " at " << p.x << "," << p.y << (sprite ? " sprite" : " rect");
    }
}

TEST_F(RenderTest, RadialFillPiecesMeetWithoutGapsOrOverlaps) {
  // Half-transparent, so a gap shows the background and an overlap blends twice.
  for (ScreenRect r : {ScreenRect{300, 380, 200, 200}, ScreenRect{300.5f, 380.25f, 201, 199}}) {
    int id = ScreenOverlays::Add([&](DrawList& l) { l.SpriteRect(r, nullptr, Color(1, 1, 1, 0.5f), 0.85f, DrawList::Fill::Radial); });
    Offscreen off(540, 960);
    off.Render();
    ScreenOverlays::Remove(id);
    // The colour of a single blend, taken near the lower left corner, serves as the reference. An
    // overlap would be brighter and a gap darker.
    Color32 once = off.ReadPixel(r.x + 10, r.y + 10);
    EXPECT_FALSE(Near(once, bg32));
    int bad = 0;
    // 0.85 of a turn is 306 degrees, which leaves the open part in the upper left, so the whole
    // lower half must have one colour. The outer two pixels are skipped because the border may be
    // partly covered.
    for (int y = int(r.y) + 2; y < int(r.y + r.height / 2); ++y)  // the lower half is whole
      for (int x = int(r.x) + 2; x < int(r.x + r.width) - 2; ++x) bad += !Near(off.ReadPixel(float(x), float(y)), once, 2);
    EXPECT_EQ(bad, 0) << r.x;
  }
}

TEST_F(RenderTest, BadScreenInputIsSkippedWithoutHarm) {
  auto broken = std::make_shared<PixelImage>();
  broken->width = 100;
  // 100 by 100 pixels at four bytes each would take 40000 bytes, so trusting the stated size would
  // read past the empty buffer.
  broken->height = 100;  // and no bytes
  LogCapture log;
  Overlay([&](DrawList& l) {
    l.ImageRect({0, 0, 50, 50}, broken);
    l.FillRect({0, 0, std::nanf(""), 10}, Color::red());
    l.SpriteRect({0, 0, 50, 50}, SpriteRegistry::Register("Empty", Sprite{}));
    l.Text({0, 0, 50, 50}, "x", -5, Color::white());
    // Clipped to the screen, this band would cover the pixel checked at (20, 65); it has to be
    // left out as a whole instead.
    l.FillRect({0, 60, std::numeric_limits<float>::infinity(), 10}, Color::red());
    l.FillRect({std::nanf(""), 80, 50, 10}, Color::red());
    l.Text({std::numeric_limits<float>::infinity(), 100, 50, 50}, "x", 20, Color::white());
  });
  Offscreen off(kW, kH);
  off.Render();
  off.Render();
  // Two renders and one message: the broken image is reported once, not on each frame.
  EXPECT_EQ(log.Count("is not drawn"), 1);
  EXPECT_TRUE(Near(off.ReadPixel(40, 40), bg32));
  EXPECT_TRUE(Near(off.ReadPixel(20, 65), bg32));
  EXPECT_TRUE(Near(off.ReadPixel(20, 85), bg32));
}

TEST_F(RenderTest, ShapesOfSizesBeyondReasonAreLeftOutAndTheRestIsDrawn) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  Put("Endless", One("Endless", SpriteShape::Circle({0, 0}, inf, Color::red())), {0, 0, 0});
  // These sizes are finite, so a check for NaN and infinity alone would not stop them. All three
  // bad shapes sit at the centre, where the background must still show, and the dot proves that
  // the rest of the frame was drawn.
  Put("Huge", One("Huge", SpriteShape::RoundedRect({0, 0}, {1e12f, 1e12f}, 1e11f, Color::red())), {0, 0, 0});
  Put("Odd", One("Odd", SpriteShape::Ellipse({0, 0}, {std::nanf(""), 50}, Color::red())), {0, 0, 0});
  Put("Dot", One("Dot", SpriteShape::Circle({0, 0}, 50, Color::white())), {2, 2, 0});
  Offscreen off(kW, kH);
  off.Render();
  EXPECT_TRUE(Near(At(off, {0, 0, 0}), bg32));
  EXPECT_TRUE(Near(At(off, {2, 2, 0}), {255, 255, 255, 255}));
}

// Overlays do not depend on a camera. Without one the frame is cleared to opaque black, not to the
// background colour of the disabled camera.
TEST_F(RenderTest, NoCameraDrawsBlackAndTheOverlays) {
  cam->SetEnabled(false);
  Overlay([](DrawList& l) { l.FillRect({0, 0, 10, 10}, Color::white()); });
  Offscreen off(kW, kH);
  off.Render();
  EXPECT_TRUE(Near(off.ReadPixel(100, 100), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(off.ReadPixel(5, 5), {255, 255, 255, 255}));
  EXPECT_EQ(Camera::screenWidth(), kW);  // the renderer told the cameras its size
}

TEST_F(RenderTest, PngIsWrittenWithItsSignatureAndSize) {
  Put("Ball", One("Ball", SpriteShape::Circle({0, 0}, 50, Color::red())), {0, 0, 0});
  Offscreen off(kW, kH);
  off.Render();
  std::string path = TempDir() + "/shot.png";
  ASSERT_TRUE(off.SavePng(path));
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  // The signature takes 8 bytes and the whole first chunk 25 more, so 33 bytes cover every offset
  // read below.
  ASSERT_GT(bytes.size(), 33u);
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(sig, sig + 8, bytes.begin()));
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
  auto be32 = [&](size_t at) {
    // PNG stores numbers with the highest byte first. Each byte is widened before its shift, so
    // the top one cannot run into the sign bit of an int.
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
  };
  EXPECT_EQ(be32(16), uint32_t(kW));
  EXPECT_EQ(be32(20), uint32_t(kH));
  EXPECT_EQ(bytes[24], 8);  // bit depth
  EXPECT_EQ(bytes[25], 6);  // RGBA
  // The picture is written under a temporary name and then renamed, so nothing may be left under
  // that name after success.
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(RenderTest, PngFailuresAreReportedAndKeepTheOldFile) {
  std::string d = TempDir();
  LogCapture log;
  EXPECT_FALSE(Offscreen(kW, kH).SavePng(d + "/no/such/dir/shot.png"));
  EXPECT_TRUE(log.Contains("cannot be written"));

  // A target without area can still be used: Render does nothing harmful, Pixels is empty, and
  // SavePng fails without creating a file.
  Offscreen bad(0, 10);
  EXPECT_FALSE(bad.ok());
  bad.Render();
  EXPECT_TRUE(bad.Pixels().empty());
  EXPECT_FALSE(bad.SavePng(d + "/bad.png"));
  EXPECT_FALSE(std::filesystem::exists(d + "/bad.png"));
  EXPECT_TRUE(log.Contains("Offscreen: bad size 0 x 10"));

  // A directory in the way: the rename fails and the directory stays as it was.
  std::filesystem::create_directory(d + "/taken.png");
  // The file inside makes it possible to see that the directory was neither replaced nor emptied.
  // The temporary file must also be removed when the rename fails.
  std::ofstream(d + "/taken.png/keep") << "x";
  EXPECT_FALSE(Offscreen(4, 4).SavePng(d + "/taken.png"));
  EXPECT_TRUE(std::filesystem::exists(d + "/taken.png/keep"));
  EXPECT_FALSE(std::filesystem::exists(d + "/taken.png.part"));
}

}  // namespace
