#pragma once
// Look-ups over the screen interface: draw order, pointer hits, and widgets by name for the
// scenario runner (`click NAME`, `joystick x y`, `expect-text NAME "..."`).
#include <string>
#include <vector>

#include "engine/core/Math.h"

class SceneObject;
class Button;
class Text;
class Joystick;

namespace UI {
// Active interface objects in draw order: the canvases by sortingOrder (equal orders in creation
// order), each one's hierarchy depth first, a parent before its children, children in sibling
// order. What comes later is drawn over what comes earlier.
std::vector<SceneObject*> DrawOrder();

// The top-most object under a canvas point that catches pointer hits, or nullptr: an object
// with a RectTransform containing the point and an enabled Button, Joystick, or Image or Text
// with raycastTarget, outside any CanvasGroup that blocks no raycasts.
SceneObject* HitAt(Vector2 canvasPoint);

// The button a press at the point reaches: the nearest Button on or above HitAt's object, when
// it is pressable. Whatever catches the hit shields the buttons below it.
Button* ButtonAt(Vector2 canvasPoint);

// The Button of an active object so named; a pressable one comes before one that is not.
Button* FindButton(const std::string& name);
// The Text of an object so named, inactive ones included; an active one comes first.
Text* FindText(const std::string& name);
// The joystick of the scene; an active one comes first.
Joystick* FindJoystick();
}  // namespace UI
