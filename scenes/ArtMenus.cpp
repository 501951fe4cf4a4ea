#include "scenes/ArtMenus.h"

#include <cmath>
#include <vector>

#include "engine/render/Sprite.h"
#include "scenes/ArtKit.h"

namespace {
using S = SpriteShape;

// A hill across the whole 540 px width: its top is a bump of `height` over `base`, highest at
// `peak`, `spread` wide (in widths of the screen); it reaches down to the screen's bottom.
SpriteShape Hill(float base, float peak, float height, float spread, Color c) {
  std::vector<Vector2> p;
  for (float x = -270; x <= 270.5f; x += 15) {
    float d = (x - peak) / (270 * spread);
    p.push_back({x, base + height * std::exp(-d * d * 2.5f)});
  }
  p.push_back({270, -480});
  p.push_back({-270, -480});
  return S::Polygon(std::move(p), c);
}

// A sunny meadow, 540 x 960 (the whole screen): sky, sun, clouds, hills and the grass of the
// game's ground with its tufts and a fence.
void Meadow() {
  const Color grass{0.55f, 0.8f, 0.4f}, tuft{0.45f, 0.7f, 0.32f}, post{0.7f, 0.5f, 0.3f};
  std::vector<SpriteShape> s = {
      S::RoundedRect({0, 0}, {540, 960}, 0, {0.53f, 0.8f, 0.97f}),
      // Paler towards the horizon.
      S::RoundedRect({0, -130}, {540, 300}, 0, Color{1, 1, 1, 0.06f}),
      S::RoundedRect({0, -150}, {540, 220}, 0, Color{1, 1, 1, 0.06f}),
      S::RoundedRect({0, -170}, {540, 140}, 0, Color{1, 1, 1, 0.06f}),
      S::Circle({160, 340}, 90, Color{1, 0.95f, 0.6f, 0.35f}),
      S::Circle({160, 340}, 60, {1, 0.88f, 0.35f}),
  };
  // Clouds: a few puffs each.
  for (Vector2 c : {Vector2{-150, 330}, Vector2{90, 215}, Vector2{-180, 120}}) {
    s.push_back(S::Ellipse({c.x, c.y - 6}, {70, 22}, Color{1, 1, 1, 0.95f}));
    s.push_back(S::Circle({c.x - 28, c.y + 8}, 26, Color{1, 1, 1, 0.95f}));
    s.push_back(S::Circle({c.x + 14, c.y + 16}, 32, Color{1, 1, 1, 0.95f}));
  }
  // Hills far away, then the meadow.
  s.push_back(Hill(-150, -20, 150, 0.9f, {0.5f, 0.76f, 0.42f}));
  s.push_back(Hill(-140, 200, 120, 1.2f, {0.45f, 0.72f, 0.38f}));
  s.push_back(S::RoundedRect({0, -330}, {540, 300}, 0, grass));
  for (float x = -260; x <= 260; x += 52) {  // the fence along the meadow's far edge
    s.push_back(S::RoundedRect({x, -176}, {12, 44}, 4, post));
  }
  s.push_back(S::RoundedRect({0, -168}, {540, 8}, 3, post));
  s.push_back(S::RoundedRect({0, -186}, {540, 8}, 3, post));
  for (int i = 0; i < 26; ++i) {
    const float x = std::fmod(float(i) * 211.f, 500.f) - 250.f;
    const float y = -220.f - std::fmod(float(i) * 137.f, 250.f);
    s.push_back(S::Ellipse({x, y}, {14, 6}, tuft));
  }
  ArtKit::Add("MenuMeadow", std::move(s));
}

// The title sign: a wooden board on two posts, 440 x 200.
void TitleSign() {
  const Color wood{0.85f, 0.55f, 0.28f}, dark{0.55f, 0.33f, 0.16f};
  ArtKit::Add("MenuTitleSign", {
                                   S::RoundedRect({-150, -70}, {16, 60}, 5, dark),
                                   S::RoundedRect({150, -70}, {16, 60}, 5, dark),
                                   S::RoundedRect({0, -4}, {440, 150}, 34, Color{0, 0, 0, 0.2f}),
                                   S::RoundedRect({0, 4}, {440, 150}, 34, dark),
                                   S::RoundedRect({0, 8}, {420, 130}, 28, wood),
                                   S::RoundedRect({0, 52}, {380, 20}, 10, Color{1, 1, 1, 0.18f}),
                                   S::Circle({-190, 100}, 0.1f, Color{0, 0, 0, 0}),  // keeps the box 440 x 200
                               });
}

// The strip at the bottom of the menu that holds the link buttons, 540 x 160.
void MenuBar() {
  ArtKit::Add("MenuBar", {S::RoundedRect({0, 0}, {540, 160}, 40, {0.55f, 0.33f, 0.16f}),
                          S::RoundedRect({0, -6}, {524, 142}, 34, {1, 0.96f, 0.86f}),
                          S::RoundedRect({0, -80}, {540, 1}, 0, Color{0, 0, 0, 0})});
}

// The loading bar, 400 x 36, and its frame.
void LoadingBar() {
  ArtKit::Add("MenuLoadingFill", {S::RoundedRect({0, 0}, {400, 36}, 18, {0.36f, 0.8f, 0.36f}),
                                  S::RoundedRect({0, 8}, {384, 10}, 5, Color{1, 1, 1, 0.35f})});
  ArtKit::Add("MenuLoadingFrame", {S::RoundedRect({0, 0}, {416, 52}, 26, {0.55f, 0.33f, 0.16f}),
                                   S::RoundedRect({0, 0}, {404, 40}, 20, {0.36f, 0.22f, 0.1f})});
}

// Icons of the menu's round buttons, from the emoji font.
void Icons() {
  struct Icon {
    const char* name;
    const char* utf8;
  };
  for (Icon i : {Icon{"MenuIconPrivacy", "\U0001F512"}, Icon{"MenuIconMoreGames", "\U0001F3AE"},
                 Icon{"MenuIconRateUs", "\U00002B50"}, Icon{"MenuIconConsent", "\U0001F6E1"},
                 Icon{"MenuIconExit", "\U0001F6AA"}})
    ArtKit::Add(i.name, {S::Emoji(i.utf8, {0, 0}, 100)});
}
}  // namespace

void RegisterMenuArt() {
  if (SpriteRegistry::Has("MenuMeadow")) return;
  Meadow();
  TitleSign();
  LoadingBar();
  MenuBar();
  Icons();
}
