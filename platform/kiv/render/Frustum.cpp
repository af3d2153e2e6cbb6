#include "kiv/render/Frustum.h"

#include <cmath>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define KIV_FRUSTUM_SSE 1
#endif

namespace KIV {

void GPlane::Normalize() {
  const float length = std::sqrt(a * a + b * b + c * c);
  if (!(length > 0.0f)) return;
  a /= length;
  b /= length;
  c /= length;
  d /= length;
}

void CFrustum::Build(const float* m) {
  if (m == nullptr) return;
  // Column j of a row-vector matrix: m[j], m[4 + j], m[8 + j], m[12 + j].
  const auto column = [m](int j, float sign, int k, GPlane& plane) {
    plane.a = m[3] + sign * (k >= 0 ? m[k] : 0.0f);
    plane.b = m[7] + sign * (k >= 0 ? m[4 + k] : 0.0f);
    plane.c = m[11] + sign * (k >= 0 ? m[8 + k] : 0.0f);
    plane.d = m[15] + sign * (k >= 0 ? m[12 + k] : 0.0f);
    (void)j;
  };
  column(0, 1.0f, 0, m_planes[0]);   // left
  column(0, -1.0f, 0, m_planes[1]);  // right
  column(1, 1.0f, 1, m_planes[2]);   // bottom
  column(1, -1.0f, 1, m_planes[3]);  // top
  // Near: z' >= 0; far: w' - z' >= 0.
  m_planes[4] = GPlane{m[2], m[6], m[10], m[14]};
  column(2, -1.0f, 2, m_planes[5]);
  for (GPlane& plane : m_planes) plane.Normalize();
  for (int i = 0; i < 6; ++i) {
    m_lanes[i / 4][0][i % 4] = m_planes[i].a;
    m_lanes[i / 4][1][i % 4] = m_planes[i].b;
    m_lanes[i / 4][2][i % 4] = m_planes[i].c;
    m_lanes[i / 4][3][i % 4] = m_planes[i].d;
  }
  m_built = true;
}

bool CFrustum::IsSphereVisible(const float centre[3], float radius) const {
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

}  // namespace KIV
