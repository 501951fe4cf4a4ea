#pragma once
// Procedural art of the field: mown grass inside the fence, dirt paths from the middle to the
// four shop zones, the fence, and hedges and trees beyond it. The grass and the hedges are a few
// tiles of one picture each, repeated, so that the field costs a handful of sprites however
// much of it shows.
#include <string>
#include <vector>

#include "engine/core/Math.h"

void RegisterFieldArt();

// One sprite of the field and where its pivot stands in the world.
struct FieldPiece {
  std::string name;    // the object's name
  std::string sprite;  // a sprite RegisterFieldArt made
  Vector3 at;
  int sortingOrder;    // the grass and hedges at the back, the paths over them, the fence last
};
// Every piece of the field.
std::vector<FieldPiece> FieldPieces();
