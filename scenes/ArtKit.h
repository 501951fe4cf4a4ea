/*
 * Turns a list of shapes into a sprite and registers it under its name in one call.
 */
#pragma once
// Registering the game's procedural pictures.
#include <string>
#include <vector>

#include "engine/render/Sprite.h"

namespace ArtKit {
inline SpriteRef Add(const std::string& name, std::vector<SpriteShape> shapes, float pixelsPerUnit = 100) {
  Sprite s;
  s.name = name;
  s.shapes = std::move(shapes);
  // At the default of 100, a 400 pixel field tile spans 4 world units.
  s.pixelsPerUnit = pixelsPerUnit;
  return SpriteRegistry::Register(name, std::move(s));
}
}  // namespace ArtKit
