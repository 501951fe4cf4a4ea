#pragma once
// The root of a screen interface. Interface coordinates are canvas units with (0, 0) at the
// bottom-left corner of the screen and y up, over the reference resolution (540 x 960, portrait);
// the window scales canvas units to its pixels. Canvases are drawn in rising sortingOrder, equal
// orders in the order their objects were created; a canvas below another canvas is simply part
// of that one's hierarchy.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Canvas : public Component {
 public:
  Vector2 referenceResolution{540, 960};
  int sortingOrder = 0;
};
