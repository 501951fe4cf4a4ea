/*
 * Keeps a rigidbody's settings in its own fields and passes them to the Box2D body once one
 * exists. body_ is set while enabled, but body_->body stays null until the world's next flush, so
 * both are tested before Box2D is touched. Until then, getters fall back on the stored velocity or
 * the transform.
 */
#include "engine/physics/Rigidbody2D.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

using physics_detail::World;

namespace {
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

Rigidbody2D::~Rigidbody2D() {
  if (body_) World::Get().Remove(*this);
}

void Rigidbody2D::OnEnable() { World::Get().Add(*this); }
void Rigidbody2D::OnDisable() { World::Get().Remove(*this); }

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (type == type_) return;
  // Collisions may have changed the live velocity, so it is saved first. Box2D zeroes a body
  // turned static: one moving at (3, 0) made Static, then Kinematic, gets (3, 0) back from
  // velocity_. Leaving Static skips the save, as that zero would overwrite it.
  if (body_ && body_->body && type_ != RigidbodyType2D::Static) {
    b2Vec2 v = body_->body->GetLinearVelocity();
    velocity_ = {v.x, v.y};
  }
  type_ = type;
  if (body_ && body_->body) {
    World::Get().RigidbodyChanged(*this);
    if (type != RigidbodyType2D::Static) body_->body->SetLinearVelocity({velocity_.x, velocity_.y});
  }
}

Vector2 Rigidbody2D::velocity() const {
  if (body_ && body_->body) {
    b2Vec2 v = body_->body->GetLinearVelocity();
    return {v.x, v.y};
  }
  return velocity_;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  if (!Finite(v)) {
    Log::Error("Rigidbody2D on '" + gameObject().name + "': the velocity must be finite; it stays as it was.");
    return;
  }
  velocity_ = v;
  // Box2D ignores this on a static body; velocity_ holds the value until the type changes.
  if (body_ && body_->body) body_->body->SetLinearVelocity({v.x, v.y});
}

void Rigidbody2D::SetGravityScale(float scale) {
  if (!std::isfinite(scale)) {
    Log::Error("Rigidbody2D on '" + gameObject().name + "': the gravity scale must be finite; it stays as it was.");
    return;
  }
  gravityScale_ = scale;
  if (body_) World::Get().RigidbodyChanged(*this);
}

void Rigidbody2D::SetFreezeRotation(bool on) {
  if (on == freezeRotation_) return;
  freezeRotation_ = on;
  if (body_) World::Get().RigidbodyChanged(*this);
}

Vector2 Rigidbody2D::position() const {
  if (body_ && body_->body) {
    b2Vec2 p = body_->body->GetPosition();
    return {p.x, p.y};
  }
  return Vector2(transform().position());
}

float Rigidbody2D::rotation() const {
  // Box2D doesn't wrap its angle, so two full turns read 720.
  if (body_ && body_->body) return body_->body->GetAngle() * Mathf::Rad2Deg;
  return transform().eulerAngles().z;
}

void Rigidbody2D::MovePosition(Vector2 p) {
  if (!Finite(p)) {
    Log::Error("Rigidbody2D on '" + gameObject().name + "': MovePosition needs a finite position.");
    return;
  }
  if (!body_ || type_ == RigidbodyType2D::Static) return;
  // The target waits on the Body, so this works before the Box2D body exists; a later call before
  // the step replaces it.
  body_->hasMove = true;
  body_->moveTarget.Set(p.x, p.y);
}
