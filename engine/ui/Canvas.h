#pragma once
// The root of a screen interface. Interface coordinates are canvas units with (0, 0) at the
// bottom-left corner of the screen and y up, over the reference resolution (540 x 960, portrait);
// the window scales canvas units to its pixels. Canvases are drawn in rising sortingOrder, equal
// orders in the order their objects were created; a canvas below another canvas is simply part
// of that one's hierarchy.
#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Canvas : public Component {
 public:
  Canvas();
  ~Canvas() override;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Vector2 referenceResolution{540, 960};
  int sortingOrder = 0;

  // Every canvas there is, in the order they were made: the interface is found without a
  // look at every object of the world.
  static const std::vector<Canvas*>& All();

 private:
  size_t index_ = 0;
};
