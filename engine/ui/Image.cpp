/*
 * Limits the fill amount as it is stored, so readers get 0..1.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Math.h"

void Image::SetFillAmount(float f) { fillAmount_ = std::isnan(f) ? 0.f : Mathf::Clamp01(f); }
