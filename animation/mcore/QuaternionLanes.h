#pragma once
// Quaternion blending in SSE lanes (x, y, z, w), for the per-node loops: each lane is the scalar
// form's product and sum, and dot products are summed from the left as Quaternion::Dot sums them,
// so the bits are those of the scalar forms in Vector.h.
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

}  // namespace MCore
