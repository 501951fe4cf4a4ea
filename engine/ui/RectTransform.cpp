/*
 * Works out rectangles on demand: ScreenRect asks ParentRect, which calls ScreenRect on the
 * nearest ancestor that has one, until a canvas or the default size ends the recursion. Nothing is
 * cached, so a moved ancestor counts at the next call.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace {
Rect CanvasRect(const Canvas& c) { return {0, 0, c.referenceResolution.x, c.referenceResolution.y}; }

Rect ParentRect(const Transform& t) {
  for (const Transform* p = t.parent(); p; p = p->parent()) {
    if (auto* r = p->gameObject().GetComponent<RectTransform>()) return r->ScreenRect();
    if (auto* c = p->gameObject().GetComponent<Canvas>()) return CanvasRect(*c);
  }
  return {0, 0, 540, 960};
}
}  // namespace

Rect RectTransform::ScreenRect() const {
  if (auto* c = GetComponent<Canvas>()) return CanvasRect(*c);
  Rect parent = ParentRect(transform());
  Vector2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
  Vector2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
  // With a 540 x 960 parent and default fields, lo and hi are both (270, 480), the size is 100 x
  // 100 and the result starts at (220, 430).
  Vector2 size = hi - lo + sizeDelta;
  Vector2 anchorPoint{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
  Vector2 pivotPoint = anchorPoint + anchoredPosition;
  return {pivotPoint.x - size.x * pivot.x, pivotPoint.y - size.y * pivot.y, size.x, size.y};
}

RectTransform* PlaceRect(SceneObject& o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
  auto* r = o.AddComponent<RectTransform>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}
