#pragma once
// A sprite is a picture described by shapes, drawn by the engine at any size: filled circles,
// ellipses, rounded rectangles, polygons and emoji glyphs, in order, each with its colour.
// Shape coordinates are sprite pixels around the sprite's pivot (0, 0), y up; a sprite of
// pixelsPerUnit 100 whose shapes span 100 pixels is one world unit across at scale 1.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"

struct SpriteShape {
  enum class Kind { Ellipse, RoundedRect, Polygon, Emoji };
  Kind kind = Kind::Ellipse;
  Color color;
  Vector2 center;   // sprite pixels
  Vector2 size;     // full width and height (ellipse, rounded rect, emoji box)
  float cornerRadius = 0;       // rounded rect
  float rotation = 0;           // degrees, counter-clockwise about center
  std::vector<Vector2> points;  // polygon, relative to center, in order (either winding)
  std::string text;             // emoji: one glyph as UTF-8; drawn fitted into `size`

  static SpriteShape Circle(Vector2 center, float radius, Color c);
  static SpriteShape Ellipse(Vector2 center, Vector2 radii, Color c, float rotation = 0);
  static SpriteShape RoundedRect(Vector2 center, Vector2 size, float cornerRadius, Color c,
                                 float rotation = 0);
  static SpriteShape Polygon(std::vector<Vector2> points, Color c);  // points in sprite pixels
  static SpriteShape Triangle(Vector2 a, Vector2 b, Vector2 c, Color col);
  // The glyph keeps its proportions inside a square box of side `height`. Its colour tints it.
  static SpriteShape Emoji(std::string utf8, Vector2 center, float height);
};

// Corners of an axis-aligned box in sprite pixels.
struct SpriteBounds {
  Vector2 min, max;
  Vector2 size() const { return max - min; }
  Vector2 center() const { return (min + max) * 0.5f; }
};

struct Sprite {
  std::string name;
  std::vector<SpriteShape> shapes;
  float pixelsPerUnit = 100;

  // The box that holds every shape (empty at the pivot for a sprite without shapes). An image
  // in the interface stretches this box over its rectangle.
  SpriteBounds Bounds() const;
  // World size at scale 1.
  Vector2 worldSize() const { return Bounds().size() / pixelsPerUnit; }
};

using SpriteRef = std::shared_ptr<const Sprite>;

// The named sprites of the run. Names are unique; registering a name again replaces it for
// later look-ups (renderers that hold the old sprite keep drawing it).
class SpriteRegistry {
 public:
  static SpriteRef Register(const std::string& name, Sprite sprite);
  static SpriteRef Get(const std::string& name);  // nullptr when unknown
  static bool Has(const std::string& name) { return Get(name) != nullptr; }
  static void Clear();

 private:
  static std::unordered_map<std::string, SpriteRef>& map();
};
