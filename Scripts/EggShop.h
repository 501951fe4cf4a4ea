#pragma once
// The egg shop's trigger area: the character walking in completes the tutorial.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class TutorialNavigation;

class EggShop : public Behaviour {
 public:
  Ref<TutorialNavigation> tutorialArrow;

  void OnTriggerEnter2D(Collider2D& other) override;
};
