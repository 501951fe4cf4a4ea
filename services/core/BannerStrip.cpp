/*
 * Draws banner ads as named strips on one shared canvas. Make creates a strip or reuses the one of
 * that name and leaves it hidden; Show, Hide, Move and Resize then find it by name and report
 * whether it exists. No strip pointers are kept: the canvas's children are the record, so names
 * must be distinct.
 */
#include "services/core/BannerStrip.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace services {

namespace {
constexpr Color kFace{0.97f, 0.97f, 0.99f, 1};
constexpr Color kInk{0.15f, 0.2f, 0.35f, 1};
constexpr Color kEdge{0.25f, 0.47f, 0.95f, 1};

// The one canvas that holds every strip; made when the first strip is, kept for the run.
Ref<SceneObject>& Root() {
  static Ref<SceneObject> root;
  return root;
}

Transform& RootTransform() {
  Ref<SceneObject>& root = Root();
  if (!root) {
    auto* o = SceneObject::Create("AdViews");
    o->AddComponent<Canvas>()->sortingOrder = 9000;  // over the game, under the TestAd (10000)
    FillRect(*o);
    DontDestroyOnLoad(o);
    root = o;
  }
  return root->transform();
}

SceneObject* Find(const std::string& name) {
  // A lookup does not create the canvas, so asking about a strip before the first Make costs
  // nothing.
  if (!Root()) return nullptr;
  // A strip being destroyed is passed over, so Make builds a new one under the same name.
  for (Transform* c : Root()->transform().children())
    if (c->gameObject().name == name && !c->gameObject().destroying()) return &c->gameObject();
  return nullptr;
}

void Place(SceneObject& strip, StripPlace p) {
  auto* r = strip.GetComponent<RectTransform>();
  const float ax = p.h == StripH::Left ? 0 : p.h == StripH::Center ? 0.5f : 1;
  const float ay = p.v == StripV::Bottom ? 0 : p.v == StripV::Center ? 0.5f : 1;
  // Anchor and pivot share one point, so the offset runs from the screen's edge or corner to the
  // same one of the strip, whatever its size. Top-left gives {0, 1}.
  r->anchorMin = r->anchorMax = r->pivot = {ax, ay};
  const float x = p.h == StripH::Left ? BannerStrip::kSideMargin : p.h == StripH::Right ? -BannerStrip::kSideMargin : 0;
  // Y grows upwards: a top strip moves down by its band, a bottom strip up by its own, and a
  // centred one not at all.
  const float y = p.v == StripV::Top ? -BannerStrip::kTopBand : p.v == StripV::Bottom ? BannerStrip::kBottomBand : 0;
  r->anchoredPosition = {x, y};
  // The strip's second line of text names its place, so it is rewritten with each move.
  for (Transform* c : strip.transform().children())
    if (auto* t = c->gameObject().GetComponent<Text>(); t && c->gameObject().name == strip.name + "Position")
      t->text = StripPlaceName(p);
}

void SetSize(SceneObject& strip, Vector2 size) { strip.GetComponent<RectTransform>()->sizeDelta = size; }

// A line of text across the strip, `y` above its middle.
Text* Line(Transform& parent, const std::string& name, const std::string& text, float y, int fontSize) {
  auto* o = SceneObject::Create(name, &parent);
  // Stretched between the strip's sides, so the width follows a Resize and stays 8 less than the
  // strip's. The height comes from the font: size 18 gives 24.
  PlaceRect(*o, {0, 0.5f}, {1, 0.5f}, {0, y}, {-8, float(fontSize) + 6});
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = kInk;
  return t;
}
}  // namespace

std::string StripPlaceName(StripPlace p) {
  // Both centres give "centered", not "center-center"; otherwise the vertical part comes first, as
  // in "bottom-left".
  if (p.v == StripV::Center && p.h == StripH::Center) return "centered";
  const char* v = p.v == StripV::Top ? "top" : p.v == StripV::Center ? "center" : "bottom";
  const char* h = p.h == StripH::Left ? "left" : p.h == StripH::Center ? "center" : "right";
  return std::string(v) + "-" + h;
}

void BannerStrip::Make(const std::string& name, const std::string& caption, Vector2 size, StripPlace place,
                       std::function<void()> onClick) {
  // Paired with EndBuild at the end; an early return added between them would leave the build
  // open.
  Engine::Get().BeginBuild();
  SceneObject* strip = Find(name);
  if (!strip) {
    strip = SceneObject::Create(name, &RootTransform());
    strip->AddComponent<RectTransform>();
    // A thin coloured edge around a light face, as a test creative.
    strip->AddComponent<Image>()->color = kEdge;
    auto* face = SceneObject::Create(name + "Face", &strip->transform());
    // Stretched over the strip but 4 smaller each way, so 2 units of the edge colour show on each
    // side.
    PlaceRect(*face, {0, 0}, {1, 1}, {0, 0}, {-4, -4});
    auto* img = face->AddComponent<Image>();
    img->color = kFace;
    // Lets presses through to the strip's own image, which the Button sits on.
    img->raycastTarget = false;
    strip->AddComponent<Button>();
    // Created empty: the caption is filled in below and the position by Place, for new and reused
    // strips alike.
    Line(strip->transform(), name + "Caption", "", 7, 18);
    Line(strip->transform(), name + "Position", "", -12, 13);
  }
  for (Transform* c : strip->transform().children())
    if (c->gameObject().name == name + "Caption") c->gameObject().GetComponent<Text>()->text = "TEST AD - " + caption;
  auto* button = strip->GetComponent<Button>();
  // A reused strip still has its earlier listener, and without this a click would run both.
  button->onClick.RemoveAllListeners();
  if (onClick) button->onClick.AddListener(std::move(onClick));
  SetSize(*strip, size);
  Place(*strip, place);
  // Remaking a strip that is on screen hides it too; it takes a Show to bring it back.
  strip->SetActive(false);
  Engine::Get().EndBuild();
}

bool BannerStrip::Exists(const std::string& name) { return Find(name) != nullptr; }

bool BannerStrip::Show(const std::string& name) {
  SceneObject* s = Find(name);
  if (s) s->SetActive(true);
  // The pointer becomes a bool: true means the strip exists, even if it was already shown.
  return s;
}

bool BannerStrip::Hide(const std::string& name) {
  SceneObject* s = Find(name);
  if (s) s->SetActive(false);
  return s;
}

bool BannerStrip::Move(const std::string& name, StripPlace place) {
  SceneObject* s = Find(name);
  if (s) Place(*s, place);
  return s;
}

bool BannerStrip::Resize(const std::string& name, Vector2 size) {
  SceneObject* s = Find(name);
  if (s) SetSize(*s, size);
  return s;
}

bool BannerStrip::IsShown(const std::string& name) {
  SceneObject* s = Find(name);
  // Reads the strip's own flag, the one Show and Hide set, not that of its canvas.
  return s && s->activeSelf();
}

Vector2 BannerStrip::Centre(const std::string& name) {
  SceneObject* s = Find(name);
  // An unknown name gives the default vector, so use Exists where the difference matters.
  return s ? s->GetComponent<RectTransform>()->ScreenRect().center() : Vector2{};
}

}  // namespace services
