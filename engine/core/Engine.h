#pragma once
// The world: every live object, the scene list and the frame loop. One frame, in order:
//  1 platform events  2 main-thread queue  3 pending scene load  4 Start  5 fixed steps
//  (FixedUpdate, physics, triggers)  6 Update  7 delayed calls, routines  8 tweens
//  9 LateUpdate  10 render and audio  11 deferred destruction.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

// A subsystem that takes part in the frame (physics, tweens, rendering, the platform).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void PlatformEvents() {}
  virtual void PhysicsStep(float /*dt*/) {}
  virtual void Tweens() {}
  virtual void Render() {}
  virtual void ObjectDestroyed(SceneObject&) {}
  // The objects released together at the end of a frame or with their scene.
  virtual void ObjectsDestroyed(const std::vector<SceneObject*>& objects) {
    for (SceneObject* o : objects) ObjectDestroyed(*o);
  }
  virtual void SceneUnloaded() {}
  virtual void Reset() {}  // the world was emptied
};

// Builds one object; stands in for a prefab. The object it gets is already named `name`.
struct Template {
  std::string name;
  std::function<void(SceneObject&)> build;
  explicit operator bool() const { return bool(build); }
};

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
};

class Engine {
 public:
  static Engine& Get();
  // Empties the world: every object (persistent ones too), routines, calls, time and scenes,
  // and every other state of the run: each system's (EngineSystem::Reset) and what registered
  // through OnReset. The one way a run's state is forgotten, for the game and its tests alike.
  static void Reset();
  // What holds state for a run outside the world's objects and the systems (a service stand-in,
  // a singleton, a class's statics) registers its reset once, on its first use; Reset calls it.
  // Registering the same function again does nothing.
  static void OnReset(void (*reset)());

  void RegisterScene(std::string name, std::function<void()> builder);
  bool LoadScene(const std::string& name);  // happens at the start of the next frame
  bool LoadScene(int index);
  SceneInfo ActiveScene() const;
  int SceneCount() const { return int(scenes_.size()); }
  // Loads a scene now (used to start a run before the first frame).
  void LoadSceneNow(int index);

  void Frame(double realDelta);
  void AddSystem(EngineSystem* s);
  void RemoveSystem(EngineSystem* s);

  void SendApplicationFocus(bool focus);

  // A screen of the platform's own over the whole game (a full-screen ad, a consent form)
  // covers it as another app's screen covers a game on a phone, and the scenes stand still under
  // it: no game time passes (Time::deltaTime is 0), no fixed step, physics step, Start, Update or
  // LateUpdate runs, no routine resumes, no delayed call or tween advances and a pending scene
  // load waits. Real time goes on: a real-time wait that comes due meanwhile ends in the first
  // frame back, and real-time tweens catch up then. The platform events (the services' answers,
  // presses on the cover), the main-thread queue, focus calls, rendering and deferred
  // destruction go on, and so do the objects marked to keep running (the cover's own).
  // `up` tells whether a cover is up; it is asked at the start of every frame and kept for the
  // whole run, through Reset.
  void AddCover(std::function<bool()> up);
  // The object's root and everything under it keep their frame steps and routines while covered.
  void KeepRunningWhileCovered(SceneObject* o);
  // The current frame is covered.
  bool covered() const { return covered_; }

  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Objects made while building (a scene or a template) wake together when the build ends,
  // after every scene-set field has been assigned.
  void BeginBuild() { ++buildDepth_; }
  void EndBuild();

  SceneObject* CreateObject(std::string name, Transform* parent);
  void Destroy(Object* o, float delay = 0);
  void MarkPersistent(SceneObject* o);
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  SceneObject* FindByName(const std::string& name, bool includeInactive) const;

  // Internal hooks for components.
  void OnBehaviourAdded(Behaviour* b);
  void OnActivationChanged(SceneObject& root, bool wasActive);
  void OnEnabledChanged(Behaviour* b);
  RoutineHandle StartRoutine(Behaviour* owner, Routine r);
  void StopRoutine(const RoutineHandle& h);
  void StopRoutinesOf(Behaviour* owner);
  void StopRoutinesOf(const std::vector<Behaviour*>& owners);
  void AddInvoke(Behaviour* owner, const std::string& name, float first, float every);
  void CancelInvokes(Behaviour* owner, const std::string* name);
  void CancelInvokesOf(const std::vector<Behaviour*>& owners);
  bool IsInvoking(const Behaviour* owner, const std::string& name) const;

 private:
  struct InvokeEntry {
    Ref<Behaviour> owner;
    std::string name;
    double at;
    double every;  // < 0: once
    bool cancelled = false;
  };
  struct SceneEntry {
    std::string name;
    std::function<void()> build;
  };
  struct DelayedDestroy {
    Ref<Object> target;
    double at;
  };

  void Wake(Behaviour* b);
  // Not held by a cover this frame.
  bool Runs(const Behaviour* b) const { return !covered_ || b->gameObject().runsWhileCovered(); }
  void RunStarts();
  void RunRoutines();
  void RunInvokes();
  void Resume(const std::shared_ptr<RoutineState>& s);
  void Sweep();
  void DoSceneLoad(int index);
  void CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out);
  // By index: a system may register another one while it runs.
  template <class F>
  void ForEachSystem(F&& f) {
    for (size_t i = 0; i < systems_.size(); ++i) f(systems_[i]);
  }

  // The behaviours of one per-frame pass (FixedUpdate, Update, LateUpdate) that are awake,
  // active and enabled, in the order they were added; an inactive or switched-off behaviour, and
  // one that has no use for the pass, is not in it and costs nothing. A slot is emptied when its
  // behaviour leaves and the list is closed up before the pass runs again.
  enum Pass { kFixedPass, kUpdatePass, kLatePass, kPasses };
  struct PassEntry {
    unsigned long long seq;
    Behaviour* b;
  };
  struct PassList {
    std::vector<PassEntry> entries;
    bool holes = false;
  };
  void SetLive(Behaviour* b, bool live);
  void Join(PassList& list, Behaviour* b);
  template <class F>
  void RunPass(Pass p, F&& call);

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Behaviour*> behaviours_;
  PassList passes_[kPasses];
  std::vector<Ref<Behaviour>> toStart_;  // live and not started yet
  std::vector<Ref<Behaviour>> lateJoins_;  // joined while a pass ran, not at the end of a list
  int runningPasses_ = 0;
  unsigned long long nextSeq_ = 0;
  std::vector<Ref<Behaviour>> pendingWake_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::vector<InvokeEntry> invokes_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroy_;
  std::vector<SceneEntry> scenes_;
  std::vector<EngineSystem*> systems_;
  std::vector<std::function<bool()>> covers_;
  bool covered_ = false;
  std::optional<int> pendingLoad_;
  int activeScene_ = -1;
  int buildDepth_ = 0;
  double fixedAccumulator_ = 0;
  bool quitRequested_ = false;
};

// The engine's free functions, as game code uses them.
SceneObject* Instantiate(const Template& t, Transform* parent = nullptr);
SceneObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);
void Destroy(Object* o, float delay = 0);
template <class T>
void Destroy(const Ref<T>& r, float delay = 0) {
  if (r) Destroy(static_cast<Object*>(r.get()), delay);
}
void DontDestroyOnLoad(SceneObject* o);
SceneObject* FindWithTag(const std::string& tag);
std::vector<SceneObject*> FindGameObjectsWithTag(const std::string& tag);

namespace engine_detail {
bool Alive(const SceneObject& o, bool includeInactive);
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (auto& o : Engine::Get().objects())
    if (engine_detail::Alive(*o, includeInactive))
      if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (auto& o : Engine::Get().objects())
    if (engine_detail::Alive(*o, includeInactive))
      for (T* t : o->GetComponents<T>()) out.push_back(t);
  return out;
}

struct SceneManager {
  static bool LoadScene(const std::string& name) { return Engine::Get().LoadScene(name); }
  static bool LoadScene(int index) { return Engine::Get().LoadScene(index); }
  static SceneInfo GetActiveScene() { return Engine::Get().ActiveScene(); }
};
