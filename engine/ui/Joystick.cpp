/*
 * Merges pointer, key and outside input into one vector. PointerDown sets the centre, Drag
 * measures from it, and PointerUp lets Direction fall back to the other sources.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

Vector2 Joystick::ClampToCircle(Vector2 v) {
  if (!std::isfinite(v.x)) v.x = 0;
  if (!std::isfinite(v.y)) v.y = 0;
  float m = std::hypot(v.x, v.y);
  // Shortening keeps the direction: (3, 4) becomes (0.6, 0.8).
  return m > 1 ? v / m : v;
}

Vector2 Joystick::Direction() const {
  if (held_) return pointer_;
  if (keys_.x != 0 || keys_.y != 0) return keys_;
  return input_;
}

bool Joystick::PointerDown(Vector2 screenPoint) {
  if (!isActiveAndEnabled()) return false;
  auto* rect = GetComponent<RectTransform>();
  centre_ = mode == JoystickMode::Fixed && rect ? rect->ScreenRect().center() : screenPoint;
  held_ = true;
  // Comes after held_ and centre_ are set, since Drag needs both.
  Drag(screenPoint);
  return true;
}

void Joystick::Drag(Vector2 screenPoint) {
  if (!held_) return;
  float range = handleRange > 0 ? handleRange : 1.f;
  pointer_ = ClampToCircle((screenPoint - centre_) / range);
}

void Joystick::PointerUp() {
  held_ = false;
  pointer_ = {};
}
