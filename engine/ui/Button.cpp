/*
 * Guards the callbacks of a button and picks its tint. Press asks Pressable before it invokes
 * anything, while CurrentTint repeats the interactable checks so that a blocked button looks
 * disabled even when held.
 */
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

void ButtonClickedEvent::AddListener(std::function<void()> fn) {
  // An empty function is dropped, because calling one in Invoke would throw.
  if (fn) listeners_.push_back(std::move(fn));
}

void ButtonClickedEvent::Invoke() const {
  auto calls = listeners_;  // callbacks may change the list, or the button, while it runs
  for (auto& fn : calls) fn();
}

bool Button::Pressable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::Interactable(gameObject());
}

bool Button::Press() {
  if (!Pressable()) return false;
  onClick.Invoke();
  return true;
}

Color Button::CurrentTint() const {
  if (!enabled()) return Color::white();
  if (!interactable || !CanvasGroup::Interactable(gameObject())) return colors.disabledColor;
  return heldDown_ ? colors.pressedColor : colors.normalColor;
}
