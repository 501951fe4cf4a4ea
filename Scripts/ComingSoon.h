#pragma once
// A coming-soon zone: walking into it floats the shared coming-soon label of the gameplay hub up,
// holds it for a moment and fades it out. Every zone of the scene shares that one label; a zone
// entered while another zone's show runs takes the label over.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

class RectTransform;
class CanvasGroup;

class ComingSoon : public Behaviour {
 public:
  float moveUpDistance = 150;  // interface units
  float moveDuration = 0.5f;   // seconds
  float displayDuration = 0.5f;
  float fadeDuration = 0.3f;

  void Start() override;
  void OnTriggerEnter2D(Collider2D& other) override;

  // Whether this zone's own show is running (a show taken over by another zone has ended).
  bool animating() const { return isAnimating && show.IsActive(); }

 private:
  void ShowComingSoonAnimation();
  void PutBack();

  Ref<RectTransform> comingSoonRect;
  Ref<CanvasGroup> comingSoonCanvasGroup;
  Vector2 originalPosition{};
  bool isAnimating = false;
  Sequence show;
};
