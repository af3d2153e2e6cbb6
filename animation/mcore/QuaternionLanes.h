#pragma once
// Quaternion blending in SSE lanes (x, y, z, w), for the per-node loops: each lane is the scalar
// form's product and sum, and dot products are summed from the left as Quaternion::Dot sums them,
// so the bits are those of the scalar forms in Vector.h.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>

namespace MCore {

// ((a.x b.x + a.y b.y) + a.z b.z) + a.w b.w.
[[gnu::always_inline]] inline float DotFromLeft(__m128 a, __m128 b) {
  const __m128 p = _mm_mul_ps(a, b);
  __m128 s = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
  s = _mm_add_ss(s, _mm_movehl_ps(p, p));
  s = _mm_add_ss(s, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)));
  return _mm_cvtss_f32(s);
}

// Quaternion::NLerp(a, b, t), with keep = 1 - t in every lane.
[[gnu::always_inline]] inline __m128 NLerpLanes(__m128 a, __m128 b, float t, __m128 keep) {
  const float tb = DotFromLeft(a, b) < 0.0f ? -t : t;
  const __m128 r = _mm_add_ps(_mm_mul_ps(a, keep), _mm_mul_ps(b, _mm_set1_ps(tb)));
  const float length = std::sqrt(DotFromLeft(r, r));
  if (length > 0.0f) {
    return _mm_mul_ps(r, _mm_set1_ps(1.0f / length));
  }
  return _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
}

// The lanes (a, b, c, d) of v, by an integer shuffle: it copies the bits as they are and, unlike
// the float shuffle, leaves its source in place for the next one.
template <int a, int b, int c, int d>
[[gnu::always_inline]] inline __m128 Lanes(__m128 v) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(d, c, b, a)));
}

// The rotation rows 0 to 2 of KIV::QuaternionToMatrix for q = (x, y, z, w), each element from the
// same two products (2a) b summed in the same order: the scalar 1 - p - s is (1 + (-p)) + (-s), and
// p + s and p - s are (p + (-0)) + s and (p + (-0)) + (-s), as adding -0 leaves any number as it is
// and subtracting is adding the negation. Lane 3 of every row is +0. (A NaN element stays a NaN; only
// its sign may differ.)
[[gnu::always_inline]] inline void RotationRowsLanes(__m128 q, __m128& r0, __m128& r1, __m128& r2) {
  const __m128 q2 = _mm_mul_ps(_mm_set1_ps(2.0f), q);
  const __m128 keep3 = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  // Row 0: 1 - 2yy - 2zz, 2xy + 2zw, 2xz - 2yw.
  __m128 p = _mm_mul_ps(Lanes<1, 0, 0, 3>(q2), Lanes<1, 1, 2, 3>(q));
  __m128 t = _mm_mul_ps(Lanes<2, 2, 1, 3>(q2), Lanes<2, 3, 3, 3>(q));
  __m128 e = _mm_add_ps(_mm_xor_ps(p, _mm_setr_ps(-0.0f, 0.0f, 0.0f, 0.0f)), _mm_setr_ps(1.0f, -0.0f, -0.0f, 0.0f));
  r0 = _mm_and_ps(_mm_add_ps(e, _mm_xor_ps(t, _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f))), keep3);
  // Row 1: 2xy - 2zw, 1 - 2xx - 2zz, 2yz + 2xw.
  p = _mm_mul_ps(Lanes<0, 0, 1, 3>(q2), Lanes<1, 0, 2, 3>(q));
  t = _mm_mul_ps(Lanes<2, 2, 0, 3>(q2), Lanes<3, 2, 3, 3>(q));
  e = _mm_add_ps(_mm_xor_ps(p, _mm_setr_ps(0.0f, -0.0f, 0.0f, 0.0f)), _mm_setr_ps(-0.0f, 1.0f, -0.0f, 0.0f));
  r1 = _mm_and_ps(_mm_add_ps(e, _mm_xor_ps(t, _mm_setr_ps(-0.0f, -0.0f, 0.0f, 0.0f))), keep3);
  // Row 2: 2xz + 2yw, 2yz - 2xw, 1 - 2xx - 2yy.
  p = _mm_mul_ps(Lanes<0, 1, 0, 3>(q2), Lanes<2, 2, 0, 3>(q));
  t = _mm_mul_ps(Lanes<1, 0, 1, 3>(q2), Lanes<3, 3, 1, 3>(q));
  e = _mm_add_ps(_mm_xor_ps(p, _mm_setr_ps(0.0f, 0.0f, -0.0f, 0.0f)), _mm_setr_ps(-0.0f, -0.0f, 1.0f, 0.0f));
  r2 = _mm_and_ps(_mm_add_ps(e, _mm_xor_ps(t, _mm_setr_ps(0.0f, -0.0f, -0.0f, 0.0f))), keep3);
}

}  // namespace MCore
