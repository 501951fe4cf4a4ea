#pragma once
// On every animal: tells the roster when the character walks into or out of the animal's
// trigger area, which selects the animal.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class AnimalPrefabController;
class Collider2D;

class AnimalPrefab : public Behaviour {
 public:
  void Start() override;
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerExit2D(Collider2D& other) override;

 private:
  Ref<AnimalPrefabController> controller;
};
