#pragma once
// Plays a footstep when the character's running animation puts a foot down.
#include "engine/core/Behaviour.h"

class PlayerFootstepSound : public Behaviour {
 public:
  // Called by animation events.
  void PlayPlayerFootstepSound();

  void Awake() override;
};
