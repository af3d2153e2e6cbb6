#pragma once
// KIV::GPlane and KIV::CFrustum: a plane a x + b y + c z + d = 0 and the six planes of a camera's
// view volume in world space, each facing inwards; a sphere is outside when it lies wholly behind
// one plane.
#include "kiv/core/Types.h"

namespace KIV {

struct GPlane {
  float a = 0.0f;
  float b = 1.0f;
  float c = 0.0f;
  float d = 0.0f;
  float Distance(const float p[3]) const { return a * p[0] + b * p[1] + c * p[2] + d; }
  void Normalize();
};

class KIV_API CFrustum {
 public:
  // Everything is inside a frustum that was never built.
  CFrustum() = default;
  // From a view-projection matrix (row vectors: p' = p M), depth 0..1.
  void Build(const float* viewProjection);
  bool IsBuilt() const { return m_built; }
  // False when the sphere lies wholly outside one plane.
  bool IsSphereVisible(const float centre[3], float radius) const;
  const GPlane& GetPlane(int index) const { return m_planes[index]; }

 private:
  GPlane m_planes[6];
  // The same planes' a, b, c and d in blocks of four planes, so a sphere meets four planes at once
  // (each distance summed in Distance's order); the second block's last two lanes are spare.
  float m_lanes[2][4][4] = {};
  bool m_built = false;
};

}  // namespace KIV
