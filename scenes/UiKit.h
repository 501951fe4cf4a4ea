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
inline constexpr Color kTitleInk{0.45f, 0.25f, 0.1f};  // titles and texts on the cream cards
inline constexpr Color kDim{0, 0, 0, 0.45f};           // the screen behind a modal panel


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

// Draws `follower` only while `leader` is shown, as of each frame's end (before it is drawn): a
// backdrop that must lie under an element (drawn before it) without being its parent.
void ShowWith(Image& follower, SceneObject& leader);

// A centred card over a dimmed screen; the dimming catches the pointer so nothing behind the
// panel can be pressed. `root` (named `name`) is what shows and hides, `card` holds the content,
// the title sits in the card's top band. The card's sprite is the shop's cream card unless set.
struct Modal {
  SceneObject* root;
  Transform* card;
};
Modal ModalPanel(Transform& canvas, const std::string& name, const std::string& title, Vector2 cardSize = {440, 560},
                 const std::string& cardSprite = "ShopPanel");
}  // namespace UiKit
