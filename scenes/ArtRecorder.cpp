#include "scenes/ArtRecorder.h"

#include "engine/render/Sprite.h"
#include "scenes/ArtKit.h"

namespace {
using S = SpriteShape;

}  // namespace

void RegisterRecorderArt() {
  const Color cream{1, 0.96f, 0.9f}, rose{0.93f, 0.42f, 0.45f}, steel{0.42f, 0.45f, 0.52f};

  // The card: 440 x 600 with a rose title band.
  ArtKit::Add("RecorderPanel",
              {S::RoundedRect({0, -6}, {440, 600}, 36, Color{0, 0, 0, 0.2f}),
               S::RoundedRect({0, 0}, {440, 600}, 36, cream), S::RoundedRect({0, 250}, {400, 70}, 24, rose)});

  // A microphone, 100 x 150: the head, its grille, the cradle and the stand.
  ArtKit::Add(
      "RecorderMic",
      {S::RoundedRect({0, 30}, {56, 90}, 28, steel),
       S::RoundedRect({0, 44}, {40, 4}, 2, Color{1, 1, 1, 0.5f}),
       S::RoundedRect({0, 30}, {40, 4}, 2, Color{1, 1, 1, 0.5f}),
       S::RoundedRect({0, 16}, {40, 4}, 2, Color{1, 1, 1, 0.5f}), S::RoundedRect({-40, 0}, {8, 50}, 4, steel),
       S::RoundedRect({40, 0}, {8, 50}, 4, steel), S::RoundedRect({0, -26}, {88, 8}, 4, steel),
       S::RoundedRect({0, -48}, {8, 44}, 4, steel), S::RoundedRect({0, -72}, {60, 8}, 4, steel)});

  // The recording light: a red dot in a soft halo, 80 x 80.
  ArtKit::Add("RecorderDot",
              {S::Circle({0, 0}, 40, Color{1, 0.2f, 0.2f, 0.25f}), S::Circle({0, 0}, 26, {0.9f, 0.1f, 0.12f}),
               S::Circle({-8, 8}, 7, Color{1, 1, 1, 0.5f})});

  // The time bar, 320 x 26, and its frame.
  ArtKit::Add("RecorderBar", {S::RoundedRect({0, 0}, {320, 26}, 12, rose)});
  ArtKit::Add("RecorderBarFrame", {S::RoundedRect({0, 0}, {328, 34}, 16, Color{0.3f, 0.3f, 0.35f, 0.35f})});
}
