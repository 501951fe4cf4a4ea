#pragma once
// Layers, layer masks and queries of the 2D physics world.
//
//   Physics2D::SetLayerName(8, "Animal");
//   int animals = LayerMask::GetMask({"Animal"});
//   for (Collider2D* c : Physics2D::OverlapCircleAll(center, 1.5f, animals)) ...
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

class Collider2D;

// A set of layers (0..31) as bits; converts to and from int.
struct LayerMask {
  int value = 0;
  constexpr LayerMask() = default;
  constexpr LayerMask(int v) : value(v) {}
  constexpr operator int() const { return value; }

  // The mask of the named layers; a name that no layer has adds nothing.
  static int GetMask(std::initializer_list<std::string_view> layerNames);
  // The mask of layers given by number; a number outside 0..31 is an error and adds nothing.
  static int OfLayers(std::initializer_list<int> layers);
  static int NameToLayer(std::string_view name);  // -1 when no layer has that name
  static std::string LayerToName(int layer);      // "" when the layer is unnamed
};

struct Physics2D {
  static constexpr int AllLayers = ~0;

  // Every enabled collider of an active object (triggers included) whose shape overlaps the
  // circle and whose object's layer is in the mask, in the order the colliders were made. It
  // sees transforms as they are now; objects already destroyed this frame are left out.
  static std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius, int layerMask = AllLayers);

  // Layer 0 is "Default"; the others have no name until the game gives them one.
  static void SetLayerName(int layer, std::string_view name);
  // Colliders on two ignored layers neither collide nor report triggers to each other.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
};
