/*
 * Keeps the list of canvases and answers look-ups over the interface. DrawOrder sorts the
 * outermost canvases and flattens their branches through Collect; HitAt walks that result
 * backwards, and ButtonAt climbs from the hit to a button. The look-ups by name and FindJoystick
 * scan the engine's objects instead, so they work without a canvas.
 */
#include "engine/ui/UI.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
std::vector<Canvas*>& Canvases() {
  static auto* all = new std::vector<Canvas*>;  // never destroyed: canvases may outlive statics
  return *all;
}
}  // namespace

// The size is read before push_back, so index_ is the slot this canvas is about to take.
Canvas::Canvas() : index_(Canvases().size()) { Canvases().push_back(this); }
Canvas::~Canvas() {
  auto& all = Canvases();
  all.erase(all.begin() + std::ptrdiff_t(index_));
  // Entries behind the gap have moved down by one, so their stored indices must follow, or a later
  // destructor would erase the wrong canvas.
  for (size_t i = index_; i < all.size(); ++i) all[i]->index_ = i;
}
const std::vector<Canvas*>& Canvas::All() { return Canvases(); }

namespace {
void Collect(SceneObject& o, std::vector<SceneObject*>& out) {
  // Returning here drops the whole branch, not just this object.
  if (!o.activeSelf() || o.destroying()) return;
  out.push_back(&o);
  for (Transform* c : o.transform().children()) Collect(c->gameObject(), out);
}

bool CatchesHits(const SceneObject& o) {
  for (auto& c : o.components()) {
    Component* p = c.get();
    // Image and Text are tested before the general Behaviour case, which accepts only buttons and
    // joysticks. A disabled component does not end the search, as another one on the object may
    // still catch the hit.
    if (auto* i = dynamic_cast<Image*>(p)) {
      if (i->enabled() && i->raycastTarget) return true;
    } else if (auto* t = dynamic_cast<Text*>(p)) {
      if (t->enabled() && t->raycastTarget) return true;
    } else if (auto* b = dynamic_cast<Behaviour*>(p)) {
      if (b->enabled() && (dynamic_cast<Button*>(b) || dynamic_cast<Joystick*>(b))) return true;
    }
  }
  return false;
}

// The object so named that has a T, preferring one that passes `better`.
template <class T, class Better>
T* FindByName(const std::string& name, bool includeInactive, Better better) {
  T* fallback = nullptr;
  for (auto& o : Engine::Get().objects()) {
    if (o->name != name || !engine_detail::Alive(*o, includeInactive)) continue;
    T* t = o->GetComponent<T>();
    if (!t) continue;
    if (better(*t)) return t;
    if (!fallback) fallback = t;
  }
  return fallback;
}
}  // namespace

namespace UI {
std::vector<SceneObject*> DrawOrder() {
  std::vector<Canvas*> roots;
  for (Canvas* c : Canvas::All()) {
    const SceneObject& o = c->gameObject();
    if (!engine_detail::Alive(o, false) || o.GetComponent<Canvas>() != c) continue;  // one per object
    // The search starts at the parent because from the object itself it would find its own canvas.
    // Nested canvases are left out, since Collect reaches them through the outer one.
    Transform* parent = o.transform().parent();
    if (!(parent && parent->gameObject().GetComponentInParent<Canvas>())) roots.push_back(c);
  }
  // In the order their objects were made, as the objects are.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    return a->gameObject().instanceId() < b->gameObject().instanceId();
  });
  // Being stable, this sort keeps the creation order among equals: canvases made with orders 1, 0,
  // 0 come out as second, third, first.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<SceneObject*> out;
  for (Canvas* c : roots) Collect(c->gameObject(), out);
  return out;
}

SceneObject* HitAt(Vector2 p) {
  auto order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    SceneObject& o = **it;
    auto* rect = o.GetComponent<RectTransform>();
    if (rect && CatchesHits(o) && rect->ScreenRect().Contains(p) && CanvasGroup::BlocksRaycasts(o))
      return &o;
  }
  return nullptr;
}

Button* ButtonAt(Vector2 p) {
  SceneObject* hit = HitAt(p);
  Button* b = hit ? hit->GetComponentInParent<Button>() : nullptr;
  // A button that refuses presses gives nullptr; the search does not go on to buttons further up
  // or underneath.
  return b && b->Pressable() ? b : nullptr;
}

Button* FindButton(const std::string& name) {
  return FindByName<Button>(name, false, [](const Button& b) { return b.Pressable(); });
}

Text* FindText(const std::string& name) {
  return FindByName<Text>(name, true, [](const Text& t) { return t.gameObject().activeInHierarchy(); });
}

Joystick* FindJoystick() {
  Joystick* any = nullptr;
  for (auto& o : Engine::Get().objects()) {
    if (!engine_detail::Alive(*o, true)) continue;
    if (auto* j = o->GetComponent<Joystick>()) {
      if (o->activeInHierarchy()) return j;
      if (!any) any = j;
    }
  }
  return any;
}
}  // namespace UI
