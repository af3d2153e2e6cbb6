#pragma once
// The product of two 4 x 4 float matrices stored row by row (row vectors, A x B applies A first),
// four columns at a time. Every element is computed with exactly the scalar sequence
//   a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j]
// added from the left in single precision (no fused multiply-add), so the results are the same bits
// as the plain loops that the engine and the game used before; only the number of instructions changes.
// `out` may alias either operand.
#include <cstring>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#include <xmmintrin.h>
#define KIV_ROW_PRODUCT_SSE 1
#endif
// The two-rows-a-register chain below, for a 64-bit build not made for those registers already: its
// callers ask WideRowsAvailable() once and pick it or RowProductChain.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__AVX__)
#include <immintrin.h>
#define KIV_ROW_PRODUCT_WIDE 1
#endif

namespace KIV {

#ifdef KIV_ROW_PRODUCT_SSE
// Element k of a row loaded whole, in all four lanes: one integer shuffle, which copies the bits as
// they are, in place of a load and a float shuffle per element.
template <int k>
inline __m128 RowElement(__m128 row) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(row), k * 0x55));
}

// One row of A x B from its four elements, each in all four lanes, times B's rows b0 to b3, summed
// from the left: the one place that order is written for the two RowTimes overloads below.
inline __m128 RowTimesBroadcast(__m128 e0, __m128 e1, __m128 e2, __m128 e3, __m128 b0, __m128 b1, __m128 b2, __m128 b3) {
  __m128 sum = _mm_mul_ps(e0, b0);
  sum = _mm_add_ps(sum, _mm_mul_ps(e1, b1));
  sum = _mm_add_ps(sum, _mm_mul_ps(e2, b2));
  return _mm_add_ps(sum, _mm_mul_ps(e3, b3));
}

// One row of A x B: the row r of A times B's rows b0 to b3, summed from the left.
inline __m128 RowTimes(__m128 r, __m128 b0, __m128 b1, __m128 b2, __m128 b3) {
  return RowTimesBroadcast(RowElement<0>(r), RowElement<1>(r), RowElement<2>(r), RowElement<3>(r), b0, b1, b2, b3);
}

// RowTimes of a row held as four scalars (a row just computed, not stored and loaded again): each
// broadcast to all lanes, the same products summed in the same order.
inline __m128 RowTimes(float a0, float a1, float a2, float a3, __m128 b0, __m128 b1, __m128 b2, __m128 b3) {
  return RowTimesBroadcast(_mm_set1_ps(a0), _mm_set1_ps(a1), _mm_set1_ps(a2), _mm_set1_ps(a3), b0, b1, b2, b3);
}
#endif

#ifdef KIV_ROW_PRODUCT_WIDE
// RowTimes of two rows at once (the low and the high half of `r`), B's rows repeated in both halves:
// each lane summed from the left with the same multiplies and adds, so the same bits.
[[gnu::target("avx")]] inline __m256 TwoRowsTimes(__m256 r, __m256 b0, __m256 b1, __m256 b2, __m256 b3) {
  __m256 sum = _mm256_mul_ps(_mm256_permute_ps(r, 0x00), b0);
  sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_permute_ps(r, 0x55), b1));
  sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_permute_ps(r, 0xAA), b2));
  return _mm256_add_ps(sum, _mm256_mul_ps(_mm256_permute_ps(r, 0xFF), b3));
}
#endif

// `leadingZero`: the sum starts from +0.0f (0 + a0*b0 + ...), as a running sum that was cleared
// first does: an element whose terms are all negative zeros is then +0 instead of -0.
inline void RowProduct4x4(const float* a, const float* b, float* out, bool leadingZero = false) {
#ifdef KIV_ROW_PRODUCT_SSE
  const __m128 b0 = _mm_loadu_ps(b);
  const __m128 b1 = _mm_loadu_ps(b + 4);
  const __m128 b2 = _mm_loadu_ps(b + 8);
  const __m128 b3 = _mm_loadu_ps(b + 12);
  __m128 rows[4];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    const __m128 r = _mm_loadu_ps(a + 4 * i);
    __m128 sum = _mm_mul_ps(RowElement<0>(r), b0);
    if (leadingZero) sum = _mm_add_ps(_mm_setzero_ps(), sum);
    sum = _mm_add_ps(sum, _mm_mul_ps(RowElement<1>(r), b1));
    sum = _mm_add_ps(sum, _mm_mul_ps(RowElement<2>(r), b2));
    rows[i] = _mm_add_ps(sum, _mm_mul_ps(RowElement<3>(r), b3));
  }
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) _mm_storeu_ps(out + 4 * i, rows[i]);
#else
  float result[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = a[i * 4] * b[j];
      if (leadingZero) sum = 0.0f + sum;
      result[i * 4 + j] = sum + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    }
  }
  std::memcpy(out, result, sizeof result);
#endif
}

// `count` rows of the same product, from the row of A that `a` points at (out holds those rows only,
// 4 floats each), every element computed as RowProduct4x4 computes it. A caller that wants one row of a long
// chain of products (a translation, a rotation) carries only that row along the chain: each row of
// A x B depends on the same row of A alone. `out` may alias the rows of `a` it replaces.
inline void RowProduct4x4Rows(const float* a, const float* b, float* out, int count) {
#ifdef KIV_ROW_PRODUCT_SSE
  const __m128 b0 = _mm_loadu_ps(b);
  const __m128 b1 = _mm_loadu_ps(b + 4);
  const __m128 b2 = _mm_loadu_ps(b + 8);
  const __m128 b3 = _mm_loadu_ps(b + 12);
  for (int i = 0; i < count; ++i) _mm_storeu_ps(out + 4 * i, RowTimes(_mm_loadu_ps(a + 4 * i), b0, b1, b2, b3));
#else
  for (int i = 0; i < count; ++i) {
    float result[4];
    for (int j = 0; j < 4; ++j) {
      result[j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    }
    std::memcpy(out + 4 * i, result, sizeof result);
  }
#endif
}

// A x B1 x B2 x ... into `out`, each product computed as RowProduct4x4 computes it: `next()` gives
// B1, B2, ... in turn and then null (A alone is copied). The rows stay in registers from one product
// to the next instead of going through memory. `out` may alias `a`.
template <class Next>
inline void RowProductChain(const float* a, Next&& next, float* out) {
#ifdef KIV_ROW_PRODUCT_SSE
  __m128 r0 = _mm_loadu_ps(a), r1 = _mm_loadu_ps(a + 4), r2 = _mm_loadu_ps(a + 8), r3 = _mm_loadu_ps(a + 12);
  for (const float* b = next(); b != nullptr; b = next()) {
    const __m128 b0 = _mm_loadu_ps(b);
    const __m128 b1 = _mm_loadu_ps(b + 4);
    const __m128 b2 = _mm_loadu_ps(b + 8);
    const __m128 b3 = _mm_loadu_ps(b + 12);
    r0 = RowTimes(r0, b0, b1, b2, b3);
    r1 = RowTimes(r1, b0, b1, b2, b3);
    r2 = RowTimes(r2, b0, b1, b2, b3);
    r3 = RowTimes(r3, b0, b1, b2, b3);
  }
  _mm_storeu_ps(out, r0);
  _mm_storeu_ps(out + 4, r1);
  _mm_storeu_ps(out + 8, r2);
  _mm_storeu_ps(out + 12, r3);
#else
  float result[16];
  std::memcpy(result, a, sizeof result);
  for (const float* b = next(); b != nullptr; b = next()) RowProduct4x4(result, b, result);
  std::memcpy(out, result, sizeof result);
#endif
}

#ifdef KIV_ROW_PRODUCT_WIDE
inline bool WideRowsAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}

// RowProductChain with two rows a register, the same bits; only where WideRowsAvailable(). `next` is
// taken by value: a caller built for the plain registers cannot inline this, and a walk that it kept
// would go through memory at every step.
template <class Next>
[[gnu::target("avx")]] inline void RowProductChainWide(const float* a, Next next, float* out) {
  __m256 r01 = _mm256_loadu_ps(a), r23 = _mm256_loadu_ps(a + 8);
  for (const float* b = next(); b != nullptr; b = next()) {
    const __m256 b0 = _mm256_set_m128(_mm_loadu_ps(b), _mm_loadu_ps(b));
    const __m256 b1 = _mm256_set_m128(_mm_loadu_ps(b + 4), _mm_loadu_ps(b + 4));
    const __m256 b2 = _mm256_set_m128(_mm_loadu_ps(b + 8), _mm_loadu_ps(b + 8));
    const __m256 b3 = _mm256_set_m128(_mm_loadu_ps(b + 12), _mm_loadu_ps(b + 12));
    r01 = TwoRowsTimes(r01, b0, b1, b2, b3);
    r23 = TwoRowsTimes(r23, b0, b1, b2, b3);
  }
  _mm256_storeu_ps(out, r01);
  _mm256_storeu_ps(out + 8, r23);
}
#endif

}  // namespace KIV
