#pragma once
// A 2D physics body on a scene object. Dynamic bodies move by their velocity and are pushed by
// collisions; kinematic bodies move by their velocity only; static bodies stay where their
// transform puts them. The colliders on the same object are the body's shapes. The world is
// seen from above, so gravity does nothing until gravityScale is raised from 0.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace physics_detail {
struct Body;
class World;
}  // namespace physics_detail

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D : public Behaviour {
 public:
  Rigidbody2D() { SkipFrameCalls(); }
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return type_; }
  void SetBodyType(RigidbodyType2D type);
  bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }

  // World units per second; read and written in FixedUpdate.
  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool on);

  // Where the physics world holds the body (its transform's placement before the first step).
  Vector2 position() const;
  float rotation() const;  // degrees about z
  // Reaches p by the end of the next physics step (a dynamic body may be stopped on the way by
  // what it hits); the velocity it had is kept for the steps after.
  void MovePosition(Vector2 p);

  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class physics_detail::World;
  physics_detail::Body* body_ = nullptr;  // set while enabled
  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  Vector2 velocity_{};  // kept while there is no body in the world
  float gravityScale_ = 0;
  bool freezeRotation_ = false;
};
