#pragma once
// A pressable interface element. Pressing runs the onClick callbacks in the order they were
// added, once each; the window presses a button by mouse or touch (see UI::ButtonAt) and a
// scenario by its object's name (UI::FindButton).
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Color.h"

// Callbacks of a button. A callback may add or remove callbacks: the change applies from the
// next Invoke on, the running Invoke calls the ones it started with.
class ButtonClickedEvent {
 public:
  void AddListener(std::function<void()> fn);
  void RemoveAllListeners() { listeners_.clear(); }
  void Invoke() const;
  int listenerCount() const { return int(listeners_.size()); }

 private:
  std::vector<std::function<void()>> listeners_;
};

// The tints a button gives its pictures and labels (its own and those of the objects below it),
// multiplied into their colours as they are drawn.
struct ColorBlock {
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};   // while a pointer holds it down
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};  // while it cannot act
};

class Button : public Behaviour {
 public:
  bool interactable = true;
  ButtonClickedEvent onClick;
  ColorBlock colors;

  // The object is active in the hierarchy, the component enabled, the button interactable and
  // so is every CanvasGroup on its object and above.
  bool Pressable() const;
  // Runs onClick when pressable; returns whether it ran.
  bool Press();

  // Held down by a pointer that is over it (the window's pointer input sets it).
  void SetHeldDown(bool held) { heldDown_ = held; }
  bool heldDown() const { return heldDown_; }
  // The tint of the moment: disabled while the button or a CanvasGroup above it is not
  // interactable, pressed while held down, else normal. A switched-off component tints nothing.
  Color CurrentTint() const;

 private:
  bool heldDown_ = false;
};
