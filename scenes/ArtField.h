#pragma once
// Procedural art of the field: mown grass inside the fence, dirt paths from the middle to the
// four shop zones, the fence, and hedges and trees beyond it. The field is a grid of 4 x 4 unit
// tiles, each one picture that the renderer keeps (a grass tile carries its part of the paths;
// two hedge tiles alternate beyond the fence), so that it costs a few dozen sprites, of which
// the screen shows about eight, however many animals and coins stand on it.
#include <string>
#include <vector>

#include "engine/core/Math.h"

void RegisterFieldArt();

// One sprite of the field and where its pivot stands in the world.
struct FieldPiece {
  std::string name;    // the object's name
  std::string sprite;  // a sprite RegisterFieldArt made
  Vector3 at;
  int sortingOrder;    // the hedges at the back, the grass over their edges, the fence last
};
// Every piece of the field.
std::vector<FieldPiece> FieldPieces();
