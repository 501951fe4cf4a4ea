/*
 * Builds the shop's pictures out of flat vector shapes and puts them in the sprite registry under
 * fixed names. Make packs a name and a shape list into a sprite, Egg and Star produce shapes that
 * repeat, and RegisterShopArt lays out the rest in place. Within a list, order is depth: shadows
 * and backings come first, details last. Y grows upwards; rectangles take full sizes, ellipses and
 * circles take radii.
 */
#include "scenes/ArtShop.h"

#include <cmath>
#include <vector>

#include "engine/render/Sprite.h"

namespace {
using S = SpriteShape;

// Takes the list by value, so a caller can pass a braced list or move in a finished vector.
Sprite Make(const char* name, std::vector<SpriteShape> shapes) {
  Sprite s;
  s.name = name;
  s.shapes = std::move(shapes);
  return s;
}

// An egg 120 px tall with a darker band of spots.
Sprite Egg(const char* name, Color shell, Color spots) {
  // The shadow is 4 px wider on each side and sits 4 px lower, so it shows 6 px below the shell
  // but not above it.
  return Make(name, {S::Ellipse({0, -4}, {50, 62}, Color{0, 0, 0, 0.15f}),
                     S::Ellipse({0, 0}, {46, 60}, shell),
                     S::Ellipse({-14, 22}, {10, 14}, Color{1, 1, 1, 0.45f}),
                     S::Circle({-18, -6}, 8, spots), S::Circle({10, 2}, 10, spots),
                     S::Circle({22, -22}, 6, spots), S::Circle({-4, -30}, 7, spots)});
}

// A star of `points` rays around the pivot.
std::vector<Vector2> Star(int points, float outer, float inner) {
  std::vector<Vector2> p;
  for (int i = 0; i < points * 2; ++i) {
    // Corners are half a ray apart: 12 rays give 24 corners, one every 15 degrees. Zero points
    // skips the loop, so the division never runs and the list is empty.
    float a = float(i) * 3.14159265f / float(points);
    float r = i % 2 ? inner : outer;
    // Sine for x and cosine for y put corner 0, an outer one, straight up.
    p.push_back({r * std::sin(a), r * std::cos(a)});
  }
  return p;
}
}  // namespace

void RegisterShopArt() {
  const Color wood{0.62f, 0.42f, 0.24f}, darkWood{0.45f, 0.29f, 0.16f};

  // The rim is 4 px larger each way but 2 px lower, so it shows 4 px below the track and none
  // above.
  SpriteRegistry::Register("ShopFillTrack", Make("ShopFillTrack", {
      S::RoundedRect({0, -2}, {304, 32}, 14, {0.2f, 0.12f, 0.06f}),
      S::RoundedRect({0, 0}, {300, 28}, 12, {0.3f, 0.2f, 0.12f}),
      S::RoundedRect({0, -6}, {292, 12}, 6, {0.24f, 0.15f, 0.08f})}));
  // Same size and centre as the track's middle layer, so a full bar covers that layer exactly.
  SpriteRegistry::Register("ShopFillBar", Make("ShopFillBar", {
      S::RoundedRect({0, 0}, {300, 28}, 12, {0.36f, 0.8f, 0.36f}),
      S::RoundedRect({0, 6}, {284, 8}, 4, {0.55f, 0.9f, 0.5f})}));
  // Four separate strips leave the middle open for the bar. The side strips start at x = 150,
  // right where the bar ends.
  SpriteRegistry::Register("ShopFillFrame", Make("ShopFillFrame", {
      S::RoundedRect({0, 15}, {308, 4}, 2, darkWood), S::RoundedRect({0, -15}, {308, 4}, 2, darkWood),
      S::RoundedRect({-152, 0}, {4, 34}, 2, darkWood), S::RoundedRect({152, 0}, {4, 34}, 2, darkWood)}));
  SpriteRegistry::Register("ShopPanel", Make("ShopPanel", {
      S::RoundedRect({0, -6}, {440, 560}, 36, Color{0, 0, 0, 0.2f}),
      S::RoundedRect({0, 0}, {440, 560}, 36, {1, 0.96f, 0.86f}),
      S::RoundedRect({0, 230}, {400, 70}, 24, {0.98f, 0.7f, 0.3f})}));

  SpriteRegistry::Register("ShopEgg1", Egg("ShopEgg1", {0.98f, 0.95f, 0.85f}, {0.6f, 0.8f, 0.5f}));
  SpriteRegistry::Register("ShopEgg2", Egg("ShopEgg2", {0.7f, 0.85f, 1}, {0.3f, 0.5f, 0.9f}));
  SpriteRegistry::Register("ShopEgg3", Egg("ShopEgg3", {1, 0.8f, 0.9f}, {0.9f, 0.45f, 0.6f}));

  // The disc's radius of 80 exceeds the star's inner 70, so it hides the notches between rays.
  SpriteRegistry::Register("ShopShine", Make("ShopShine", {
      S::Polygon(Star(12, 150, 70), {1, 0.92f, 0.4f, 0.75f}), S::Circle({0, 0}, 80, {1, 1, 0.8f, 0.6f})}));

  // The camp: a sandy yard with a striped tent, its flag, and a campfire, 3 x 3 units.
  const Color canvasOrange{0.95f, 0.55f, 0.3f}, canvasLight{1, 0.72f, 0.45f}, doorDark{0.45f, 0.25f, 0.15f};
  // The pole comes before the canvas so that its foot, at y = 74, is hidden behind the tent's peak
  // at 92. The stripes share that peak, which makes them narrow with the tent.
  SpriteRegistry::Register("ShopZoneCamp", Make("ShopZoneCamp", {
      S::RoundedRect({0, -2}, {304, 304}, 60, {0.76f, 0.63f, 0.42f}),
      S::RoundedRect({0, 2}, {296, 296}, 56, {0.9f, 0.79f, 0.56f}),
      S::Ellipse({0, -46}, {120, 18}, Color{0, 0, 0, 0.16f}),
      S::RoundedRect({0, 104}, {4, 60}, 2, darkWood),                       // the flag's pole
      S::Triangle({2, 130}, {2, 108}, {38, 119}, {0.35f, 0.65f, 0.95f}),
      S::Triangle({-100, -40}, {100, -40}, {0, 92}, canvasOrange),
      S::Triangle({-100, -40}, {-40, -40}, {0, 92}, canvasLight),
      S::Triangle({40, -40}, {100, -40}, {0, 92}, canvasLight),
      S::Triangle({-30, -40}, {30, -40}, {0, 34}, doorDark),
      S::Triangle({-30, -40}, {-6, -40}, {0, 34}, {0.98f, 0.66f, 0.4f}),   // the flap, tied back
      S::RoundedRect({0, -44}, {214, 10}, 4, darkWood),
      // The campfire: logs and a flame.
      S::RoundedRect({-98, -98}, {40, 10}, 4, darkWood, 25), S::RoundedRect({-98, -98}, {40, 10}, 4, wood, -25),
      S::Ellipse({-98, -84}, {12, 18}, {1, 0.55f, 0.15f}), S::Ellipse({-98, -88}, {7, 11}, {1, 0.88f, 0.35f})}));
  // A market stall for the other two zones, 3 x 3 units, not open yet: its shutters are down
  // under a blue awning, with a clock on the board hung in front.
  {
    const Color blue{0.35f, 0.6f, 0.9f}, cream{1, 0.96f, 0.88f}, plank{0.74f, 0.54f, 0.32f};
    std::vector<SpriteShape> stall = {
        S::RoundedRect({0, -2}, {304, 304}, 60, {0.8f, 0.68f, 0.45f}),
        S::RoundedRect({0, 2}, {296, 296}, 56, {0.93f, 0.83f, 0.6f}),
        S::Ellipse({0, -72}, {120, 18}, Color{0, 0, 0, 0.16f}),
        S::RoundedRect({-100, 10}, {14, 150}, 4, darkWood), S::RoundedRect({100, 10}, {14, 150}, 4, darkWood),
        S::RoundedRect({0, -8}, {200, 120}, 8, darkWood),
    };
    // Planks 16 px high at a 19 px step leave 3 px of the dark backing between them; the centres
    // run from y = 40 down to -55.
    for (int i = 0; i < 6; ++i)  // the shutter's planks
      stall.push_back(S::RoundedRect({0, 40.f - 19.f * float(i)}, {192, 16}, 4, i % 2 ? plank : wood));
    stall.push_back(S::RoundedRect({0, 92}, {240, 46}, 10, blue));
    for (int i = 0; i < 4; ++i) stall.push_back(S::RoundedRect({-90.f + 60.f * float(i), 92}, {30, 46}, 2, cream));
    // Eight touching circles of radius 15 span -120 to 120, the awning's full width. Centred on
    // its lower edge, y = 69, they hang below it as scallops.
    for (int i = 0; i < 8; ++i) stall.push_back(S::Circle({-105 + 30.f * float(i), 69}, 15, i % 2 ? cream : blue));
    stall.push_back(S::RoundedRect({0, 116}, {248, 10}, 5, {0.22f, 0.42f, 0.7f}));
    // The board with a clock, on two cords.
    stall.push_back(S::RoundedRect({-22, 8}, {3, 30}, 1.5f, darkWood));
    stall.push_back(S::RoundedRect({22, 8}, {3, 30}, 1.5f, darkWood));
    // Drawn after the cords to cover their lower ends: they reach y = -7, while the board's top is
    // at 3.
    stall.push_back(S::RoundedRect({0, -20}, {76, 46}, 8, darkWood));
    stall.push_back(S::RoundedRect({0, -20}, {68, 38}, 6, cream));
    stall.push_back(S::Circle({0, -20}, 14, {0.35f, 0.6f, 0.9f}));
    stall.push_back(S::Circle({0, -20}, 11, Color::white()));
    // Both hands start at about the clock's centre, (0, -20), and stay inside the face's radius of
    // 11; they read three o'clock.
    stall.push_back(S::RoundedRect({0, -15}, {2.5f, 10}, 1.2f, {0.2f, 0.2f, 0.25f}));
    stall.push_back(S::RoundedRect({3.5f, -20}, {8, 2.5f}, 1.2f, {0.2f, 0.2f, 0.25f}));
    // The list is moved away here, so further shapes must be added above this line.
    SpriteRegistry::Register("ShopZoneStall", Make("ShopZoneStall", std::move(stall)));
  }
  // The colours repeat the values of canvasOrange and doorDark, so recolouring the camp's tent
  // does not change its icon.
  SpriteRegistry::Register("ShopCampIcon", Make("ShopCampIcon", {
      S::Triangle({-90, -60}, {90, -60}, {0, 80}, {0.95f, 0.55f, 0.3f}),
      S::Triangle({-28, -60}, {28, -60}, {0, 20}, {0.45f, 0.25f, 0.15f})}));
}
