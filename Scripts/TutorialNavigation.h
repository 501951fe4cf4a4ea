#pragma once
// The first-play arrow that turns towards the egg shop and bobs, until the character has once
// walked in there; then "TutorialShown" is stored for good.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class SceneObject;

class TutorialNavigation : public Behaviour {
 public:
  Ref<SceneObject> target;  // what the arrow points at
  Ref<SceneObject> arrow;   // drawn pointing up at rotation 0
  float floatSpeed = 3;     // radians per second
  float floatHeight = 0.3f;

  // Ends the tutorial, once.
  void CompleteTutorial();

  void Start() override;
  void Update() override;

 private:
  bool isActive = true;
  float floatTimer = 0;
  Vector3 originalLocalPosition;
};
