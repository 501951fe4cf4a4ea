#pragma once
// An on-screen joystick: two axes in -1..1 whose vector never leaves the unit circle.
// Three sources feed it, and the first that applies wins:
//  1. a pointer (mouse drag or touch) while it is held: the offset of the pointer from the
//     handle centre divided by handleRange, in canvas units; the centre is where the pointer
//     went down (Floating) or the middle of the joystick's RectTransform (Fixed);
//  2. keys (WASD, arrows) while any key axis is off zero;
//  3. the input set from outside (a scenario), held until it is set again.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

enum class JoystickMode { Floating, Fixed };

class Joystick : public Behaviour {
 public:
  JoystickMode mode = JoystickMode::Floating;
  float handleRange = 100;  // canvas units from the centre to full deflection

  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  Vector2 Direction() const;

  void SetInput(Vector2 axes) { input_ = ClampToCircle(axes); }
  void SetKeyAxes(Vector2 axes) { keys_ = ClampToCircle(axes); }
  // Pointer input in canvas units. A press is taken only while the joystick is active and
  // enabled; returns whether it was taken. Disabling the joystick releases the pointer.
  bool PointerDown(Vector2 screenPoint);
  void Drag(Vector2 screenPoint);
  void PointerUp();
  bool pointerHeld() const { return held_; }

  // The vector limited to the unit circle; a component that is not a finite number counts
  // as 0.
  static Vector2 ClampToCircle(Vector2 v);

  void OnDisable() override { PointerUp(); }

 private:
  bool held_ = false;
  Vector2 centre_{};
  Vector2 pointer_{};
  Vector2 keys_{};
  Vector2 input_{};
};
