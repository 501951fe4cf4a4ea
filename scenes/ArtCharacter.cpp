#include "scenes/ArtCharacter.h"

#include <cmath>
#include <vector>

#include "engine/render/Sprite.h"
#include "scenes/ArtField.h"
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

// The egg shop: a market stall on a sandy yard, 2.6 units across, with a striped awning, a
// wooden counter and a basket of three eggs on it.
void EggShop() {
  const Color sand{0.93f, 0.83f, 0.6f}, sandEdge{0.8f, 0.68f, 0.45f};
  const Color wood{0.66f, 0.45f, 0.26f}, darkWood{0.47f, 0.3f, 0.17f}, lightWood{0.8f, 0.6f, 0.38f};
  const Color red{0.9f, 0.33f, 0.3f}, cream{1, 0.96f, 0.88f}, straw{0.9f, 0.74f, 0.38f};
  std::vector<SpriteShape> s = {
      S::RoundedRect({0, -2}, {264, 264}, 60, sandEdge),
      S::RoundedRect({0, 2}, {256, 256}, 56, sand),
      S::Ellipse({0, -78}, {112, 18}, Color{0, 0, 0, 0.16f}),  // the stall's shadow
      // Posts and the back board.
      S::RoundedRect({-96, 10}, {14, 150}, 4, darkWood),
      S::RoundedRect({96, 10}, {14, 150}, 4, darkWood),
      S::RoundedRect({0, 30}, {180, 70}, 8, {0.98f, 0.9f, 0.72f}),
  };
  // The awning: red and cream stripes over the posts, scalloped along its lower edge.
  s.push_back(S::RoundedRect({0, 92}, {232, 46}, 10, red));
  for (int i = 0; i < 4; ++i)
    s.push_back(S::RoundedRect({-87.f + 58.f * float(i), 92}, {29, 46}, 2, cream));
  for (int i = 0; i < 8; ++i)
    s.push_back(S::Circle({-101.5f + 29.f * float(i), 69}, 14.5f, i % 2 ? cream : red));
  s.push_back(S::RoundedRect({0, 116}, {240, 10}, 5, {0.7f, 0.22f, 0.2f}));
  // The counter: a plank on top, boards in front.
  s.push_back(S::RoundedRect({0, -40}, {210, 62}, 8, darkWood));
  s.push_back(S::RoundedRect({0, -42}, {200, 54}, 6, wood));
  for (float x : {-50.f, 0.f, 50.f}) s.push_back(S::RoundedRect({x, -44}, {3, 46}, 1.5f, darkWood));
  s.push_back(S::RoundedRect({0, -10}, {224, 16}, 6, lightWood));
  // A basket of straw with three eggs.
  s.push_back(S::Ellipse({0, 2}, {62, 14}, {0.7f, 0.5f, 0.25f}));
  s.push_back(S::Ellipse({-34, 20}, {17, 22}, {0.98f, 0.95f, 0.85f}));
  s.push_back(S::Ellipse({34, 20}, {17, 22}, {0.7f, 0.85f, 1}));
  s.push_back(S::Ellipse({0, 26}, {18, 24}, {1, 0.8f, 0.9f}));
  for (float x : {-40.f, -6.f, 28.f}) s.push_back(S::Ellipse({x, 32}, {4, 6}, Color{1, 1, 1, 0.6f}));
  s.push_back(S::Ellipse({0, 4}, {66, 10}, straw));
  for (float x : {-48.f, -24.f, 0.f, 24.f, 48.f})
    s.push_back(S::RoundedRect({x, 4}, {14, 3}, 1.5f, {0.76f, 0.58f, 0.28f}, x * 0.6f));
  ArtKit::Add("EggShopZone", std::move(s));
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

// The joystick: a ring with a bevelled rim around a sunken well, arrows on the rim; the knob
// a round button lit from above.
void Joystick() {
  std::vector<SpriteShape> base = {
      S::Circle({0, 0}, 106, {0, 0, 0, 0.22f}),
      S::Circle({0, -3}, 101, {0.5f, 0.58f, 0.7f, 0.95f}),
      S::Circle({0, 2}, 99, {0.95f, 0.97f, 1, 0.95f}),
      S::Circle({0, 0}, 94, {0.8f, 0.85f, 0.93f, 0.95f}),
      S::Circle({0, 2}, 77, {0.16f, 0.22f, 0.32f, 0.85f}),   // the well's upper wall, in shade
      S::Circle({0, -2}, 74, {0.3f, 0.4f, 0.54f, 0.85f}),
      S::Circle({0, 0}, 40, {0.26f, 0.35f, 0.48f, 0.6f}),
  };
  for (int i = 0; i < 4; ++i) {
    const float a = float(i) * Mathf::PI / 2, c = std::cos(a), sn = std::sin(a);
    auto at = [&](float along, float side) { return Vector2{c * along - sn * side, sn * along + c * side}; };
    base.push_back(S::Triangle(at(91, -8), at(91, 8), at(99, 0), {0.5f, 0.58f, 0.7f}));
  }
  ArtKit::Add("JoystickBase", std::move(base));
  ArtKit::Add("JoystickHandle", {
                                    S::Circle({0, -4}, 48, {0, 0, 0, 0.28f}),
                                    S::Circle({0, -2}, 45, {0.5f, 0.6f, 0.75f}),
                                    S::Circle({0, 2}, 42, {0.97f, 0.98f, 1}),
                                    S::Circle({0, 0}, 26, {0.8f, 0.86f, 0.95f}),
                                    S::Circle({0, 2}, 23, {0.92f, 0.95f, 1}),
                                    S::Ellipse({-13, 22}, {16, 9}, {1, 1, 1, 0.8f}, 20),
                                });
}
}  // namespace

void RegisterCharacterArt() {
  Character();
  RegisterFieldArt();
  EggShop();
  Arrow();
  Joystick();
}
