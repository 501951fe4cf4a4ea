#pragma once
// Tweens: a value moves from where it stands when the tween starts to an end value over a
// duration, shaped by an ease (OutQuad unless set). Game code starts them from components:
//
//   fillTween = Tweens::Fill(*bar, 1, 2).SetEase(Ease::Linear).OnComplete([this] { Open(); });
//   if (fillTween.IsActive()) fillTween.Kill();
//
// Timing. A tween starts moving in the frame after the one that created it and runs in the
// frame's tween step on game time (Time::deltaTime, standing still at time scale 0), or on real
// time after SetUpdate(true). A delay comes first; the start value is read when the delay is
// over. The end value is written exactly in the first frame in which the elapsed time reaches
// delay + duration, and OnComplete runs right after it.
//
// Ending. Kill() stops a tween where it stands and never runs its completion; Kill(true) jumps
// to the end, writes the end value and runs the completion. A tween bound to a target (the
// Transform, RectTransform, CanvasGroup or Image it moves, or what SetTarget names) stops
// silently once that target is destroyed. A scene load stops, silently, every tween but those
// bound to objects that survive the load: a tween bound to nothing (a DelayedCall, a To without
// SetTarget) ends with the scene; bind one to a persistent object to keep it across loads.
//
// Handles. TweenRef and Sequence are small shared handles; they stay safe to test, set up or kill
// after their tween ended, and an empty handle does nothing. Setting up (delay, time mode, items
// of a sequence) is for before the tween's first frame; eases, targets and completions may be
// set at any time. Callbacks may start and kill tweens, the running one included.
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

class Object;
class Transform;
class RectTransform;
class CanvasGroup;
class Image;
struct TweenNode;

class TweenRef {
 public:
  TweenRef() = default;
  // Whether the handle refers to a tween at all (ended or not).
  explicit operator bool() const { return bool(node_); }
  // Waiting for its delay or running: not completed, not killed, its target (if bound) alive,
  // and, inside a sequence, that sequence still active.
  bool IsActive() const;
  // Ran to its end (Kill(true) included).
  bool IsComplete() const;
  // Tweens inside a sequence belong to it: kill the sequence instead.
  void Kill(bool complete = false);

  TweenRef& SetEase(Ease e);  // a sequence runs its items on its own clock and has no ease
  TweenRef& SetDelay(float seconds);
  TweenRef& SetUpdate(bool realTime);
  TweenRef& SetTarget(Object* target);  // nullptr unbinds
  TweenRef& OnComplete(std::function<void()> fn);

 protected:
  friend class Sequence;
  friend struct TweenAccess;
  explicit TweenRef(std::shared_ptr<TweenNode> n) : node_(std::move(n)) {}
  std::shared_ptr<TweenNode> node_;
};

// Tweens and callbacks laid out on one timeline, run as one tween. Append puts an item at the
// current end, Join runs an item together with the last appended one, AppendInterval waits,
// AppendCallback calls at the current end. Items run in timeline order, also when one long frame
// passes several of them. An appended tween belongs to the sequence from then on: it no longer
// runs by itself, its own delay counts inside its slot and its completion runs when it ends.
class Sequence : public TweenRef {
 public:
  Sequence() = default;  // an empty handle; Tweens::NewSequence() makes a sequence
  Sequence& Append(const TweenRef& t);
  Sequence& Join(const TweenRef& t);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);

  Sequence& SetDelay(float seconds) { TweenRef::SetDelay(seconds); return *this; }
  Sequence& SetUpdate(bool realTime) { TweenRef::SetUpdate(realTime); return *this; }
  Sequence& SetTarget(Object* target) { TweenRef::SetTarget(target); return *this; }
  Sequence& OnComplete(std::function<void()> fn) { TweenRef::OnComplete(std::move(fn)); return *this; }

 private:
  friend struct TweenAccess;
  using TweenRef::TweenRef;
};

namespace Tweens {
// A float through a getter and a setter; bound to nothing until SetTarget.
TweenRef To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
TweenRef Move(Transform& t, Vector3 end, float duration);       // world position
TweenRef LocalMove(Transform& t, Vector3 end, float duration);  // local position
TweenRef AnchorPos(RectTransform& r, Vector2 end, float duration);
TweenRef AnchorPosY(RectTransform& r, float endY, float duration);  // x is left as it is
TweenRef Fade(CanvasGroup& g, float endAlpha, float duration);
TweenRef Fill(Image& image, float endFill, float duration);
// Calls fn once `seconds` of game (or real) time have passed; bound to nothing until SetTarget.
TweenRef DelayedCall(float seconds, std::function<void()> fn, bool realTime = false);
Sequence NewSequence();
// Kills every running tween bound to this target (not the ones inside sequences); returns how
// many.
int Kill(const Object* target, bool complete = false);
}  // namespace Tweens
