#include <xmmintrin.h>

#include <cmath>

#include "animation/mcore/Matrix.h"
#include "genericlib/math/GQuaternion.h"

namespace MCore {

Quaternion Quaternion::FromAxisAngle(const Vector3& axis, float angle) {
  const Vector3 a = axis.Normalized();
  const float s = std::sin(angle * 0.5f);
  return {a.x * s, a.y * s, a.z * s, std::cos(angle * 0.5f)};
}

Quaternion Quaternion::ShortestArc(const Vector3& from, const Vector3& to) {
  if (from.SquareLength() <= 0.0f || to.SquareLength() <= 0.0f) {
    return {};
  }
  const Vector3 a = from.Normalized();
  const Vector3 b = to.Normalized();
  const float d = a.Dot(b);
  if (d >= 1.0f - 1e-7f) {
    return {};
  }
  if (d <= -1.0f + 1e-6f) {
    // Opposite: any axis perpendicular to 'from' serves.
    Vector3 axis = a.Cross(Vector3(1.0f, 0.0f, 0.0f));
    if (axis.SquareLength() < 1e-6f) {
      axis = a.Cross(Vector3(0.0f, 1.0f, 0.0f));
    }
    axis.Normalize();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  const Vector3 c = a.Cross(b);
  return Quaternion(c.x, c.y, c.z, 1.0f + d).Normalized();
}

void Quaternion::ToAxisAngle(Vector3& axis, float& angle) const {
  const float cw = w > 1.0f ? 1.0f : (w < -1.0f ? -1.0f : w);
  angle = 2.0f * std::acos(cw);
  const float s = std::sqrt(1.0f - cw * cw);
  if (s < 1e-6f) {
    axis = {1.0f, 0.0f, 0.0f};
    angle = 0.0f;
    return;
  }
  axis = {x / s, y / s, z / s};
}

Matrix Matrix::FromScaleRotTrans(const Vector3& s, const Quaternion& q, const Vector3& t) {
  Matrix scale;
  scale.m[0][0] = s.x;
  scale.m[1][1] = s.y;
  scale.m[2][2] = s.z;
  Matrix r = scale * FromQuatTrans(q, Vector3());
  r.SetTranslation(t);
  return r;
}

Vector3 Matrix::TransformPoint(const Vector3& p) const {
  return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
          p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
          p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

Vector3 Matrix::TransformVector(const Vector3& v) const {
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

Matrix Matrix::Transposed() const {
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = m[j][i];
    }
  }
  return r;
}

namespace {
// Inlined with constant indices.
[[gnu::always_inline]] inline float Minor3(const float a[4][4], int r0, int r1, int r2, int c0, int c1, int c2) {
  return a[r0][c0] * (a[r1][c1] * a[r2][c2] - a[r2][c1] * a[r1][c2]) -
         a[r0][c1] * (a[r1][c0] * a[r2][c2] - a[r2][c0] * a[r1][c2]) +
         a[r0][c2] * (a[r1][c0] * a[r2][c1] - a[r2][c0] * a[r1][c1]);
}
// The three indices other than i, in order.
constexpr int kOtherIndices[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
}  // namespace

float Matrix::CalcDeterminant() const {
  float det = 0.0f;
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) {
    const int* cs = kOtherIndices[c];
    const float minor = Minor3(m, 1, 2, 3, cs[0], cs[1], cs[2]);
    det += (c % 2 == 0 ? 1.0f : -1.0f) * m[0][c] * minor;
  }
  return det;
}

// The cofactors of a row of the inverse, four at a time: lane j holds what the scalar cofactor
// formula gives for element (i, j), with the same products and sums in the same order, so the bits
// are those of the 3 x 3 minors written out. The rows left out for lane j are 1 0 0 0 (the minor's
// first row), 2 2 1 1 (second) and 3 3 3 2 (third).
Matrix Matrix::Inversed() const {
  __m128 c0 = _mm_loadu_ps(m[0]), c1 = _mm_loadu_ps(m[1]), c2 = _mm_loadu_ps(m[2]), c3 = _mm_loadu_ps(m[3]);
  _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
  const __m128 col[4] = {c0, c1, c2, c3};
  __m128 p0[4], p1[4], p2[4];
  for (int c = 0; c < 4; ++c) {
    p0[c] = _mm_shuffle_ps(col[c], col[c], _MM_SHUFFLE(0, 0, 0, 1));
    p1[c] = _mm_shuffle_ps(col[c], col[c], _MM_SHUFFLE(1, 1, 2, 2));
    p2[c] = _mm_shuffle_ps(col[c], col[c], _MM_SHUFFLE(2, 3, 3, 3));
  }
  // The 2 x 2 determinants of the minors' last two rows, by column pair.
  auto pair = [&](int x, int y) { return _mm_sub_ps(_mm_mul_ps(p1[x], p2[y]), _mm_mul_ps(p2[x], p1[y])); };
  const __m128 d01 = pair(0, 1), d02 = pair(0, 2), d03 = pair(0, 3), d12 = pair(1, 2), d13 = pair(1, 3), d23 = pair(2, 3);
  auto minor = [&](int x, int y, int z, __m128 yz, __m128 xz, __m128 xy) {
    return _mm_add_ps(_mm_sub_ps(_mm_mul_ps(p0[x], yz), _mm_mul_ps(p0[y], xz)), _mm_mul_ps(p0[z], xy));
  };
  const __m128 minors[4] = {minor(1, 2, 3, d23, d13, d12), minor(0, 2, 3, d23, d03, d02), minor(0, 1, 3, d13, d03, d01),
                            minor(0, 1, 2, d12, d02, d01)};
  // Lane 0 of row i's minors is the first row's minor for column i: the determinant, summed in order.
  float det = 0.0f;
  for (int c = 0; c < 4; ++c) {
    det += (c % 2 == 0 ? 1.0f : -1.0f) * m[0][c] * _mm_cvtss_f32(minors[c]);
  }
  if (det == 0.0f || !std::isfinite(det)) {
    return Matrix();
  }
  // Made after the test: every element of r is stored below, so the optimiser drops the stores of
  // the identity its constructor writes (it could not while r was also the singular matrix's result).
  Matrix r;
  const __m128 inv = _mm_set1_ps(1.0f / det);
  const __m128 even = _mm_setr_ps(1.0f, -1.0f, 1.0f, -1.0f), odd = _mm_setr_ps(-1.0f, 1.0f, -1.0f, 1.0f);
  for (int i = 0; i < 4; ++i) {
    _mm_storeu_ps(r.m[i], _mm_mul_ps(_mm_mul_ps(i % 2 == 0 ? even : odd, minors[i]), inv));
  }
  return r;
}

Quaternion Matrix::GetRotation() const {
  const KIV::GQuaternion g = ToQuaternion();
  return {g.x, g.y, g.z, g.w};
}

bool Matrix::IsNear(const Matrix& o, float epsilon) const {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (std::fabs(m[i][j] - o.m[i][j]) > epsilon) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace MCore
