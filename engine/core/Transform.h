#pragma once
// Placement of a scene object: local position, rotation and scale under an optional parent.
// World values are derived. The world is 2D: world rotations and re-parenting work about z,
// and a mirrored (negative-scale) parent is handled by keeping the mirror in the x scale.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Transform;

// Tells a system that keeps something in step with transforms (the physics world) which of the
// transforms it watches code wrote since it last asked: their local values or their parent. It
// then looks at those instead of comparing every one. A transform has at most one watch.
class TransformWatch {
 public:
  TransformWatch() = default;
  TransformWatch(const TransformWatch&) = delete;
  TransformWatch& operator=(const TransformWatch&) = delete;
  ~TransformWatch();

  // From now on t is listed at its first write after each TakeWritten.
  void Watch(Transform& t);
  void Unwatch(Transform& t);
  // Moves the transforms written since the last call into `out` (emptied first), each once, in
  // the order of their first write; one destroyed meanwhile is left out.
  void TakeWritten(std::vector<Transform*>& out);

 private:
  friend class Transform;
  std::vector<Transform*> written_;  // null where a listed transform was destroyed or unwatched
};

class Transform : public Component {
 public:
  ~Transform() override;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Written();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    Written();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Written();
  }

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  void Translate(Vector3 d) { SetPosition(position() + d); }

  Transform* parent() const { return parent_; }
  // Keeps the world placement when worldPositionStays, else keeps the local values.
  void SetParent(Transform* p, bool worldPositionStays = true);
  int childCount() const { return int(children_.size()); }
  const std::vector<Transform*>& children() const { return children_; }
  Transform* root();
  Transform* Find(const std::string& childName) const;  // direct children, or a "a/b" path
  bool IsChildOf(const Transform* t) const;
  void SetAsLastSibling();

 private:
  friend class TransformWatch;
  static constexpr uint32_t kUnlisted = ~uint32_t(0);
  void Written() {
    if (watch_ && listedAt_ == kUnlisted) List();
  }
  void List();
  void SetWorldMatrixKeepingParent(const Matrix4x4& world);
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  TransformWatch* watch_ = nullptr;
  uint32_t listedAt_ = kUnlisted;  // in watch_->written_
};
