/*
 * Turns the interface into draw list entries. Install registers Fill as an overlay source; Fill
 * then takes each object of UI::DrawOrder, finds its image and text, computes a pixel rectangle
 * and a tint, and passes them to DrawImage and DrawText. The only state kept between frames is the
 * registration id.
 */
#include "engine/ui/UiDraw.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/internal/DrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace {
// Zero means not installed.
int sourceId = 0;

struct Scale {
  float x = 1, y = 1;
  ScreenRect Of(const Rect& r) const { return {r.x * x, r.y * y, r.width * x, r.height * y}; }
};

Scale ScaleFor(const SceneObject& o, const DrawList& list) {
  Vector2 ref{540, 960};
  if (auto* c = o.GetComponentInParent<Canvas>()) ref = c->referenceResolution;
  // A zero, negative or NaN reference size would spoil the division, so such a canvas collapses to
  // nothing instead.
  if (!(ref.x > 0 && ref.y > 0)) return {0, 0};
  // The axes scale separately: a 1080 x 960 frame over 540 x 960 units gives 2 and 1.
  return {float(list.width()) / ref.x, float(list.height()) / ref.y};
}

DrawList::HAlign HAlignOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft: case TextAnchor::MiddleLeft: case TextAnchor::LowerLeft: return DrawList::HAlign::Left;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return DrawList::HAlign::Right;
    default: return DrawList::HAlign::Center;
  }
}

DrawList::VAlign VAlignOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft: case TextAnchor::UpperCenter: case TextAnchor::UpperRight: return DrawList::VAlign::Top;
    case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight: return DrawList::VAlign::Bottom;
    default: return DrawList::VAlign::Middle;
  }
}

void DrawImage(const Image& img, ScreenRect r, Color tint, DrawList& list) {
  Color c = img.color * tint;
  // Written as a negated test so that a NaN alpha is skipped as well.
  if (!(c.a > 0)) return;
  float fill = 1;
  DrawList::Fill how = DrawList::Fill::Horizontal;
  if (img.fillMethod != FillMethod::None) {
    fill = img.fillAmount();
    if (img.fillMethod == FillMethod::Radial) how = DrawList::Fill::Radial;
  }
  list.SpriteRect(r, img.sprite.empty() ? nullptr : SpriteRegistry::Get(img.sprite), c, fill, how);
}

void DrawText(const Text& t, ScreenRect r, Color tint, float scale, DrawList& list) {
  Color c = t.color * tint;
  if (!(c.a > 0) || t.text.empty() || t.fontSize <= 0) return;
  list.Text(r, t.text, float(t.fontSize) * scale, c, HAlignOf(t.alignment), VAlignOf(t.alignment), true);
}
}  // namespace

namespace UiDraw {
void Install() {
  if (!sourceId) sourceId = ScreenOverlays::Add(Fill);
}

void Uninstall() {
  if (sourceId) ScreenOverlays::Remove(sourceId);
  sourceId = 0;
}

bool installed() { return sourceId != 0; }

void Fill(DrawList& list) {
  for (SceneObject* o : UI::DrawOrder()) {
    auto* rect = o->GetComponent<RectTransform>();
    if (!rect) continue;
    const Image* image = nullptr;
    const Text* text = nullptr;
    for (auto& c : o->components()) {
      // The first enabled component of each kind wins; disabled ones are passed over.
      if (!image)
        if (auto* i = dynamic_cast<const Image*>(c.get()); i && i->enabled()) image = i;
      if (!text)
        if (auto* t = dynamic_cast<const Text*>(c.get()); t && t->enabled()) text = t;
    }
    if (!image && !text) continue;
    float alpha = CanvasGroup::EffectiveAlpha(*o);
    if (!(alpha > 0)) continue;
    Scale s = ScaleFor(*o, list);
    ScreenRect r = s.Of(rect->ScreenRect());
    // A button tints what it is made of: its own picture and label and those below it.
    Color tint{1, 1, 1, alpha};
    // Button tint and group alpha multiply: a disabled button at 0.5 in a group at 0.5 ends at
    // 0.25.
    if (const Button* b = o->GetComponentInParent<Button>()) tint = tint * b->CurrentTint();
    // The image goes first so that a label on the same object lies over it.
    if (image) DrawImage(*image, r, tint, list);
    // Text has one scale for both axes, and the smaller keeps it from outgrowing its rectangle:
    // with scales 2 and 1, size 28 is drawn at 28 pixels.
    if (text) DrawText(*text, r, tint, std::min(s.x, s.y), list);
  }
}
}  // namespace UiDraw
