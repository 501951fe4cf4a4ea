#pragma once
// 2D collision shapes. A collider belongs to the Rigidbody2D on its own object; an object with
// colliders and no enabled rigidbody is a static body, moved wherever its transform is put.
// Colliders on objects below a rigidbody ride along with it and never meet that rigidbody's
// other colliders. Sizes and offsets follow the object's world scale (a mirrored object mirrors
// its offsets). A trigger collider does not push anything: when it starts or stops overlapping
// another collider (trigger or not, moved by physics or by code), OnTriggerEnter2D or
// OnTriggerExit2D reaches the enabled behaviours of both objects, once per pair, after the
// physics step. A pair needs a rigidbody on at least one side (on its object or above it): two
// static colliders never report to each other, even when code moves one into the other.
// Switching a collider or its object off, or destroying it, ends its contacts without exit
// calls.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

class Rigidbody2D;

namespace physics_detail {
struct Node;
class World;
}  // namespace physics_detail

class Collider2D : public Behaviour {
 public:
  ~Collider2D() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool on);
  Vector2 offset() const { return offset_; }
  void SetOffset(Vector2 o);
  // The enabled rigidbody on this object or, failing that, on the nearest parent that has one.
  Rigidbody2D* attachedRigidbody() const;

  void OnEnable() final;
  void OnDisable() final;

 protected:
  Collider2D() { SkipFrameCalls(); }
  void ShapeChanged();  // the world rebuilds the shape before its next use
  bool ValidSize(float v, const char* what) const;

 private:
  friend class physics_detail::World;
  physics_detail::Node* node_ = nullptr;  // set while enabled
  Vector2 offset_{};
  bool isTrigger_ = false;
};

class CircleCollider2D final : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);  // scaled by the larger of the object's world x and y scale

 private:
  float radius_ = 0.5f;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vector2 size() const { return size_; }
  void SetSize(Vector2 s);

 private:
  Vector2 size_{1, 1};
};
