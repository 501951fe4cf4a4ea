/*
 * Holds the conversion of colours to bytes, the builders of sprite shapes, the bounding box of a
 * sprite and the registry of sprites by name. Builders fill in just the fields their kind uses and
 * leave the rest at their defaults. Register stores each sprite as a shared const object, so
 * holders of a reference see no later change.
 */
#include "engine/render/Sprite.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"

Color32 Color32::From(const Color& c) {
  auto byte = [](float v) {
    if (!(v > 0)) return uint8_t(0);  // NaN too
    if (v >= 1) return uint8_t(255);
    // 0.5 becomes 127.5 and rounds up to 128.
    return uint8_t(std::lround(v * 255.f));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

SpriteShape SpriteShape::Circle(Vector2 center, float radius, Color c) {
  return Ellipse(center, {radius, radius}, c);
}

SpriteShape SpriteShape::Ellipse(Vector2 center, Vector2 radii, Color c, float rotation) {
  SpriteShape s;
  s.kind = Kind::Ellipse;
  s.color = c;
  s.center = center;
  // Radii become full width and height: (3, 2) is stored as (6, 4).
  s.size = radii * 2.f;
  s.rotation = rotation;
  return s;
}

SpriteShape SpriteShape::RoundedRect(Vector2 center, Vector2 size, float cornerRadius, Color c,
                                     float rotation) {
  SpriteShape s;
  s.kind = Kind::RoundedRect;
  s.color = c;
  s.center = center;
  s.size = size;
  s.cornerRadius = cornerRadius;
  s.rotation = rotation;
  return s;
}

SpriteShape SpriteShape::Polygon(std::vector<Vector2> points, Color c) {
  SpriteShape s;
  s.kind = Kind::Polygon;
  s.color = c;
  s.points = std::move(points);
  return s;
}

SpriteShape SpriteShape::Triangle(Vector2 a, Vector2 b, Vector2 c, Color col) {
  return Polygon({a, b, c}, col);
}

// The colour stays at its default, opaque white, which as a tint changes nothing.
SpriteShape SpriteShape::Emoji(std::string utf8, Vector2 center, float height) {
  SpriteShape s;
  s.kind = Kind::Emoji;
  s.center = center;
  s.size = {height, height};
  s.text = std::move(utf8);
  return s;
}

SpriteBounds Sprite::Bounds() const {
  constexpr float inf = std::numeric_limits<float>::infinity();
  Vector2 lo{inf, inf}, hi{-inf, -inf};
  auto add = [&](Vector2 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  };
  for (const SpriteShape& s : shapes) {
    float rad = s.rotation * Mathf::Deg2Rad, c = std::cos(rad), sn = std::sin(rad);
    // Each point is turned about the shape's centre and then moved there. For ellipses the corners
    // of the surrounding box are turned, so the result can be larger than the ellipse: radii of 10
    // turned by 45 degrees reach about 14.1.
    auto place = [&](Vector2 p) { add(s.center + Vector2{p.x * c - p.y * sn, p.x * sn + p.y * c}); };
    if (s.kind == SpriteShape::Kind::Polygon) {
      for (Vector2 p : s.points) place(p);
    } else {
      Vector2 h = s.size * 0.5f;
      place({-h.x, -h.y});
      place({h.x, -h.y});
      place({h.x, h.y});
      place({-h.x, h.y});
    }
  }
  // With no point added, lo is still above hi. That case and infinite coordinates give the default
  // box.
  if (lo.x > hi.x || !std::isfinite(lo.x + lo.y + hi.x + hi.y)) return {};
  return {lo, hi};
}

std::unordered_map<std::string, SpriteRef>& SpriteRegistry::map() {
  static std::unordered_map<std::string, SpriteRef> m;
  return m;
}

SpriteRef SpriteRegistry::Register(const std::string& name, Sprite sprite) {
  if (name.empty()) {
    Log::Error("SpriteRegistry: a sprite needs a name");
    return nullptr;
  }
  // Sprite::worldSize divides by this value.
  if (!(sprite.pixelsPerUnit > 0) || !std::isfinite(sprite.pixelsPerUnit)) {
    Log::Error("SpriteRegistry: sprite '" + name + "' has pixelsPerUnit " +
               Fmt::Float(sprite.pixelsPerUnit) + "; it must be above 0");
    return nullptr;
  }
  sprite.name = name;
  auto ref = std::make_shared<const Sprite>(std::move(sprite));
  // Replacing the entry drops only the registry's own reference; the old sprite lives on while
  // others hold it.
  map()[name] = ref;
  return ref;
}

SpriteRef SpriteRegistry::Get(const std::string& name) {
  auto it = map().find(name);
  return it == map().end() ? nullptr : it->second;
}

void SpriteRegistry::Clear() { map().clear(); }
