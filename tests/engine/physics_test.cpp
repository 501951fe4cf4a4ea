#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/World.h"

namespace {
// Every trigger call of every Recorder, as "self+other" (enter) or "self-other" (exit).
std::vector<std::string> calls;

struct Recorder : Behaviour {
  void OnTriggerEnter2D(Collider2D& other) override { calls.push_back(gameObject().name + "+" + other.gameObject().name); }
  void OnTriggerExit2D(Collider2D& other) override { calls.push_back(gameObject().name + "-" + other.gameObject().name); }
};

// Notes the fixed-step time of the first enter it hears.
struct EnterClock : Behaviour {
  double at = -1;
  void OnTriggerEnter2D(Collider2D&) override {
    if (at < 0) at = Time::fixedTime;
  }
};

// Drives its rigidbody every physics step, as a character controller does.
struct Walker : Behaviour {
  Vector2 speed;
  Rigidbody2D* rb = nullptr;
  void Awake() override { rb = GetComponent<Rigidbody2D>(); }
  void FixedUpdate() override { rb->SetVelocity(speed); }
};

enum class Shape { Circle, Box };
enum class Kind { Static, Dynamic, Kinematic };

Collider2D* AddShape(SceneObject* o, Shape shape, float size, bool trigger) {
  Collider2D* c = nullptr;
  if (shape == Shape::Circle) {
    auto* circle = o->AddComponent<CircleCollider2D>();
    circle->SetRadius(size / 2);
    c = circle;
  } else {
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize({size, size});
    c = box;
  }
  c->SetIsTrigger(trigger);
  return c;
}

SceneObject* Make(const std::string& name, Vector2 at, Shape shape, float size, bool trigger, Kind kind = Kind::Static,
                  Transform* parent = nullptr) {
  auto* o = SceneObject::Create(name, parent);
  o->transform().SetPosition(at);
  if (kind != Kind::Static)
    o->AddComponent<Rigidbody2D>()->SetBodyType(kind == Kind::Dynamic ? RigidbodyType2D::Dynamic
                                                                      : RigidbodyType2D::Kinematic);
  AddShape(o, shape, size, trigger);
  o->AddComponent<Recorder>();
  return o;
}

std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
  std::vector<std::string> out;
  for (auto* c : cs) out.push_back(c->gameObject().name);
  return out;
}

using Calls = std::vector<std::string>;
}  // namespace

class PhysicsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    calls.clear();
  }
  // Frames of exactly one fixed step each.
  void Steps(int n) { Frames(n, 0.02); }
};

// ---- walking through a trigger ----

struct WalkCase {
  const char* what;
  Kind kind;
  Shape walkerShape;
  bool walkerTrigger;
  Shape zoneShape;
};

class PhysicsWalkTest : public PhysicsTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(PhysicsWalkTest, OneEnterAndOneExitOnBothSides) {
  const WalkCase& c = GetParam();
  auto* walker = Make("walker", {-3, 0}, c.walkerShape, 1, c.walkerTrigger, c.kind);
  walker->AddComponent<Walker>()->speed = {3, 0};
  auto* silent = walker->AddComponent<Recorder>();
  silent->SetEnabled(false);  // a disabled behaviour hears nothing
  Make("zone", {0, 0}, c.zoneShape, 1, true);
  auto* clock = walker->AddComponent<EnterClock>();

  Steps(100);  // 2 s at 3 per second: from -3 to 3, through the zone

  EXPECT_EQ(calls, (Calls{"walker+zone", "zone+walker", "walker-zone", "zone-walker"})) << c.what;
  EXPECT_NEAR(walker->transform().position().x, 3, 1e-3) << c.what;
  EXPECT_NEAR(walker->transform().position().y, 0, 1e-4) << c.what;
  // Edges meet once the centre passes -1: after 34 steps of 0.06.
  EXPECT_NEAR(clock->at, 0.68, 1e-4) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Walkers, PhysicsWalkTest,
    ::testing::Values(WalkCase{"dynamic circle into box zone", Kind::Dynamic, Shape::Circle, false, Shape::Box},
                      WalkCase{"dynamic box into circle zone", Kind::Dynamic, Shape::Box, false, Shape::Circle},
                      WalkCase{"kinematic circle into box zone", Kind::Kinematic, Shape::Circle, false, Shape::Box},
                      WalkCase{"dynamic trigger into box zone", Kind::Dynamic, Shape::Circle, true, Shape::Box}));

// Trigger calls that pass on to the base class's (which does nothing) keep coming: every
// crossing is heard, not only the first.
TEST_F(PhysicsTest, TriggerOverridesThatCallTheBaseHearEveryCrossing) {
  struct Counter : Behaviour {
    int enters = 0, exits = 0;
    void OnTriggerEnter2D(Collider2D& other) override {
      Behaviour::OnTriggerEnter2D(other);
      ++enters;
    }
    void OnTriggerExit2D(Collider2D& other) override {
      Behaviour::OnTriggerExit2D(other);
      ++exits;
    }
  };
  auto* walker = Make("walker", {-3, 0}, Shape::Circle, 1, false, Kind::Kinematic);
  auto* counter = walker->AddComponent<Counter>();
  Make("zone", {0, 0}, Shape::Box, 1, true);
  for (int crossing = 0; crossing < 3; ++crossing) {
    walker->transform().SetPosition({crossing % 2 ? 3.f : -3.f, 0, 0});
    Steps(1);
    walker->transform().SetPosition({0, 0, 0});
    Steps(1);
  }
  walker->transform().SetPosition({3, 0, 0});
  Steps(1);
  EXPECT_EQ(counter->enters, 3);
  EXPECT_EQ(counter->exits, 3);
}

// ---- code moving colliders ----

struct TeleportCase {
  const char* what;
  Kind kind;
  bool moverTrigger;
};

class PhysicsTeleportTest : public PhysicsTest, public ::testing::WithParamInterface<TeleportCase> {};

// The zones are static colliders: a mover without a rigidbody is static too, and two static
// colliders never report to each other, however code moves them.
TEST_P(PhysicsTeleportTest, TransformWritesEnterThenExit) {
  const TeleportCase& c = GetParam();
  const bool reports = c.kind != Kind::Static;
  auto* mover = Make("mover", {-5, 0}, Shape::Circle, 0.5f, c.moverTrigger, c.kind);
  Make("a", {-1, 0}, Shape::Box, 1, true);
  Make("b", {1, 0}, Shape::Box, 1, true);
  Steps(2);
  EXPECT_TRUE(calls.empty()) << c.what;

  mover->transform().SetPosition({-1, 0.2f, 0});
  EXPECT_TRUE(calls.empty()) << c.what << ": nothing before the next physics step";
  Steps(1);
  EXPECT_EQ(calls, (reports ? Calls{"mover+a", "a+mover"} : Calls{})) << c.what;
  Steps(3);
  EXPECT_EQ(calls.size(), reports ? 2u : 0u) << c.what << ": resting inside gives nothing more";

  calls.clear();
  mover->transform().SetPosition({1, 0, 0});  // from a straight into b: the exit goes first
  Steps(1);
  EXPECT_EQ(calls, (reports ? Calls{"mover-a", "a-mover", "mover+b", "b+mover"} : Calls{})) << c.what;
  EXPECT_NEAR(mover->transform().position().x, 1, 1e-5) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Movers, PhysicsTeleportTest,
                         ::testing::Values(TeleportCase{"static trigger", Kind::Static, true},
                                           TeleportCase{"static solid", Kind::Static, false},
                                           TeleportCase{"dynamic solid", Kind::Dynamic, false},
                                           TeleportCase{"kinematic trigger", Kind::Kinematic, true},
                                           TeleportCase{"kinematic solid", Kind::Kinematic, false}));

// Only bodies whose transform was written are looked at before a step: every way code can
// place a static trigger has to reach its body. Each case brings a resting zone (at -3, 0; its
// box lifted by 5 where a turn is what moves it) onto a kinematic detector at (2, 0).
struct WriteCase {
  const char* what;
  void (*setUp)(SceneObject& zone, SceneObject& holder);  // before the first steps
  void (*move)(SceneObject& zone, SceneObject& holder);
};

class PhysicsWriteTest : public PhysicsTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(PhysicsWriteTest, EveryWayOfPlacingATransformReachesItsBody) {
  const WriteCase& c = GetParam();
  Make("detector", {2, 0}, Shape::Circle, 1, true, Kind::Kinematic);
  auto* holder = SceneObject::Create("holder");
  auto* zone = Make("zone", {-3, 0}, Shape::Box, 1, true);
  if (c.setUp) c.setUp(*zone, *holder);
  Steps(2);
  EXPECT_TRUE(calls.empty()) << c.what << ": apart at first";
  c.move(*zone, *holder);
  Steps(1);
  EXPECT_EQ(calls, (Calls{"zone+detector", "detector+zone"})) << c.what;
}

void Lifted(SceneObject& zone, SceneObject&) { zone.GetComponent<BoxCollider2D>()->SetOffset({0, 5}); }

INSTANTIATE_TEST_SUITE_P(
    Writes, PhysicsWriteTest,
    ::testing::Values(
        WriteCase{"position", nullptr, [](SceneObject& z, SceneObject&) { z.transform().SetPosition({2, 0, 0}); }},
        WriteCase{"local position", nullptr,
                  [](SceneObject& z, SceneObject&) { z.transform().SetLocalPosition({2, 0, 0}); }},
        WriteCase{"scale", nullptr, [](SceneObject& z, SceneObject&) { z.transform().SetLocalScale({12, 12, 1}); }},
        WriteCase{"rotation", Lifted,
                  [](SceneObject& z, SceneObject&) { z.transform().SetRotation(Quaternion::Euler(0, 0, -90)); }},
        WriteCase{"local rotation", Lifted,
                  [](SceneObject& z, SceneObject&) { z.transform().SetLocalRotation(Quaternion::Euler(0, 0, -90)); }},
        WriteCase{"local angles", Lifted,
                  [](SceneObject& z, SceneObject&) { z.transform().SetLocalEulerAngles({0, 0, -90}); }},
        WriteCase{"its parent moved", [](SceneObject& z, SceneObject& h) { z.transform().SetParent(&h.transform()); },
                  [](SceneObject&, SceneObject& h) { h.transform().SetPosition({5, 0, 0}); }},
        WriteCase{"put under a parent, keeping its local values",
                  [](SceneObject&, SceneObject& h) { h.transform().SetPosition({5, 0, 0}); },
                  [](SceneObject& z, SceneObject& h) { z.transform().SetParent(&h.transform(), false); }},
        WriteCase{"taken out from under a parent, keeping its local values",
                  [](SceneObject& z, SceneObject& h) {
                    h.transform().SetPosition({-5, 0, 0});
                    z.transform().SetParent(&h.transform(), false);
                    z.transform().SetLocalPosition({2, 0, 0});
                  },
                  [](SceneObject& z, SceneObject&) { z.transform().SetParent(nullptr, false); }}));

struct CarryCase {
  const char* what;
  Kind parentKind;  // Static: code writes the parent's position every frame
  Kind zoneKind;    // a static child meets only a zone with a rigidbody
};

class PhysicsCarryTest : public PhysicsTest, public ::testing::WithParamInterface<CarryCase> {};

TEST_P(PhysicsCarryTest, TriggerChildOfAMovingParentEntersATrigger) {
  const CarryCase& c = GetParam();
  auto* parent = SceneObject::Create("parent");
  parent->transform().SetPosition({-4, 0, 0});
  Rigidbody2D* rb = nullptr;
  if (c.parentKind != Kind::Static) {
    rb = parent->AddComponent<Rigidbody2D>();
    rb->SetBodyType(c.parentKind == Kind::Dynamic ? RigidbodyType2D::Dynamic : RigidbodyType2D::Kinematic);
    rb->SetVelocity({2, 0});
  }
  auto* child = Make("child", {-4, 1}, Shape::Circle, 0.5f, true, Kind::Static, &parent->transform());
  auto* clock = Make("zone", {0, 1}, Shape::Box, 1, true, c.zoneKind)->AddComponent<EnterClock>();
  for (int i = 0; i < 150; ++i) {
    if (!rb) parent->transform().Translate({2 * 0.02f, 0, 0});
    Steps(1);
  }
  const bool reports = c.parentKind != Kind::Static || c.zoneKind != Kind::Static;
  EXPECT_EQ(calls, (reports ? Calls{"child+zone", "zone+child", "child-zone", "zone-child"} : Calls{})) << c.what;
  EXPECT_NEAR(child->transform().position().x, 2, 1e-3) << c.what;
  // In the very step that brings it in: its centre passes -0.75 in the 82nd step of 0.04.
  EXPECT_NEAR(clock->at, reports ? 1.64 : -1, 1e-4) << c.what;
  EXPECT_EQ(child->GetComponent<Collider2D>()->attachedRigidbody(), rb) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Parents, PhysicsCarryTest,
    ::testing::Values(CarryCase{"dynamic parent", Kind::Dynamic, Kind::Static},
                      CarryCase{"kinematic parent", Kind::Kinematic, Kind::Static},
                      CarryCase{"parent moved by code, static zone", Kind::Static, Kind::Static},
                      CarryCase{"parent moved by code, kinematic zone", Kind::Static, Kind::Kinematic}));

TEST_F(PhysicsTest, ReparentingOntoACarryPointMovesTheColliderAlong) {
  auto* player = SceneObject::Create("player");
  auto* rb = player->AddComponent<Rigidbody2D>();
  rb->SetFreezeRotation(true);
  AddShape(player, Shape::Circle, 1, false);
  auto* carry = SceneObject::Create("carry", &player->transform());
  carry->transform().SetLocalPosition({0, 0.6f, 0});
  auto* animal = Make("animal", {-3, 0}, Shape::Circle, 1, true);  // overlaps the player once carried
  Make("zone", {3, 1.5f}, Shape::Box, 1, true);
  Steps(1);
  EXPECT_TRUE(calls.empty());

  animal->transform().SetParent(&carry->transform(), true);
  animal->transform().SetLocalPosition({0, 0, 0});
  rb->SetVelocity({2, 0});
  Steps(75);  // the player walks 3 to the right
  EXPECT_EQ(calls, (Calls{"animal+zone", "zone+animal"}));
  EXPECT_NEAR(animal->transform().position().x, 3, 1e-3);
  // Colliders that share a rigidbody never meet, so the player's own body is not reported.
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({3, 1.05f}, 0.01f)), (std::vector<std::string>{"animal", "zone"}));

  calls.clear();
  animal->transform().SetParent(nullptr, true);
  animal->transform().SetPosition({10, 10, 0});
  Steps(1);
  EXPECT_EQ(calls, (Calls{"animal-zone", "zone-animal"}));
}

// A collider belongs to the rigidbody above it however its family gets there, and static
// colliders meet it only while it does: here a holder with a hat is put under the player.
TEST_F(PhysicsTest, StaticCollidersMeetAColliderOnlyWhileARigidbodyAboveItCarriesIt) {
  auto* player = SceneObject::Create("player");
  player->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  auto* holder = SceneObject::Create("holder");
  holder->transform().SetPosition({5, 0, 0});
  Make("hat", {5, 0}, Shape::Circle, 0.5f, true, Kind::Static, &holder->transform());
  auto* coin = Make("coin", {-5, 0}, Shape::Circle, 0.5f, true);
  auto coinTo = [&](float x) {
    coin->transform().SetPosition({x, 0, 0});
    Steps(1);
  };
  Steps(1);
  coinTo(5);
  EXPECT_TRUE(calls.empty()) << "the hat is static yet";
  coinTo(-5);

  holder->transform().SetParent(&player->transform(), true);
  Steps(1);
  coinTo(5);
  EXPECT_EQ(calls, (Calls{"coin+hat", "hat+coin"})) << "moved onto a collider of the player's";

  calls.clear();
  holder->transform().SetParent(nullptr, true);
  Steps(1);
  EXPECT_EQ(calls, (Calls{"hat-coin", "coin-hat"})) << "static again: the pair ends";
  coinTo(-5);
  coinTo(5);
  EXPECT_EQ(calls.size(), 2u);
}

// A static coin made inside a zone: the zone with a rigidbody hears of it, a static one never.
TEST_F(PhysicsTest, ObjectMadeInsideATriggerEntersAtTheNextStep) {
  for (Kind zoneKind : {Kind::Kinematic, Kind::Static}) {
    SCOPED_TRACE(zoneKind == Kind::Static ? "static zone" : "kinematic zone");
    Engine::Reset();
    calls.clear();
    Make("zone", {0, 0}, Shape::Box, 2, true, zoneKind);
    Steps(1);
    Template coin{"coin", [](SceneObject& o) {
                    AddShape(&o, Shape::Circle, 0.3f, true);
                    o.AddComponent<Recorder>();
                  }};
    Instantiate(coin, Vector3{0.5f, 0.5f, 0}, Quaternion::identity());
    EXPECT_TRUE(calls.empty());
    Steps(1);
    EXPECT_EQ(calls, (zoneKind == Kind::Static ? Calls{} : Calls{"coin+zone", "zone+coin"}));
  }
}

// ---- switching off and destroying ----

TEST_F(PhysicsTest, SwitchedOffCollidersEndContactsSilently) {
  auto* zone = Make("zone", {0, 0}, Shape::Box, 2, true);
  auto* a = Make("a", {0, 0}, Shape::Circle, 0.5f, false, Kind::Dynamic);
  auto* b = Make("b", {0.5f, 0}, Shape::Circle, 0.5f, true);
  Steps(1);
  ASSERT_EQ(calls.size(), 4u);  // a meets the zone and b; b and the zone, both static, never meet
  calls.clear();

  a->SetActive(false);
  b->GetComponent<Collider2D>()->SetEnabled(false);
  Steps(1);
  a->transform().SetPosition({9, 9, 0});
  b->transform().SetPosition({9, -9, 0});
  Steps(2);
  a->SetActive(true);
  b->GetComponent<Collider2D>()->SetEnabled(true);
  Steps(2);
  EXPECT_TRUE(calls.empty()) << "no exit when switched off, nothing while off or after, far away";
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 1)), (std::vector<std::string>{"zone"}));

  a->SetActive(false);
  a->transform().SetPosition({0, 0, 0});
  Steps(2);
  EXPECT_TRUE(calls.empty()) << "an inactive object has no contacts";
  a->SetActive(true);
  Steps(1);
  EXPECT_EQ(calls, (Calls{"a+zone", "zone+a"})) << "switched on inside: a fresh enter";

  calls.clear();
  Destroy(zone);
  Frames(1, 0.0);  // the zone goes at the end of the frame
  a->transform().SetPosition({9, 9, 0});
  Steps(2);
  EXPECT_TRUE(calls.empty()) << "a destroyed partner ends the contact silently";
}

TEST_F(PhysicsTest, DestroyingOrSwitchingOffInsideATriggerCallIsSafe) {
  struct Killer : Behaviour {
    std::string prey;  // acts on objects whose name starts so
    bool deactivate = false;
    void OnTriggerEnter2D(Collider2D& other) override {
      if (other.gameObject().name.rfind(prey, 0) != 0) return;
      calls.push_back(gameObject().name + " hits " + other.gameObject().name);
      if (deactivate)
        other.gameObject().SetActive(false);
      else
        Destroy(&other.gameObject());
    }
  };
  auto* player = Make("player", {-3, 0}, Shape::Circle, 0.5f, false, Kind::Dynamic);
  player->AddComponent<Walker>()->speed = {5, 0};
  player->AddComponent<Killer>()->prey = "coin";
  Make("coin1", {0, 0.1f}, Shape::Circle, 0.4f, true);
  Make("coin2", {0, -0.1f}, Shape::Circle, 0.4f, true);  // overlaps coin1: entered in the same step
  auto* gate = Make("gate", {2, 0}, Shape::Box, 0.5f, true);
  auto* guard = gate->AddComponent<Killer>();
  guard->prey = "player";
  guard->deactivate = true;  // switches the player off
  Steps(1);
  calls.clear();

  Steps(50);

  // The player hears each coin first and removes it, so neither coin hears of the player.
  EXPECT_EQ(calls, (Calls{"player+coin1", "player hits coin1", "player+coin2", "player hits coin2", "player+gate",
                          "gate+player", "gate hits player"}));
  EXPECT_FALSE(player->activeSelf());
  EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, 1).empty());
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({2, 0}, 0.1f)), (std::vector<std::string>{"gate"}));
  Destroy(gate);
  EXPECT_TRUE(Physics2D::OverlapCircleAll({2, 0}, 0.1f).empty()) << "a destroyed object is gone from queries at once";
}

// ---- queries ----

TEST_F(PhysicsTest, OverlapCircleAllFiltersByLayerInCreationOrder) {
  Physics2D::SetLayerName(8, "Animal");
  Physics2D::SetLayerName(9, "Coin");
  auto place = [](const char* name, Vector2 at, int layer, bool trigger) {
    auto* o = Make(name, at, Shape::Circle, 0.5f, trigger);
    o->layer = layer;
    return o;
  };
  place("far-cat", {0.9f, 0}, 8, false);  // made first, found first although farthest
  place("dog", {0, 0}, 8, true);
  place("coin", {0.2f, 0.2f}, 9, true);
  place("rock", {-0.5f, 0}, 0, false);
  place("outside", {1.6f, 0}, 8, true);
  place("sleeping", {0, 0.3f}, 8, true)->SetActive(false);
  place("quiet", {0, -0.3f}, 8, true)->GetComponent<Collider2D>()->SetEnabled(false);
  auto* corner = place("corner", {1.3f, 1.3f}, 8, true);  // its bounds reach the circle, its shape does not
  corner->GetComponent<Collider2D>()->SetEnabled(false);
  AddShape(corner, Shape::Box, 1, true);

  struct Case {
    const char* what;
    int mask;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"all layers", Physics2D::AllLayers, {"far-cat", "dog", "coin", "rock"}},
      {"by name", LayerMask::GetMask({"Animal"}), {"far-cat", "dog"}},
      {"two names", LayerMask::GetMask({"Animal", "Coin"}), {"far-cat", "dog", "coin"}},
      {"by number", LayerMask::OfLayers({0, 9}), {"coin", "rock"}},
      {"unknown name", LayerMask::GetMask({"Nope"}), {}},
      {"empty mask", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 1, c.mask)), c.found) << c.what;

  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({1.25f, 1.25f}, 0)), (std::vector<std::string>{"corner"}));
  LogCapture log;
  EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, -1).empty());
  EXPECT_TRUE(log.Contains("radius"));
}

TEST_F(PhysicsTest, CollidersFollowTheWorldScale) {
  auto* parent = SceneObject::Create("parent");
  parent->transform().SetLocalScale({2, 2, 1});
  auto* o = SceneObject::Create("o", &parent->transform());
  auto* circle = o->AddComponent<CircleCollider2D>();
  circle->SetOffset({1, 0});  // radius 0.5 at local x 1: world centre (2, 0), radius 1
  auto probe = [](Vector2 p) { return Physics2D::OverlapCircleAll(p, 0).size(); };
  EXPECT_EQ(probe({2.9f, 0}), 1u);
  EXPECT_EQ(probe({0.8f, 0}), 0u);

  parent->transform().SetLocalScale({-1, 1, 1});  // mirrored: centre (-1, 0), radius 0.5
  EXPECT_EQ(probe({-1.4f, 0}), 1u);
  EXPECT_EQ(probe({1, 0}), 0u);
  EXPECT_EQ(probe({2.9f, 0}), 0u);

  circle->SetRadius(2);
  EXPECT_EQ(probe({0.9f, 0}), 1u);
  LogCapture log;
  circle->SetRadius(-1);
  EXPECT_TRUE(log.Contains("radius"));
  EXPECT_EQ(circle->radius(), 2);
}

// ---- bodies ----

struct MotionCase {
  const char* what;
  RigidbodyType2D type;
  float gravityScale;
  Vector2 after;  // position after 1 s from (0, 0) with velocity (1, -2)
  float vy;       // vertical velocity then
};

class PhysicsMotionTest : public PhysicsTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(PhysicsMotionTest, VelocityMovesTheBodyAndReadsBack) {
  const MotionCase& c = GetParam();
  auto* o = SceneObject::Create("body");
  auto* rb = o->AddComponent<Rigidbody2D>();
  rb->SetBodyType(c.type);
  rb->SetGravityScale(c.gravityScale);
  AddShape(o, Shape::Circle, 1, false);
  rb->SetVelocity({1, -2});
  Steps(50);
  EXPECT_NEAR(o->transform().position().x, c.after.x, 0.02) << c.what;
  EXPECT_NEAR(o->transform().position().y, c.after.y, 0.1) << c.what;
  EXPECT_NEAR(rb->position().x, c.after.x, 0.02) << c.what;
  if (c.type != RigidbodyType2D::Static) {
    EXPECT_NEAR(rb->velocity().x, 1, 1e-4) << c.what;
    EXPECT_NEAR(rb->velocity().y, c.vy, 0.01) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, PhysicsMotionTest,
                         ::testing::Values(MotionCase{"dynamic, top-down", RigidbodyType2D::Dynamic, 0, {1, -2}, -2},
                                           MotionCase{"dynamic, falling", RigidbodyType2D::Dynamic, 1, {1, -7}, -11.81f},
                                           MotionCase{"kinematic, gravity has no hold", RigidbodyType2D::Kinematic, 1,
                                                      {1, -2}, -2},
                                           MotionCase{"static", RigidbodyType2D::Static, 0, {0, 0}, 0}));

TEST_F(PhysicsTest, CodeWrittenPositionsWinOverTheBody) {
  // A hop: a routine writes y every frame while the physics step drives x.
  auto* o = Make("hopper", {0, 0}, Shape::Circle, 1, false, Kind::Dynamic);
  o->AddComponent<Walker>()->speed = {1, 0};
  for (int i = 1; i <= 25; ++i) {
    Steps(1);
    Vector3 p = o->transform().position();
    o->transform().SetPosition({p.x, 0.1f * float(i % 5), p.z});
  }
  EXPECT_NEAR(o->transform().position().x, 0.5f, 1e-4);
  EXPECT_NEAR(o->transform().position().y, 0, 1e-6);
  EXPECT_NEAR(o->GetComponent<Rigidbody2D>()->position().y, 0.4f, 1e-5);  // as written before the last step

  auto* rb = o->GetComponent<Rigidbody2D>();
  o->GetComponent<Walker>()->SetEnabled(false);
  rb->SetVelocity({0, 0});
  for (Vector2 target : {Vector2{0.8f, 0.3f}, Vector2{-20, 5}}) {  // a near and a far move
    rb->MovePosition(target);
    Steps(1);
    EXPECT_NEAR(o->transform().position().x, target.x, 1e-4);
    EXPECT_NEAR(o->transform().position().y, target.y, 1e-4);
    EXPECT_NEAR(rb->velocity().x, 0, 1e-6);
  }
}

TEST_F(PhysicsTest, ARigidbodyComingAndGoingTurnsAStaticBodyDynamicAndBack) {
  auto* o = Make("o", {0, 0}, Shape::Circle, 1, false);
  Steps(1);
  auto* rb = o->AddComponent<Rigidbody2D>();
  rb->SetVelocity({1, 0});
  Steps(50);
  EXPECT_NEAR(o->transform().position().x, 1, 1e-3);

  rb->SetEnabled(false);  // a static body again, its velocity kept for reading
  Steps(50);
  EXPECT_NEAR(o->transform().position().x, 1, 1e-3);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5);
  rb->SetEnabled(true);
  Steps(50);
  EXPECT_NEAR(o->transform().position().x, 2, 1e-3);

  Destroy(rb);
  Frames(1, 0.0);
  Steps(10);
  EXPECT_NEAR(o->transform().position().x, 2, 1e-3);
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({2, 0}, 0.1f)), (std::vector<std::string>{"o"}));
}

TEST_F(PhysicsTest, BadNumbersAreRefusedWithAnError) {
  auto* o = Make("o", {1, 1}, Shape::Circle, 1, true, Kind::Dynamic);
  auto* rb = o->GetComponent<Rigidbody2D>();
  Steps(1);
  LogCapture log;
  rb->SetVelocity({NAN, 0});
  rb->SetGravityScale(INFINITY);
  rb->MovePosition({0, NAN});
  o->GetComponent<CircleCollider2D>()->SetOffset({NAN, 0});
  o->GetComponent<CircleCollider2D>()->SetRadius(NAN);
  EXPECT_EQ(log.lines().size(), 5u);

  o->transform().SetPosition({NAN, 0, 0});
  Steps(5);
  EXPECT_EQ(log.Count("not a finite number"), 1) << "reported once, not every step";
  EXPECT_NEAR(rb->position().x, 1, 1e-6);
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({1, 1}, 0.1f)), (std::vector<std::string>{"o"}));
  o->transform().SetPosition({3, 3, 0});
  Steps(1);
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({3, 3}, 0.1f)), (std::vector<std::string>{"o"}));
  EXPECT_EQ(rb->velocity(), Vector2(0, 0));
  EXPECT_EQ(rb->gravityScale(), 0);
}

TEST_F(PhysicsTest, SizesThatOverflowWithTheScaleStayFiniteNumbers) {
  // 1e38 is a finite size, but not once the world scale multiplies it.
  auto* ground = Make("ground", {0, -1e6f}, Shape::Box, 1e38f, false);
  ground->transform().SetLocalScale({10, 10, 1});
  auto* zone = Make("zone", {5, 5}, Shape::Circle, 1e38f, true);
  zone->transform().SetLocalScale({10, 10, 1});
  auto* ball = Make("ball", {0, 2}, Shape::Circle, 1, false, Kind::Dynamic);
  ball->GetComponent<Rigidbody2D>()->SetVelocity({0, -5});
  Steps(100);
  Vector3 p = ball->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << ", " << p.y;
  EXPECT_NEAR(p.y, 0.5f, 0.1f) << "lands on the ground";
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, -1}, 0.1f)), (std::vector<std::string>{"ground", "zone"}));
}

TEST_F(PhysicsTest, SolidsCollideWithoutTriggerCalls) {
  Physics2D::IgnoreLayerCollision(0, 3);
  auto* walker = Make("walker", {-3, 0}, Shape::Circle, 1, false, Kind::Dynamic);
  walker->AddComponent<Walker>()->speed = {3, 0};
  walker->GetComponent<Rigidbody2D>()->SetFreezeRotation(true);
  Make("wall", {0, 0}, Shape::Box, 1, false);
  auto* crate = Make("crate", {5, 5}, Shape::Box, 1, false);
  auto* sleeper = Make("sleeper", {5, -3}, Shape::Circle, 1, false, Kind::Dynamic);
  Steps(100);
  EXPECT_NEAR(walker->transform().position().x, -1, 0.02);  // stopped at the wall's face
  crate->transform().SetPosition({0.2f, 0.2f, 0});           // put right into the wall
  sleeper->transform().SetPosition({0.3f, 0, 0});            // a resting body put into it wakes
  Steps(20);
  EXPECT_GT(sleeper->transform().position().x, 0.95f);       // pushed out at the nearer face
  EXPECT_TRUE(calls.empty());

  // On a layer that ignores the wall's it walks on through.
  walker->layer = 3;
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(3, 0));
  Steps(50);
  EXPECT_GT(walker->transform().position().x, 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(PhysicsTest, IgnoredLayersReportNoTriggers) {
  Physics2D::IgnoreLayerCollision(2, 5);
  auto* a = Make("a", {-5, 0}, Shape::Circle, 1, true, Kind::Kinematic);
  a->layer = 2;
  auto* b = Make("b", {0, 0}, Shape::Circle, 1, true);
  b->layer = 5;
  Make("c", {0, 0.2f}, Shape::Circle, 0.2f, true);
  Steps(1);
  calls.clear();
  a->transform().SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(calls, (Calls{"a+c", "c+a"}));
}

TEST_F(PhysicsTest, ChildCollidersRideWithTheirBodyWithoutPushingIt) {
  auto* parent = Make("parent", {0, 0}, Shape::Circle, 1, false, Kind::Dynamic);
  parent->AddComponent<Walker>()->speed = {2, 0};
  Make("arm", {0.5f, 0}, Shape::Box, 1, false, Kind::Static, &parent->transform());  // overlaps its parent
  Make("hat", {0, 0.3f}, Shape::Circle, 0.5f, true, Kind::Static, &parent->transform());
  Steps(50);
  EXPECT_TRUE(calls.empty()) << "colliders of one rigidbody never meet";
  EXPECT_NEAR(parent->transform().position().x, 2, 1e-3);
  EXPECT_NEAR(parent->transform().position().y, 0, 1e-4);
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({2.9f, 0}, 0.05f)), (std::vector<std::string>{"arm"}));

  // A solid it was pressing against and then takes along stops pushing it.
  auto* crate = Make("crate", {2, -0.9f}, Shape::Box, 1, false);
  Steps(5);
  float y = parent->transform().position().y;
  EXPECT_GT(y, 0.05f);  // pushed up and off by the crate
  crate->transform().SetParent(&parent->transform(), true);
  Steps(50);
  EXPECT_NEAR(parent->transform().position().x, 4.2f, 1e-3);
  EXPECT_NEAR(parent->transform().position().y, y, 1e-3);
  EXPECT_TRUE(calls.empty());
}

TEST_F(PhysicsTest, LayerNamesAndTheirErrors) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Animal"), -1);
  Physics2D::SetLayerName(8, "Animal");
  EXPECT_EQ(LayerMask::NameToLayer("Animal"), 8);
  EXPECT_EQ(LayerMask::LayerToName(8), "Animal");
  EXPECT_EQ(LayerMask::GetMask({"Default", "Animal"}), 0x101);
  EXPECT_EQ(LayerMask::OfLayers({31}), int(0x80000000u));
  LayerMask m = LayerMask::GetMask({"Animal"});
  EXPECT_EQ(int(m), 1 << 8);

  LogCapture log;
  Physics2D::SetLayerName(32, "Nope");
  EXPECT_EQ(LayerMask::OfLayers({-1, 2}), 4);
  EXPECT_EQ(log.Count("outside 0..31"), 2);
  EXPECT_EQ(LayerMask::LayerToName(40), "");

  Engine::Reset();  // names are part of the world that a reset empties
  EXPECT_EQ(LayerMask::NameToLayer("Animal"), -1);
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
}

TEST_F(PhysicsTest, ResetEmptiesTheWorld) {
  Make("zone", {0, 0}, Shape::Box, 2, true);
  Make("body", {0, 0}, Shape::Circle, 1, false, Kind::Dynamic);
  Steps(1);
  Engine::Reset();
  EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, 5).empty());
  Make("again", {0, 0}, Shape::Circle, 1, true);
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 5)), (std::vector<std::string>{"again"}));
}

TEST_F(PhysicsTest, SceneLoadDropsTheOldScenesBodies) {
  Engine::Get().RegisterScene("one", [] {
    Make("zone", {0, 0}, Shape::Box, 2, true);
    auto* keeper = Make("keeper", {5, 0}, Shape::Circle, 1, true);
    DontDestroyOnLoad(keeper);
  });
  Engine::Get().RegisterScene("two", [] { Make("newcomer", {0, 0}, Shape::Circle, 1, true); });
  Engine::Get().LoadSceneNow(0);
  Steps(1);
  Engine::Get().LoadScene(1);
  Steps(1);
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 10)), (std::vector<std::string>{"keeper", "newcomer"}));
  EXPECT_TRUE(calls.empty());
}

// A heap of static trigger coins moved together by code, step by step, as restored coins hop:
// they never meet each other, and each pair with a rigidbody they pass enters and exits once, as
// it would for coins moved one by one.
TEST_F(PhysicsTest, AHeapMovedTogetherEntersAndExitsEachPairOnce) {
  auto count = [](const std::string& part) {
    int n = 0;
    for (const std::string& c : calls) n += c.find(part) != std::string::npos;
    return n;
  };
  for (bool together : {true, false}) {
    SCOPED_TRACE(together ? "together" : "one by one, a hair apart");
    Engine::Reset();
    calls.clear();
    constexpr int kCoins = 100;
    std::vector<SceneObject*> coins;
    for (int i = 0; i < kCoins; ++i)
      coins.push_back(Make("coin" + std::to_string(i), {-6 + 0.01f * float(i % 10), 0.01f * float(i / 10)}, Shape::Circle, 0.5f, true));
    Make("zone", {0, 0}, Shape::Box, 1, true, Kind::Kinematic);
    Make("post", {-6, 3}, Shape::Circle, 0.4f, true, Kind::Kinematic);
    Steps(1);
    EXPECT_TRUE(calls.empty()) << "static coins never meet each other";
    calls.clear();
    // Across the zone and back, a tenth at a time.
    for (int step = 0; step < 240; ++step) {
      const float dx = step < 120 ? 0.1f : -0.1f;
      for (int i = 0; i < kCoins; ++i) {
        Vector3 p = coins[size_t(i)]->transform().position();
        coins[size_t(i)]->transform().SetPosition(p + Vector3{dx + (together ? 0 : 1e-3f * float(i % 3)), 0, 0});
      }
      Steps(1);
    }
    EXPECT_EQ(count("coin+coin") + count("coin-coin"), 0);
    for (int i = 0; i < kCoins; ++i) {
      const std::string c = "coin" + std::to_string(i);
      EXPECT_EQ(count(c + "+zone"), 2) << c << ": in on the way there and on the way back";
      EXPECT_EQ(count(c + "-zone"), 2) << c;
    }
    EXPECT_EQ(count("zone+coin"), 2 * kCoins);
    EXPECT_EQ(count("zone-coin"), 2 * kCoins);
    EXPECT_EQ(count("post+"), 0) << "the post stays out of reach";
  }
}

// Triggers with no rigidbody are kept in a grid of our own: queries and rigidbodies find them
// wherever they are put, across cells, far out, and larger than a cell or than a whole search.
TEST_F(PhysicsTest, TriggersSetAsideAreFoundWhereverTheyAreAndWhateverTheirSize) {
  struct Case {
    const char* name;
    Vector2 at, to;
    float size;
  };
  const Case cases[] = {
      {"coin", {0.1f, 0.1f}, {-0.9f, -3.1f}, 0.3f},  // into another cell, below zero
      {"zone", {5, 5}, {9.5f, 5}, 3},                // wider than a cell
      {"field", {-40, 20}, {-38, 22}, 60},           // wider than the searches
      {"far", {1e5f, -1e5f}, {1e5f + 7, -1e5f}, 1},
  };
  auto* probe = Make("probe", {300, 300}, Shape::Circle, 0.2f, false, Kind::Kinematic);
  std::vector<SceneObject*> zones;
  for (const Case& c : cases) zones.push_back(Make(c.name, c.at, Shape::Box, c.size, true));
  // Many cells in use, on a layer of their own that the searches leave out.
  constexpr int kFillerLayer = 3, kMask = ~(1 << kFillerLayer);
  for (int i = 0; i < 64; ++i) Make("filler", {-200.f + 3 * float(i), -200}, Shape::Circle, 0.2f, true)->layer = kFillerLayer;
  auto foundAt = [](Vector2 p, const std::string& name) {
    auto names = Names(Physics2D::OverlapCircleAll(p, 0.01f, kMask));
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  Steps(1);
  for (const Case& c : cases) EXPECT_TRUE(foundAt(c.at, c.name)) << c.name;
  for (size_t i = 0; i < zones.size(); ++i) zones[i]->transform().SetPosition(cases[i].to);
  Steps(1);
  for (const Case& c : cases) {
    EXPECT_TRUE(foundAt(c.to, c.name)) << c.name;
    EXPECT_TRUE(foundAt({c.to.x + 0.45f * c.size, c.to.y - 0.45f * c.size}, c.name)) << c.name << ": at a corner";
    if (c.size < 10) {
      EXPECT_FALSE(foundAt(c.at, c.name)) << c.name << ": gone from where it was";
    }
  }
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 2e5f, kMask)),
            (std::vector<std::string>{"probe", "coin", "zone", "field", "far"}))
      << "one search over them all";
  for (const Case& c : cases) {
    calls.clear();
    probe->transform().SetPosition(c.to);
    Steps(1);
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("probe+") + c.name), calls.end()) << c.name;
  }
  Destroy(zones[0]);
  EXPECT_FALSE(foundAt(cases[0].to, "coin"));
}

// A body of triggers alone is kept out of Box2D's broadphase; each change that makes it solid
// or gives it a rigidbody has to bring it back into Box2D, and each way back has to set it aside
// again, its trigger pairs and queries as before.
struct AsideCase {
  const char* what;
  void (*makeSolid)(SceneObject& zone);    // from triggers alone to a body Box2D has to see
  void (*makeTrigger)(SceneObject& zone);  // and back
  float stop;                              // while solid, the walker stops here; NaN: the zone moves off
};

class PhysicsAsideTest : public PhysicsTest, public ::testing::WithParamInterface<AsideCase> {};

TEST_P(PhysicsAsideTest, ABodyOfTriggersComesBackIntoBox2DWhenItHasTo) {
  const AsideCase& c = GetParam();
  auto* zone = Make("zone", {0, 0}, Shape::Box, 1, true);
  auto* walker = Make("walker", {-3, 0}, Shape::Circle, 1, false, Kind::Dynamic);
  walker->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  walker->AddComponent<Walker>()->speed = {3, 0};
  Steps(1);
  c.makeSolid(*zone);
  Steps(60);
  if (std::isnan(c.stop))
    EXPECT_LT(zone->transform().position().y, -5) << c.what << ": the zone moved off as a dynamic body";
  else
    EXPECT_NEAR(walker->transform().position().x, c.stop, 0.02) << c.what << ": stopped at the zone's face";
  EXPECT_TRUE(calls.empty()) << c.what;
  calls.clear();
  c.makeTrigger(*zone);
  zone->transform().SetPosition({0, 0, 0});
  zone->transform().SetLocalScale({2, 2, 1});  // reshaped while set aside
  walker->transform().SetPosition({-5, 0, 0});
  Steps(1);
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0.9f, 0.9f}, 0)), (std::vector<std::string>{"zone"})) << c.what;
  Steps(150);
  EXPECT_GT(walker->transform().position().x, 3) << c.what << ": walked on through";
  EXPECT_EQ(calls, (Calls{"walker+zone", "zone+walker", "walker-zone", "zone-walker"})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PhysicsAsideTest,
    ::testing::Values(
        AsideCase{"turned solid", [](SceneObject& z) { z.GetComponent<BoxCollider2D>()->SetIsTrigger(false); },
                  [](SceneObject& z) { z.GetComponent<BoxCollider2D>()->SetIsTrigger(true); }, -1},
        AsideCase{"a solid collider added", [](SceneObject& z) { AddShape(&z, Shape::Circle, 2, false); },
                  [](SceneObject& z) { Destroy(z.GetComponent<CircleCollider2D>()); }, -1.5f},
        AsideCase{"a rigidbody added", [](SceneObject& z) { z.AddComponent<Rigidbody2D>()->SetVelocity({0, -5}); },
                  [](SceneObject& z) { Destroy(z.GetComponent<Rigidbody2D>()); }, NAN}));
