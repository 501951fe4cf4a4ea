#pragma once
// Eases the camera after its target once everything has moved for the frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class Transform;

class CameraFollow : public Behaviour {
 public:
  Ref<Transform> target;
  float smoothSpeed = 10;  // fraction of the gap closed per second of frame time, at most all of it
  Vector3 offset;          // from the target; left at zero, the scene's placement gives it

  void Start() override;
  void LateUpdate() override;
};
