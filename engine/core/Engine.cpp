/*
 * Runs the world frame by frame: Frame advances the clocks, then takes platform events, a pending
 * scene load, starts, fixed steps, updates, delayed calls, routines, tweens, late updates and
 * rendering, in that order. The engine owns the scene objects; Destroy only marks and queues them,
 * and Sweep, at the end of a frame, around a scene load or in Reset, makes the last callbacks and
 * frees them. Behaviours added during a build wait in pendingWake_ until the outermost EndBuild,
 * so Awake finds the tree complete. Callbacks may add, stop or destroy things while a list is
 * being walked, so the loops go by index, removals leave a mark or an empty slot, and cleaning up
 * waits until the walk is over.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"

namespace {
constexpr double kEps = 1e-6;  // float time sums: a wait that is due by a hair is due

// A behaviour that can be reached is not destroyed yet; its object may be on the way out.
bool Alive(const Behaviour* b) { return !b->gameObject().destroying(); }
}  // namespace

namespace engine_detail {
// A dying object fails whatever includeInactive says; the flag only lets inactive ones through.
bool Alive(const SceneObject& o, bool includeInactive) {
  return !o.destroying() && (includeInactive || o.activeInHierarchy());
}
}  // namespace engine_detail

Engine& Engine::Get() {
  static Engine e;
  return e;
}

void Engine::Reset() {
  Engine& e = Get();
  // Every object is marked, persistent ones too, before the sweep makes its first callback, so no
  // OnDisable or OnDestroy finds one of the old objects alive. The old queue can be dropped
  // because everything is queued anew, components going with their objects.
  for (auto& o : e.objects_) o->destroying_ = true;
  e.destroyQueue_.clear();
  for (auto& o : e.objects_) e.destroyQueue_.push_back(Ref<Object>(o.get()));
  e.Sweep();
  // A routine that is running now (it called Reset) is released by Resume once it suspends.
  for (size_t i = 0; i < e.routines_.size(); ++i) e.StopRoutine(RoutineHandle(e.routines_[i]));
  e.routines_.clear();
  e.invokes_.clear();
  e.delayedDestroy_.clear();
  e.pendingWake_.clear();
  for (PassList& l : e.passes_) l = PassList{};
  e.toStart_.clear();
  e.lateJoins_.clear();
  e.pendingLoad_.reset();
  e.activeScene_ = -1;
  e.buildDepth_ = 0;
  e.fixedAccumulator_ = 0;
  e.quitRequested_ = false;
  e.covered_ = false;
  e.scenes_.clear();
  MainThread::Clear();
  Time::Reset();
  // Systems stay registered and reset last, when the objects, scene list and clock are already
  // back at their beginning.
  e.ForEachSystem([](EngineSystem* s) { s->Reset(); });
}

namespace {
// The resets registered through OnReset, one system among the others.
struct RegisteredResets final : EngineSystem {
  std::vector<void (*)()> fns;
  void Reset() override {
    for (auto* fn : fns) fn();
  }
};
}  // namespace

void Engine::OnReset(void (*reset)()) {
  static RegisteredResets* resets = [] {
    auto* r = new RegisteredResets;  // lives for the whole process, like the engine
    Get().AddSystem(r);
    return r;
  }();
  // Registering the same function twice still runs it once per Reset.
  if (std::find(resets->fns.begin(), resets->fns.end(), reset) == resets->fns.end()) resets->fns.push_back(reset);
}

void Engine::AddSystem(EngineSystem* s) {
  if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Engine::RemoveSystem(EngineSystem* s) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

// ---- scenes ----

void Engine::RegisterScene(std::string name, std::function<void()> builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
}

bool Engine::LoadScene(const std::string& name) {
  // With two scenes of one name, the one registered first is loaded.
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return LoadScene(int(i));
  Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the scene list.");
  return false;
}

bool Engine::LoadScene(int index) {
  if (index < 0 || index >= int(scenes_.size())) {
    Log::Error("Scene with index " + std::to_string(index) + " couldn't be loaded: the scene list has " +
               std::to_string(scenes_.size()) + " scenes.");
    return false;
  }
  // Only the index is noted: the load happens when Frame next reaches its load step with no cover
  // up, so the caller's scene is not torn down beneath it. A second request before then replaces
  // the first.
  pendingLoad_ = index;
  return true;
}

SceneInfo Engine::ActiveScene() const {
  if (activeScene_ < 0) return {};
  return {scenes_[size_t(activeScene_)].name, activeScene_};
}

void Engine::LoadSceneNow(int index) {
  if (index < 0 || index >= int(scenes_.size())) return;
  // An earlier request is dropped, or the next Frame would load it over this scene.
  pendingLoad_.reset();
  DoSceneLoad(index);
}

void Engine::DoSceneLoad(int index) {
  // Marking and queueing all the outgoing objects first lets one Sweep end them together, before
  // the new builder runs.
  for (auto& o : objects_)
    if (!o->persistent() && !o->destroying_) {
      o->destroying_ = true;
      destroyQueue_.push_back(Ref<Object>(o.get()));
    }
  Sweep();
  // The sweep has emptied the targets it freed; timers on surviving objects keep running, as game
  // time goes on across the load.
  delayedDestroy_.erase(std::remove_if(delayedDestroy_.begin(), delayedDestroy_.end(),
                                       [](auto& d) { return !d.target; }),
                        delayedDestroy_.end());
  ForEachSystem([&](EngineSystem* s) { s->SceneUnloaded(); });
  activeScene_ = index;
  auto build = scenes_[size_t(index)].build;  // the builder may register scenes
  BeginBuild();
  if (build) build();
  EndBuild();
}

// ---- objects ----

SceneObject* Engine::CreateObject(std::string name, Transform* parent) {
  auto o = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
  SceneObject* raw = o.get();
  // The engine owns the object from here on; the raw pointer handed back is good until Sweep
  // releases it.
  objects_.push_back(std::move(o));
  if (parent) raw->transform().SetParent(parent, false);
  return raw;
}

void Engine::MarkPersistent(SceneObject* o) {
  // The flag goes on the root, whichever object of the tree was passed.
  if (o) o->transform().root()->gameObject().persistent_ = true;
}

void Engine::AddCover(std::function<bool()> up) {
  // Frame calls every cover without testing it, and calling an empty std::function throws, so
  // empty ones are turned away here.
  if (up) covers_.push_back(std::move(up));
}

void Engine::KeepRunningWhileCovered(SceneObject* o) {
  if (o) o->transform().root()->gameObject().runsWhileCovered_ = true;
}

SceneObject* Engine::FindByName(const std::string& name, bool includeInactive) const {
  // Searches in order of creation, so the oldest match wins among equal names.
  for (auto& o : objects_)
    if (o->name == name && engine_detail::Alive(*o, includeInactive)) return o.get();
  return nullptr;
}

void Engine::EndBuild() {
  // Builds nest, and only the outermost one wakes. A scene builder at depth 1 that calls
  // Instantiate goes to 2; the inner EndBuild comes back to 1 and returns, so those behaviours
  // wake together with the scene's.
  if (--buildDepth_ > 0) return;
  // After a Reset inside a build the decrement gives -1; back at zero, the next build counts
  // correctly again.
  buildDepth_ = 0;
  // Wakes may create more objects; those wake at once (the build is over).
  for (size_t i = 0; i < pendingWake_.size(); ++i)
    if (Behaviour* b = pendingWake_[i].get()) Wake(b);
  pendingWake_.clear();
}

void Engine::OnBehaviourAdded(Behaviour* b) {
  // The numbers only grow, so appending keeps lists in order of addition, which the binary
  // searches in SetLive and Join rely on.
  b->seq_ = ++nextSeq_;
  // A behaviour that skips frame calls also misses OnApplicationFocus, which walks this list, but
  // it is still woken below.
  if (b->frameCalls_) behaviours_.push_back(b);
  if (buildDepth_ > 0)
    pendingWake_.push_back(Ref<Behaviour>(b));
  else
    Wake(b);
}

// Awake once, when the object is first active; OnEnable whenever it becomes active and enabled.
void Engine::Wake(Behaviour* b) {
  if (!Alive(b) || !b->gameObject().activeInHierarchy()) return;
  if (!b->awoken_) {
    // Set before the call, so an Awake that leads back into Wake, by toggling its object for
    // instance, does not run twice.
    b->awoken_ = true;
    b->Awake();
  }
  // Awake may have destroyed, disabled or deactivated the object, so everything is tested again.
  // enableCalled_ pairs each OnEnable with one OnDisable and makes a repeated Wake do nothing.
  if (Alive(b) && b->enabled_ && !b->enableCalled_ && b->gameObject().activeInHierarchy()) {
    b->enableCalled_ = true;
    // Must come before OnEnable: if OnEnable disables the behaviour, the nested call takes it off
    // the lists, and joining afterwards would put a disabled behaviour back.
    SetLive(b, true);
    b->OnEnable();
  }
}

void Engine::CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out) {
  // Parents come before their children; Sweep walks the result backwards to detach the children
  // first.
  out.push_back(&o);
  for (Transform* c : o.transform().children()) CollectSubtree(c->gameObject(), out);
}

void Engine::OnActivationChanged(SceneObject& root, bool wasActive) {
  // The part of the subtree that changes: below an inactive child nothing does.
  std::vector<SceneObject*> sub{&root};
  for (size_t i = 0; i < sub.size(); ++i)
    for (Transform* c : sub[i]->transform().children())
      if (c->gameObject().activeSelf_) sub.push_back(&c->gameObject());
  // Held as Refs because a callback for one behaviour may free a later one, which then reads as
  // null and is skipped.
  std::vector<Ref<Behaviour>> affected;
  for (SceneObject* o : sub) {
    for (auto& c : o->components_)
      if (Behaviour* b = c->asBehaviour()) affected.push_back(Ref<Behaviour>(b));
  }
  if (wasActive) {
    // One pass over the routines for the whole subtree: nothing in it can start one again while
    // it is inactive.
    std::vector<Behaviour*> owners;
    owners.reserve(affected.size());
    for (auto& r : affected)
      if (Behaviour* b = r.get()) owners.push_back(b);
    StopRoutinesOf(owners);
  }
  for (auto& r : affected) {
    Behaviour* b = r.get();
    if (!b) continue;
    if (!wasActive) {
      if (buildDepth_ > 0)
        pendingWake_.push_back(r);
      else
        Wake(b);
    } else {
      // Behaviours that were disabled themselves, or never woken, had no OnEnable to answer and
      // get no OnDisable.
      if (b->enableCalled_) {
        b->enableCalled_ = false;
        SetLive(b, false);
        b->OnDisable();
      }
    }
  }
}

void Engine::OnEnabledChanged(Behaviour* b) {
  // On an inactive object only the flag changes; Wake reads it when the object becomes active.
  if (!b->gameObject().activeInHierarchy() || b->gameObject().destroying()) return;
  if (b->enabled_) {
    if (buildDepth_ > 0 && !b->awoken_) return;  // wakes with its build
    Wake(b);
  } else if (b->enableCalled_) {
    b->enableCalled_ = false;
    SetLive(b, false);
    b->OnDisable();
  }
}

void Engine::Destroy(Object* o, float delay) {
  if (!o) return;
  if (delay > 0) {
    // The delay counts game time, which stands still under a cover or at time scale 0. Destroyed
    // at time 10 with a delay of 2, the object goes at the end of the first frame that reaches 12.
    delayedDestroy_.push_back({Ref<Object>(o), Time::time + delay});
    return;
  }
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    if (so->destroying_) return;
    std::vector<SceneObject*> sub;
    CollectSubtree(*so, sub);
    // The whole subtree counts as dying at once, so searches and Wake pass it by, though its
    // memory stays until Sweep. A component destroyed alone is only queued and keeps running until
    // then.
    for (SceneObject* s : sub) s->destroying_ = true;
  }
  destroyQueue_.push_back(Ref<Object>(o));
}

// Deferred destruction: OnDisable, OnDestroy, then the objects are released. Objects and
// behaviours are marked as they are collected rather than kept in sets: the end of a big world
// releases tens of thousands at once.
void Engine::Sweep() {
  // Callbacks below may destroy more; that lands in the emptied queue and makes up the next batch,
  // until none is left.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> batch;
    batch.swap(destroyQueue_);
    std::vector<SceneObject*> deadObjects;
    std::vector<Component*> deadComponents;
    std::unordered_set<const Component*> deadComponentSet;
    std::vector<SceneObject*> sub;
    for (auto& r : batch) {
      Object* o = r.get();
      if (!o) continue;
      if (auto* so = dynamic_cast<SceneObject*>(o)) {
        if (so->released_) continue;  // with an object above it, or twice: its subtree is in
        sub.clear();
        CollectSubtree(*so, sub);
        for (SceneObject* s : sub)
          if (!s->released_) {
            s->released_ = true;
            deadObjects.push_back(s);
          }
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        // Destroyed twice, or with its object: it is released once.
        if (!dynamic_cast<Transform*>(c) && deadComponentSet.insert(c).second) deadComponents.push_back(c);
      }
    }
    // Waits until the whole batch is read, since an object may be queued after its component.
    // Without it such a behaviour would be listed in dying twice and get OnDestroy twice.
    std::erase_if(deadComponents, [](Component* c) { return c->gameObject().released_; });
    std::vector<Behaviour*> dying;
    for (SceneObject* s : deadObjects)
      for (auto& c : s->components_)
        if (Behaviour* b = c->asBehaviour()) dying.push_back(b);
    for (Component* c : deadComponents)
      if (Behaviour* b = c->asBehaviour()) dying.push_back(b);
    // Routines end while every object of the batch still exists, because destroying a routine's
    // frame runs the destructors of its locals, which may use them.
    StopRoutinesOf(dying);
    CancelInvokesOf(dying);
    for (Behaviour* b : dying) {
      if (b->enableCalled_) {
        b->enableCalled_ = false;
        SetLive(b, false);
        b->OnDisable();
      }
    }
    // A separate loop, so every OnDisable of the batch comes before the first OnDestroy. A
    // behaviour that never had its Awake gets no OnDestroy.
    for (Behaviour* b : dying)
      if (b->awoken_) b->OnDestroy();
    // The pointers are still valid here, the last moment for a system to let go of them. The list
    // is empty when only components die.
    ForEachSystem([&](EngineSystem* sys) { sys->ObjectsDestroyed(deadObjects); });
    // Every behaviour released below leaves the frame lists, also one added by a callback above.
    std::vector<Behaviour*> gone;
    for (SceneObject* s : deadObjects)
      for (auto& c : s->components_)
        if (Behaviour* b = c->asBehaviour()) gone.push_back(b);
    for (Component* c : deadComponents)
      if (Behaviour* b = c->asBehaviour()) gone.push_back(b);
    for (Behaviour* b : gone) b->released_ = true;
    std::erase_if(behaviours_, [](const Behaviour* b) { return b->released_; });
    // Empties the slots of behaviours that a callback made live again, before the memory behind
    // those pointers goes.
    for (Behaviour* b : gone) SetLive(b, false);
    for (Component* c : deadComponents) {
      auto& list = c->gameObject().components_;
      // Dropping the owning pointer frees the component.
      list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }),
                 list.end());
    }
    // Children before parents, so no transform outlives its parent's list.
    for (auto it = deadObjects.rbegin(); it != deadObjects.rend(); ++it) (*it)->transform().SetParent(nullptr, false);
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& p) { return p->released_; });
  }
}

// ---- routines ----

RoutineHandle Engine::StartRoutine(Behaviour* owner, Routine r) {
  // The coroutine frame now belongs to the engine, which has to destroy it on every path, the
  // refusal below included.
  auto h = r.release();
  if (!h) return {};
  if (!owner || !Alive(owner) || !owner->gameObject().activeInHierarchy()) {
    Log::Warning("Routine couldn't be started because the object '" +
                 (owner ? owner->gameObject().name : std::string("?")) + "' is inactive.");
    h.destroy();
    return {};
  }
  auto state = h.promise().state;
  state->handle = h;
  state->owner = owner;
  // Listed before its first step, so that StopRoutinesOf called from within that step finds it.
  routines_.push_back(state);
  Resume(state);
  return RoutineHandle(state);
}

void Engine::Resume(const std::shared_ptr<RoutineState>& s) {
  if (s->finished || !s->handle) return;
  // A routine that suspends without setting a wait is treated by RunRoutines like one waiting for
  // the next frame.
  s->wait = RoutineState::Wait::None;
  // While this is set StopRoutine only marks the routine finished, since a coroutine frame must
  // not be destroyed while it executes; the test after resume() then destroys it.
  s->running = true;
  s->handle.resume();
  s->running = false;
  if (s->handle.done() || s->finished) {
    s->finished = true;
    s->handle.destroy();
    s->handle = {};
  }
}

void Engine::StopRoutine(const RoutineHandle& h) {
  auto& s = h.state();
  if (!s || s->finished) return;
  // Marked before the frame is destroyed, so a local's destructor that stops the same routine
  // again returns at the check above.
  s->finished = true;
  if (!s->running && s->handle) {
    s->handle.destroy();
    s->handle = {};
  }
}

void Engine::StopRoutinesOf(Behaviour* owner) {
  // By index and by copy: destroying a routine's frame runs its locals' destructors, which may
  // start other routines.
  for (size_t i = 0; i < routines_.size(); ++i)
    if (routines_[i]->owner == owner && !routines_[i]->finished) StopRoutine(RoutineHandle(routines_[i]));
}

namespace {
// A sorted list that holds an owner of `held` exactly when `owners` does (pointers, never read
// through): `owners` itself when it is the shorter, else the owners of `held` found in it. A
// world's end has tens of thousands of owners and few routines; a restore the other way round.
std::vector<const Behaviour*> Among(std::vector<const Behaviour*> held, const std::vector<Behaviour*>& owners) {
  std::vector<const Behaviour*> hit;
  // This result may include owners that hold nothing, which does no harm because callers only look
  // up owners that do.
  if (owners.size() <= held.size()) {
    hit.assign(owners.begin(), owners.end());
    std::sort(hit.begin(), hit.end());
    return hit;
  }
  // With held owners 5, 9, 5 and ten thousand in `owners`, held shrinks to 5, 9 and each of the
  // ten thousand is looked up in those two, instead of all of them being sorted.
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  for (const Behaviour* b : owners)
    if (std::binary_search(held.begin(), held.end(), b)) hit.push_back(b);
  std::sort(hit.begin(), hit.end());
  return hit;
}
bool In(const std::vector<const Behaviour*>& sorted, const Behaviour* b) {
  return std::binary_search(sorted.begin(), sorted.end(), b);
}
}  // namespace

// One pass over the routines for many owners: a world of thousands ends in one sweep.
void Engine::StopRoutinesOf(const std::vector<Behaviour*>& owners) {
  if (owners.empty() || routines_.empty()) return;
  std::vector<const Behaviour*> held;
  for (auto& r : routines_)
    if (!r->finished) held.push_back(r->owner);
  const std::vector<const Behaviour*> hit = Among(std::move(held), owners);
  if (hit.empty()) return;
  for (size_t i = 0; i < routines_.size(); ++i)
    if (!routines_[i]->finished && In(hit, routines_[i]->owner)) StopRoutine(RoutineHandle(routines_[i]));
}

void Engine::RunRoutines() {
  // Routines started during this walk have already taken their first step in StartRoutine, so they
  // wait for the next one. The second bound in the loop covers a Reset that empties the list
  // midway.
  size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    // The copy keeps the state alive if the resumed routine calls Reset and the list is cleared.
    auto s = routines_[i];
    if (s->finished || s->running || !Runs(s->owner)) continue;
    bool due = false;
    switch (s->wait) {
      case RoutineState::Wait::None:
      case RoutineState::Wait::NextFrame: due = Time::frameCount > s->frame; break;
      // The frame test stops a routine from being resumed twice in one frame. With until at 2.5
      // and the clock at 2.4999995, adding kEps gives 2.5000005, so it is due now and not a frame
      // late.
      case RoutineState::Wait::GameTime: due = Time::frameCount > s->frame && Time::time + kEps >= s->until; break;
      case RoutineState::Wait::RealTime:
        due = Time::frameCount > s->frame && Time::unscaledTime + kEps >= s->until;
        break;
      // Polled on every walk with no frame test, so it can go on in the very frame it began
      // waiting; with no condition set it is due at once.
      case RoutineState::Wait::Until: due = !s->ready || s->ready(); break;
    }
    if (due) Resume(s);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& s) { return s->finished && !s->running; }),
                  routines_.end());
}

// ---- delayed calls ----

void Engine::AddInvoke(Behaviour* owner, const std::string& name, float first, float every) {
  // A negative first delay counts as zero, and an interval of zero or less is stored as -1,
  // meaning once. At time 10, a first delay of 2 and an interval of 0.5 give calls due at 12,
  // 12.5, 13.
  invokes_.push_back({Ref<Behaviour>(owner), name, Time::time + std::max(0.f, first), every > 0 ? every : -1});
}

void Engine::CancelInvokes(Behaviour* owner, const std::string* name) {
  // Entries are only marked, as RunInvokes may be walking the list and clears them out when it is
  // done.
  for (auto& e : invokes_)
    if (e.owner.get() == owner && (!name || e.name == *name)) e.cancelled = true;
}

void Engine::CancelInvokesOf(const std::vector<Behaviour*>& owners) {
  if (owners.empty() || invokes_.empty()) return;
  std::vector<const Behaviour*> held;
  for (auto& e : invokes_)
    if (!e.cancelled && e.owner) held.push_back(e.owner.get());
  const std::vector<const Behaviour*> hit = Among(std::move(held), owners);
  for (auto& e : invokes_)
    if (!e.cancelled && e.owner && In(hit, e.owner.get())) e.cancelled = true;
}

bool Engine::IsInvoking(const Behaviour* owner, const std::string& name) const {
  // A single call is marked before it is made, so asked from inside that call the answer is false
  // unless it was scheduled again.
  for (auto& e : invokes_)
    if (!e.cancelled && e.owner.get() == owner && e.name == name) return true;
  return false;
}

void Engine::RunInvokes() {
  // Calls added by the ones made here wait for the next frame, even with no delay, so a method
  // that invokes itself cannot loop forever.
  size_t n = invokes_.size();
  for (size_t i = 0; i < n && i < invokes_.size(); ++i) {
    if (invokes_[i].cancelled) continue;
    if (Time::time + kEps < invokes_[i].at) continue;
    Behaviour* b = invokes_[i].owner.get();
    if (!b || !Alive(b)) {
      invokes_[i].cancelled = true;
      continue;
    }
    if (!Runs(b)) continue;
    // Copied because the called method may add delayed calls and move the vector's storage.
    std::string name = invokes_[i].name;
    // Settled before the call, so a CancelInvoke inside it still ends the repetition. It steps
    // from the due time and fires once per frame: due at 12 every 0.5, a frame at 13.2 makes one
    // call and the next frames catch up on 12.5 and 13.
    if (invokes_[i].every > 0)
      invokes_[i].at += invokes_[i].every;
    else
      invokes_[i].cancelled = true;
    // Calls on an inactive object wait; they fire once it is active again.
    if (!b->gameObject().activeInHierarchy()) continue;
    b->CallMethod(name);
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& e) { return e.cancelled; }),
                 invokes_.end());
}

// ---- the frame ----

// ---- the per-frame passes ----

void Engine::SetLive(Behaviour* b, bool live) {
  if (!b->frameCalls_ || b->live_ == live) return;
  b->live_ = live;
  if (live) {
    for (int p = 0; p < kPasses; ++p)
      if (!(b->unusedPasses_ & (1u << p))) Join(passes_[p], b);
    // Start comes once in a behaviour's life, so one that is merely enabled again is not queued
    // for it.
    if (!b->started_) toStart_.emplace_back(b);
    return;
  }
  // The slot is emptied rather than erased, since erasing would shift the entries under a pass
  // that is walking them; RunPass removes the holes later.
  for (PassList& l : passes_) {
    auto it = std::lower_bound(l.entries.begin(), l.entries.end(), b->seq_,
                               [](const PassEntry& e, unsigned long long seq) { return e.seq < seq; });
    if (it != l.entries.end() && it->seq == b->seq_) {
      it->b = nullptr;
      l.holes = true;
    }
  }
}

void Engine::Join(PassList& l, Behaviour* b) {
  // The newest behaviour goes at the end, which is fine even during a pass, as RunPass reads the
  // size anew at each step.
  if (l.entries.empty() || l.entries.back().seq < b->seq_) {
    l.entries.push_back({b->seq_, b});
    return;
  }
  // With entries 3, 5, 9, disabling 5 leaves its slot empty; enabled again it takes that slot
  // back, or, if the hole has been removed, goes in between 3 and 9.
  auto it = std::lower_bound(l.entries.begin(), l.entries.end(), b->seq_,
                             [](const PassEntry& e, unsigned long long seq) { return e.seq < seq; });
  if (it != l.entries.end() && it->seq == b->seq_) {
    it->b = b;  // its old slot is still there
  } else if (runningPasses_ > 0) {
    lateJoins_.emplace_back(b);  // a pass is walking the list: it takes its place afterwards
  } else {
    l.entries.insert(it, {b->seq_, b});
  }
}

// Calls one pass in order of addition. The lists may change meanwhile: leavers become null slots
// and are skipped, newcomers are appended, and those that belong in the middle are placed once the
// outermost pass ends.
template <class F>
void Engine::RunPass(Pass p, F&& call) {
  PassList& l = passes_[p];
  if (l.holes && runningPasses_ == 0) {
    std::erase_if(l.entries, [](const PassEntry& e) { return !e.b; });
    l.holes = false;
  }
  ++runningPasses_;
  for (size_t i = 0; i < l.entries.size(); ++i) {
    Behaviour* b = l.entries[i].b;
    // One that became live after this frame's RunStarts is not started yet and is passed over, so
    // no update comes before Start.
    if (!b || !b->started_ || !b->isActiveAndEnabled() || !Runs(b)) continue;
    call(b);
  }
  if (--runningPasses_ > 0) return;
  std::vector<Ref<Behaviour>> late;
  late.swap(lateJoins_);
  // One disabled again in the meantime is left out; for the others, Join on a list that already
  // has them just writes the same slot.
  for (auto& r : late)
    if (Behaviour* b = r.get(); b && b->live_)
      for (int q = 0; q < kPasses; ++q)
        if (!(b->unusedPasses_ & (1u << q))) Join(passes_[q], b);
}

void Engine::RunStarts() {
  // Order of addition decides, not the order of enabling; Refs gone null count as 0 and sort to
  // the front.
  std::stable_sort(toStart_.begin(), toStart_.end(), [](const Ref<Behaviour>& x, const Ref<Behaviour>& y) {
    return (x ? x->seq_ : 0) < (y ? y->seq_ : 0);
  });
  // A Start may make more behaviours live; they are appended and started in this same loop.
  for (size_t i = 0; i < toStart_.size(); ++i) {
    Behaviour* b = toStart_[i].get();
    // One switched off and on before its Start is listed twice, and started_ stops the second
    // entry.
    if (!b || b->started_ || !b->awoken_ || !b->isActiveAndEnabled() || !Runs(b)) continue;
    b->started_ = true;
    b->Start();
  }
  // Those that went inactive come back when they are live again.
  std::erase_if(toStart_, [](const Ref<Behaviour>& r) { return !r || r->started_ || !r->live_; });
}

void Engine::SendApplicationFocus(bool focus) {
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b->awoken_ && b->isActiveAndEnabled()) b->OnApplicationFocus(focus);
  }
}

void Engine::Frame(double realDelta) {
  realDelta = std::max(0.0, realDelta);
  // Asked once, so the whole frame goes by one answer even if a cover opens or closes midway.
  covered_ = std::any_of(covers_.begin(), covers_.end(), [](const auto& up) { return up(); });
  Time::frameCount++;
  Time::realtimeSinceStartup += realDelta;
  // If maximumDeltaTime is 0.1 and the time scale 2, a stall of 0.5 adds 0.5 to the real clock,
  // 0.1 to the unscaled one and 0.2 to game time.
  Time::unscaledDeltaTime = float(std::min(realDelta, double(Time::maximumDeltaTime)));
  Time::deltaTime = covered_ ? 0.f : Time::unscaledDeltaTime * std::max(0.f, Time::timeScale);
  Time::unscaledTime += Time::unscaledDeltaTime;
  Time::time += Time::deltaTime;

  ForEachSystem([&](EngineSystem* s) { s->PlatformEvents(); });
  MainThread::Drain();
  if (pendingLoad_ && !covered_) {
    int idx = *pendingLoad_;
    // Cleared before loading, so a load requested by the builder or an Awake is kept for the next
    // frame.
    pendingLoad_.reset();
    DoSceneLoad(idx);
  }
  RunStarts();

  fixedAccumulator_ += Time::deltaTime;
  float frameDelta = Time::deltaTime;
  // Takes as many whole steps as have built up: from 0, a frame of 0.05 with steps of 0.02 runs
  // two and carries 0.01 over. The test for a positive step prevents an endless loop.
  while (fixedAccumulator_ + kEps >= Time::fixedDeltaTime && Time::fixedDeltaTime > 0) {
    fixedAccumulator_ -= Time::fixedDeltaTime;
    // FixedUpdate thus reads the step length from deltaTime; the frame's own value is put back
    // after the loop.
    Time::deltaTime = Time::fixedDeltaTime;
    Time::fixedTime += Time::fixedDeltaTime;
    RunPass(kFixedPass, [](Behaviour* b) { b->FixedUpdate(); });
    ForEachSystem([&](EngineSystem* s) { s->PhysicsStep(Time::fixedDeltaTime); });
  }
  Time::deltaTime = frameDelta;

  RunPass(kUpdatePass, [](Behaviour* b) { b->Update(); });
  RunInvokes();
  RunRoutines();
  ForEachSystem([&](EngineSystem* s) { s->Tweens(); });  // a cover holds them too
  RunPass(kLatePass, [](Behaviour* b) { b->LateUpdate(); });
  ForEachSystem([&](EngineSystem* s) { s->Render(); });

  for (auto& d : delayedDestroy_)
    if (d.target && Time::time + kEps >= d.at) {
      // This only queues, and the Sweep below frees the object in the same frame.
      Destroy(d.target.get());
      d.target.reset();
    }
  delayedDestroy_.erase(std::remove_if(delayedDestroy_.begin(), delayedDestroy_.end(),
                                       [](auto& d) { return !d.target; }),
                        delayedDestroy_.end());
  Sweep();
}

// ---- free functions ----

SceneObject* Instantiate(const Template& t, Transform* parent) {
  Engine& e = Engine::Get();
  e.BeginBuild();
  SceneObject* o = e.CreateObject(t.name, parent);
  if (t.build) t.build(*o);
  e.EndBuild();
  return o;
}

SceneObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
  Engine& e = Engine::Get();
  e.BeginBuild();
  SceneObject* o = e.CreateObject(t.name, parent);
  if (t.build) t.build(*o);
  // Placed before EndBuild, so that Awake and OnEnable already see the final position and
  // rotation.
  o->transform().SetPosition(position);
  o->transform().SetRotation(rotation);
  e.EndBuild();
  return o;
}

void Destroy(Object* o, float delay) { Engine::Get().Destroy(o, delay); }
void DontDestroyOnLoad(SceneObject* o) { Engine::Get().MarkPersistent(o); }

SceneObject* FindWithTag(const std::string& tag) {
  // Returns the oldest match, leaving out inactive and dying objects.
  for (auto& o : Engine::Get().objects())
    if (o->tag == tag && engine_detail::Alive(*o, false)) return o.get();
  return nullptr;
}

std::vector<SceneObject*> FindGameObjectsWithTag(const std::string& tag) {
  std::vector<SceneObject*> out;
  for (auto& o : Engine::Get().objects())
    if (o->tag == tag && engine_detail::Alive(*o, false)) out.push_back(o.get());
  return out;
}
