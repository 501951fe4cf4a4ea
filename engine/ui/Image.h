#pragma once
// A picture of an interface element: a named sprite (or a plain rectangle without one),
// stretched over its RectTransform and tinted by `color`. A filled image shows only the part
// given by its fill amount, from the left (Horizontal) or clockwise from the top (Radial).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Color.h"

enum class FillMethod { None, Horizontal, Radial };

class Image : public Behaviour {
 public:
  std::string sprite;  // a sprite name; empty draws a plain rectangle in `color`
  Color color = Color::white();
  FillMethod fillMethod = FillMethod::None;
  bool raycastTarget = true;  // catches pointer hits, so what lies below gets none

  float fillAmount() const { return fillAmount_; }
  // Kept within 0..1; a value that is not a number counts as 0.
  void SetFillAmount(float f);

 private:
  float fillAmount_ = 1;
};
