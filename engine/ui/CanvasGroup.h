#pragma once
// Opacity and input switches for a whole branch of the interface. The groups on an object and
// on its ancestors combine: alphas multiply, interactable and blocksRaycasts hold only when every
// group says so. A group that blocks no raycasts lets pointer hits fall through to what lies
// below it; a group that is not interactable makes every button in it refuse presses.
#include "engine/core/Component.h"

class SceneObject;

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  // The combined values for an object (its own groups and its ancestors').
  static float EffectiveAlpha(const SceneObject& o);
  static bool Interactable(const SceneObject& o);
  static bool BlocksRaycasts(const SceneObject& o);
};
