/*
 * Checks the engine's frame order, object lifecycle, routines, scene loads and transforms, then
 * its text, random and GUID helpers. Test behaviours and systems append to one shared trace list
 * when the engine calls them, and tests compare that list, or counters, with what should have
 * happened. Routines report through pointers into the test body, so those variables must outlive
 * the last step of the routine. Time moves only when a test drives frames, so many expected values
 * are frame counts, with 1/60 second as the usual frame length.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "support/World.h"

namespace {
// Lives outside the engine, so a world reset does not empty it; CoreTest clears it, and tests
// clear it again after set-up steps whose entries they don't want.
std::vector<std::string> trace;

// On an active object Awake and OnEnable run before the caller can set tag, so their entries carry
// an empty prefix. Scene builders, templates and inactive parents delay waking, and there the tag
// shows.
struct Tracer : Behaviour {
  std::string tag;
  void Awake() override { trace.push_back(tag + ".Awake"); }
  void OnEnable() override { trace.push_back(tag + ".OnEnable"); }
  void Start() override { trace.push_back(tag + ".Start"); }
  void FixedUpdate() override { trace.push_back(tag + ".FixedUpdate"); }
  void Update() override { trace.push_back(tag + ".Update"); }
  void LateUpdate() override { trace.push_back(tag + ".LateUpdate"); }
  void OnDisable() override { trace.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { trace.push_back(tag + ".OnDestroy"); }
};

struct TraceSystem : EngineSystem {
  void PlatformEvents() override { trace.push_back("platform"); }
  void PhysicsStep(float) override { trace.push_back("physics"); }
  void Tweens() override { trace.push_back("tweens"); }
  void Render() override { trace.push_back("render"); }
};

struct Ticker : Behaviour {
  int ticks = 0;
  // Registered in the constructor so that Invoke and InvokeRepeating can find "Tick" by name as
  // soon as the component exists. The closure holds this, so it is valid only as long as the
  // component.
  Ticker() { RegisterMethod("Tick", [this] { ++ticks; trace.push_back("invoke"); }); }
};

// The pointer is copied into the coroutine's frame but the vector is not, so the caller must keep
// the vector alive until the routine ends.
Routine Steps(std::vector<std::string>* out) {
  out->push_back("first");
  co_await NextFrame{};
  out->push_back("second");
  co_await NextFrame{};
  out->push_back("third");
}

Routine WaitGame(float s, int* done) {
  co_await Seconds{s};
  ++*done;
}
Routine WaitReal(float s, int* done) {
  co_await RealSeconds{s};
  ++*done;
}
// Has no way out of its own: the count rises once in the starting call and once per frame until
// something outside ends the routine. A frozen count therefore proves it was ended.
Routine Forever(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await NextFrame{};
  }
}
}  // namespace

class CoreTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Done after the base set-up, so entries recorded while the world is being prepared don't leak
    // into the test.
    trace.clear();
  }
};

TEST_F(CoreTest, FrameRunsInTheDocumentedOrder) {
  TraceSystem sys;
  Engine::Get().AddSystem(&sys);
  auto* o = SceneObject::Create("A");
  auto* t = o->AddComponent<Tracer>();
  t->tag = "A";
  auto* ticker = o->AddComponent<Ticker>();
  // A delay of 0 does not call the method here; the call waits for the invoke pass of the next
  // frame, which comes after Update.
  ticker->Invoke("Tick", 0);
  // Drops the entries from waking the object, so the list holds just the one frame that follows.
  trace.clear();
  std::vector<std::string> steps;
  MainThread::Post([] { trace.push_back("queue"); });
  Engine::Get().Frame(0.02);  // exactly one fixed step
  EXPECT_EQ(trace, (std::vector<std::string>{"platform", "queue", "A.Start", "A.FixedUpdate", "physics",
                                             "A.Update", "invoke", "tweens", "A.LateUpdate", "render"}));
  // The system is a local variable, so the engine must let go of its pointer before the test
  // returns.
  Engine::Get().RemoveSystem(&sys);
}

// While a scene is being built, waking is held back until the builder has finished. That is why a
// field set after AddComponent is already visible in Awake: seenInAwake would be 0 if waking were
// immediate, and -1 if Awake never ran.
TEST_F(CoreTest, SceneWakesEveryObjectBeforeAnyStartWithFieldsSet) {
  struct Reader : Behaviour {
    int field = 0;
    int seenInAwake = -1;
    void Awake() override { seenInAwake = field; trace.push_back("Awake"); }
    void Start() override { trace.push_back("Start"); }
  };
  Reader* a = nullptr;
  Reader* b = nullptr;
  Engine::Get().RegisterScene("S", [&] {
    a = SceneObject::Create("a")->AddComponent<Reader>();
    a->field = 7;
    b = SceneObject::Create("b")->AddComponent<Reader>();
    b->field = 9;
  });
  Engine::Get().LoadScene(0);
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"Awake", "Awake", "Start", "Start"}));
  EXPECT_EQ(a->seenInAwake, 7);
  EXPECT_EQ(b->seenInAwake, 9);
}

TEST_F(CoreTest, InstantiatedTemplateWakesInsideTheCallAndStartsNextFrame) {
  // The template's function fills in the object before it wakes, so the tag is already part of the
  // Awake entry.
  Template tpl{"Cat", [](SceneObject& o) { o.AddComponent<Tracer>()->tag = "Cat"; }};
  SceneObject* cat = Instantiate(tpl, Vector3{1, 2, 0}, Quaternion::identity());
  EXPECT_EQ(cat->name, "Cat");
  EXPECT_EQ(trace, (std::vector<std::string>{"Cat.Awake", "Cat.OnEnable"}));
  EXPECT_NEAR(cat->transform().position().y, 2, 1e-6);
  Frames(1);
  EXPECT_EQ(trace.at(2), "Cat.Start");
}

TEST_F(CoreTest, ActivationCallsEnableAndDisableAndWakesLateObjects) {
  auto* parent = SceneObject::Create("P");
  auto* child = SceneObject::Create("C", &parent->transform());
  // The parent goes off before the component is added, so the child's first wake has to wait for
  // the parent. The child's own switch stays on throughout; just its state in the hierarchy
  // changes.
  parent->SetActive(false);
  child->AddComponent<Tracer>()->tag = "C";
  EXPECT_TRUE(trace.empty());  // inactive: not awake yet
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(trace.back(), "C.OnDisable");
  // From here on a second activation must give OnEnable alone, since Awake runs once in a
  // component's life.
  trace.clear();
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"C.OnEnable"}));
}

TEST_F(CoreTest, ActivationStopsAtAnInactiveChild) {
  auto* root = SceneObject::Create("Root");
  auto* middle = SceneObject::Create("Middle", &root->transform());
  auto* leaf = SceneObject::Create("Leaf", &middle->transform());
  leaf->AddComponent<Tracer>()->tag = "Leaf";
  trace.clear();
  middle->SetActive(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"Leaf.OnDisable"}));
  // The leaf was already inactive through the middle object, so switching the root off must not
  // send it a second OnDisable.
  root->SetActive(false);
  root->SetActive(true);  // the leaf's parent is still off: nothing reaches the leaf
  EXPECT_EQ(trace, (std::vector<std::string>{"Leaf.OnDisable"}));
  middle->SetActive(true);
  EXPECT_EQ(trace.back(), "Leaf.OnEnable");
}

// The active-in-hierarchy flag is kept with each object: every way its answer can change is
// checked against the parent chain it stands for.
TEST_F(CoreTest, ActiveInHierarchyFollowsActivationReparentingAndALostParent) {
  auto* a = SceneObject::Create("A");
  auto* b = SceneObject::Create("B", &a->transform());
  auto* c = SceneObject::Create("C", &b->transform());
  auto* loose = SceneObject::Create("Loose");
  std::vector<SceneObject*> all{a, b, c, loose};
  // Works the answer out afresh by walking from the object's own transform up to the root, where
  // one switched-off link is enough to make it inactive. It never reads the stored flag, so it can
  // serve as the yardstick.
  auto chain = [](const SceneObject* o) {
    for (const Transform* t = &o->transform(); t; t = t->parent())
      if (!t->gameObject().activeSelf()) return false;
    return true;
  };
  auto agree = [&](const char* step) {
    for (SceneObject* o : all) EXPECT_EQ(o->activeInHierarchy(), chain(o)) << step << ": " << o->name;
  };
  agree("made");
  a->SetActive(false);
  agree("root off");
  b->SetActive(false);
  a->SetActive(true);
  agree("middle off, root on again");
  // The leaf becomes active here without any SetActive call, because it leaves a switched-off
  // parent for an active one; reparenting alone has to refresh the flag.
  c->transform().SetParent(&loose->transform());
  agree("leaf moved out from under the switched-off middle");
  loose->SetActive(false);
  agree("its new parent off");
  // Possible only because the leaf has already left the middle object; otherwise the two would be
  // each other's parent. The chain is now Loose (off), C, B (off).
  b->transform().SetParent(&c->transform());
  agree("the switched-off middle moved under the leaf");
  // B's own switch is on now, but Loose still holds it inactive. Moving C to the root in the next
  // step must activate C and, through it, B.
  b->SetActive(true);
  c->transform().SetParent(nullptr, false);
  agree("leaf to the root");
  EXPECT_TRUE(b->activeInHierarchy());
  loose->SetActive(true);
  // B has to leave C before C can go under B below, or the chain would close on itself.
  b->transform().SetParent(&a->transform());
  b->SetActive(false);
  c->transform().SetParent(&b->transform());
  agree("back in line under a switched-off middle");
  ASSERT_FALSE(c->activeInHierarchy());
  Destroy(b);
  all = {a, c, loose};
  Frames(1);  // b goes; c, still a child of b at the time, went with it
  EXPECT_EQ(Engine::Get().FindByName("C", true), nullptr);
  auto* d = SceneObject::Create("D");
  auto* e = SceneObject::Create("E", &d->transform());
  d->SetActive(false);
  e->transform().SetParent(nullptr);
  // B and C are left out because both were destroyed above, and the check reads each listed
  // object.
  all = {a, loose, d, e};
  agree("a child taken out from under a switched-off parent");
}

// An override that calls the base (which does nothing) still takes part in its pass, frame after
// frame; a class that leaves a pass alone is not called for it.
TEST_F(CoreTest, AnOverrideThatCallsTheBaseStaysInItsPass) {
  struct Polite : Behaviour {
    int fixed = 0, updates = 0, late = 0;
    void FixedUpdate() override {
      Behaviour::FixedUpdate();
      ++fixed;
    }
    void Update() override {
      Behaviour::Update();
      ++updates;
    }
    void LateUpdate() override {
      Behaviour::LateUpdate();
      ++late;
    }
  };
  struct Derived : Polite {};  // overrides through its base class
  auto* p = SceneObject::Create("P")->AddComponent<Polite>();
  auto* d = SceneObject::Create("D")->AddComponent<Derived>();
  // Three frames matter: a behaviour dropped from a pass after its first call would show a count
  // of 1.
  for (int i = 0; i < 3; ++i) Engine::Get().Frame(0.02);  // one fixed step a frame
  // The list needs a single element type, hence the cast; Derived adds nothing itself, so its
  // counts show that overrides inherited from a class in between are found as well.
  for (Polite* b : {p, static_cast<Polite*>(d)}) {
    EXPECT_EQ(b->fixed, 3);
    EXPECT_EQ(b->updates, 3);
    EXPECT_EQ(b->late, 3);
  }
}

TEST_F(CoreTest, RoutineFirstStepRunsInsideTheStartingCall) {
  auto* b = SceneObject::Create("R")->AddComponent<Ticker>();
  std::vector<std::string> out;
  auto h = b->StartRoutine(Steps(&out));
  // Starting runs the body up to its first co_await before returning, so "first" is there without
  // a frame.
  EXPECT_EQ(out, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(h.IsRunning());
  Frames(1);
  EXPECT_EQ(out.size(), 2u);
  Frames(1);
  EXPECT_EQ(out.size(), 3u);
  EXPECT_FALSE(h.IsRunning());
  b->StopRoutine(h);  // safe on a finished handle
}

TEST_F(CoreTest, GameSecondsStandStillAtTimeScaleZeroWhileRealSecondsGoOn) {
  auto* b = SceneObject::Create("R")->AddComponent<Ticker>();
  int game = 0, real = 0;
  b->StartRoutine(WaitGame(1.0f, &game));
  b->StartRoutine(WaitReal(1.0f, &real));
  // Frames still run at scale zero, and real time still grows with them, but each adds nothing to
  // game time.
  Time::timeScale = 0;
  Seconds(2.0);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
  Time::timeScale = 1;
  // 57 frames of 1/60 second leave the game wait just short of its second; the four frames after
  // that take it to 61, past the 60 it needs.
  Seconds(0.95);
  EXPECT_EQ(game, 0);
  Frames(4);
  EXPECT_EQ(game, 1);
}

TEST_F(CoreTest, WaitOfFiveSecondsResumesInTheFrameTimeReachesIt) {
  auto* b = SceneObject::Create("R")->AddComponent<Ticker>();
  int done = 0;
  b->StartRoutine(WaitGame(5.0f, &done));
  // 299 frames make about 4.983 seconds and the 300th makes 5. Adding 1/60 that often may land a
  // hair under 5 in floating point, and a wait that compared too strictly would then resume a
  // frame late.
  Frames(299);
  EXPECT_EQ(done, 0);
  Frames(1);
  EXPECT_EQ(done, 1);
}

TEST_F(CoreTest, RoutinesAndCallsEndWithTheirObjectAndWithDeactivation) {
  auto* o = SceneObject::Create("R");
  auto* b = o->AddComponent<Ticker>();
  int ticks = 0;
  b->StartRoutine(Forever(&ticks));
  b->InvokeRepeating("Tick", 0.1f, 0.1f);
  // Ten frames are about 0.167 seconds, so the first call, due at 0.1, has run and the second, due
  // at 0.2, has not.
  Frames(10);
  int before = ticks;
  EXPECT_GT(b->ticks, 0);
  o->SetActive(false);
  Frames(5);
  EXPECT_EQ(ticks, before);
  o->SetActive(true);
  // A Ref turns false once its object is gone, which a raw pointer cannot show; b must not be used
  // after the frame that carries out the destruction.
  Ref<Ticker> ref(b);
  Destroy(o);
  EXPECT_TRUE(ref);  // destruction waits for the end of the frame
  Frames(1);
  EXPECT_FALSE(ref);
  // Half a second, long enough for several repeats of the 0.1 second call to have come due had it
  // survived.
  Frames(30);  // nothing touches the released object
}

// Switching a parent off ends the routines of every behaviour below it at once, and no other.
TEST_F(CoreTest, DeactivatingAParentEndsTheRoutinesOfItsWholeSubtreeOnly) {
  auto* parent = SceneObject::Create("P");
  auto* child = SceneObject::Create("C", &parent->transform());
  auto* other = SceneObject::Create("O");
  int parentTicks = 0, childTicks = 0, childTicks2 = 0, otherTicks = 0;
  parent->AddComponent<Ticker>()->StartRoutine(Forever(&parentTicks));
  auto* c = child->AddComponent<Ticker>();
  c->StartRoutine(Forever(&childTicks));
  // A second behaviour on the same object, each with a routine of its own, so ending just the
  // first one found would not pass.
  child->AddComponent<Ticker>()->StartRoutine(Forever(&childTicks2));
  other->AddComponent<Ticker>()->StartRoutine(Forever(&otherTicks));
  Frames(3);
  parent->SetActive(false);
  const int p = parentTicks, c1 = childTicks, c2 = childTicks2, o = otherTicks;
  Frames(3);
  EXPECT_EQ(parentTicks, p);
  EXPECT_EQ(childTicks, c1);
  EXPECT_EQ(childTicks2, c2);
  EXPECT_EQ(otherTicks, o + 3);
  parent->SetActive(true);  // ended routines stay ended; a new one runs
  c->StartRoutine(Forever(&childTicks));
  Frames(2);
  EXPECT_EQ(parentTicks, p);
  // One tick from the starting call and two from the frames make three; a revived old routine
  // would push the count higher.
  EXPECT_EQ(childTicks, c1 + 3);  // its first step runs in the starting call
}

TEST_F(CoreTest, ABehaviourDestroyedTwiceOrWithItsObjectIsDestroyedOnce) {
  struct Case {
    const char* what;
    bool componentTwice, withObject;
  } cases[] = {{"component twice", true, false}, {"component and object", false, true}};
  for (const auto& c : cases) {
    trace.clear();
    auto* o = SceneObject::Create("o");
    auto* t = o->AddComponent<Tracer>();
    t->tag = "t";
    // The component wakes and starts first, so it has an enabled state to leave and OnDisable is
    // due exactly once.
    Frames(1);
    Destroy(t);
    // Destruction waits for the end of the frame, so both requests are pending together and have
    // to collapse into one.
    if (c.componentTwice) Destroy(t);
    if (c.withObject) Destroy(o);
    Frames(1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.OnDestroy"), 1) << c.what;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.OnDisable"), 1) << c.what;
  }
}

// A behaviour added to an object while it is being destroyed goes with it, and the frame
// loops never see it again.
struct AddsOnDestroy : Behaviour {
  // Runs in the middle of the object's destruction, so the list of components grows while the
  // engine is taking the object apart.
  void OnDestroy() override { gameObject().AddComponent<Tracer>()->tag = "late"; }
};

TEST_F(CoreTest, BehaviourAddedWhileItsObjectDiesLeavesTheFrame) {
  auto* o = SceneObject::Create("dying");
  o->AddComponent<AddsOnDestroy>();
  Frames(1);
  Destroy(o);
  Frames(1);
  trace.clear();
  // New objects are likely to take over released memory, which gives a stale entry in the frame
  // lists a chance to show itself as a wrong call or a crash.
  for (int i = 0; i < 50; ++i) SceneObject::Create("filler")->AddComponent<Ticker>();
  Frames(3);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "late.Update"), 0);
}

// Reset ends this routine while it is itself running, so its frame may be released only after
// control comes back at the next co_await. A final count of 1 means the step was finished and
// never resumed; 2 would mean the routine outlived its world.
Routine ResetsTheWorld(int* after) {
  co_await NextFrame{};
  Engine::Reset();
  ++*after;  // the frame that runs this must still exist
  co_await NextFrame{};
  ++*after;
}

TEST_F(CoreTest, ResetFromInsideARoutineEndsItAfterItsStep) {
  int after = 0;
  SceneObject::Create("r")->AddComponent<Ticker>()->StartRoutine(ResetsTheWorld(&after));
  Frames(3);
  EXPECT_EQ(after, 1);
}

TEST_F(CoreTest, SceneLoadEndsEverythingButPersistentObjects) {
  // Held as Refs because the load destroys one of the two objects, and the test has to ask
  // afterwards which one is left.
  Ref<Ticker> scoped, kept;
  int ticks = 0;
  Engine::Get().RegisterScene("One", [&] {
    scoped = SceneObject::Create("scoped")->AddComponent<Ticker>();
    auto* k = SceneObject::Create("kept");
    kept = k->AddComponent<Ticker>();
    DontDestroyOnLoad(k);
  });
  Engine::Get().RegisterScene("Two", [] { SceneObject::Create("two"); });
  // Scenes are numbered in the order they are registered: "One" is 0 and "Two" is 1.
  Engine::Get().LoadSceneNow(0);
  Frames(1);
  scoped->StartRoutine(Forever(&ticks));
  scoped->InvokeRepeating("Tick", 0, 0.05f);
  Frames(3);
  int before = ticks;
  EXPECT_TRUE(SceneManager::LoadScene("Two"));
  // An unknown name is refused and must leave the load of "Two" asked for just before in place, as
  // the active scene shows below.
  EXPECT_FALSE(SceneManager::LoadScene("Nope"));
  Frames(5);
  EXPECT_FALSE(scoped);
  EXPECT_TRUE(kept);
  // Not even one more tick is allowed, so the old scene must be gone before the next frame resumes
  // its waiting routines.
  EXPECT_EQ(ticks, before);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Two");
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
  EXPECT_NE(FindObjectOfType<Ticker>(), nullptr);  // the persistent one
}

TEST_F(CoreTest, LookUpsByTypeTagAndName) {
  auto* a = SceneObject::Create("a");
  a->tag = "Player";
  a->AddComponent<Ticker>();
  auto* b = SceneObject::Create("b");
  b->AddComponent<Ticker>();
  // Only searches that ask for inactive objects may find b from here on, so the counts are 1 and
  // 2.
  b->SetActive(false);
  EXPECT_EQ(FindObjectsOfType<Ticker>().size(), 1u);
  EXPECT_EQ(FindObjectsOfType<Ticker>(true).size(), 2u);
  EXPECT_EQ(FindWithTag("Player"), a);
  EXPECT_EQ(Engine::Get().FindByName("b", false), nullptr);
  EXPECT_EQ(Engine::Get().FindByName("b", true), b);
}

struct ReparentCase {
  const char* what;
  Vector3 parentPos;
  float parentAngle;
  Vector3 parentScale;
};

class ReparentTest : public WorldTest, public ::testing::WithParamInterface<ReparentCase> {};

TEST_P(ReparentTest, KeepsWorldPlacement) {
  const auto& c = GetParam();
  auto* parent = SceneObject::Create("parent");
  parent->transform().SetPosition(c.parentPos);
  parent->transform().SetEulerAngles({0, 0, c.parentAngle});
  parent->transform().SetLocalScale(c.parentScale);
  auto* child = SceneObject::Create("child");
  child->transform().SetPosition({3, -1, 0});
  child->transform().SetEulerAngles({0, 0, 30});
  // An uneven scale on a turned child: the product of position, rotation and scale shows a mistake
  // in any of them.
  child->transform().SetLocalScale({2, 1, 1});
  Matrix4x4 before = child->transform().localToWorldMatrix();

  child->transform().SetParent(&parent->transform(), true);
  Matrix4x4 inside = child->transform().localToWorldMatrix();
  child->transform().SetParent(nullptr, true);
  Matrix4x4 after = child->transform().localToWorldMatrix();
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(inside.m[i], before.m[i], 1e-4) << c.what << " index " << i;
    EXPECT_NEAR(after.m[i], before.m[i], 1e-4) << c.what << " index " << i;
  }
  // Equal matrices are not enough here. A turn of 210 degrees with scale (-2, -1) gives the same
  // matrix as 30 degrees with (2, 1), so the parts are checked separately to catch a flip picked
  // up from a mirrored parent.
  EXPECT_NEAR(child->transform().eulerAngles().z, 30, 1e-3) << c.what;
  EXPECT_NEAR(child->transform().localScale().x, 2, 1e-4) << c.what;
}

// Each parent scales x and y by the same amount, apart from sign. An uneven parent scale over a
// turned child would call for a shear, which position, rotation and scale cannot express, and the
// world matrix could not be kept.
INSTANTIATE_TEST_SUITE_P(Parents, ReparentTest,
                         ::testing::Values(ReparentCase{"plain", {1, 2, 0}, 0, {1, 1, 1}},
                                           ReparentCase{"turned", {-4, 1, 0}, 45, {1, 1, 1}},
                                           ReparentCase{"scaled", {0, 5, 0}, 10, {2, 2, 1}},
                                           ReparentCase{"mirrored", {2, 0, 0}, 0, {-1, 1, 1}},
                                           ReparentCase{"mirrored turned", {2, 2, 0}, 60, {-1.5f, 1.5f, 1}}));

TEST_F(CoreTest, ReparentingWithoutKeepingUsesLocalValues) {
  auto* parent = SceneObject::Create("parent");
  parent->transform().SetPosition({5, 5, 0});
  parent->transform().SetLocalScale({-1, 1, 1});
  auto* child = SceneObject::Create("child");
  child->transform().SetPosition({1, 0, 0});
  // The local position (1, 0) stays as it is and is read in the parent's space: x = 5 + (-1 * 1) =
  // 4, y = 5 + 0 = 5.
  child->transform().SetParent(&parent->transform(), false);
  EXPECT_NEAR(child->transform().position().x, 4, 1e-5);  // mirrored about the parent
  EXPECT_NEAR(child->transform().position().y, 5, 1e-5);
  // Setting a world position goes through the inverse of the parent: (7 - 5) / -1 = -2.
  child->transform().SetPosition({7, 7, 0});
  EXPECT_NEAR(child->transform().position().x, 7, 1e-5);
  EXPECT_NEAR(child->transform().localPosition().x, -2, 1e-5);
}

TEST(FormatTest, ValueForms) {
  EXPECT_EQ(Fmt::Bool(true), "True");
  EXPECT_EQ(Fmt::Bool(false), "False");
  // 1.005f is stored slightly below 1.005 and so rounds down, and a tiny negative value must print
  // without a minus sign.
  EXPECT_EQ(Fmt::Vec(Vector3{1.005f, -0.001f, 2}), "(1.00, 0.00, 2.00)");
  EXPECT_EQ(Fmt::F2(2.004), "2.00");
  EXPECT_EQ(Fmt::F2(-1.235), "-1.24");
  EXPECT_EQ(Fmt::Pad(7, 2), "07");
  EXPECT_EQ(Fmt::Float(0.1f), "0.1");
}

TEST(FormatTest, ClipCutsLongValuesAtACharacterBoundary) {
  EXPECT_EQ(Fmt::Clip("short", 10), "short");
  EXPECT_EQ(Fmt::Clip("0123456789", 10), "0123456789");
  // The limit counts the bytes kept from the value; the dots and the note with the full length
  // come on top of it.
  EXPECT_EQ(Fmt::Clip("0123456789ab", 10), "0123456789... (12 bytes)");
  // "é" is two bytes: a cut through it keeps the whole character out.
  EXPECT_EQ(Fmt::Clip("012345678\xC3\xA9xyz", 10), "012345678... (14 bytes)");
  // Without a limit argument 160 bytes are kept, so even a value of 10 MB stays short.
  EXPECT_EQ(Fmt::Clip(std::string(10 * 1024 * 1024, 'v')).size(), 160 + std::string("... (10485760 bytes)").size());
}

TEST(RandomTest, UnseededGuidsDifferHoweverTheGameIsSeeded) {
  Random::InitState(3);
  const std::string seeded = Guid::NewGuid(), free = Guid::NewUnseededGuid();
  Random::InitState(3);
  // NewGuid repeats after the same seed, so it must not be relied on for ids that have to differ
  // between runs; NewUnseededGuid ignores the seed.
  EXPECT_EQ(Guid::NewGuid(), seeded);
  EXPECT_NE(Guid::NewUnseededGuid(), free);
  EXPECT_EQ(free.size(), 36u);
}

TEST(RandomTest, RangesAndRepeatability) {
  Random::InitState(5);
  std::vector<float> a;
  for (int i = 0; i < 5; ++i) a.push_back(Random::Range(0.f, 1.f));
  Random::InitState(5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Range(0.f, 1.f), a[size_t(i)]);
  bool sawMax = false;
  for (int i = 0; i < 10000; ++i) {
    // The whole-number form leaves its upper bound out, so only 0, 1 and 2 can come; the float
    // form may return either end.
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    float f = Random::Range(-1.5f, 1.5f);
    ASSERT_GE(f, -1.5f);
    ASSERT_LE(f, 1.5f);
    sawMax |= v == 2;
  }
  EXPECT_TRUE(sawMax);
  // An empty range gives back its lower bound; taking a remainder by its width would divide by
  // zero.
  EXPECT_EQ(Random::Range(4, 4), 4);
  // Drawing GUIDs does not shift the game's sequence.
  Random::InitState(9);
  float x = Random::value();
  Random::InitState(9);
  // The GUID depends on the seed, yet the next value is unchanged, so GUIDs must not draw from the
  // sequence the game uses.
  Guid::NewGuid();
  EXPECT_EQ(Random::value(), x);
}

TEST(GuidTest, Form) {
  std::string g = Guid::NewGuid();
  ASSERT_EQ(g.size(), 36u);
  // 32 lower-case hex digits in groups of 8, 4, 4, 4 and 12 with four hyphens make 36. The casts
  // to unsigned char are needed because the character tests are undefined for negative values.
  for (size_t i = 0; i < g.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23)
      EXPECT_EQ(g[i], '-');
    else
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(g[i])) && !std::isupper(static_cast<unsigned char>(g[i])));
  }
  EXPECT_NE(Guid::NewGuid(), g);
  EXPECT_EQ(Guid::Hash32("abc"), Guid::Hash32("abc"));
}

TEST_F(CoreTest, SystemsMayRegisterOthersWhileTheFrameRuns) {
  // A tween or sound started from a trigger call registers its system mid-frame.
  struct Late : EngineSystem {
    int rendered = 0;
    void Render() override { ++rendered; }
  };
  struct Spawner : EngineSystem {
    // Held by pointer so that each system keeps its address while this vector grows; the engine
    // stores that address.
    std::vector<std::unique_ptr<Late>> made;
    void PhysicsStep(float) override {
      // Sixteen additions are likely to make the engine's list reallocate while the frame is
      // walking it, so the walk must not hold iterators or references into it.
      for (int i = 0; i < 16; ++i) {
        made.push_back(std::make_unique<Late>());
        Engine::Get().AddSystem(made.back().get());
      }
    }
  } spawner;
  Engine::Get().AddSystem(&spawner);
  Frames(1, 0.02);
  // A system added in the physics step takes part in the later passes of that same frame, so each
  // has rendered once, not zero times.
  for (auto& l : spawner.made) EXPECT_EQ(l->rendered, 1);
  Engine::Get().RemoveSystem(&spawner);
  for (auto& l : spawner.made) Engine::Get().RemoveSystem(l.get());
}
