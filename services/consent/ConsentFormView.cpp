/*
 * Builds the consent form out of UI objects and reports which button was pressed. Show stores the
 * caller's handler and activates the form, building it if there is none; each button goes through
 * Press, which hands its fixed answer to that handler. Press does not hide the form: that is left
 * to the handler's side, which calls Hide. While the form is active, Showing tells the engine that
 * the game is covered.
 */
#include "services/consent/ConsentFormView.h"

#include "engine/core/Engine.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace consent::ConsentFormView {
namespace {

constexpr int kSortingOrder = 9500;  // over the game and the banners, under a full-screen test ad
const Color kInk{0.13f, 0.15f, 0.2f};
const Color kMuted{0.38f, 0.41f, 0.47f};
const Color kAccent{0.1f, 0.45f, 0.91f};

Ref<SceneObject> view;
// The handler of the current showing; empty when no answer is awaited, and presses then do
// nothing.
std::function<void(std::optional<bool>)> pending;

void Sprites() {
  // The three sprites are registered together, so finding the card stands for all of them.
  if (SpriteRegistry::Has("ConsentFormCard")) return;
  auto add = [](const char* name, Vector2 size, float radius, Color c) {
    Sprite s;
    s.name = name;
    s.shapes = {SpriteShape::RoundedRect({0, 0}, size, radius, c)};
    SpriteRegistry::Register(name, std::move(s));
  };
  add("ConsentFormCard", {460, 600}, 28, Color::white());
  add("ConsentFormFace", {200, 64}, 32, Color::white());
  add("ConsentFormRound", {48, 48}, 24, Color::white());
}

SceneObject* Element(Transform& parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
  auto* o = SceneObject::Create(name, &parent);
  // Both anchors are the same point, so `pos` is an offset from it and `size` is the real size,
  // not a stretch.
  PlaceRect(*o, anchor, anchor, pos, size);
  return o;
}

Text* Label(Transform& parent, const char* name, const std::string& text, Vector2 pos, Vector2 size, int fontSize,
            Color color, TextAnchor align = TextAnchor::MiddleCenter) {
  auto* t = Element(parent, name, {0.5f, 0.5f}, pos, size)->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = align;
  return t;
}

void Press(std::optional<bool> given) {
  // Taken out before the call, because the handler leads to Hide, which clears `pending`, and
  // because a second press must find nothing to answer.
  auto done = std::move(pending);
  pending = nullptr;
  if (done) done(given);
}

void FormButton(Transform& card, const char* name, const char* label, Vector2 pos, Vector2 size, const char* sprite,
                Color face, Color ink, std::optional<bool> given) {
  auto* o = Element(card, name, {0.5f, 0.5f}, pos, size);
  auto* img = o->AddComponent<Image>();
  img->sprite = sprite;
  img->color = face;
  // The answer is bound when the button is built, while the handler is looked up at each press, so
  // the same buttons serve later showings.
  o->AddComponent<Button>()->onClick.AddListener([given] { Press(given); });
  Label(o->transform(), (std::string(name) + "Label").c_str(), label, {0, 0}, size, 24, ink);
}

SceneObject* Build() {
  Sprites();
  auto* root = SceneObject::Create("ConsentForm");
  root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
  FillRect(*root);
  // The form outlives scene changes, so one object can be hidden and shown again.
  DontDestroyOnLoad(root);
  Engine::Get().KeepRunningWhileCovered(root);
  // Up, the form takes the game's place: the scenes stand still until it is answered.
  static const bool cover = (Engine::Get().AddCover(Showing), true);
  (void)cover;

  // The backdrop catches every press, so nothing below the form can be reached.
  auto* back = SceneObject::Create("ConsentFormBackdrop", &root->transform());
  FillRect(*back);
  back->AddComponent<Image>()->color = {0.04f, 0.05f, 0.08f, 0.72f};

  auto* card = Element(root->transform(), "ConsentFormCard", {0.5f, 0.5f}, {0, 0}, {460, 600});
  auto* ci = card->AddComponent<Image>();
  ci->sprite = "ConsentFormCard";
  Transform& c = card->transform();
  Label(c, "ConsentFormBadge", "Test consent form", {0, 262}, {380, 28}, 18, kMuted);
  Label(c, "ConsentFormTitle", "Voice Pets asks for your consent to use your personal data", {0, 190}, {400, 100},
        28, kInk);
  Label(c, "ConsentFormText",
        "Voice Pets and its advertising partners use data from this device, such as its identifiers, to show you "
        "personalised ads and to measure them. If you do not consent, you still see ads, but they are not chosen for "
        "you.",
        {0, 30}, {400, 200}, 19, kMuted);
  // The two wide buttons have centres 84 apart (-130 and -214) and are 64 high, which leaves a gap
  // of 20.
  FormButton(c, "ConsentFormConsentButton", "Consent", {0, -130}, {380, 64}, "ConsentFormFace", kAccent,
             Color::white(), true);
  FormButton(c, "ConsentFormDoNotConsentButton", "Do not consent", {0, -214}, {380, 64}, "ConsentFormFace",
             {0.91f, 0.93f, 0.96f}, kAccent, false);
  // Carries nullopt, which is neither true nor false: the form closes and no choice is stored.
  FormButton(c, "ConsentFormDismissButton", "X", {196, 264}, {48, 48}, "ConsentFormRound", {0.91f, 0.93f, 0.96f},
             kMuted, std::nullopt);
  return root;
}

}  // namespace

void Show(std::function<void(std::optional<bool>)> answered) {
  // Replaces a handler still waiting from an earlier Show, which is then not called.
  pending = std::move(answered);
  if (!view) view = Build();
  view->SetActive(true);
}

void Hide() {
  // Cleared even if no form was built, so a handler is not kept past the showing it was for.
  pending = nullptr;
  if (view) view->SetActive(false);
}

// False before the first Show, when there is no form yet.
bool Showing() { return view && view->activeInHierarchy(); }

}  // namespace consent::ConsentFormView
