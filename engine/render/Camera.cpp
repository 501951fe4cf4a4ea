/*
 * Finds the camera to draw with and converts between world units and screen pixels. Both
 * conversions take their scale from pixelsPerUnit and put the camera's position at the screen's
 * centre, so each undoes the other.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

Camera* Camera::main() {
  Camera* any = nullptr;
  for (auto& o : Engine::Get().objects()) {
    if (!engine_detail::Alive(*o, false)) continue;
    for (Camera* c : o->GetComponents<Camera>()) {
      if (!c->enabled()) continue;
      if (o->CompareTag("MainCamera")) return c;
      if (!any) any = c;
    }
  }
  return any;
}

void Camera::SetScreenSize(int width, int height) {
  if (width > 0 && height > 0) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
}

// Size 5 on a screen 960 high gives 96 pixels per unit. The lower limit keeps the scale finite and
// also replaces a NaN size.
float Camera::pixelsPerUnit() const {
  float size = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
  return float(screenHeight_) / (2 * size);
}

// At 96 pixels per unit on a 540 wide screen, a point one unit right of the camera lands at x = 96
// + 270 = 366.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 eye = transform().position();
  float ppu = pixelsPerUnit();
  return {(world.x - eye.x) * ppu + screenWidth_ * 0.5f, (world.y - eye.y) * ppu + screenHeight_ * 0.5f,
          world.z - eye.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Vector3 eye = transform().position();
  float ppu = pixelsPerUnit();
  return {(screen.x - screenWidth_ * 0.5f) / ppu + eye.x, (screen.y - screenHeight_ * 0.5f) / ppu + eye.y,
          screen.z + eye.z};
}
