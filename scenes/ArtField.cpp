#include "scenes/ArtField.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "scenes/ArtCharacter.h"
#include "scenes/ArtKit.h"

namespace {
using S = SpriteShape;

constexpr float kTile = 400;        // sprite pixels of one tile: 4 world units
constexpr float kTileUnits = kTile / 100;
constexpr int kOuterTiles = 1;      // rings of hedge tiles beyond the fence
constexpr int kOrderHedge = -101, kOrderGrass = -100, kOrderFence = -98;  // the grass over the hedges' edges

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

// The dirt paths, as convex outlines in field pixels (the field's middle at the origin): a
// round yard in the middle and four paths from it out to the zones at (+-5.5, +-5.5), each with
// a darker edge drawn first.
struct Outline {
  std::vector<Vector2> points;  // convex, in order
  Color color;
};

std::vector<Vector2> RoundedBox(Vector2 centre, Vector2 size, float radius, float turnDegrees) {
  const float a = turnDegrees * 3.14159265f / 180, c = std::cos(a), sn = std::sin(a);
  const Vector2 half{size.x / 2 - radius, size.y / 2 - radius};
  const Vector2 corners[4] = {{half.x, half.y}, {-half.x, half.y}, {-half.x, -half.y}, {half.x, -half.y}};
  std::vector<Vector2> out;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= 6; ++i) {
      const float t = (float(k) + float(i) / 6) * 3.14159265f / 2;
      const Vector2 p{corners[k].x + radius * std::cos(t), corners[k].y + radius * std::sin(t)};
      const Vector2 q{centre.x + p.x * c - p.y * sn, centre.y + p.x * sn + p.y * c};
      // A circle's quarters meet at one point: keep it once, so that every edge has a direction.
      if (out.empty() || std::fabs(q.x - out.back().x) + std::fabs(q.y - out.back().y) > 0.01f) out.push_back(q);
    }
  if (out.size() > 1 && std::fabs(out[0].x - out.back().x) + std::fabs(out[0].y - out.back().y) <= 0.01f) out.pop_back();
  return out;
}

std::vector<Outline> PathOutlines() {
  std::vector<Outline> out;
  const float reach = 550, length = reach * std::sqrt(2.f) + 60;
  for (int pass = 0; pass < 2; ++pass) {
    const Color c = pass ? kDirt : kDirtEdge;
    const float grow = pass ? 0 : 10;
    for (int q = 0; q < 4; ++q) {
      const float sx = q % 2 ? 1.f : -1.f, sy = q < 2 ? 1.f : -1.f;
      out.push_back({RoundedBox({sx * reach / 2, sy * reach / 2}, {length + grow, 62 + grow}, 30 + grow / 2,
                                sx * sy * 45),
                     c});
    }
    out.push_back({RoundedBox({0, 0}, {224 + 2 * grow, 224 + 2 * grow}, 112 + grow, 0), c});
  }
  return out;
}

// The part of a convex outline inside the box (Sutherland and Hodgman, one edge at a time).
std::vector<Vector2> Clip(std::vector<Vector2> poly, Vector2 lo, Vector2 hi) {
  auto edge = [&](auto inside, auto cross) {
    std::vector<Vector2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const Vector2 a = poly[i], b = poly[(i + 1) % poly.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(cross(a, b));
    }
    poly = std::move(out);
  };
  auto atX = [](float x) {
    return [x](Vector2 a, Vector2 b) { return Vector2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto atY = [](float y) {
    return [y](Vector2 a, Vector2 b) { return Vector2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  edge([&](Vector2 p) { return p.x >= lo.x; }, atX(lo.x));
  edge([&](Vector2 p) { return p.x <= hi.x; }, atX(hi.x));
  edge([&](Vector2 p) { return p.y >= lo.y; }, atY(lo.y));
  edge([&](Vector2 p) { return p.y <= hi.y; }, atY(hi.y));
  return poly;
}

bool Inside(const std::vector<Vector2>& convex, Vector2 p) {
  int sign = 0;
  for (size_t i = 0; i < convex.size(); ++i) {
    const Vector2 a = convex[i], b = convex[(i + 1) % convex.size()];
    const float z = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (z == 0) continue;
    if (sign == 0) sign = z > 0 ? 1 : -1;
    else if ((z > 0) != (sign > 0)) return false;
  }
  return true;
}

// One tile of the field, centred at `centre` (field pixels): mown grass in squares of 2 x 2
// units, its part of the paths, then tufts, small flowers and pebbles off the paths (pebbles on
// them too). Every tile is its own picture, so the paths need no sprite of their own.
void GrassTile(const std::string& name, Vector2 centre, uint32_t seed, const std::vector<Outline>& paths) {
  const float h = kTile / 2;
  std::vector<SpriteShape> s = {
      S::RoundedRect({0, 0}, {kTile + 4, kTile + 4}, 0, kGrass),  // a little over, so tiles meet
      S::RoundedRect({-h / 2, h / 2}, {h, h}, 0, kMown),
      S::RoundedRect({h / 2, -h / 2}, {h, h}, 0, kMown),
  };
  const Vector2 lo{centre.x - h - 2, centre.y - h - 2}, hi{centre.x + h + 2, centre.y + h + 2};
  for (const Outline& o : paths) {
    std::vector<Vector2> part = Clip(o.points, lo, hi);
    if (part.size() < 3) continue;
    for (Vector2& p : part) p = {p.x - centre.x, p.y - centre.y};
    s.push_back(S::Polygon(std::move(part), o.color));
  }
  auto onPath = [&](Vector2 local) {
    for (const Outline& o : paths)
      if (Inside(o.points, {local.x + centre.x, local.y + centre.y})) return true;
    return false;
  };
  Scatter r{seed};
  for (int i = 0; i < 14; ++i) {
    const Vector2 at{r.Next(-h + 16, h - 16), r.Next(-h + 16, h - 24)};
    const float size = r.Next(7, 11);
    if (!onPath(at)) Tuft(s, at, size);
  }
  const Color petals[] = {{1, 1, 1}, {1, 0.75f, 0.85f}, {0.75f, 0.8f, 1}};
  for (int i = 0; i < 5; ++i) {
    const Vector2 at{r.Next(-h + 14, h - 14), r.Next(-h + 14, h - 14)};
    if (!onPath(at)) Flower(s, at, petals[i % 3]);
  }
  for (int i = 0; i < 5; ++i)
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

constexpr int kInnerTiles = int(kGroundSize / kTileUnits), kTiles = kInnerTiles + 2 * kOuterTiles;

// The centre of tile (i, j) of the whole grid, hedges included, in world units.
Vector2 TileCentre(int i, int j) {
  return {(float(i) - float(kTiles - 1) / 2) * kTileUnits, (float(j) - float(kTiles - 1) / 2) * kTileUnits};
}
bool Outside(int i, int j) {
  return i < kOuterTiles || j < kOuterTiles || i >= kTiles - kOuterTiles || j >= kTiles - kOuterTiles;
}
std::string GrassName(int i, int j) { return "GrassTile" + std::to_string(i) + "_" + std::to_string(j); }
}  // namespace

void RegisterFieldArt() {
  const std::vector<Outline> paths = PathOutlines();
  for (int j = 0; j < kTiles; ++j)
    for (int i = 0; i < kTiles; ++i)
      if (!Outside(i, j))
        GrassTile(GrassName(i, j), TileCentre(i, j) * 100, uint32_t(11 + 7 * i + 31 * j), paths);
  HedgeTile("HedgeTileA", 5);
  HedgeTile("HedgeTileB", 17);
  Fence();
}

std::vector<FieldPiece> FieldPieces() {
  std::vector<FieldPiece> out;
  for (int j = 0; j < kTiles; ++j)
    for (int i = 0; i < kTiles; ++i) {
      const bool outside = Outside(i, j);
      const std::string sprite = outside ? ((i + j) % 2 ? "HedgeTileB" : "HedgeTileA") : GrassName(i, j);
      const Vector2 c = TileCentre(i, j);
      out.push_back({outside ? "Hedge" : "Grass", sprite, {c.x, c.y, 0}, outside ? kOrderHedge : kOrderGrass});
    }
  const float h = kGroundSize / 2;
  out.push_back({"FenceTop", "FenceAcross", {0, h + 0.1f, 0}, kOrderFence});
  out.push_back({"FenceBottom", "FenceAcross", {0, -h - 0.1f, 0}, kOrderFence});
  out.push_back({"FenceLeft", "FenceAlong", {-h - 0.1f, 0, 0}, kOrderFence});
  out.push_back({"FenceRight", "FenceAlong", {h + 0.1f, 0, 0}, kOrderFence});
  return out;
}
