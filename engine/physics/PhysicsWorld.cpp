/*
 * Keeps one Body per scene object that has registered colliders or a rigidbody, and mirrors it
 * into Box2D. Component changes mark a body dirty; Prepare builds the dirty ones and then carries
 * written transforms over, before each step or query. A step runs Box2D, writes the results back
 * to the transforms, settles the trigger pairs of the bodies in moved_ and calls behaviours last,
 * when the lists are finished. Bodies with only triggers and no rigidbody sit disabled in a second
 * world and are found through the aside_ grid.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"

namespace physics_detail {
namespace {

constexpr float kMinExtent = 0.005f;  // smallest half size or radius handed to Box2D
constexpr float kMaxExtent = 1e6f;    // largest: a finite size times the scale may overflow
constexpr float kFriction = 0.4f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
const b2Vec2 kGravity(0, -9.81f);

Affine PoseOf(const Transform& t) {
  Matrix4x4 m = t.localToWorldMatrix();
  // The matrix is stored by columns: 0 and 1 are the image of the x axis, 4 and 5 that of the y
  // axis, 12 and 13 the translation. Depth is left out.
  return {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}

bool Finite(const Affine& a) {
  return std::isfinite(a.a) && std::isfinite(a.b) && std::isfinite(a.c) && std::isfinite(a.d) &&
         std::isfinite(a.tx) && std::isfinite(a.ty);
}

struct Placement {
  b2Vec2 p;
  float angle;  // radians
  float sx, sy;  // a mirror is kept in sx
};

Placement Decompose(const Affine& m) {
  const Split2D s = SplitPlane(m.a, m.b, m.c, m.d);
  return {{m.tx, m.ty}, s.angle, s.sx, s.sy};
}

bool SameSize(float a, float b) {
  // Signs are ignored, so a mirror alone is no resize. The tolerance grows with the size: 100 and
  // 100.0005 are the same (limit 0.001), 1 and 1.001 are not.
  return std::fabs(std::fabs(a) - std::fabs(b)) <= 1e-5f * std::max(1.f, std::fabs(a));
}

b2BodyType ToBox2D(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Dynamic: return b2_dynamicBody;
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: break;
  }
  return b2_staticBody;
}

Node* NodeOf(b2Fixture* f) { return reinterpret_cast<Node*>(f->GetUserData().pointer); }

// Box2D gives polygons a thin skin for its solver; overlap tests use the bare shape. Two
// circles meet as Box2D's own test has them meet, without its general distance search.
bool Overlap(const b2Shape* a, const b2Transform& xa, const b2Shape* b, const b2Transform& xb) {
  if (a->GetType() == b2Shape::e_circle && b->GetType() == b2Shape::e_circle) {
    const auto* ca = static_cast<const b2CircleShape*>(a);
    const auto* cb = static_cast<const b2CircleShape*>(b);
    const b2Vec2 d = b2Mul(xa, ca->m_p) - b2Mul(xb, cb->m_p);
    const float reach = ca->m_radius + cb->m_radius + 10.0f * b2_epsilon;
    return b2Dot(d, d) < reach * reach;
  }
  b2PolygonShape pa, pb;
  if (a->GetType() == b2Shape::e_polygon) {
    // The skin is removed on a copy, because the original belongs to a fixture the solver goes on
    // using.
    pa = *static_cast<const b2PolygonShape*>(a);
    pa.m_radius = 0;
    a = &pa;
  }
  if (b->GetType() == b2Shape::e_polygon) {
    pb = *static_cast<const b2PolygonShape*>(b);
    pb.m_radius = 0;
    b = &pb;
  }
  return b2TestOverlap(a, 0, b, 0, xa, xb);
}

struct FixtureList final : b2QueryCallback {
  std::vector<b2Fixture*>& out;
  explicit FixtureList(std::vector<b2Fixture*>& o) : out(o) {}
  bool ReportFixture(b2Fixture* f) override {
    out.push_back(f);
    // True tells Box2D to go on to the next fixture; false would end the search at the first.
    return true;
  }
};

template <class T>
void EraseOne(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  // Erasing, rather than swapping with the last, keeps the contact order in which exits are
  // reported.
  if (it != v.end()) v.erase(it);
}

}  // namespace

// ---- the world ----

bool World::Live(const Ref<Collider2D>& r) {
  Collider2D* c = r.get();
  // A side of a pair drops out in three ways: its collider is gone, it was switched off (no node),
  // or its object is being destroyed.
  return c && c->node_ && !c->gameObject().destroying();
}

World& World::Get() {
  // Never destroyed: components the engine releases at exit still detach from it.
  static World* w = new World();
  return *w;
}

World::World() {
  // Reset creates the Box2D worlds, so it comes before the engine gets to know this system.
  Reset();
  Engine::Get().AddSystem(this);
}

bool World::Filter::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  if (fa->IsSensor() || fb->IsSensor()) return false;  // triggers are our own overlap tests
  Node* a = NodeOf(fa);
  Node* b = NodeOf(fb);
  if (!world_.LayersMeet(a->body->object->layer, b->body->object->layer)) return false;
  Rigidbody2D* ra = world_.Attached(*a->body);
  // Without a rigidbody on the first side the pair passes: Box2D itself makes no contact between
  // two bodies that are not dynamic. Otherwise the two sides must belong to different rigidbodies.
  return !ra || ra != world_.Attached(*b->body);
}

Rigidbody2D* World::Attached(const Body& b) const {
  if (b.rb) return b.rb;
  for (Transform* p = b.object->transform().parent(); p; p = p->parent()) {
    auto it = byObject_.find(&p->gameObject());
    // Parents without a body, or with colliders only, are passed over and the search goes on
    // upward.
    if (it != byObject_.end() && it->second->rb) return it->second->rb;
  }
  return nullptr;
}

Body& World::BodyFor(SceneObject& o) {
  auto it = byObject_.find(&o);
  if (it != byObject_.end()) return *it->second;
  auto b = std::make_unique<Body>();
  b->object = &o;
  // The reference tells later whether the object still exists; the raw pointer beside it stays
  // usable as the key in byObject_ even after that.
  b->owner = Ref<SceneObject>(&o);
  // all_ and slots_ run in parallel: the same index in both means the same body, and b.index has
  // to hold it.
  b->index = all_.size();
  Body* raw = b.get();
  all_.push_back(std::move(b));
  Slot slot;
  slot.transform = &o.transform();
  slot.body = raw;
  slots_.push_back(slot);
  byObject_[&o] = raw;
  watch_.Watch(o.transform());
  return *raw;
}

// Removes a body and everything on it, silently ending its trigger contacts.
void World::DropBody(Body& b) {
  // When the object is gone, so are its components, and the raw collider and rigidbody pointers
  // must not be followed.
  bool ownerAlive = bool(b.owner);
  for (auto& n : b.nodes) {
    Unlink(*n);
    UnSeat(*n);
    if (ownerAlive) n->collider->node_ = nullptr;
  }
  if (b.rb && ownerAlive) {
    if (b.body && b.body->GetType() != b2_staticBody) {
      b2Vec2 v = b.body->GetLinearVelocity();
      // The speed is handed back to the component, so that a later build starts from it again.
      b.rb->velocity_ = {v.x, v.y};
    }
    b.rb->body_ = nullptr;
  }
  if (b.body) b.body->GetWorld()->DestroyBody(b.body);
  // The entry is set to null instead of erased, because the other bodies have their own places in
  // the list stored. Flush and TriggerPass skip nulls.
  if (b.dirtyIndex != kNone) dirty_[b.dirtyIndex] = nullptr;
  if (b.movedIndex != kNone) moved_[b.movedIndex] = nullptr;
  SetMover(b, false);
  SetParented(b, false);
  if (ownerAlive) watch_.Unwatch(b.object->transform());  // else it went with its transform
  byObject_.erase(b.object);
  size_t i = b.index;
  // The last body takes the freed place: dropping index 2 of 5 moves the body at 4 to 2, with its
  // slot and its stored index. If b is the last, nothing moves.
  if (i + 1 != all_.size()) {
    std::swap(all_[i], all_.back());
    slots_[i] = slots_.back();
    all_[i]->index = i;
  }
  all_.pop_back();  // frees b
  slots_.pop_back();
}

void World::Unlink(Node& n) {
  // Contacts are kept on both sides, so the node has to leave each partner's list before its own
  // is emptied; a partner would otherwise hold a dangling pointer.
  for (Node* o : n.touching) EraseOne(o->touching, &n);
  n.touching.clear();
}

void World::MarkDirty(Body& b) {
  // However many changes come in before the next flush, a body is listed once and built once.
  if (b.dirtyIndex != kNone) return;
  b.dirtyIndex = dirty_.size();
  dirty_.push_back(&b);
}

void World::MarkMoved(Body& b) {
  if (b.movedIndex != kNone) return;
  b.movedIndex = moved_.size();
  moved_.push_back(&b);
}

void World::Enlist(std::vector<Body*>& list, size_t Body::*at, Body& b, bool on) {
  // `at` names the member of Body that holds its place in this list, kNone when it is not in it.
  // Asking for the state it already has does nothing.
  if (on == (b.*at != kNone)) return;
  if (on) {
    b.*at = list.size();
    list.push_back(&b);
    return;
  }
  size_t i = b.*at;
  list[i] = list.back();
  list[i]->*at = i;
  list.pop_back();
  // Cleared last: when b is itself the last element, the swap above has just written i back into
  // it.
  b.*at = kNone;
}

// A rigidbody came or went: colliders below it now belong (or no longer belong) to it.
void World::MarkChildrenDirty(Transform& t) {
  for (Transform* c : t.children()) {
    auto it = byObject_.find(&c->gameObject());
    if (it != byObject_.end()) MarkDirty(*it->second);
    // The descent goes on through objects without a body, since colliders may sit deeper down.
    MarkChildrenDirty(*c);
  }
}

// ---- components ----

void World::Add(Collider2D& c) {
  if (c.node_) return;
  Body& b = BodyFor(c.gameObject());
  auto n = std::make_unique<Node>();
  n->collider = &c;
  n->ref = Ref<Collider2D>(&c);
  n->body = &b;
  n->id = c.instanceId();
  c.node_ = n.get();
  b.nodes.push_back(std::move(n));
  // The node has no fixture yet; that is made by the next Flush.
  MarkDirty(b);
}

void World::Remove(Collider2D& c) {
  Node* n = c.node_;
  if (!n) return;
  c.node_ = nullptr;
  Unlink(*n);
  // The grid holds the fixture's pointer, so the node leaves it before the fixture is destroyed.
  UnSeat(*n);
  Body& b = *n->body;
  if (n->fixture) b.body->DestroyFixture(n->fixture);
  auto it = std::find_if(b.nodes.begin(), b.nodes.end(), [&](auto& p) { return p.get() == n; });
  b.nodes.erase(it);
  // The last collider takes the body with it unless a rigidbody still needs it.
  if (b.nodes.empty() && !b.rb) {
    DropBody(b);
  } else {
    ApplyMass(b);
    // With a solid collider gone the rest may all be triggers, which moves the body to the aside
    // world.
    if (b.body) Seat(b);
  }
}

void World::ShapeChanged(Collider2D& c) {
  if (c.node_) MarkDirty(*c.node_->body);
}

void World::Add(Rigidbody2D& rb) {
  if (rb.body_) return;
  Body& b = BodyFor(rb.gameObject());
  if (b.rb) {
    Log::Warning("'" + rb.gameObject().name + "' has more than one Rigidbody2D; only the first one moves it.");
    return;
  }
  b.rb = &rb;
  rb.body_ = &b;
  // Asks the next build to hand over the component's stored velocity. Later builds leave the
  // velocity as Box2D has it.
  b.applyRb = true;
  MarkDirty(b);
  MarkChildrenDirty(rb.transform());
}

void World::Remove(Rigidbody2D& rb) {
  Body* b = rb.body_;
  if (!b) return;
  if (b->body && b->body->GetType() != b2_staticBody) {
    b2Vec2 v = b->body->GetLinearVelocity();
    rb.velocity_ = {v.x, v.y};
  }
  rb.body_ = nullptr;
  b->rb = nullptr;
  // A move still waiting belonged to this rigidbody and must not be carried out for the next one.
  b->hasMove = false;
  Transform& t = rb.transform();
  if (b->nodes.empty())
    DropBody(*b);
  else
    MarkDirty(*b);  // becomes a static body
  // Colliders below now belong to a rigidbody further up, or to none, and are rebuilt for that.
  MarkChildrenDirty(t);
}

void World::RigidbodyChanged(Rigidbody2D& rb) {
  Body* b = rb.body_;
  // A body not built yet is left alone, because Build reads the same settings.
  if (b && b->body) ApplyRigidbody(*b, false);
}

void World::Seat(Body& b) {
  // Remembered so that Sync notices when a change higher up puts the body under another rigidbody.
  b.seatedWith = Attached(b);
  const bool aside = !b.seatedWith && !b.nodes.empty() &&
                     std::all_of(b.nodes.begin(), b.nodes.end(), [](auto& n) { return n->fixture && n->fixture->IsSensor(); });
  b2World& home = aside ? *asideWorld_ : *world_;
  if (b.body->GetWorld() != &home) Rehome(b, home);
  // The two are equal just when the state is wrong: enabled while set aside, or disabled in the
  // stepped world.
  if (b.body->IsEnabled() == aside) b.body->SetEnabled(!aside);
  for (auto& n : b.nodes) {
    if (!aside) {
      UnSeat(*n);
      continue;
    }
    b2AABB box;
    n->fixture->GetShape()->ComputeAABB(&box, b.body->GetTransform(), 0);
    // A negative proxy means the node is not in the grid yet.
    if (n->proxy < 0)
      n->proxy = aside_->Add(box, n->fixture);
    else
      aside_->Move(n->proxy, box);
  }
}

void World::Rehome(Body& b, b2World& home) {
  // A Box2D body cannot change worlds, so its state is copied into a definition, the old body is
  // destroyed and an equal one is made in the new world.
  b2Body* old = b.body;
  b2BodyDef def;
  def.type = old->GetType();
  def.position = old->GetPosition();
  def.angle = old->GetAngle();
  def.linearVelocity = old->GetLinearVelocity();
  def.angularVelocity = old->GetAngularVelocity();
  def.linearDamping = old->GetLinearDamping();
  def.angularDamping = old->GetAngularDamping();
  def.allowSleep = old->IsSleepingAllowed();
  def.awake = old->IsAwake();
  def.fixedRotation = old->IsFixedRotation();
  def.bullet = old->IsBullet();
  def.enabled = false;  // Seat switches it on in the stepped world
  def.gravityScale = old->GetGravityScale();
  def.userData = old->GetUserData();
  for (auto& n : b.nodes) {
    UnSeat(*n);
    // Cleared first, or BuildFixtures below would try to destroy fixtures that went with the old
    // body.
    n->fixture = nullptr;  // they go with the old body
  }
  old->GetWorld()->DestroyBody(old);
  b.body = home.CreateBody(&def);
  BuildFixtures(b);
  ApplyMass(b);
}

void World::UnSeat(Node& n) {
  if (n.proxy < 0) return;
  aside_->Remove(n.proxy);
  n.proxy = -1;
}

void World::Candidates(const b2AABB& box, bool withAside) {
  // found_ is reused by each search, so a result holds only until the next one. Box2D reports by
  // slightly enlarged boxes, so callers still have to test the shapes themselves.
  found_.clear();
  FixtureList list(found_);
  world_->QueryAABB(&list, box);
  if (withAside) aside_->Query(box, [this](b2Fixture* f) { found_.push_back(f); });
}

void World::ApplyRigidbody(Body& b, bool withVelocity) {
  Rigidbody2D* rb = b.rb;
  b2BodyType type = rb ? ToBox2D(rb->type_) : b2_staticBody;
  // Setting a type also drops the body's contacts in Box2D, so it is done only on a real change.
  if (b.body->GetType() != type) b.body->SetType(type);
  SetMover(b, type != b2_staticBody);
  if (rb) {
    b.body->SetFixedRotation(rb->freezeRotation_);
    b.body->SetGravityScale(rb->gravityScale_);
    if (withVelocity) b.body->SetLinearVelocity({rb->velocity_.x, rb->velocity_.y});
  } else {
    b.body->SetFixedRotation(false);
  }
  ApplyMass(b);
}

// A dynamic body weighs 1 whatever its shapes, its turning inertia scaled to match.
void World::ApplyMass(Body& b) {
  if (!b.body || b.body->GetType() != b2_dynamicBody) return;
  b.body->ResetMassData();
  b2MassData md;
  b.body->GetMassData(&md);
  if (md.mass > 0) {
    // The inertia is divided before the mass is overwritten: mass 4 with inertia 2 becomes mass 1
    // with inertia 0.5.
    md.I /= md.mass;
    md.mass = 1;
    b.body->SetMassData(&md);
  }
}

// ---- building ----

void World::Flush() {
  // The size is read anew on each turn, so a body marked during a build would still be built in
  // this pass.
  for (size_t i = 0; i < dirty_.size(); ++i) {
    Body* b = dirty_[i];
    if (!b) continue;
    b->dirtyIndex = kNone;
    Build(*b);
  }
  dirty_.clear();
}

void World::Build(Body& b) {
  Transform& t = b.object->transform();
  Affine pose = PoseOf(t);
  const bool finite = Finite(pose);
  if (!finite) {
    ReportBadPlacement(b);
    // The last good placement stands in, so the body can still be built.
    pose = b.pose;
  }
  Placement pl = Decompose(pose);
  b.pose = pose;
  Slot& slot = slots_[b.index];
  slot.parent = t.parent();
  SetParented(b, slot.parent != nullptr);
  // Local values are remembered for root objects only. Under a parent they can stay equal while
  // the world placement changes.
  if (finite && !slot.parent)
    slot.Remember(t);  // the sync right after has nothing to do for it
  else
    slot.Forget();
  b.layer = b.object->layer;
  b.sx = pl.sx;
  b.sy = pl.sy;
  if (!b.body) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.enabled = false;  // Seat below switches it on unless it is set aside
    def.position = pl.p;
    def.angle = pl.angle;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    // Straight into the world Seat will want it in, as far as the colliders tell.
    const bool triggers = !b.nodes.empty() && std::all_of(b.nodes.begin(), b.nodes.end(),
                                                          [](auto& n) { return n->collider->isTrigger_; });
    b.body = (triggers && !Attached(b) ? asideWorld_ : world_)->CreateBody(&def);
  } else {
    b.body->SetTransform(pl.p, pl.angle);
  }
  // Fixtures come first: the mass is worked out from them, and Seat reads their sensor flags and
  // boxes.
  BuildFixtures(b);
  ApplyRigidbody(b, b.applyRb);
  b.applyRb = false;
  Seat(b);
  if (b.body->GetType() != b2_staticBody) b.body->SetAwake(true);
  // Read back from Box2D instead of taken from the placement, so the exact comparison in WriteBack
  // sees no movement where there was none.
  b.lastP = b.body->GetPosition();
  b.lastAngle = b.body->GetAngle();
  // Puts the body into the next trigger pass even if it never moves, so that new or changed shapes
  // find their pairs.
  MarkMoved(b);
}

void World::BuildFixtures(Body& b) {
  for (auto& n : b.nodes)
    if (n->fixture) {
      UnSeat(*n);
      b.body->DestroyFixture(n->fixture);
      n->fixture = nullptr;
    }
  // Sizes use the scale without its sign, while offsets keep it: an offset of 2 at scale -1 lands
  // at -2.
  float ax = std::fabs(b.sx), ay = std::fabs(b.sy);
  for (auto& n : b.nodes) {
    Collider2D& c = *n->collider;
    b2FixtureDef fd;
    fd.density = 1;
    fd.friction = kFriction;
    fd.isSensor = c.isTrigger_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(n.get());
    b2Vec2 center(std::clamp(c.offset_.x * b.sx, -kMaxExtent, kMaxExtent),
                  std::clamp(c.offset_.y * b.sy, -kMaxExtent, kMaxExtent));
    auto extent = [](float v) { return std::clamp(v, kMinExtent, kMaxExtent); };
    if (auto* circle = dynamic_cast<CircleCollider2D*>(&c)) {
      b2CircleShape s;
      s.m_p = center;
      // Radius 0.5 at scale (2, -3) takes the larger size, 3, and becomes 1.5.
      s.m_radius = extent(circle->radius() * std::max(ax, ay));
      fd.shape = &s;
      n->fixture = b.body->CreateFixture(&fd);
    } else if (auto* box = dynamic_cast<BoxCollider2D*>(&c)) {
      b2PolygonShape s;
      // SetAsBox takes half sizes: width 2 at scale 3 gives 3. A size of 0 is raised to
      // kMinExtent, since Box2D needs a polygon with an area.
      s.SetAsBox(extent(box->size().x * ax * 0.5f), extent(box->size().y * ay * 0.5f), center, 0);
      fd.shape = &s;
      n->fixture = b.body->CreateFixture(&fd);
    }
  }
}

// ---- keeping bodies and transforms in step ----

void World::Prepare() {
  // Flush goes first, because Sync has nothing to place for a body that Box2D does not have yet.
  Flush();
  SyncAll();
}

// The bodies whose transform was written, and those under a parent, in the order of the
// bodies, as every body was once looked at: sorted when they are few, picked out of all by
// their mark when they are many (a restore moves thousands at once).
void World::SyncAll() {
  watch_.TakeWritten(written_);
  toSync_.clear();
  const uint64_t pass = ++syncPass_;
  auto add = [&](Body& b) {
    // A body can be both written and parented; the pass number lets it in once.
    if (b.syncPass == pass) return;
    b.syncPass = pass;
    toSync_.push_back(b.index);
  };
  for (Transform* t : written_)
    if (auto it = byObject_.find(&t->gameObject()); it != byObject_.end()) add(*it->second);
  // Bodies under a parent are looked at each time, since a parent can move them without their own
  // transform being written.
  for (Body* b : parented_) add(*b);
  // With 800 bodies, 101 or more to sync means walking all the slots; up to 100 are sorted.
  if (toSync_.size() * 8 > slots_.size()) {
    for (Slot& s : slots_)
      if (s.body->syncPass == pass) Sync(s);
    return;
  }
  std::sort(toSync_.begin(), toSync_.end());
  for (size_t i : toSync_) Sync(slots_[i]);
}

void World::Sync(Slot& s) {
  Transform& t = *s.transform;
  Transform* parent = t.parent();
  Body& b = *s.body;
  if (parent != s.parent) {
    s.parent = parent;
    SetParented(b, parent != nullptr);
    s.Forget();
    Refilter(b);  // pairs with its new family are settled again
    if (b.body) Seat(b);
  } else if (!parent && t.localPosition() == s.localPos && t.localRotation() == s.localRot &&
             t.localScale() == s.localScale) {
    return;  // at the scene root the raw local values tell that nothing was written
  } else if (parent && b.body && Attached(b) != b.seatedWith) {
    Refilter(b);  // a family above it was moved under another rigidbody, or from under one
    Seat(b);
  }
  if (!parent) s.Remember(t);
  if (!b.body) return;
  Affine pose = PoseOf(t);
  // An equal placement ends here, so a body that did not really move is neither woken nor tested
  // for triggers again.
  if (pose == b.pose) return;
  Place(b, pose);
}

void World::Refilter(Body& b) {
  for (auto& n : b.nodes)
    if (n->fixture) n->fixture->Refilter();
  MarkMoved(b);
}

// Layers are read where they are used; a changed layer also has Box2D look at the body's
// contacts again, which happens when the body next moves (or at every step for a moving body).
void World::CheckLayer(Body& b) {
  if (b.object->layer == b.layer) return;
  b.layer = b.object->layer;
  Refilter(b);
}

void World::SyncChildren(Transform& t) {
  for (Transform* c : t.children()) {
    auto it = byObject_.find(&c->gameObject());
    if (it != byObject_.end()) Sync(slots_[it->second->index]);
    // Parents come before their children, and objects without a body are still descended through.
    SyncChildren(*c);
  }
}

void World::ReportBadPlacement(Body& b) {
  // One message per bad spell: the flag stays set until Place gets a finite placement again.
  if (b.badPlacement) return;
  b.badPlacement = true;
  Log::Error("Physics: '" + b.object->name + "' has a placement that is not a finite number; its body stays where it was.");
}

void World::Place(Body& b, const Affine& pose) {
  if (!Finite(pose)) {
    ReportBadPlacement(b);
    return;
  }
  b.badPlacement = false;
  Placement pl = Decompose(pose);
  b.pose = pose;
  bool resized = !SameSize(pl.sx, b.sx) || !SameSize(pl.sy, b.sy);
  bool mirrored = (pl.sx < 0) != (b.sx < 0) || (pl.sy < 0) != (b.sy < 0);
  bool offsets = std::any_of(b.nodes.begin(), b.nodes.end(),
                             [](auto& n) { return n->collider->offset_ != Vector2{}; });
  b.sx = pl.sx;
  b.sy = pl.sy;
  CheckLayer(b);
  b.body->SetTransform(pl.p, pl.angle);
  // Circles and boxes look the same mirrored, so a mirror alone calls for new fixtures only when
  // some collider is off centre.
  if (resized || (mirrored && offsets)) {
    BuildFixtures(b);
    ApplyMass(b);
  }
  // A disabled body is one set aside, and its boxes in the grid have to follow by hand. In the
  // stepped world SetTransform updates the search tree itself.
  if (!b.body->IsEnabled()) Seat(b);
  if (b.body->GetType() == b2_dynamicBody) b.body->SetAwake(true);
  b.lastP = b.body->GetPosition();
  b.lastAngle = b.body->GetAngle();
  MarkMoved(b);
}

void World::WriteBack() {
  // Objects with children are collected here, and their children follow once every mover has been
  // written.
  std::vector<Transform*> carriers;
  for (Body* b : movers_) {
    CheckLayer(*b);
    b2Vec2 p = b->body->GetPosition();
    float angle = b->body->GetAngle();
    // Exact comparison is right here, since both values come from the same body; one that rested
    // through the step is skipped.
    if (p == b->lastP && angle == b->lastAngle) continue;
    Transform& t = b->object->transform();
    t.SetPosition({p.x, p.y, t.position().z});
    // Rotation is written only when the angle changed, so a body that just slides keeps its
    // transform's rotation untouched.
    if (angle != b->lastAngle) t.SetRotation(Quaternion::Euler(0, 0, angle * Mathf::Rad2Deg));
    b->lastP = p;
    b->lastAngle = angle;
    // Taken from the transform as written, so that the next sync finds it equal and does not place
    // the body again.
    b->pose = PoseOf(t);
    if (!t.parent()) slots_[b->index].Remember(t);
    MarkMoved(*b);
    if (t.childCount() > 0) carriers.push_back(&t);
  }
  for (Transform* t : carriers) SyncChildren(*t);
}

// ---- triggers ----

// Settles the pairs of one node with the nodes `consider` picks: tested again, overlapping
// pairs enter and the rest of its touching pairs exit (exits in contact order, entries in
// creation order of the other side).
template <class Consider>
void World::SettleNode(Body& b, Node& n, Consider&& consider, std::vector<Event>& exits, std::vector<Event>& enters) {
  const b2Transform& xf = b.body->GetTransform();
  const b2Shape* shape = n.fixture->GetShape();
  b2AABB box;
  shape->ComputeAABB(&box, xf, 0);
  // A static collider meets only rigidbodies' colliders, and those are all in Box2D's broadphase.
  Rigidbody2D* const mine = Attached(b);
  Candidates(box, mine != nullptr);
  // A fresh number for each node makes the marks of earlier calls void without clearing them, and
  // saves searching the lists for every candidate.
  const uint64_t stamp = ++stamp_;
  for (Node* o : n.touching) o->touchMark = stamp;
  const bool trigger = n.fixture->IsSensor();
  hits_.clear();
  for (b2Fixture* f : found_) {
    Node* o = NodeOf(f);
    if (o->body == &b || !consider(*o)) continue;
    if (!trigger && !f->IsSensor()) continue;  // two solids just collide
    if (o->body->object->destroying()) continue;
    if (!LayersMeet(b.object->layer, o->body->object->layer)) continue;
    Rigidbody2D* const theirs = Attached(*o->body);
    if (!mine && !theirs) continue;  // two static colliders never meet
    if (mine == theirs) continue;    // nor do the colliders of one rigidbody
    if (o->hitMark != stamp && Overlap(shape, xf, f->GetShape(), f->GetBody()->GetTransform())) {
      o->hitMark = stamp;
      hits_.push_back(o);
    }
  }
  std::sort(hits_.begin(), hits_.end(), [](Node* x, Node* y) { return x->id < y->id; });
  // Collected first, because erasing while walking n.touching would upset the loop.
  std::vector<Node*> gone;
  for (Node* o : n.touching)
    if (o->hitMark != stamp && consider(*o)) gone.push_back(o);
  for (Node* o : gone) {
    EraseOne(n.touching, o);
    EraseOne(o->touching, &n);
    exits.push_back({n.ref, o->ref});
  }
  for (Node* o : hits_) {
    // A pair that touched before and still overlaps is neither an exit nor an entry.
    if (o->touchMark == stamp) continue;
    n.touching.push_back(o);
    o->touching.push_back(&n);
    enters.push_back({n.ref, o->ref});
  }
}

void World::TriggerPass(std::vector<Event>& exits, std::vector<Event>& enters) {
  ++pass_;
  for (size_t i = 0; i < moved_.size(); ++i) {
    Body* b = moved_[i];
    if (!b || !b->body || b->object->destroying()) continue;
    for (auto& np : b->nodes) {
      Node& n = *np;
      if (!n.fixture) continue;
      // If A and B both moved, A's turn settles the pair; on B's turn A already carries this pass
      // number and is left out.
      n.donePass = pass_;
      // Not the pairs settled already from the other side.
      SettleNode(*b, n, [this](const Node& o) { return o.donePass != pass_; }, exits, enters);
    }
  }
  // The places are cleared only after the whole walk, so no body is listed twice while it runs.
  for (Body* b : moved_)
    if (b) b->movedIndex = kNone;
  moved_.clear();
}

// Both objects hear of the pair; a call that destroys or switches off either side ends the
// rest of that pair's calls.
void World::Dispatch(const std::vector<Event>& events, bool enter) {
  std::vector<Ref<Behaviour>> targets;
  for (const Event& e : events) {
    for (int side = 0; side < 2; ++side) {
      const Ref<Collider2D>& self = side == 0 ? e.a : e.b;
      const Ref<Collider2D>& other = side == 0 ? e.b : e.a;
      if (!Live(self) || !Live(other)) break;
      // Listeners are gathered before the first call, because a call may add or remove components
      // on the object being walked.
      targets.clear();
      for (auto& c : self->gameObject().components())
        if (Behaviour* bh = c->asBehaviour(); bh && bh->HearsTriggers(enter)) targets.emplace_back(bh);
      for (auto& r : targets) {
        if (!Live(self) || !Live(other)) break;
        Behaviour* bh = r.get();
        // An earlier call may have destroyed or disabled this listener.
        if (!bh || !bh->isActiveAndEnabled()) continue;
        if (enter)
          bh->OnTriggerEnter2D(*other.get());
        else
          bh->OnTriggerExit2D(*other.get());
      }
    }
  }
}

// ---- the step ----

void World::PhysicsStep(float dt) {
  // A zero step would also divide by zero in the speed for moves below.
  if (all_.empty() || dt <= 0) return;
  Prepare();
  for (Body* b : movers_)
    if (b->hasMove) {
      // A move is carried out as speed for one step: 0.5 units in 0.02 seconds needs 25 units a
      // second. The body's own velocity is kept aside and put back after the step, so the move
      // leaves no speed behind.
      b->savedVelocity = b->body->GetLinearVelocity();
      b2Vec2 d = b->moveTarget - b->body->GetPosition();
      if (d.Length() < 0.75f * b2_maxTranslation) {
        b->body->SetLinearVelocity((1.f / dt) * d);
      } else {  // farther than Box2D moves a body in one step: put it there
        b->body->SetTransform(b->moveTarget, b->body->GetAngle());
        b->body->SetLinearVelocity({0, 0});
      }
    }
  world_->Step(dt, kVelocityIterations, kPositionIterations);
  for (Body* b : movers_)
    if (b->hasMove) {
      b->body->SetLinearVelocity(b->savedVelocity);
      b->hasMove = false;
    }
  WriteBack();
  std::vector<Event> exits, enters;
  TriggerPass(exits, enters);
  // Calls start only when both lists are complete, so what a behaviour changes cannot disturb the
  // settling. Exits are told before entries.
  Dispatch(exits, false);
  Dispatch(enters, true);
}

// ---- queries ----

std::vector<Collider2D*> World::OverlapCircle(Vector2 point, float radius, int layerMask) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(radius) || radius < 0) {
    Log::Error("Physics2D.OverlapCircleAll needs a finite centre and a radius of at least 0.");
    return {};
  }
  // Brings in transforms written and colliders enabled since the last step.
  Prepare();
  b2CircleShape circle;
  circle.m_p.Set(point.x, point.y);
  circle.m_radius = radius;
  b2AABB box;
  box.lowerBound.Set(point.x - radius, point.y - radius);
  box.upperBound.Set(point.x + radius, point.y + radius);
  Candidates(box, true);
  b2Transform identity;
  identity.SetIdentity();
  std::vector<Node*> hits;
  for (b2Fixture* f : found_) {
    Node* n = NodeOf(f);
    const SceneObject& o = *n->body->object;
    if (o.destroying() || !IsLayer(o.layer)) continue;
    // Layer 8 is tested with bit 8, so a mask of 256 lets it through. The unsigned cast keeps the
    // shift from copying the sign bit.
    if (!((uint32_t(layerMask) >> o.layer) & 1u)) continue;
    if (Overlap(&circle, identity, f->GetShape(), f->GetBody()->GetTransform())) hits.push_back(n);
  }
  std::sort(hits.begin(), hits.end(), [](Node* x, Node* y) { return x->id < y->id; });
  std::vector<Collider2D*> out;
  out.reserve(hits.size());
  for (Node* n : hits) out.push_back(n->collider);
  return out;
}

// ---- layers ----

void World::SetLayerName(int layer, std::string_view name) {
  if (!IsLayer(layer)) {
    Log::Error("Physics2D.SetLayerName: layer " + std::to_string(layer) + " is outside 0..31.");
    return;
  }
  layerNames_[layer] = std::string(name);
}

int World::NameToLayer(std::string_view name) const {
  // Unnamed layers are stored as empty text, so an empty name would otherwise match the first of
  // them.
  if (name.empty()) return -1;
  // If two layers share a name, the lower number wins.
  for (int i = 0; i < kLayers; ++i)
    if (layerNames_[i] == name) return i;
  return -1;
}

std::string World::LayerToName(int layer) const {
  return IsLayer(layer) ? layerNames_[layer] : std::string();
}

void World::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!IsLayer(a) || !IsLayer(b)) {
    Log::Error("Physics2D.IgnoreLayerCollision: layers " + std::to_string(a) + " and " + std::to_string(b) +
               " must both be within 0..31.");
    return;
  }
  if (ignore) {
    // Both rows are written, because LayersMeet reads only the first layer's: ignoring 3 and 5
    // sets bit 5 in row 3 and bit 3 in row 5.
    ignore_[a] |= 1u << b;
    ignore_[b] |= 1u << a;
  } else {
    ignore_[a] &= ~(1u << b);
    ignore_[b] &= ~(1u << a);
  }
  for (auto& body : all_)
    for (auto& n : body->nodes)
      if (n->fixture) n->fixture->Refilter();
}

bool World::LayersMeet(int a, int b) const {
  // A layer outside the range cannot be ignored, so it meets everything; the test also keeps the
  // index and the shift within bounds.
  if (!IsLayer(a) || !IsLayer(b)) return true;
  return !((ignore_[a] >> b) & 1u);
}

// ---- engine hooks ----

void World::ObjectDestroyed(SceneObject& o) {
  auto it = byObject_.find(&o);
  if (it != byObject_.end()) DropBody(*it->second);
}

// Many at once (a scene's end): their contacts among themselves are dropped without searching
// each other's lists, so the cost follows the contacts with the survivors.
void World::ObjectsDestroyed(const std::vector<SceneObject*>& objects) {
  std::vector<Body*> bodies;
  for (SceneObject* o : objects)
    if (auto it = byObject_.find(o); it != byObject_.end()) bodies.push_back(it->second);
  // All are marked before any list is touched, so a pair within the group is recognised from
  // either side.
  for (Body* b : bodies) b->leaving = true;
  for (Body* b : bodies)
    for (auto& n : b->nodes) {
      for (Node* o : n->touching)
        if (!o->body->leaving) EraseOne(o->touching, n.get());
      n->touching.clear();
    }
  for (Body* b : bodies) DropBody(*b);
}

void World::SceneUnloaded() {
  // Walking backward fits DropBody, which fills the freed place with the last body: that one has
  // been looked at already.
  for (size_t i = all_.size(); i-- > 0;)
    if (i < all_.size() && (!all_[i]->owner || all_[i]->owner->destroying())) DropBody(*all_[i]);
}

void World::Reset() {
  for (auto& b : all_)
    for (auto& n : b->nodes) n->touching.clear();  // all go: nobody's list needs mending
  while (!all_.empty()) DropBody(*all_.back());
  slots_.clear();
  dirty_.clear();
  moved_.clear();
  movers_.clear();
  parented_.clear();
  // The old worlds are replaced only after every body has been dropped, because DropBody still
  // calls into them.
  world_ = std::make_unique<b2World>(kGravity);
  asideWorld_ = std::make_unique<b2World>(kGravity);
  aside_ = std::make_unique<AsideGrid>();
  // A new world starts with Box2D's default filter, so ours has to be set again after each reset.
  world_->SetContactFilter(&filter_);
  pass_ = 0;
  for (auto& n : layerNames_) n.clear();
  layerNames_[0] = "Default";
  for (auto& m : ignore_) m = 0;
}

}  // namespace physics_detail
