/*
 * Converts between the two colour models by splitting the hue circle into six sectors of 60
 * degrees.
 */
#include "kiv/render/ColorSpace.h"

#include <algorithm>
#include <cmath>

namespace KIV {

void RGB2HSV(float r, float g, float b, float& h, float& s, float& v) {
  const float largest = std::max(r, std::max(g, b));
  const float smallest = std::min(r, std::min(g, b));
  const float range = largest - smallest;
  v = largest;
  s = largest > 0.0f ? range / largest : 0.0f;
  if (range <= 0.0f) {
    h = 0.0f;  // grey: no hue
    return;
  }
  // The largest channel picks the base angle of 0, 120 or 240. (255, 0, 128) gives about -30,
  // which the last step wraps to about 330.
  if (largest == r) {
    h = 60.0f * std::fmod((g - b) / range, 6.0f);
  } else if (largest == g) {
    h = 60.0f * ((b - r) / range + 2.0f);
  } else {
    h = 60.0f * ((r - g) / range + 4.0f);
  }
  if (h < 0.0f) h += 360.0f;
}

// Hue 210, saturation 0.5 and value 200 give chroma 100, sector 3.5, x 50 and m 100, hence (100,
// 150, 200).
void HSV2RGB(float h, float s, float v, float& r, float& g, float& b) {
  if (!std::isfinite(h)) h = 0.0f;
  h = std::fmod(h, 360.0f);
  if (h < 0.0f) h += 360.0f;
  s = std::clamp(s, 0.0f, 1.0f);
  const float chroma = v * s;
  const float sector = h / 60.0f;
  const float x = chroma * (1.0f - std::fabs(std::fmod(sector, 2.0f) - 1.0f));
  float rr = 0.0f, gg = 0.0f, bb = 0.0f;
  // Adding 360 to a tiny negative hue can round to exactly 360, which is sector 6; the modulo
  // brings it back to 0.
  switch (static_cast<int>(sector) % 6) {
    case 0: rr = chroma; gg = x; break;
    case 1: rr = x; gg = chroma; break;
    case 2: gg = chroma; bb = x; break;
    case 3: gg = x; bb = chroma; break;
    case 4: rr = x; bb = chroma; break;
    default: rr = chroma; bb = x; break;
  }
  const float m = v - chroma;
  r = rr + m;
  g = gg + m;
  b = bb + m;
}

}  // namespace KIV
