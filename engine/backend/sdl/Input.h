#pragma once
// The window's pointer input, free of SDL so that it can be tested without a display: where the
// game's picture sits in the window, and which widget each pointer (the mouse, each finger) works.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

class Button;
class Joystick;

// The game's portrait picture in a window: the largest rectangle of the canvas's proportions
// that fits, centred. Pixels from the window's top-left corner, y down.
struct GameView {
  static constexpr float kCanvasWidth = 540, kCanvasHeight = 960;
  int x = 0, y = 0, width = 540, height = 960;

  static GameView Fit(int windowWidth, int windowHeight);
  // A window pixel as a canvas point (540 x 960, origin bottom-left, y up); pixels beside the
  // picture map outside the canvas.
  Vector2 ToCanvas(float px, float py) const;
};

// Pointers on the interface. A pointer that goes down on the joystick's area works the joystick
// until it goes up; one that goes down on a button presses it if it also goes up on it (as long as
// the button can still be pressed then); anything else is ignored. Points are canvas units.
class PointerRouter {
 public:
  using Id = int64_t;
  static constexpr Id kMouse = INT64_MIN;

  void Down(Id id, Vector2 p);
  void Move(Id id, Vector2 p);
  void Up(Id id, Vector2 p);
  // Every pointer lets go without pressing anything (the window lost focus).
  void CancelAll();
  bool holding() const { return !pointers_.empty(); }

 private:
  struct Pointer {
    Id id;
    Ref<Joystick> stick;
    Ref<Button> button;
  };
  std::vector<Pointer> pointers_;
};
