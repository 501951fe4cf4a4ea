/*
 * Turns layer names and numbers into bit masks and hands the rest to the one physics world. Names
 * and ignored pairs are stored there, so a mask made from a name reflects the names at the time of
 * the call. Nothing is cached here.
 */
#include "engine/physics/Physics2D.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

using physics_detail::World;

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
  uint32_t mask = 0;
  for (std::string_view n : layerNames) {
    int layer = World::Get().NameToLayer(n);
    // Layer 8 sets bit 8, which is 256; an unknown name comes back as -1 and must not reach the
    // shift.
    if (layer >= 0) mask |= 1u << layer;
  }
  return int(mask);
}

int LayerMask::OfLayers(std::initializer_list<int> layers) {
  uint32_t mask = 0;
  for (int layer : layers) {
    if (!physics_detail::IsLayer(layer)) {
      Log::Error("LayerMask: layer " + std::to_string(layer) + " is outside 0..31.");
      continue;
    }
    // The unsigned 1 lets layer 31 use the top bit.
    mask |= 1u << layer;
  }
  return int(mask);
}

int LayerMask::NameToLayer(std::string_view name) { return World::Get().NameToLayer(name); }
std::string LayerMask::LayerToName(int layer) { return World::Get().LayerToName(layer); }

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 point, float radius, int layerMask) {
  return World::Get().OverlapCircle(point, radius, layerMask);
}

void Physics2D::SetLayerName(int layer, std::string_view name) { World::Get().SetLayerName(layer, name); }

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  World::Get().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) { return !World::Get().LayersMeet(layerA, layerB); }
