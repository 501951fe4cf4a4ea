#pragma once
// A pressable interface element. Pressing runs the onClick callbacks in the order they were
// added, once each; the window presses a button by mouse or touch (see UI::ButtonAt) and a
// scenario by its object's name (UI::FindButton).
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"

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

class Button : public Behaviour {
 public:
  bool interactable = true;
  ButtonClickedEvent onClick;

  // The object is active in the hierarchy, the component enabled, the button interactable and
  // so is every CanvasGroup on its object and above.
  bool Pressable() const;
  // Runs onClick when pressable; returns whether it ran.
  bool Press();
};
