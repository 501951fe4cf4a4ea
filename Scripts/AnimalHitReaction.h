#pragma once
// How an animal answers a kick: a short eased hop away with an arc and a tilt, a quick return
// to its upright rotation, and then its new place is saved with the roster.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class AnimalPrefabController;

class AnimalHitReaction : public Behaviour {
 public:
  float moveDistance = 1.2f;  // length of the hop
  float moveDuration = 0.25f;
  float height = 0.5f;        // peak of the arc
  float tiltAmount = 25;      // degrees
  float tiltSmoothness = 5;   // the tilt is complete after 1/tiltSmoothness of the hop

  // Starts a hop away along dir, unless the animal is still reacting to a kick.
  void TakeHit(Vector2 dir);
  // Ends a reaction under way at once (the animal is picked up or dropped): it stands upright
  // where it is, nothing is saved, and the next kick is taken.
  void EndReaction();

  void Start() override;

 private:
  Routine HitRoutine(Vector2 dir);

  bool isHit = false;
  RoutineHandle reaction;
  Ref<AnimalPrefabController> prefabController;
  Quaternion originalRotation;
};
