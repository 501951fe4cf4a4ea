#pragma once
#include "engine/core/Behaviour.h"

// Kept on the roster's object for the scene's layout; it does nothing.
class AnimalPickController : public Behaviour {
 public:
  void Start() override {}
  void Update() override {}
};
