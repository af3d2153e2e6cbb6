#pragma once
// KIV::CBoundingSphere: a centre and a radius.
#include <cmath>

#include "kiv/core/Types.h"

namespace KIV {

struct CBoundingSphere {
  float centre[3] = {0.0f, 0.0f, 0.0f};
  float radius = 1.0f;

  void Set(float x, float y, float z, float r) {
    centre[0] = x;
    centre[1] = y;
    centre[2] = z;
    radius = r;
  }
  // Grows the sphere (moving its centre) just enough to hold the point.
  void Grow(const float point[3]) {
    const float dx = point[0] - centre[0], dy = point[1] - centre[1], dz = point[2] - centre[2];
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance <= radius) return;
    const float newRadius = 0.5f * (radius + distance);
    const float shift = (newRadius - radius) / distance;
    centre[0] += dx * shift;
    centre[1] += dy * shift;
    centre[2] += dz * shift;
    radius = newRadius;
  }
};

}  // namespace KIV
