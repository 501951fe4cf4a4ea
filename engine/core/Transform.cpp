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
  Vector3 c0 = M.column(0), c1 = M.column(1), c2 = M.column(2);
  float det = c0.x * c1.y - c1.x * c0.y;
  float sx = std::sqrt(c0.x * c0.x + c0.y * c0.y);
  if (det < 0) sx = -sx;
  float angle = 0;
  if (std::fabs(sx) > 1e-8f) angle = std::atan2(c0.y / sx, c0.x / sx);
  float sy = -std::sin(angle) * c1.x + std::cos(angle) * c1.y;
  float sz = c2.magnitude();
  return {M.column(3), angle * Mathf::Rad2Deg, {sx, sy, sz}};
}
}  // namespace

Transform::~Transform() {
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }
  for (Transform* c : children_) {
    c->parent_ = nullptr;
    c->gameObject().RefreshActive();
  }
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

Quaternion Transform::rotation() const {
  if (!parent_) return localRotation_;
  return Quaternion::Euler(0, 0, Decompose(localToWorldMatrix()).angle);
}

void Transform::SetRotation(Quaternion q) {
  if (!parent_) {
    localRotation_ = q;
    return;
  }
  Matrix4x4 pw = parent_->localToWorldMatrix();
  Vector3 c0 = pw.column(0), c1 = pw.column(1);
  float det = c0.x * c1.y - c1.x * c0.y;
  if (det >= 0) {
    localRotation_ = Quaternion::Inverse(parent_->rotation()) * q;
  } else {
    // Under a mirror the child's turn reads backwards.
    float parentAngle = Decompose(pw).angle;
    float target = q.eulerAngles().z;
    localRotation_ = Quaternion::Euler(0, 0, parentAngle - target);
  }
}

Vector3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  return Decompose(localToWorldMatrix()).scale;
}

void Transform::SetWorldMatrixKeepingParent(const Matrix4x4& world) {
  Matrix4x4 local = parent_ ? parent_->worldToLocalMatrix() * world : world;
  Placement2D d = Decompose(local);
  localPosition_ = d.position;
  localRotation_ = Quaternion::Euler(0, 0, d.angle);
  localScale_ = d.scale;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  if (p && p->IsChildOf(this)) return;  // would make a cycle
  Matrix4x4 world = localToWorldMatrix();
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  gameObject().RefreshActive();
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
    if (Transform* r = c->Find(path.substr(slash + 1))) return r;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform* t) const {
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
