/*
 * Derives world placement by walking up the parent chain on each call, and turns world values back
 * into local ones when they are set. Parent and child links are kept in step on both sides. Writes
 * put the transform on its watch's list, with listedAt_ remembering the slot, so that it appears
 * there once until TakeWritten empties the list.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace {
struct Placement2D {
  Vector3 position;
  float angle;  // degrees about z
  Vector3 scale;
};

// Splits an affine matrix into position, a z rotation and scale; a mirror goes into scale.x.
Placement2D Decompose(const Matrix4x4& M) {
  const Split2D s = SplitPlane(M.m[0], M.m[1], M.m[4], M.m[5]);
  return {M.column(3), s.angle * Mathf::Rad2Deg, {s.sx, s.sy, M.column(2).magnitude()}};
}
}  // namespace

TransformWatch::~TransformWatch() {
  for (Transform* t : written_)
    if (t) t->listedAt_ = Transform::kUnlisted;
}

void TransformWatch::Watch(Transform& t) { t.watch_ = this; }

void TransformWatch::Unwatch(Transform& t) {
  if (t.watch_ != this) return;
  // The slot is nulled, not erased, because the others' listedAt_ are indices that would shift.
  if (t.listedAt_ != Transform::kUnlisted) written_[t.listedAt_] = nullptr;
  t.listedAt_ = Transform::kUnlisted;
  t.watch_ = nullptr;
}

void TransformWatch::TakeWritten(std::vector<Transform*>& out) {
  out.clear();
  out.swap(written_);
  std::erase(out, nullptr);
  // Clearing the index lets the next write list the transform again.
  for (Transform* t : out) t->listedAt_ = Transform::kUnlisted;
}

void Transform::List() {
  listedAt_ = uint32_t(watch_->written_.size());
  watch_->written_.push_back(this);
}

Transform::~Transform() {
  if (watch_) watch_->Unwatch(*this);
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }
  for (Transform* c : children_) {
    // The link goes first, so that RefreshActive treats the child as a root and does not ask the
    // dying parent. Its local values stay, so its world placement may jump.
    c->parent_ = nullptr;
    c->gameObject().RefreshActive();
    c->Written();
  }
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const {
  if (!parent_) return localRotation_;
  return Quaternion::Euler(0, 0, Decompose(localToWorldMatrix()).angle);
}

void Transform::SetRotation(Quaternion q) {
  if (!parent_) {
    SetLocalRotation(q);
    return;
  }
  Matrix4x4 pw = parent_->localToWorldMatrix();
  Vector3 c0 = pw.column(0), c1 = pw.column(1);
  // The sign of the xy determinant tells whether the parent chain mirrors: below zero it does.
  float det = c0.x * c1.y - c1.x * c0.y;
  if (det >= 0) {
    localRotation_ = Quaternion::Inverse(parent_->rotation()) * q;
  } else {
    // Under a mirror the child's turn reads backwards.
    float parentAngle = Decompose(pw).angle;
    float target = q.eulerAngles().z;
    // With the mirror in x, world angle = parent angle - local angle. For a parent at 30 and a
    // target of 50 the local angle is -20, and 30 - (-20) gives 50.
    localRotation_ = Quaternion::Euler(0, 0, parentAngle - target);
  }
  Written();
}

Vector3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  return Decompose(localToWorldMatrix()).scale;
}

void Transform::SetWorldMatrixKeepingParent(const Matrix4x4& world) {
  Matrix4x4 local = parent_ ? parent_->worldToLocalMatrix() * world : world;
  // Only position, z angle and scale are kept; a shear, as from a turned child under an unevenly
  // scaled parent, has nowhere to go.
  Placement2D d = Decompose(local);
  localPosition_ = d.position;
  localRotation_ = Quaternion::Euler(0, 0, d.angle);
  localScale_ = d.scale;
  Written();
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  if (p && p->IsChildOf(this)) return;  // would make a cycle
  // Taken before the links change, since afterwards the matrix would be worked out under the new
  // parent.
  Matrix4x4 world = localToWorldMatrix();
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  gameObject().RefreshActive();
  Written();
  if (worldPositionStays) SetWorldMatrixKeepingParent(world);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::Find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->name() != head) continue;
    if (slash == std::string::npos) return c;
    // Siblings may share a name, so a miss goes on to the next: "a/b" finds b under a second "a"
    // when the first has none.
    if (Transform* r = c->Find(path.substr(slash + 1))) return r;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform* t) const {
  // Starts at this, so a transform counts as its own child and SetParent refuses itself too.
  for (const Transform* p = this; p; p = p->parent_)
    if (p == t) return true;
  return false;
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  s.push_back(this);
}
