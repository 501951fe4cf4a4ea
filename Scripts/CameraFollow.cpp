/*
 * Moves the camera a clamped fraction of its gap to target plus offset each frame.
 */
#include "Scripts/CameraFollow.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void CameraFollow::Start() {
  if (!target) return;
  if (offset.sqrMagnitude() < 9.99999944e-11f) offset = transform().position() - target->position();
}

void CameraFollow::LateUpdate() {
  if (!target) return;
  const Vector3 desired = target->position() + offset;
  // At speed 10, a 0.02 s frame closes 0.2 of the gap; the clamp prevents overshoot.
  const float f = Mathf::Clamp01(smoothSpeed * Time::deltaTime);
  const Vector3 at = transform().position();
  transform().SetPosition(at + (desired - at) * f);
}
