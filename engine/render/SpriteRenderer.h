#pragma once
// Draws a sprite at its object's transform. Renderers are drawn in rising sortingOrder; equal
// orders keep the order in which their objects were created. A renderer is drawn while it is
// enabled, its object is active and it has a sprite.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"

class SpriteRenderer : public Behaviour {
 public:
  SpriteRef sprite;
  Color color;  // tints every shape of the sprite
  int sortingOrder = 0;
  bool flipX = false;  // mirrors about the pivot, without touching the transform
  bool flipY = false;

  // Looks the sprite up by name; an unknown name logs a warning and leaves no sprite.
  bool SetSprite(const std::string& name);
  void SetSprite(SpriteRef s) { sprite = std::move(s); }
  // Whether the renderer is drawn this frame (see above).
  bool visible() const { return sprite && isActiveAndEnabled(); }
};
