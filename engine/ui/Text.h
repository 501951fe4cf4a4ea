#pragma once
// A text label of an interface element, drawn inside its RectTransform.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Color.h"

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Behaviour {
 public:
  std::string text;
  int fontSize = 28;  // canvas units
  Color color = Color::black();
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool raycastTarget = false;  // labels let pointer hits through unless asked to catch them
};
