#pragma once
// The physics world behind Rigidbody2D, the colliders and Physics2D. Internal to
// engine/physics: only its .cpp files include this header, since it brings in Box2D.
//
// Every scene object with an enabled collider or rigidbody has one Body here, and every enabled
// collider one Node (a Box2D fixture on its object's body). Box2D bodies are made lazily, at the
// next step or query after a component is enabled or changed. Each step:
//   1 code-written transforms move their bodies (a written position, a moving parent, a new
//     parent or scale), 2 Box2D steps, 3 dynamic and kinematic bodies write their placement
//     back and carry their children's bodies along, 4 trigger contacts are found again for the
//     colliders that moved, and the enter and exit calls go out, exits first.
// Trigger contacts are our own overlap tests over Box2D's broadphase, so static triggers moved
// by code (which Box2D never pairs) report to rigidbodies' colliders like any other; two static
// colliders never form a pair. Only colliders that moved are tested again, so resting ones cost
// nothing. Layers are read where they are used (queries, trigger tests); Box2D re-filters a
// body's solid contacts when a changed layer is seen, which is when the body next moves.
// A body of triggers alone, with no rigidbody of its own or above it, can never make a Box2D
// contact; Box2D would still pair it again with everything near whenever code moves it, and
// its step walks every body it holds, resting or not. Such a body lives in a second Box2D world
// that is never stepped, switched off there, and its shapes are kept in a grid of our own, which
// the queries and the trigger pass of rigidbodies' colliders search too. Every rigidbody's
// colliders so stay in the stepped world's broadphase, the only place a static collider's
// trigger pass has to search.
// Only bodies whose transform code wrote (or that sit under a parent, which may have moved) are
// looked at before a step; a TransformWatch lists the written ones.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/AsideGrid.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace physics_detail {

inline constexpr size_t kNone = size_t(-1);

// Layers are 0..31, one bit each of a mask.
inline constexpr int kLayers = 32;
inline bool IsLayer(int layer) { return layer >= 0 && layer < kLayers; }

struct Body;

// One enabled collider.
struct Node {
  Collider2D* collider = nullptr;
  Ref<Collider2D> ref;
  Body* body = nullptr;
  b2Fixture* fixture = nullptr;
  uint64_t id = 0;               // the collider's instance id, so creation order
  std::vector<Node*> touching;   // current trigger contacts, kept on both sides
  uint64_t donePass = 0;         // the trigger pass that last settled this node's pairs
  uint64_t touchMark = 0, hitMark = 0;  // scratch of the trigger pass: in the touching list, overlapping
  int32_t proxy = -1;            // in World::aside_, while its body is kept out of Box2D's broadphase
};

// The 2D part of a world matrix: columns (a, b) and (c, d), translation (tx, ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const Affine&) const = default;
};

// One scene object in the world.
struct Body {
  SceneObject* object = nullptr;
  Ref<SceneObject> owner;
  b2Body* body = nullptr;             // null until the next flush
  Rigidbody2D* rb = nullptr;          // the enabled rigidbody on the object, if any
  Rigidbody2D* seatedWith = nullptr;  // the rigidbody it belonged to (own or above) when last seated
  std::vector<std::unique_ptr<Node>> nodes;
  Affine pose;                        // the transform's placement the body was last put at
  int layer = 0;                      // the object's layer Box2D last filtered the body with
  float sx = 1, sy = 1;               // signed world scale the shapes were built for
  b2Vec2 lastP{0, 0};                 // the Box2D placement after the last sync or write-back
  float lastAngle = 0;
  size_t index = kNone;               // in World::all_ and World::slots_
  size_t dirtyIndex = kNone, movedIndex = kNone, moverIndex = kNone, parentedIndex = kNone;
  uint64_t syncPass = 0;              // the last sync that picked it
  bool applyRb = false;               // the rigidbody's settings still have to reach the body
  bool badPlacement = false;          // the transform held a NaN or infinity (reported once)
  bool hasMove = false;               // MovePosition target for the next step
  bool leaving = false;               // released with others in one batch
  b2Vec2 moveTarget{0, 0};
  b2Vec2 savedVelocity{0, 0};
};

// What the sync pass reads of every body before each step, side by side in one array: it
// tells whether code wrote the transform since the body was last put in place.
struct Slot {
  Transform* transform = nullptr;
  Transform* parent = nullptr;  // the parent when last synced
  Vector3 localPos;             // the raw values behind Body::pose for an object at the root;
  Quaternion localRot;          // a NaN scale marks them stale
  Vector3 localScale{NAN, NAN, NAN};
  Body* body = nullptr;

  void Remember(const Transform& t) {
    localPos = t.localPosition();
    localRot = t.localRotation();
    localScale = t.localScale();
  }
  void Forget() { localScale = {NAN, NAN, NAN}; }
};

class World final : public EngineSystem {
 public:
  static World& Get();

  void Add(Collider2D& c);
  void Remove(Collider2D& c);
  void ShapeChanged(Collider2D& c);
  void Add(Rigidbody2D& rb);
  void Remove(Rigidbody2D& rb);
  void RigidbodyChanged(Rigidbody2D& rb);

  std::vector<Collider2D*> OverlapCircle(Vector2 point, float radius, int layerMask);

  void SetLayerName(int layer, std::string_view name);
  int NameToLayer(std::string_view name) const;
  std::string LayerToName(int layer) const;
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool LayersMeet(int a, int b) const;

  void PhysicsStep(float dt) override;
  void ObjectDestroyed(SceneObject& o) override;
  void ObjectsDestroyed(const std::vector<SceneObject*>& objects) override;
  void SceneUnloaded() override;
  void Reset() override;

 private:
  class Filter final : public b2ContactFilter {
   public:
    explicit Filter(World& w) : world_(w) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

   private:
    World& world_;
  };
  struct Event {
    Ref<Collider2D> a, b;
  };

  World();
  Body& BodyFor(SceneObject& o);
  void DropBody(Body& b);
  void MarkDirty(Body& b);
  void MarkMoved(Body& b);
  static void Enlist(std::vector<Body*>& list, size_t Body::*at, Body& b, bool on);
  void SetMover(Body& b, bool on) { Enlist(movers_, &Body::moverIndex, b, on); }
  void SetParented(Body& b, bool on) { Enlist(parented_, &Body::parentedIndex, b, on); }
  void MarkChildrenDirty(Transform& t);
  void Flush();
  void Build(Body& b);
  void BuildFixtures(Body& b);
  void ApplyRigidbody(Body& b, bool withVelocity);
  void ApplyMass(Body& b);
  void Prepare();  // flush and sync, so the world matches the transforms
  void SyncAll();
  void Sync(Slot& s);
  void SyncChildren(Transform& t);
  void Refilter(Body& b);
  void Seat(Body& b);   // in Box2D's broadphase or set aside, as its shapes ask
  void Rehome(Body& b, b2World& home);  // moves its Box2D body into the other world
  void UnSeat(Node& n);
  void Candidates(const b2AABB& box, bool withAside);  // fills found_ with the fixtures near a box
  void CheckLayer(Body& b);
  void Place(Body& b, const Affine& pose);
  void ReportBadPlacement(Body& b);
  void WriteBack();
  void TriggerPass(std::vector<Event>& exits, std::vector<Event>& enters);
  template <class Consider>
  void SettleNode(Body& b, Node& n, Consider&& consider, std::vector<Event>& exits, std::vector<Event>& enters);
  void Dispatch(const std::vector<Event>& events, bool enter);
  Rigidbody2D* Attached(const Body& b) const;
  static void Unlink(Node& n);
  static bool Live(const Ref<Collider2D>& r);  // enabled in the world and not being destroyed

  std::unique_ptr<b2World> world_;
  std::unique_ptr<b2World> asideWorld_;  // never stepped: the bodies set aside
  Filter filter_{*this};
  std::vector<std::unique_ptr<Body>> all_;
  std::vector<Slot> slots_;  // slots_[i] belongs to all_[i]
  std::unordered_map<const SceneObject*, Body*> byObject_;
  std::vector<Body*> dirty_;   // null where a body left before the flush
  std::vector<Body*> moved_;   // moved since the last trigger pass; null where one left
  std::vector<Body*> movers_;  // dynamic and kinematic bodies
  std::vector<Body*> parented_;  // bodies whose object has a parent when last synced
  TransformWatch watch_;         // every body's transform
  std::vector<Transform*> written_;  // scratch of the sync: transforms written since the last
  std::vector<size_t> toSync_;       // and the slots to look at
  uint64_t syncPass_ = 0;
  std::vector<b2Fixture*> found_;
  std::unique_ptr<AsideGrid> aside_;  // the fixtures of bodies kept out of Box2D's broadphase
  uint64_t pass_ = 0;
  uint64_t stamp_ = 0;  // one per node the trigger pass settles
  std::vector<Node*> hits_;
  std::string layerNames_[kLayers];
  uint32_t ignore_[kLayers] = {};
};

}  // namespace physics_detail
