#include "scenes/ArtCharacter.h"

#include <cmath>
#include <vector>

#include "engine/render/Sprite.h"
#include "scenes/ArtKit.h"

namespace {
using S = SpriteShape;

// The character, about one unit tall with its pivot at the middle of the body; it looks left.
void Character() {
  const Color skin{0.98f, 0.82f, 0.66f}, shirt{0.2f, 0.55f, 0.95f}, trousers{0.2f, 0.25f, 0.45f};
  const Color hair{0.42f, 0.24f, 0.12f}, shoe{0.3f, 0.18f, 0.1f}, ink{0.12f, 0.1f, 0.1f};
  ArtKit::Add("PlayerCharacter",
              {
                  S::Ellipse({0, -50}, {34, 9}, Color{0, 0, 0, 0.2f}),  // shadow
                  S::RoundedRect({-12, -36}, {14, 22}, 5, trousers),
                  S::RoundedRect({12, -36}, {14, 22}, 5, trousers), S::Ellipse({-16, -47}, {12, 6}, shoe),
                  S::Ellipse({8, -47}, {12, 6}, shoe), S::RoundedRect({0, -8}, {46, 44}, 14, shirt),  // body
                  S::Ellipse({-26, -6}, {8, 15}, shirt, -15), S::Ellipse({26, -6}, {8, 15}, shirt, 15),
                  S::Circle({-28, -20}, 7, skin), S::Circle({28, -20}, 7, skin),  // hands
                  S::Circle({0, 30}, 25, skin),                                   // head
                  S::Ellipse({4, 46}, {26, 13}, hair), S::Ellipse({20, 36}, {9, 14}, hair),
                  S::Circle({-9, 30}, 3.5f, ink), S::Circle({-22, 30}, 3, ink),  // eyes, to the left
                  S::Ellipse({-15, 19}, {6, 2.5f}, Color{0.85f, 0.35f, 0.35f}),
                  S::Circle({-2, 22}, 4, Color{1, 0.6f, 0.6f, 0.5f}),  // cheek
              });
}

// Grass over the whole walkable square, with a fence along its edge.
void Ground() {
  const float half = kGroundSize * 50;  // sprite pixels
  std::vector<SpriteShape> s = {
      S::RoundedRect({0, 0}, {2 * half + 60, 2 * half + 60}, 40, {0.45f, 0.32f, 0.2f}),
      S::RoundedRect({0, 0}, {2 * half, 2 * half}, 20, {0.55f, 0.8f, 0.4f}),
  };
  // Tufts of darker grass on a fixed scatter.
  for (int i = 0; i < 60; ++i) {
    const float x = std::fmod(float(i) * 263.f, 2 * half - 80) - half + 40;
    const float y = std::fmod(float(i) * 419.f + 97.f, 2 * half - 80) - half + 40;
    s.push_back(S::Ellipse({x, y}, {14, 6}, {0.45f, 0.7f, 0.32f}));
  }
  // Fence posts.
  const Color post{0.7f, 0.5f, 0.3f};
  for (float p = -half; p <= half; p += 80) {
    s.push_back(S::RoundedRect({p, half + 10}, {12, 34}, 4, post));
    s.push_back(S::RoundedRect({p, -half - 10}, {12, 34}, 4, post));
    s.push_back(S::RoundedRect({half + 10, p}, {34, 12}, 4, post));
    s.push_back(S::RoundedRect({-half - 10, p}, {34, 12}, 4, post));
  }
  ArtKit::Add("Ground", std::move(s));
}

// The egg shop: a straw nest with three eggs, 2.6 units across.
void EggShop() {
  ArtKit::Add("EggShopZone",
              {
                  S::RoundedRect({0, 0}, {260, 260}, 40, {0.98f, 0.88f, 0.55f, 0.8f}),
                  S::Ellipse({0, -30}, {100, 42}, {0.66f, 0.48f, 0.24f}),
                  S::Ellipse({-30, 0}, {22, 30}, {0.98f, 0.95f, 0.85f}),
                  S::Ellipse({30, 0}, {22, 30}, {0.7f, 0.85f, 1}),
                  S::Ellipse({0, 12}, {24, 32}, {1, 0.8f, 0.9f}),
                  S::Ellipse({0, -42}, {104, 28}, {0.76f, 0.58f, 0.3f}),
                  S::Polygon({{-90, 95}, {0, 125}, {90, 95}, {90, 80}, {-90, 80}}, {0.9f, 0.4f, 0.3f}),
              });
}

// An arrow pointing up (+y), 0.8 units long, with its pivot at its middle.
void Arrow() {
  ArtKit::Add("TutorialArrow",
              {
                  S::Polygon({{0, 44}, {34, 6}, {14, 6}, {14, -40}, {-14, -40}, {-14, 6}, {-34, 6}},
                             {0.6f, 0.2f, 0.1f, 0.5f}),
                  S::Polygon({{0, 40}, {30, 8}, {11, 8}, {11, -36}, {-11, -36}, {-11, 8}, {-30, 8}},
                             {1, 0.55f, 0.1f}),
              });
}

void Joystick() {
  // Solid enough to stand out over an animal walking behind it.
  ArtKit::Add("JoystickBase",
              {S::Circle({0, 0}, 100, {1, 1, 1, 0.9f}), S::Circle({0, 0}, 92, {0.3f, 0.4f, 0.5f, 0.8f})});
  ArtKit::Add("JoystickHandle",
              {S::Circle({0, 0}, 40, {1, 1, 1, 1}), S::Circle({0, 0}, 30, {0.86f, 0.89f, 1, 1})});
}
}  // namespace

void RegisterCharacterArt() {
  Character();
  Ground();
  EggShop();
  Arrow();
  Joystick();
}
