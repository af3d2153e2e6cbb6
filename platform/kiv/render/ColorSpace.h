#pragma once
// Colour-space conversions of the engine: red, green and blue in 0..255 to hue (degrees, 0 up to
// 360), saturation (0..1) and value (0..255, the largest channel), and back.
#include "kiv/core/Types.h"

namespace KIV {

KIV_API void RGB2HSV(float r, float g, float b, float& h, float& s, float& v);
// Any hue is taken modulo 360; saturation is clamped to 0..1.
KIV_API void HSV2RGB(float h, float s, float v, float& r, float& g, float& b);

}  // namespace KIV
