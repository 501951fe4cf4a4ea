#include "scenes/ArtField.h"

#include <cmath>
#include <cstdint>

#include "engine/render/Sprite.h"
#include "scenes/ArtCharacter.h"
#include "scenes/ArtKit.h"

namespace {
using S = SpriteShape;

constexpr float kTile = 400;        // sprite pixels of one tile: 4 world units
constexpr float kTileUnits = kTile / 100;
constexpr int kOuterTiles = 1;      // rings of hedge tiles beyond the fence
constexpr int kOrderGrass = -100, kOrderPaths = -99, kOrderFence = -98;

const Color kGrass{0.53f, 0.78f, 0.38f}, kMown{0.555f, 0.805f, 0.405f}, kBlade{0.4f, 0.64f, 0.29f};
const Color kDirt{0.87f, 0.75f, 0.53f}, kDirtEdge{0.72f, 0.58f, 0.38f}, kPebble{0.78f, 0.74f, 0.66f};
const Color kHedge{0.36f, 0.6f, 0.28f}, kLeaf{0.25f, 0.5f, 0.22f}, kLeafLight{0.42f, 0.7f, 0.32f};
const Color kPost{0.7f, 0.5f, 0.3f}, kPostDark{0.5f, 0.34f, 0.2f}, kRail{0.78f, 0.58f, 0.36f};

// A fixed scatter: the same field every run.
struct Scatter {
  uint32_t state;
  float Next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(state >> 8) / float(1u << 24);
  }
};

void Tuft(std::vector<SpriteShape>& s, Vector2 at, float size) {
  for (float turn : {-28.f, 0.f, 28.f})
    s.push_back(S::Ellipse({at.x + turn * 0.12f, at.y + size * 0.7f}, {2.4f, size}, kBlade, turn));
}

void Flower(std::vector<SpriteShape>& s, Vector2 at, Color petal) {
  for (int i = 0; i < 5; ++i) {
    const float a = float(i) * 2 * 3.14159265f / 5;
    s.push_back(S::Circle({at.x + 5 * std::sin(a), at.y + 5 * std::cos(a)}, 4.2f, petal));
  }
  s.push_back(S::Circle(at, 3, {1, 0.82f, 0.25f}));
}

// Mown grass in squares of 2 x 2 units, with tufts, small flowers and pebbles; `seed` varies
// the scatter so that two tiles side by side do not repeat.
void GrassTile(const char* name, uint32_t seed) {
  const float h = kTile / 2;
  std::vector<SpriteShape> s = {
      S::RoundedRect({0, 0}, {kTile + 4, kTile + 4}, 0, kGrass),  // a little over, so tiles meet
      S::RoundedRect({-h / 2, h / 2}, {h, h}, 0, kMown),
      S::RoundedRect({h / 2, -h / 2}, {h, h}, 0, kMown),
  };
  Scatter r{seed};
  for (int i = 0; i < 14; ++i) Tuft(s, {r.Next(-h + 16, h - 16), r.Next(-h + 16, h - 24)}, r.Next(7, 11));
  const Color petals[] = {{1, 1, 1}, {1, 0.75f, 0.85f}, {0.75f, 0.8f, 1}};
  for (int i = 0; i < 5; ++i) Flower(s, {r.Next(-h + 14, h - 14), r.Next(-h + 14, h - 14)}, petals[i % 3]);
  for (int i = 0; i < 3; ++i)
    s.push_back(S::Ellipse({r.Next(-h + 10, h - 10), r.Next(-h + 10, h - 10)}, {r.Next(4, 7), r.Next(3, 4.5f)}, kPebble));
  ArtKit::Add(name, std::move(s));
}

// Beyond the fence: darker grass, bushes and a tree.
void HedgeTile(const char* name, uint32_t seed) {
  const float h = kTile / 2;
  std::vector<SpriteShape> s = {S::RoundedRect({0, 0}, {kTile + 4, kTile + 4}, 0, kHedge)};
  Scatter r{seed};
  for (int i = 0; i < 5; ++i) {
    const Vector2 at{r.Next(-h + 50, h - 50), r.Next(-h + 50, h - 50)};
    const float size = r.Next(28, 44);
    s.push_back(S::Ellipse({at.x, at.y - size * 0.6f}, {size * 1.3f, size * 0.4f}, {0, 0, 0, 0.15f}));
    s.push_back(S::Circle({at.x - size * 0.6f, at.y}, size * 0.7f, kLeaf));
    s.push_back(S::Circle({at.x + size * 0.6f, at.y}, size * 0.7f, kLeaf));
    s.push_back(S::Circle({at.x, at.y + size * 0.3f}, size * 0.8f, kLeaf));
    s.push_back(S::Circle({at.x - size * 0.2f, at.y + size * 0.55f}, size * 0.35f, kLeafLight));
  }
  // A tree: its shadow, trunk and a round crown lit from the top left.
  const Vector2 t{r.Next(-h + 80, h - 80), r.Next(-h + 60, h - 110)};
  s.push_back(S::Ellipse({t.x, t.y - 6}, {56, 16}, {0, 0, 0, 0.18f}));
  s.push_back(S::RoundedRect({t.x, t.y + 24}, {20, 52}, 6, {0.5f, 0.33f, 0.2f}));
  s.push_back(S::Circle({t.x, t.y + 84}, 58, {0.2f, 0.44f, 0.2f}));
  s.push_back(S::Circle({t.x - 16, t.y + 96}, 40, {0.3f, 0.56f, 0.26f}));
  s.push_back(S::Circle({t.x - 26, t.y + 110}, 16, {0.45f, 0.7f, 0.35f}));
  ArtKit::Add(name, std::move(s));
}

// Dirt paths from a round yard in the middle out to the four zones at (+-5.5, +-5.5).
void Paths() {
  std::vector<SpriteShape> s;
  const float reach = 550, length = reach * std::sqrt(2.f) + 60;
  for (int pass = 0; pass < 2; ++pass) {
    const Color c = pass ? kDirt : kDirtEdge;
    const float grow = pass ? 0 : 10;
    for (int q = 0; q < 4; ++q) {
      const float sx = q % 2 ? 1.f : -1.f, sy = q < 2 ? 1.f : -1.f;
      s.push_back(S::RoundedRect({sx * reach / 2, sy * reach / 2}, {length + grow, 62 + grow}, 30 + grow / 2, c,
                                 sx * sy * 45));
    }
    s.push_back(S::Circle({0, 0}, 112 + grow, c));
  }
  // Stones along the yard's edge and a few along each path.
  for (int i = 0; i < 16; ++i) {
    const float a = float(i) * 2 * 3.14159265f / 16 + 0.2f;
    if (i % 4 == 1) continue;  // where the paths leave
    s.push_back(S::Ellipse({96 * std::cos(a), 96 * std::sin(a)}, {8, 5.5f}, kPebble));
  }
  Scatter r{99};
  for (int q = 0; q < 4; ++q) {
    const float sx = q % 2 ? 1.f : -1.f, sy = q < 2 ? 1.f : -1.f;
    for (int i = 0; i < 4; ++i) {
      const float along = r.Next(150, 470), side = r.Next(-18, 18);
      s.push_back(S::Ellipse({sx * along + sy * side * 0.7f, sy * along - sx * side * 0.7f}, {7, 5}, kPebble));
    }
  }
  ArtKit::Add("FieldPaths", std::move(s));
}

// Posts with two rails along the top and bottom edges (seen from the front) and along the
// sides (seen from above).
void Fence() {
  const float half = kGroundSize * 50, span = 2 * half + 40;
  std::vector<SpriteShape> across = {S::RoundedRect({0, 4}, {span, 8}, 3, kRail),
                                     S::RoundedRect({0, -10}, {span, 8}, 3, kRail)};
  std::vector<SpriteShape> along = {S::RoundedRect({-5, 0}, {6, span}, 3, kRail),
                                    S::RoundedRect({5, 0}, {6, span}, 3, kRail)};
  for (float p = -half; p <= half + 1; p += 80) {
    across.push_back(S::RoundedRect({p, -4}, {14, 40}, 4, kPostDark));
    across.push_back(S::RoundedRect({p - 1, -2}, {10, 36}, 3, kPost));
    along.push_back(S::Circle({0, p}, 9, kPostDark));
    along.push_back(S::Circle({-1, p + 1}, 6.5f, kPost));
  }
  ArtKit::Add("FenceAcross", std::move(across));
  ArtKit::Add("FenceAlong", std::move(along));
}
}  // namespace

void RegisterFieldArt() {
  GrassTile("GrassTileA", 11);
  GrassTile("GrassTileB", 29);
  HedgeTile("HedgeTileA", 5);
  HedgeTile("HedgeTileB", 17);
  Paths();
  Fence();
}

std::vector<FieldPiece> FieldPieces() {
  std::vector<FieldPiece> out;
  const int inner = int(kGroundSize / kTileUnits), n = inner + 2 * kOuterTiles;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const bool outside = i < kOuterTiles || j < kOuterTiles || i >= n - kOuterTiles || j >= n - kOuterTiles;
      const char* sprite = outside ? ((i + j) % 2 ? "HedgeTileB" : "HedgeTileA")
                                   : ((i + j) % 2 ? "GrassTileB" : "GrassTileA");
      const float x = (float(i) - float(n - 1) / 2) * kTileUnits, y = (float(j) - float(n - 1) / 2) * kTileUnits;
      out.push_back({outside ? "Hedge" : "Grass", sprite, {x, y, 0}, kOrderGrass});
    }
  out.push_back({"Paths", "FieldPaths", {0, 0, 0}, kOrderPaths});
  const float h = kGroundSize / 2;
  out.push_back({"FenceTop", "FenceAcross", {0, h + 0.1f, 0}, kOrderFence});
  out.push_back({"FenceBottom", "FenceAcross", {0, -h - 0.1f, 0}, kOrderFence});
  out.push_back({"FenceLeft", "FenceAlong", {-h - 0.1f, 0, 0}, kOrderFence});
  out.push_back({"FenceRight", "FenceAlong", {h + 0.1f, 0, 0}, kOrderFence});
  return out;
}
