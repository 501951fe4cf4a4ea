#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {
constexpr double kEps = 1e-6;  // float time sums: an end that is due by a hair is due
int seeking = 0;               // depth of tween steps under way (their callbacks included)
}

// One tween or sequence. Positions are local times that include the delay.
struct TweenNode {
  struct Item {
    double at;
    std::shared_ptr<TweenNode> tween;  // or
    std::function<void()> callback;
    bool fired = false;
  };

  double delay = 0;
  double duration = 0;
  double position = 0;
  Ease ease = Eases::kDefault;
  bool realTime = false;
  double heldRealTime = 0;  // real time that passed while a cover held the scenes
  Ref<Object> target;
  bool bound = false;
  std::function<void()> onComplete;
  std::function<void(float)> apply;  // value tweens: writes the eased fraction

  bool isSequence = false;
  std::vector<Item> items;
  double cursor = 0;        // sequences: end of the timeline
  double lastAppendAt = 0;  // where a Join goes

  std::weak_ptr<TweenNode> parent;
  bool nested = false;
  long createdFrame = 0;
  bool moved = false;
  bool finished = false;
  bool killed = false;
  bool ending = false;  // writing its end value: a completing kill from inside lets it finish

  double Length() const { return delay + (isSequence ? cursor : duration); }
};

namespace {
void Seek(TweenNode& n, double t);

bool Ended(const TweenNode& n) { return n.finished || n.killed; }

void Finish(TweenNode& n) {
  n.finished = true;
  if (n.onComplete) {
    auto fn = n.onComplete;  // the callback may replace it
    fn();
  }
}

void SeekValue(TweenNode& n, double t) {
  n.position = t;
  if (t + kEps < n.delay) return;
  bool end = t + kEps >= n.delay + n.duration;
  if (end) {
    if (n.ending) return;  // Kill(true) from its own setter or delayed call
    n.ending = true;
  }
  float e = end ? 1.f : Eases::Evaluate(n.ease, float((t - n.delay) / n.duration));
  if (n.apply) n.apply(e);
  if (end && !n.killed) Finish(n);
}

// Callbacks may kill the sequence or complete it (a nested Seek to the end); every pass of the
// loop therefore reads the position afresh and stops once the sequence has ended.
void SeekSequence(TweenNode& n, double t) {
  n.position = t;
  if (t + kEps < n.delay) return;
  for (size_t i = 0; i < n.items.size() && !Ended(n); ++i) {
    double local = n.position - n.delay;
    const TweenNode::Item& it = n.items[i];  // the timeline is fixed once the sequence runs
    if (local + kEps < it.at) break;
    if (it.tween) {
      auto child = it.tween;
      if (!Ended(*child)) Seek(*child, local - it.at);
    } else if (!it.fired) {
      n.items[i].fired = true;
      auto fn = it.callback;
      if (fn) fn();
    }
  }
  if (!Ended(n) && n.position + kEps >= n.Length()) Finish(n);
}

void Seek(TweenNode& n, double t) {
  n.moved = true;
  ++seeking;
  if (n.isSequence)
    SeekSequence(n, t);
  else
    SeekValue(n, t);
  --seeking;
}

template <class F>
void ForEachBinding(const TweenNode& n, F&& f) {
  if (n.bound) f(n.target);
  for (auto& it : n.items)
    if (it.tween) ForEachBinding(*it.tween, f);
}

bool TargetsAlive(const TweenNode& n) {
  bool alive = true;
  ForEachBinding(n, [&](const Ref<Object>& t) { alive = alive && bool(t); });
  return alive;
}

// Whether a bound target lives on after a scene load.
bool Survives(const Ref<Object>& r) {
  const Object* o = r.get();
  if (!o) return false;
  if (auto* so = dynamic_cast<const SceneObject*>(o)) return so->persistent() && !so->destroying();
  if (auto* c = dynamic_cast<const Component*>(o))
    return c->gameObject().persistent() && !c->gameObject().destroying();
  return true;  // not a scene thing
}

void KillNode(TweenNode& n, bool complete) {
  if (Ended(n) || (complete && n.ending)) return;  // already on its way to its completion
  if (complete && TargetsAlive(n)) {
    Seek(n, n.Length());
    if (n.finished) return;
  }
  n.killed = true;
}

class TweenSystem : public EngineSystem {
 public:
  static TweenSystem& Get() {
    static TweenSystem* s = new TweenSystem;  // never destroyed: the engine keeps a pointer to it
    if (!s->registered_) {
      Engine::Get().AddSystem(s);
      s->registered_ = true;
    }
    return *s;
  }

  std::shared_ptr<TweenNode> Add(bool isSequence) {
    auto n = std::make_shared<TweenNode>();
    n->isSequence = isSequence;
    n->createdFrame = Time::frameCount;
    if (isSequence) n->ease = Ease::Linear;
    running_.push_back(n);
    return n;
  }

  int KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    int count = 0;
    for (size_t i = 0; i < running_.size(); ++i) {
      auto n = running_[i];  // completions may add tweens
      if (Ended(*n) || n->nested || !n->bound || n->target.get() != target) continue;
      KillNode(*n, complete);
      ++count;
    }
    return count;
  }

  void Tweens() override {
    long frame = Time::frameCount;
    // Under a cover nothing moves; a real-time tween keeps its time and catches up once back.
    const bool covered = Engine::Get().covered();
    for (size_t i = 0; i < running_.size(); ++i) {
      auto n = running_[i];  // callbacks may add tweens, so no reference into the list
      if (Ended(*n) || n->nested || n->createdFrame == frame) continue;
      if (!TargetsAlive(*n)) {
        n->killed = true;
        continue;
      }
      if (covered) {
        if (n->realTime) n->heldRealTime += Time::unscaledDeltaTime;
        continue;
      }
      double dt = n->realTime ? Time::unscaledDeltaTime + std::exchange(n->heldRealTime, 0.0) : Time::deltaTime;
      Seek(*n, n->position + dt);
    }
    Prune();
  }

  void SceneUnloaded() override {
    for (auto& n : running_) {
      // Only tweens bound to what outlives the load go on; unbound ones end with the scene.
      bool bound = false, survives = true;
      ForEachBinding(*n, [&](const Ref<Object>& t) {
        bound = true;
        survives = survives && Survives(t);
      });
      if (!bound || !survives) n->killed = true;
    }
    Prune();
  }

  void Reset() override {
    for (auto& n : running_) n->killed = true;
    Prune();
  }

 private:
  // Drops what has ended or gone into a sequence; an ended tween lets go of its callbacks and so
  // of whatever they hold (a callback may hold the tween's own handle). Not while a tween step is
  // under way: that one's callback may be running, and the frame's step prunes when it is done.
  void Prune() {
    if (seeking > 0) return;
    std::erase_if(running_, [](const auto& n) {
      if (Ended(*n)) Release(*n);
      return Ended(*n) || n->nested;
    });
  }
  static void Release(TweenNode& n) {
    n.onComplete = nullptr;
    n.apply = nullptr;
    for (auto& it : n.items) {
      it.callback = nullptr;
      if (it.tween) Release(*it.tween);
    }
  }

  std::vector<std::shared_ptr<TweenNode>> running_;
  bool registered_ = false;
};

float ValidSeconds(float s, const char* what) {
  if (std::isfinite(s) && s >= 0) return s;
  Log::Error(std::string(what) + " must be a number of seconds, 0 or more; got " + std::to_string(s) +
             ", using 0.");
  return 0;
}

// Whether a tween can still be laid out (delay, time mode, items).
bool Editable(const TweenNode& n, const char* what) {
  if (!n.moved && !n.nested && !Ended(n)) return true;
  Log::Error(std::string("Tween: ") + what + " ignored, the tween has already " +
             (n.nested ? "gone into a sequence." : n.moved ? "started." : "ended."));
  return false;
}

template <class T>
void Bind(TweenNode& n, T* target) {
  n.target = Ref<Object>(static_cast<Object*>(target));
  n.bound = true;
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

struct TweenAccess {
  static TweenRef Make(std::shared_ptr<TweenNode> n) { return TweenRef(std::move(n)); }
  static Sequence MakeSequence(std::shared_ptr<TweenNode> n) { return Sequence(std::move(n)); }
  static const std::shared_ptr<TweenNode>& Node(const TweenRef& r) { return r.node_; }
};

namespace {
// A tween of a value read by `get` and written by `set`, bound to `target` when one is given.
template <class V, class Get, class Set>
TweenRef ValueTween(const char* what, Object* target, Get get, Set set, V end, float duration) {
  if (!Finite(end)) {
    Log::Error(std::string(what) + ": the end value is not a finite number; no tween started.");
    return {};
  }
  auto n = TweenSystem::Get().Add(false);
  n->duration = ValidSeconds(duration, "Tween duration");
  n->apply = [get = std::move(get), set = std::move(set), end, from = V{}, have = false](float e) mutable {
    if (!have) {  // the start value is read when the tween starts moving
      from = get();
      have = true;
    }
    set(e >= 1 ? end : from + (end - from) * e);
  };
  if (target) Bind(*n, target);
  return TweenAccess::Make(n);
}
}  // namespace

// ---- handles ----

bool TweenRef::IsActive() const {
  for (const TweenNode* n = node_.get(); n;) {
    if (Ended(*n) || !TargetsAlive(*n)) return false;
    if (!n->nested) return true;
    n = n->parent.lock().get();  // a sequence whose handles are all gone has ended
  }
  return false;
}

bool TweenRef::IsComplete() const { return node_ && node_->finished; }

void TweenRef::Kill(bool complete) {
  if (!node_) return;
  if (node_->nested) {
    if (!Ended(*node_)) Log::Warning("Tween: a tween inside a sequence ends with its sequence; kill that instead.");
    return;
  }
  KillNode(*node_, complete);
}

TweenRef& TweenRef::SetEase(Ease e) {
  if (node_ && !node_->isSequence) node_->ease = e;
  return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
  if (node_ && Editable(*node_, "SetDelay")) node_->delay = ValidSeconds(seconds, "Tween delay");
  return *this;
}

TweenRef& TweenRef::SetUpdate(bool realTime) {
  if (node_ && Editable(*node_, "SetUpdate")) node_->realTime = realTime;
  return *this;
}

TweenRef& TweenRef::SetTarget(Object* target) {
  if (!node_) return *this;
  if (target)
    Bind(*node_, target);
  else {
    node_->target.reset();
    node_->bound = false;
  }
  return *this;
}

TweenRef& TweenRef::OnComplete(std::function<void()> fn) {
  if (node_) node_->onComplete = std::move(fn);
  return *this;
}

// ---- sequences ----

namespace {
bool Insertable(TweenNode& seq, const TweenRef& t, const char* what) {
  auto& child = TweenAccess::Node(t);
  if (!Editable(seq, what)) return false;
  const char* why = !child                          ? "an empty handle"
                    : child.get() == &seq           ? "the sequence itself"
                    : child->nested                 ? "a tween that is already in a sequence"
                    : child->moved || Ended(*child) ? "a tween that has already started or ended"
                                                    : nullptr;
  if (!why) return true;
  Log::Error(std::string("Sequence: ") + what + " of " + why + " ignored.");
  return false;
}

void Adopt(TweenNode& seq, const std::shared_ptr<TweenNode>& seqPtr, const std::shared_ptr<TweenNode>& child,
           double at) {
  child->nested = true;
  child->parent = seqPtr;
  seq.items.push_back({at, child, {}, false});
  seq.cursor = std::max(seq.cursor, at + child->Length());
}
}  // namespace

Sequence& Sequence::Append(const TweenRef& t) {
  if (!node_ || !Insertable(*node_, t, "Append")) return *this;
  node_->lastAppendAt = node_->cursor;
  Adopt(*node_, node_, TweenAccess::Node(t), node_->cursor);
  return *this;
}

Sequence& Sequence::Join(const TweenRef& t) {
  if (!node_ || !Insertable(*node_, t, "Join")) return *this;
  Adopt(*node_, node_, TweenAccess::Node(t), node_->lastAppendAt);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (node_ && Editable(*node_, "AppendInterval")) node_->cursor += ValidSeconds(seconds, "Sequence interval");
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (node_ && Editable(*node_, "AppendCallback")) node_->items.push_back({node_->cursor, nullptr, std::move(fn), false});
  return *this;
}

// ---- starting tweens ----

namespace Tweens {
TweenRef To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  if (!getter || !setter) {
    Log::Error("Tweens::To needs a getter and a setter; no tween started.");
    return {};
  }
  return ValueTween<float>("Tweens::To", nullptr, std::move(getter), std::move(setter), end, duration);
}

TweenRef Move(Transform& t, Vector3 end, float duration) {
  Ref<Transform> r(&t);
  return ValueTween<Vector3>("Tweens::Move", &t, [r] { return r ? r->position() : Vector3{}; },
                             [r](Vector3 v) { if (r) r->SetPosition(v); }, end, duration);
}

TweenRef LocalMove(Transform& t, Vector3 end, float duration) {
  Ref<Transform> r(&t);
  return ValueTween<Vector3>("Tweens::LocalMove", &t, [r] { return r ? r->localPosition() : Vector3{}; },
                             [r](Vector3 v) { if (r) r->SetLocalPosition(v); }, end, duration);
}

TweenRef AnchorPos(RectTransform& rt, Vector2 end, float duration) {
  Ref<RectTransform> r(&rt);
  return ValueTween<Vector2>("Tweens::AnchorPos", &rt, [r] { return r ? r->anchoredPosition : Vector2{}; },
                             [r](Vector2 v) { if (r) r->anchoredPosition = v; }, end, duration);
}

TweenRef AnchorPosY(RectTransform& rt, float endY, float duration) {
  Ref<RectTransform> r(&rt);
  return ValueTween<float>("Tweens::AnchorPosY", &rt, [r] { return r ? r->anchoredPosition.y : 0.f; },
                           [r](float y) { if (r) r->anchoredPosition.y = y; }, endY, duration);
}

TweenRef Fade(CanvasGroup& g, float endAlpha, float duration) {
  Ref<CanvasGroup> r(&g);
  return ValueTween<float>("Tweens::Fade", &g, [r] { return r ? r->alpha : 0.f; },
                           [r](float a) { if (r) r->alpha = a; }, endAlpha, duration);
}

TweenRef Fill(Image& image, float endFill, float duration) {
  Ref<Image> r(&image);
  return ValueTween<float>("Tweens::Fill", &image, [r] { return r ? r->fillAmount() : 0.f; },
                           [r](float f) { if (r) r->SetFillAmount(f); }, endFill, duration);
}

TweenRef DelayedCall(float seconds, std::function<void()> fn, bool realTime) {
  if (!fn) {
    Log::Error("Tweens::DelayedCall needs a function; nothing scheduled.");
    return {};
  }
  auto n = TweenSystem::Get().Add(false);
  n->duration = ValidSeconds(seconds, "Delayed call time");
  n->ease = Ease::Linear;
  n->realTime = realTime;
  n->apply = [fn = std::move(fn)](float e) {
    if (e >= 1) fn();
  };
  return TweenAccess::Make(n);
}

Sequence NewSequence() { return TweenAccess::MakeSequence(TweenSystem::Get().Add(true)); }

int Kill(const Object* target, bool complete) { return TweenSystem::Get().KillTarget(target, complete); }
}  // namespace Tweens
