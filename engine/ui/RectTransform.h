#pragma once
// Placement of an interface element inside its parent's rectangle. The anchors are fractions of
// the parent rectangle (equal anchors pin the element to one point, different ones stretch it);
// the pivot is the fraction of the element's own rectangle that sits at the anchor point plus
// anchoredPosition; sizeDelta is the size beyond the anchors' span (the plain size when the
// anchors are equal). All in canvas units (see Canvas.h). The object's Transform does not move
// or scale interface elements.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Min edges inside, max edges outside, so neighbouring rectangles never share a point.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{};
  Vector2 sizeDelta{100, 100};

  // The element's rectangle on the canvas. The parent rectangle is that of the nearest ancestor
  // with a RectTransform, or of the canvas above; an object that carries the Canvas itself
  // covers the whole canvas. Without a canvas above, a 540 x 960 screen is assumed.
  Rect ScreenRect() const;
};

class SceneObject;
// Gives `o` a RectTransform spanning its parent from anchorMin to anchorMax, at `pos`, `size`
// beyond that span (the plain size when the anchors are equal).
RectTransform* PlaceRect(SceneObject& o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size);
// Stretched over the whole parent.
inline RectTransform* FillRect(SceneObject& o) { return PlaceRect(o, {0, 0}, {1, 1}, {0, 0}, {0, 0}); }
