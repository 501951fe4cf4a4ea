#pragma once
// Draws a sprite at its object's transform. Renderers are drawn in rising sortingOrder; equal
// orders keep the order in which their objects were created. A renderer is drawn while it is
// enabled, its object is active and it has a sprite.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"

class SpriteRenderer : public Behaviour {
 public:
  SpriteRenderer() { SkipFrameCalls(); }
  ~SpriteRenderer() override;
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

  // The renderers that are enabled on active objects, in no set order: what a frame may draw,
  // so renderers switched off cost nothing.
  static const std::vector<SpriteRenderer*>& Live();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Leave();
  size_t liveIndex_ = size_t(-1);
};
