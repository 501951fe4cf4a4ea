/*
 * Passes a collider's life and shape edits on to the physics world. Enabling registers it and
 * disabling takes it out; a setter stores its value and then reports the change. Unusable values
 * are logged and dropped, and an unchanged value causes no rebuild.
 */
#include "engine/physics/Collider2D.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

using physics_detail::World;

Collider2D::~Collider2D() {
  // The world's node points back at this collider, so it must go before the memory does.
  if (node_) World::Get().Remove(*this);
}

void Collider2D::OnEnable() { World::Get().Add(*this); }
void Collider2D::OnDisable() { World::Get().Remove(*this); }

void Collider2D::SetIsTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  ShapeChanged();
}

void Collider2D::SetOffset(Vector2 o) {
  if (!std::isfinite(o.x) || !std::isfinite(o.y)) {
    Log::Error("Collider2D on '" + gameObject().name + "': the offset must be finite; it stays as it was.");
    return;
  }
  if (o == offset_) return;
  offset_ = o;
  ShapeChanged();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    for (Rigidbody2D* rb : t->gameObject().GetComponents<Rigidbody2D>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

void Collider2D::ShapeChanged() {
  // Without a node there is nothing to rebuild: the stored values are read when the collider is
  // next enabled and built.
  if (node_) World::Get().ShapeChanged(*this);
}

bool Collider2D::ValidSize(float v, const char* what) const {
  if (std::isfinite(v) && v >= 0) return true;
  Log::Error(std::string("Collider2D on '") + gameObject().name + "': the " + what +
             " must be a finite number of at least 0; it stays as it was.");
  return false;
}

void CircleCollider2D::SetRadius(float r) {
  if (!ValidSize(r, "radius") || r == radius_) return;
  radius_ = r;
  ShapeChanged();
}

void BoxCollider2D::SetSize(Vector2 s) {
  if (!ValidSize(s.x, "width") || !ValidSize(s.y, "height") || s == size_) return;
  size_ = s;
  ShapeChanged();
}
