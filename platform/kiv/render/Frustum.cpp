#include "kiv/render/Frustum.h"

#include <cmath>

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

}  // namespace KIV
