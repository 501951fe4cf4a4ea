#pragma once
// A shop zone: a trigger area that starts the shop's fill bar while the character stands in it.
#include "engine/core/Behaviour.h"

class InteractPlayer : public Behaviour {
 public:
  // Shop Index (which shop this trigger opens): 0 the egg shop, 3 the animal camp.
  int shopIndex = 0;

  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerExit2D(Collider2D& other) override;
};
