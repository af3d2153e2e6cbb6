#pragma once
// KIV::GPlane and KIV::CFrustum: a plane a x + b y + c z + d = 0 and the six planes of a camera's
// view volume in world space, each facing inwards; a sphere is outside when it lies wholly behind
// one plane.
#include "kiv/core/Types.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define KIV_FRUSTUM_SSE 1
#endif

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
  // False when the sphere lies wholly outside one plane. Inline: the culling asks it of every object
  // of every view.
  bool IsSphereVisible(const float centre[3], float radius) const {
    if (!m_built) return true;
#ifdef KIV_FRUSTUM_SSE
    const __m128 x = _mm_set1_ps(centre[0]), y = _mm_set1_ps(centre[1]), z = _mm_set1_ps(centre[2]);
    const __m128 limit = _mm_set1_ps(-radius);
    int behind = 0;
    for (int k = 0; k < 2; ++k) {
      const float(*lanes)[4] = m_lanes[k];
      __m128 distance = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(lanes[0]), x), _mm_mul_ps(_mm_loadu_ps(lanes[1]), y));
      distance = _mm_add_ps(distance, _mm_mul_ps(_mm_loadu_ps(lanes[2]), z));
      distance = _mm_add_ps(distance, _mm_loadu_ps(lanes[3]));
      behind |= _mm_movemask_ps(_mm_cmplt_ps(distance, limit)) << (4 * k);
    }
    return (behind & 0x3F) == 0;
#else
    for (const GPlane& plane : m_planes) {
      if (plane.Distance(centre) < -radius) return false;
    }
    return true;
#endif
  }
  const GPlane& GetPlane(int index) const { return m_planes[index]; }

 private:
  GPlane m_planes[6];
  // The same planes' a, b, c and d in blocks of four planes, so a sphere meets four planes at once
  // (each distance summed in Distance's order); the second block's last two lanes are spare.
  float m_lanes[2][4][4] = {};
  bool m_built = false;
};

}  // namespace KIV
