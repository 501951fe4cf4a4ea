/*
 * Builds interface elements as scene objects with a rectangle placed in their parent. Element and
 * Fill make the bare objects; Panel, Picture and Label add an image or text to an Element, and
 * MakeButton and ModalPanel are put together from those. The returned pointers serve for further
 * set-up by the caller. The button sprites are registered once, by the first button made, and
 * ShowWith is the one builder whose result goes on working each frame.
 */
#include "scenes/UiKit.h"

#include "engine/ui/Canvas.h"
#include "scenes/ArtKit.h"

namespace UiKit {

SceneObject* Canvas(const std::string& name, int sortingOrder) {
  auto* o = SceneObject::Create(name);
  o->AddComponent<::Canvas>()->sortingOrder = sortingOrder;
  FillRect(*o);
  return o;
}

SceneObject* Element(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size) {
  auto* o = SceneObject::Create(name, &parent);
  PlaceRect(*o, anchor, anchor, pos, size);
  return o;
}

SceneObject* Fill(Transform& parent, const std::string& name) {
  auto* o = SceneObject::Create(name, &parent);
  FillRect(*o);
  return o;
}

Image* Panel(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size, Color color) {
  auto* img = Element(parent, name, anchor, pos, size)->AddComponent<Image>();
  img->color = color;
  return img;
}

Image* Picture(Transform& parent, const std::string& name, const std::string& sprite, Vector2 pos, Vector2 size,
               Vector2 anchor) {
  // White leaves the sprite's own colours untinted.
  Image* img = Panel(parent, name, anchor, pos, size, Color::white());
  img->sprite = sprite;
  img->raycastTarget = false;
  return img;
}

Text* Label(Transform& parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 pos,
            Vector2 size, int fontSize, Color color) {
  auto* t = Element(parent, name, anchor, pos, size)->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  return t;
}

namespace {
// Button faces, white so that the button's colour tints them, with a shadow under them and a shine
// on their top half: a round-cornered one, 300 x 100, and a round one, 100 x 100.
void RegisterButtonArt() {
  // Both faces are added together, so finding the first one tells that the second is there too.
  if (SpriteRegistry::Has("ButtonFace")) return;
  using S = SpriteShape;
  ArtKit::Add("ButtonFace", {
                                S::RoundedRect({0, -4}, {300, 96}, 30, Color{0, 0, 0, 0.25f}),
                                S::RoundedRect({0, 4}, {300, 92}, 30, Color::white()),
                                S::RoundedRect({0, 24}, {272, 36}, 18, Color{1, 1, 1, 0.35f}),
                            });
  ArtKit::Add("RoundButtonFace", {
                                     S::Circle({0, -4}, 50, Color{0, 0, 0, 0.25f}),
                                     S::Circle({0, 4}, 50, Color::white()),
                                     S::Ellipse({0, 26}, {34, 16}, Color{1, 1, 1, 0.35f}),
                                 });
}
}  // namespace

Button* MakeButton(Transform& parent, const std::string& name, const std::string& label, Vector2 anchor,
                   Vector2 pos, Vector2 size, std::function<void()> onClick, Color face) {
  RegisterButtonArt();
  auto* o = Element(parent, name, anchor, pos, size);
  Image* img = o->AddComponent<Image>();
  img->color = face;
  img->sprite = "ButtonFace";
  auto* b = o->AddComponent<Button>();
  // An empty function is not added as a listener, so a button may be made without an action.
  if (onClick) b->onClick.AddListener(std::move(onClick));
  // The label gets the button's full size about its centre; a button "Play" gets a text object
  // "PlayLabel", and an empty label makes no object at all.
  if (!label.empty()) Label(o->transform(), name + "Label", label, {0.5f, 0.5f}, {0, 0}, size, 26);
  return b;
}

namespace {
// Sits on the follower's own object and switches only its Image, so the object stays active and
// LateUpdate goes on running while the picture is hidden. A leader that is gone counts as hidden.
struct ShownWith : Behaviour {
  Ref<Image> follower;
  Ref<SceneObject> leader;
  void LateUpdate() override {
    if (follower) follower->SetEnabled(leader && leader->activeInHierarchy());
  }
};
}  // namespace

void ShowWith(Image& follower, SceneObject& leader) {
  // Set at once as well, so the follower is right before its first LateUpdate.
  follower.SetEnabled(leader.activeInHierarchy());
  auto* link = follower.gameObject().AddComponent<ShownWith>();
  link->follower = &follower;
  link->leader = &leader;
}

// The card is a child of the dimming image, so showing or hiding the root takes both along. With
// the default 440 x 560 card the title is 400 wide and pinned about 51 units below the card's top
// edge.
Modal ModalPanel(Transform& canvas, const std::string& name, const std::string& title, Vector2 cardSize,
                 const std::string& cardSprite) {
  Image* dim = Fill(canvas, name)->AddComponent<Image>();
  dim->color = kDim;
  Image* card = Panel(dim->transform(), name + "Card", {0.5f, 0.5f}, {0, 0}, cardSize, Color::white());
  card->sprite = cardSprite;
  // The title sits in the card's band, which is drawn 1/11 of the card's height below its top.
  Label(card->transform(), name + "Title", title, {0.5f, 1}, {0, -cardSize.y / 11}, {cardSize.x - 40, 60}, 34,
        kTitleInk);
  return {&dim->gameObject(), &card->transform()};
}

}  // namespace UiKit
