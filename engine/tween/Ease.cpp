/*
 * Computes a tween's eased fraction statelessly, settling out-of-range progress before any curve.
 */
#include "engine/tween/Ease.h"

float Eases::Evaluate(Ease e, float t) {
  // Written negated because NaN > 0 is false, so NaN returns 0 too.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
  }
  return t;
}
