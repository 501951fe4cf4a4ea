#pragma once
// An orthographic camera looking down -z at the xy plane, centred on its object's world position.
// Screen points are pixels with (0, 0) at the bottom-left corner of the screen and y up; the
// screen is the current render target (portrait 540 x 960 until a renderer says otherwise).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"

class Camera : public Behaviour {
 public:
  float orthographicSize = 5;  // half of the visible height, world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // Among sprites of equal sortingOrder, the one further along this axis is drawn first (under
  // the others): (0, 1) draws what stands higher up the screen behind what stands lower, as in a
  // world seen from above. Zero (the default) keeps the order the objects were made in.
  Vector2 transparencySortAxis{0, 0};

  // The camera that draws the world: the first enabled camera of an active object tagged
  // "MainCamera", else the first enabled camera of an active object; nullptr when none.
  static Camera* main();

  // The size of the screen the cameras map onto. The renderer sets it to its target's size.
  static void SetScreenSize(int width, int height);
  static int screenWidth() { return screenWidth_; }
  static int screenHeight() { return screenHeight_; }

  float pixelsPerUnit() const;  // screen pixels per world unit
  // z of a screen point is the world z minus the camera's z; z is kept through the round trip.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;

 private:
  static inline int screenWidth_ = 540;
  static inline int screenHeight_ = 960;
};
