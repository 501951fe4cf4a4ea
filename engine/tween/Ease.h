#pragma once
// Easing curves: progress t in 0..1 to the eased fraction, 0 at t = 0 and exactly 1 at t = 1.
enum class Ease {
  Linear,
  OutQuad,    // 1 - (1 - t)^2; the default of every tween
  OutCubic,   // 1 - (1 - t)^3
  InOutQuad,  // 2t^2 up to the middle, then 1 - (2 - 2t)^2 / 2
};

namespace Eases {
inline constexpr Ease kDefault = Ease::OutQuad;
// t is limited to 0..1 (a value that is not a number counts as 0).
float Evaluate(Ease e, float t);
}  // namespace Eases
