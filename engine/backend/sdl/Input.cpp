#include "engine/backend/sdl/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UI.h"

GameView GameView::Fit(int windowWidth, int windowHeight) {
  GameView v;
  int w = std::max(windowWidth, 1), h = std::max(windowHeight, 1);
  if (double(w) * kCanvasHeight > double(h) * kCanvasWidth) {  // wider than the picture
    v.height = h;
    v.width = std::max(1, int(std::lround(double(h) * kCanvasWidth / kCanvasHeight)));
  } else {
    v.width = w;
    v.height = std::max(1, int(std::lround(double(w) * kCanvasHeight / kCanvasWidth)));
  }
  v.x = (w - v.width) / 2;
  v.y = (h - v.height) / 2;
  return v;
}

Vector2 GameView::ToCanvas(float px, float py) const {
  return {(px - float(x)) * kCanvasWidth / float(width), (float(y + height) - py) * kCanvasHeight / float(height)};
}

void PointerRouter::Down(Id id, Vector2 p) {
  // A second press of the same pointer without a release: the first one is dropped, letting go
  // of its joystick (else the joystick would stay held with no pointer left to release it).
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& q) { return q.id == id; });
  if (it != pointers_.end()) {
    Ref<Joystick> stick = it->stick;
    Ref<Button> held = it->button;
    pointers_.erase(it);
    if (stick) stick->PointerUp();
    if (held) held->SetHeldDown(false);
  }
  SceneObject* hit = UI::HitAt(p);
  if (!hit) return;
  if (Joystick* j = hit->GetComponentInParent<Joystick>()) {
    if (!j->pointerHeld() && j->PointerDown(p)) pointers_.push_back({id, j, nullptr});
    return;
  }
  if (Button* b = UI::ButtonAt(p)) {
    pointers_.push_back({id, nullptr, b});
    b->SetHeldDown(true);
  }
}

void PointerRouter::Move(Id id, Vector2 p) {
  for (Pointer& q : pointers_) {
    if (q.id != id) continue;
    if (q.stick) q.stick->Drag(p);
    // Slid off, the button looks released (a release there presses nothing); back on, held.
    if (q.button) q.button->SetHeldDown(UI::ButtonAt(p) == q.button.get());
  }
}

void PointerRouter::Up(Id id, Vector2 p) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& q) { return q.id == id; });
  if (it == pointers_.end()) return;
  Pointer q = *it;
  pointers_.erase(it);
  if (q.stick) q.stick->PointerUp();
  if (!q.button) return;
  q.button->SetHeldDown(false);
  if (UI::ButtonAt(p) == q.button.get()) q.button->Press();
}

void PointerRouter::CancelAll() {
  for (Pointer& q : pointers_) {
    if (q.stick) q.stick->PointerUp();
    if (q.button) q.button->SetHeldDown(false);
  }
  pointers_.clear();
}
