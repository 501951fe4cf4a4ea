#pragma once
// Small builders for the screen interface that every scene uses. Positions and sizes are canvas
// units (540 x 960, origin bottom-left, y up); `anchor` is where in the parent the element is
// pinned (0..1 each way) and `pos` its offset from there.
#include <functional>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/render/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace UiKit {
SceneObject* Canvas(const std::string& name, int sortingOrder = 0);
// A plain element with a RectTransform.
SceneObject* Element(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size);
// An element stretched over the whole parent.
SceneObject* Fill(Transform& parent, const std::string& name);
Image* Panel(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size, Color color);
// A sprite shown on the interface; it lets pointer hits through.
Image* Picture(Transform& parent, const std::string& name, const std::string& sprite, Vector2 pos, Vector2 size,
               Vector2 anchor = {0.5f, 0.5f});
Text* Label(Transform& parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 pos,
            Vector2 size, int fontSize = 28, Color color = Color::black());
// A button with a rounded face and a centred label (the label's object is NAME + "Label").
Button* MakeButton(Transform& parent, const std::string& name, const std::string& label, Vector2 anchor,
                   Vector2 pos, Vector2 size, std::function<void()> onClick, Color face = {0.98f, 0.78f, 0.25f, 1});
}  // namespace UiKit
