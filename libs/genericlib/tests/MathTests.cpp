/*
 * Checks the half-float conversion, the random generator, the float helpers, the four-lane
 * approximations, and the vector, matrix and quaternion types against tables, the runtime library
 * or a second route to the same result. Where a result has to be reproducible the tests compare
 * with equality or on raw bits, and they use a tolerance where two routes round differently.
 * Matrices follow the row-vector convention: rows 0 to 2 hold the images of the axes and row 3
 * holds the translation. Several tests write a result into one of its own operands, because
 * callers may do so. The tests share no mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GMatrixRigid.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"
#include "genericlib/math/FastTrig.h"
#include "genericlib/math/HalfFloat.h"
#include "genericlib/math/MathHelpers.h"
#include "genericlib/math/Ran0Random.h"

using KIV::GMatrix;
using KIV::GQuaternion;
using KIV::GVector3;
using KIV::GVector4;

// A named namespace: the test files of this folder share unity translation units.
namespace math_tests {

// Both constants are compared with EXPECT_EQ in places, so their digits must round to exactly the
// float the functions return.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// Comparing bits separates -0.0 from 0.0 and lets NaN results be compared, neither of which == on
// floats can do.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// A tolerance of 0 demands equal elements, though it still accepts 0.0 against -0.0. A NaN element
// fails at any tolerance.
void ExpectMatrixNear(const GMatrix& a, const GMatrix& b, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
}

// q and -q are the same rotation.
void ExpectSameRotation(const GQuaternion& a, const GQuaternion& b, float tolerance) {
  // A negative dot product means the two lie on opposite sides of the 4D sphere, so b is negated
  // before comparing. For w = 1 against w = -1, d is -1, s is -1, and 1 is compared with 1.
  const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const float s = d < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(a.x, s * b.x, tolerance);
  EXPECT_NEAR(a.y, s * b.y, tolerance);
  EXPECT_NEAR(a.z, s * b.z, tolerance);
  EXPECT_NEAR(a.w, s * b.w, tolerance);
}

// The axis is taken by value, so normalizing it leaves the caller's vector alone. It must not be
// zero, because Normalize then gives non-finite components. Sine and cosine of the half angle are
// taken in double and narrowed once.
GQuaternion AxisAngleQuaternion(GVector3 axis, double angle) {
  axis.Normalize();
  const float s = static_cast<float>(std::sin(angle / 2));
  return GQuaternion{axis.x * s, axis.y * s, axis.z * s, static_cast<float>(std::cos(angle / 2))};
}

}  // namespace math_tests

using namespace math_tests;

// ---- Half precision ----------------------------------------------------------------------------------

TEST(HalfFloat, FloatToHalfGivesTheExactBitsOfTheConversionRules) {
  // The input is a bit pattern, not a float, so that NaN payloads can be given exactly. Normal
  // results round on the 13 dropped bits: 1 + 2^-11 drops exactly 0x1000, half a step, and goes up
  // to 0x3C01. Subnormal results are cut instead: 1.5 * 2^-24 stays 0x0001.
  struct Case {
    uint32_t floatBits;
    uint16_t half;
    const char* what;
  } cases[] = {
      {Bits(1.0f), 0x3C00, "one"},
      {Bits(-2.0f), 0xC000, "minus two"},
      {Bits(0.0f), 0x0000, "zero"},
      {Bits(-0.0f), 0x8000, "negative zero"},
      {Bits(65504.0f), 0x7BFF, "largest half"},
      {Bits(65519.0f), 0x7BFF, "below the rounding point of the largest half"},
      {Bits(65520.0f), 0x7C00, "rounds up to infinity"},
      {Bits(-65520.0f), 0xFC00, "rounds down to minus infinity"},
      {Bits(1.0e6f), 0x7C00, "too large"},
      {0x7F7FFFFFu, 0x7C00, "largest float"},
      {Bits(1.0f + 0x1p-11f), 0x3C01, "halfway rounds away from zero, not to even"},
      {Bits(1.0f + 0x1p-11f - 0x1p-23f), 0x3C00, "just below halfway"},
      {Bits(1.0f + 3 * 0x1p-11f), 0x3C02, "halfway above an odd mantissa"},
      {Bits(2.0f - 0x1p-11f), 0x4000, "mantissa carry into the exponent"},
      {Bits(0x1p-14f), 0x0400, "smallest normal"},
      {0x387FF000u, 0x0400, "largest subnormal exponent, rounded up into the normals"},
      {Bits(0x1p-15f), 0x0200, "subnormal"},
      {Bits(0x1p-24f), 0x0001, "smallest subnormal"},
      {Bits(1.5f * 0x1p-24f), 0x0001, "subnormal truncated, no second rounding"},
      {Bits(1023 * 0x1p-24f), 0x03FF, "largest subnormal"},
      {Bits(-0x1p-24f), 0x8001, "negative subnormal"},
      {Bits(0x1p-25f), 0x0000, "below the smallest subnormal"},
      {Bits(1.0e-10f), 0x0000, "tiny"},
      {Bits(-1.0e-10f), 0x8000, "tiny negative"},
      {0x7F800000u, 0x7C00, "infinity"},
      {0xFF800000u, 0xFC00, "minus infinity"},
      {0x7FC00000u, 0x7FFF, "quiet NaN"},
      {0xFFC00000u, 0xFFFF, "negative quiet NaN"},
      {0x7F800001u, 0x7C00, "NaN with only dropped mantissa bits becomes infinity"},
      {0x7F801000u, 0x7FFF, "NaN whose rounding makes a mantissa"},
      {0x7FFFF000u, 0x7FFF, "NaN whose rounding carries past the exponent"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToHalf(c.floatBits), c.half) << c.what << " (0x" << std::hex << c.floatBits << ")";
  }
}

// A float holds each half value exactly, so this direction has no rounding cases. NaNs lose their
// payload but keep their sign: 0x7C01 and 0x7E00 both give 0x7FC00000, while 0xFE00 gives
// 0xFFC00000.
TEST(HalfFloat, HalfToFloatGivesTheExactValues) {
  struct Case {
    uint16_t half;
    uint32_t floatBits;
  } cases[] = {
      {0x0000, 0x00000000u}, {0x8000, 0x80000000u}, {0x0001, Bits(0x1p-24f)}, {0x03FF, Bits(1023 * 0x1p-24f)},
      {0x0400, Bits(0x1p-14f)}, {0x3C00, Bits(1.0f)}, {0x3C01, Bits(1.0f + 0x1p-10f)}, {0xC000, Bits(-2.0f)},
      {0x7BFF, Bits(65504.0f)}, {0x7C00, 0x7F800000u}, {0xFC00, 0xFF800000u}, {0x7C01, 0x7FC00000u},
      {0x7E00, 0x7FC00000u}, {0xFE00, 0xFFC00000u},
  };
  for (const Case& c : cases) {
    // The comparison is on bits because a NaN never equals itself as a float.
    EXPECT_EQ(Bits(HalfToFloat(c.half)), c.floatBits) << "half 0x" << std::hex << c.half;
  }
}

TEST(HalfFloat, EveryHalfSurvivesTheRoundTripAndNaNsBecomeTheCanonicalNaN) {
  // The counter is wider than 16 bits on purpose: a uint16_t would wrap from 0xFFFF to 0 and the
  // loop would never end.
  for (uint32_t h = 0; h <= 0xFFFF; ++h) {
    const uint16_t half = static_cast<uint16_t>(h);
    const bool isNaN = (h & 0x7C00u) == 0x7C00u && (h & 0x3FFu) != 0;
    // NaNs are the one group that does not come back unchanged. 0xFE00 widens to 0xFFC00000 and
    // narrows to 0xFFFF, which is its sign bit joined with 0x7FFF.
    const uint16_t expected = isNaN ? static_cast<uint16_t>((h & 0x8000u) | 0x7FFFu) : half;
    // ASSERT stops at the first wrong half, where EXPECT could report thousands.
    ASSERT_EQ(FloatToHalf(Bits(HalfToFloat(half))), expected) << "half 0x" << std::hex << h;
  }
}

// ---- Random generator --------------------------------------------------------------------------------

TEST(Ran0Random, SequencesFromFixedSeedsRepeatExactly) {
  // The seeds include 0, a negative number and both ends of the int32_t range, since callers may
  // pass any of them.
  struct Case {
    int32_t seed;
    int32_t values[5];
  } cases[] = {
      {0, {408360806, 115509215, 911304891, 843616196, 267878013}},
      {12345, {612281237, 1758924121, 25774822, 1840869417, 1100157545}},
      {-1, {1739139378, 1781251895, 1768323234, 392971729, 880441344}},
      {std::numeric_limits<int32_t>::min(), {408376767, 2008612141, 1460198881, 2097517457, 1126250226}},
      {std::numeric_limits<int32_t>::max(), {1739122841, 2031974432, 1236178756, 1303867451, 1879605634}},
  };
  for (const Case& c : cases) {
    int32_t state = c.seed;
    for (int32_t expected : c.values) {
      // NextInt advances the state through its reference argument, so each pass continues the
      // sequence where the last one stopped.
      const int32_t value = Ran0Random::NextInt(state);
      EXPECT_EQ(value, expected) << "seed " << c.seed;
      EXPECT_EQ(state, value) << "the value is the new state";
    }
  }
}

TEST(Ran0Random, UnmaskedStatesFollowTheMinimalStandardGenerator) {
  // The published check of the generator: from 1, the 10000th value is 1043618065.
  int32_t state = 1 ^ Ran0Random::kMask;
  // The state is stored XORed with kMask. Starting from 1 ^ kMask makes the generator itself begin
  // at 1, and the same XOR is needed again before the end value can be compared.
  for (int i = 0; i < 10000; ++i) Ran0Random::NextInt(state);
  EXPECT_EQ(state ^ Ran0Random::kMask, 1043618065);
}

TEST(Ran0Random, TheStateNeverRestsAtTheMask) {
  // Both seeds make the generator produce 0, which would leave the state at the mask for good.
  for (int32_t seed : {Ran0Random::kMask, 0x7FFFFFFF ^ Ran0Random::kMask}) {
    int32_t state = seed;
    // A stored kMask unmasks to 0 and the other seed unmasks to 0x7FFFFFFF, the modulus, so a
    // multiplicative step takes both to 0. Both must therefore yield the same substitute value,
    // and the second call shows that the sequence moves on from it.
    EXPECT_EQ(Ran0Random::NextInt(state), 0x075BD923) << seed;
    EXPECT_NE(Ran0Random::NextInt(state), Ran0Random::kMask);
  }
}

// ---- Float helpers -----------------------------------------------------------------------------------

TEST(MathHelpers, SafeAcosAndSafeAsinGiveTheEndValuesBeyondTheBound) {
  EXPECT_EQ(SafeAcos(1.0f), 0.0f);
  EXPECT_EQ(SafeAcos(-1.0f), kPi);
  EXPECT_EQ(SafeAcos(1.5f), 0.0f);
  EXPECT_EQ(SafeAcos(-7.0f), kPi);
  // The bound itself still goes to the runtime; the next float up does not.
  EXPECT_EQ(SafeAcos(0.9999f), static_cast<float>(std::acos(static_cast<double>(0.9999f))));
  // The arc cosine of 0.9999 is about 0.0141, so the result jumps to 0 just past the bound instead
  // of approaching it smoothly.
  EXPECT_GT(SafeAcos(0.9999f), 0.0f);
  EXPECT_EQ(SafeAcos(std::nextafter(0.9999f, 2.0f)), 0.0f);
  EXPECT_EQ(SafeAcos(std::nextafter(-0.9999f, -2.0f)), kPi);
  EXPECT_EQ(SafeAcos(0.0f), kHalfPi);

  // The true arc sine of 0.99995 is about 0.01 below half pi, so equality with kHalfPi shows that
  // the end value was substituted.
  EXPECT_EQ(SafeAsin(0.99995f), kHalfPi);
  EXPECT_EQ(SafeAsin(-0.99995f), -kHalfPi);
  EXPECT_EQ(SafeAsin(0.5f), static_cast<float>(std::asin(0.5)));
}

TEST(MathHelpers, SignOfTreatsBothZerosAsZeroAndNaNAsNegative) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x;
    float sign;
  } cases[] = {{-3.0f, -1.0f}, {2.0f, 1.0f}, {0.0f, 0.0f}, {-0.0f, 0.0f}, {1e-45f, 1.0f},
               {-INFINITY, -1.0f}, {INFINITY, 1.0f}, {nan, -1.0f}, {-nan, -1.0f}};
  // SignOf reads its argument through a pointer. The entry 1e-45f is the smallest subnormal and
  // must count as positive, not as zero. EXPECT_EQ does not tell 0.0 from -0.0, so the sign of a
  // zero result is left open.
  for (const Case& c : cases) EXPECT_EQ(SignOf(&c.x), c.sign) << c.x;
}

// The last two cases have low 4 above high 3. The value 5 exceeds 3 and returns 3 without being
// raised to low again; the value 2 passes the upper test, falls below 4 and returns 4.
TEST(MathHelpers, ClampRealTestsTheUpperBoundFirst) {
  EXPECT_EQ(ClampReal(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(ClampReal(-1.0f, 0.0f, 3.0f), 0.0f);
  EXPECT_EQ(ClampReal(2.0f, 0.0f, 3.0f), 2.0f);
  // Low above high.
  EXPECT_EQ(ClampReal(5.0f, 4.0f, 3.0f), 3.0f);
  EXPECT_EQ(ClampReal(2.0f, 4.0f, 3.0f), 4.0f);
}

TEST(MathHelpers, RatioInt64KeepsAll64BitsOfEachOperand) {
  // The operand is 2^63 + 5. A double has 53 mantissa bits and would round it to
  // 9223372036854775808, and reading it as signed would make it negative.
  EXPECT_EQ(RatioInt64(0x8000000000000005ull, 1), 9223372036854775813.0L);
  EXPECT_EQ(RatioInt64(UINT64_MAX, 1), 18446744073709551615.0L);
  EXPECT_EQ(RatioInt64(UINT64_MAX, UINT64_MAX), 1.0L);
  EXPECT_EQ(RatioInt64(3, 4), 0.75L);
}

TEST(MathHelpers, MakeUniqueSeedCarriesTheHighWordOfTheCalendarTime) {
  // The clock is read on both sides of the call, so the test holds even if the high word changes
  // in between. The low word of the seed is not checked.
  const uint64_t before = static_cast<uint64_t>(std::time(nullptr)) >> 32;
  const uint64_t seed = MakeUniqueSeed();
  const uint64_t after = static_cast<uint64_t>(std::time(nullptr)) >> 32;
  EXPECT_GE(seed >> 32, before);
  EXPECT_LE(seed >> 32, after);
}

// ---- Four-lane approximations ------------------------------------------------------------------------

TEST(MathLanes, SinVec4FollowsTheRuntimeSineAfterRangeReduction) {
  // The step is 1/16, which a float holds exactly, so x gathers no rounding error and the loop
  // does reach 20.
  for (float x = -20.0f; x <= 20.0f; x += 0.0625f) {
    // Each lane gets a different argument, so a result that lands in the wrong lane shows up.
    const GVector4 s = SinVec4(GVector4{x, -x, x * 0.5f, x + 0.03125f});
    EXPECT_NEAR(s.x, std::sin(x), 4e-6) << x;
    EXPECT_NEAR(s.y, std::sin(-x), 4e-6) << x;
    EXPECT_NEAR(s.z, std::sin(x * 0.5f), 4e-6) << x;
    EXPECT_NEAR(s.w, std::sin(x + 0.03125f), 4e-6) << x;
  }
  // Small arguments come back unchanged; the range reduction turns a negative zero positive.
  const GVector4 small = SinVec4(GVector4{0.0f, -0.0f, 1e-20f, -1e-20f});
  // Only a bit comparison can show that -0.0 came back as +0.0.
  EXPECT_EQ(Bits(small.x), Bits(0.0f));
  EXPECT_EQ(Bits(small.y), Bits(0.0f));
  EXPECT_EQ(small.z, 1e-20f);
  EXPECT_EQ(small.w, -1e-20f);
  EXPECT_TRUE(std::isnan(SinVec4(GVector4{INFINITY, NAN, 0, 0}).x));
}

TEST(MathLanes, AtanVec4FollowsTheRuntimeArcTangentOnEveryBranch) {
  // Around tan 15 degrees, below and above 1 (reciprocal), tiny values and the saturated ends.
  const float values[] = {0.0f,  1e-5f, 0.0002f, 0.1f,  0.2679f, 0.268f, 0.5f,   0.99f, 1.0f,
                          1.01f, 2.0f,  3.7320f, 3.74f, 10.0f,   1e4f,   1e30f, 1e38f};
  // The values 0.2679 and 0.268 lie on either side of tan 15 degrees, 0.267949. The values 3.7320
  // and 3.74 lie on either side of its reciprocal, 3.732051, so the same limit is crossed again
  // after 1/x.
  for (float v : values) {
    for (float x : {v, -v}) {
      const float a = AtanVec4(GVector4{x, 0, 0, 0}).x;
      EXPECT_NEAR(a, std::atan(x), 3e-7) << x;
      // Zero is left out, so no sign is promised for the arc tangent of -0.0.
      if (x != 0.0f) {
        EXPECT_EQ(std::signbit(a), std::signbit(x)) << x;
      }
    }
  }
  const GVector4 ends = AtanVec4(GVector4{INFINITY, -INFINITY, 0x1p126f, -0x1p126f});
  EXPECT_EQ(ends.x, kHalfPi);
  EXPECT_EQ(ends.y, -kHalfPi);
  EXPECT_EQ(ends.z, kHalfPi);
  EXPECT_EQ(ends.w, -kHalfPi);
}

TEST(MathLanes, Atan2Vec4SpecialCasesAndQuadrants) {
  struct Case {
    float y, x, expected;
  } special[] = {
      {INFINITY, 1.0f, kHalfPi},          {-INFINITY, -5.0f, -kHalfPi},     {INFINITY, INFINITY, 0.78539819f},
      {-INFINITY, INFINITY, -0.78539819f}, {INFINITY, -INFINITY, 2.3561945f}, {-INFINITY, -INFINITY, -2.3561945f},
      {0.0f, 1.0f, 0.0f},                 {0.0f, -1.0f, kPi},               {-0.0f, -1.0f, -kPi},
      {0.0f, -0.0f, kPi},                 {1.0f, INFINITY, 0.0f},           {1.0f, -INFINITY, kPi},
      {-1.0f, -INFINITY, -kPi},           {1.0f, 0.0f, kHalfPi},            {-1.0f, -0.0f, -kHalfPi},
  };
  for (const Case& c : special) {
    // The first argument is y, the second x. The sign of a zero y chooses the side of the cut: (0,
    // -1) gives pi and (-0, -1) gives -pi. Two infinities count as a diagonal, a multiple of a
    // quarter pi. The other lanes hold 0 over 1, a plain case.
    EXPECT_EQ(Atan2Vec4(GVector4{c.y, 0, 0, 0}, GVector4{c.x, 1, 1, 1}).x, c.expected) << c.y << ", " << c.x;
  }
  // A zero y keeps its sign when x is positive.
  EXPECT_TRUE(std::signbit(Atan2Vec4(GVector4{-0.0f, 0, 0, 0}, GVector4{2.0f, 1, 1, 1}).x));

  // The range stops short of pi on both sides, where the result would jump between pi and -pi.
  // Rounding that builds up in angle does no harm, because the expected value comes from the same
  // y and x.
  for (float angle = -3.1f; angle <= 3.1f; angle += 0.05f) {
    const float y = std::sin(angle) * 3.0f;
    const float x = std::cos(angle) * 3.0f;
    EXPECT_NEAR(Atan2Vec4(GVector4{y, 0, 0, 0}, GVector4{x, 1, 1, 1}).x, std::atan2(y, x), 5e-7) << angle;
  }
}

TEST(MathLanes, ResultsAreBitExactForTheFixedConstantsAndOrder) {
  // Bits worked out independently from the formulas with single-precision rounding after every step.
  const GVector4 s = SinVec4(GVector4{0.5f, 2.0f, -3.0f, 100.0f});
  // Reordering the arithmetic or fusing a multiply with an add can change the last bit and fail
  // here, even where the tolerance tests still pass.
  EXPECT_EQ(Bits(s.x), 0x3EF57743u);
  EXPECT_EQ(Bits(s.y), 0x3F68C7B7u);
  EXPECT_EQ(Bits(s.z), 0xBE1081C9u);
  EXPECT_EQ(Bits(s.w), 0xBF01A155u);

  const GVector4 a = AtanVec4(GVector4{0.1f, 0.5f, 2.0f, -7.0f});
  EXPECT_EQ(Bits(a.x), 0x3DCC1F14u);
  EXPECT_EQ(Bits(a.y), 0x3EED6339u);
  EXPECT_EQ(Bits(a.z), 0x3F8DB70Du);
  EXPECT_EQ(Bits(a.w), 0xBFB6E62Cu);
  // The expected bits are those of 0.0001f itself: the cubic term, about 3.3e-13, is less than
  // half a float step at that size.
  EXPECT_EQ(Bits(AtanVec4(GVector4{0.0001f, 0, 0, 0}).x), 0x38D1B717u);

  const GVector4 a2 = Atan2Vec4(GVector4{1.0f, -3.0f, 0, 0}, GVector4{-2.0f, -0.5f, 1, 1});
  EXPECT_EQ(Bits(a2.x), 0x402B6374u);
  EXPECT_EQ(Bits(a2.y), 0xBFDE3372u);

  // The dot product is 0.71, so neither the sign flip nor the linear blend applies and the
  // trigonometric path is pinned. The first quaternion has a squared length of 0.95, so the input
  // is not exactly unit.
  const GQuaternion q = GQuaternion::Slerp(GQuaternion{0.1f, 0.2f, 0.3f, 0.9f}, GQuaternion{-0.5f, 0.5f, 0.1f, 0.7f}, 0.3f);
  EXPECT_EQ(Bits(q.x), 0xBDBA79FBu);
  EXPECT_EQ(Bits(q.y), 0x3EA00D4Au);
  EXPECT_EQ(Bits(q.z), 0x3E82519Eu);
  EXPECT_EQ(Bits(q.w), 0x3F65400Eu);
}

// ---- Vectors -----------------------------------------------------------------------------------------

TEST(GVector, BasicOperations) {
  const GVector3 a{1.0f, 2.0f, 3.0f};
  const GVector3 b{-4.0f, 5.0f, 0.5f};
  EXPECT_EQ(a.Dot(b), -4.0f + 10.0f + 1.5f);
  EXPECT_EQ(a.LengthSquared(), 14.0f);
  EXPECT_EQ((GVector3{3.0f, 4.0f, 12.0f}.Length()), 13.0f);
  EXPECT_EQ((KIV::GVector2{3.0f, 4.0f}.Length()), 5.0f);

  GVector3 c;
  // The output comes first and the receiver is the left operand: c = a x b.
  a.Cross(c, b);
  EXPECT_EQ(c.x, 2.0f * 0.5f - 3.0f * 5.0f);
  EXPECT_EQ(c.y, 3.0f * -4.0f - 1.0f * 0.5f);
  EXPECT_EQ(c.z, 1.0f * 5.0f - 2.0f * -4.0f);
  // The output may be one of the operands.
  GVector3 d = a;
  // The components must be computed before the first is stored. If x were overwritten with -14 too
  // early, y would become -12 + 7 = -5 instead of -12.5.
  d.Cross(d, b);
  EXPECT_EQ(d.x, c.x);
  EXPECT_EQ(d.y, c.y);
  EXPECT_EQ(d.z, c.z);

  GVector3 n;
  GVector3{0.0f, -1.0f, 2.0f}.Negate(n);
  // Negating 0.0 must give -0.0; computing 0 - x would give +0.0.
  EXPECT_EQ(Bits(n.x), Bits(-0.0f));
  EXPECT_EQ(n.y, 1.0f);
  EXPECT_EQ(n.z, -2.0f);

  GVector3 s;
  // Add returns its output, so Scale works on the sum: x is (1 - 4) * 2 = -6.
  a.Add(s, b).Scale(s, 2.0f);
  EXPECT_EQ(s.x, -6.0f);
  EXPECT_EQ(s.y, 14.0f);
  EXPECT_EQ(s.z, 7.0f);
  s += a;
  s *= 0.5f;
  EXPECT_EQ(s.x, -2.5f);
  EXPECT_EQ(s.y, 8.0f);
  EXPECT_EQ(s.z, 5.0f);

  GVector3 u{0.0f, 3.0f, 4.0f};
  u.Normalize();
  EXPECT_NEAR(u.y, 0.6f, 1e-7);
  EXPECT_NEAR(u.z, 0.8f, 1e-7);
  GVector3 zero;
  zero.Normalize();
  // Normalize has no fallback for zero length, so callers must rule that out themselves.
  EXPECT_FALSE(std::isfinite(zero.x));
}

TEST(GVector, RotateByUsesTheRotationRowsOnlyAndTransformCoordDividesByW) {
  GMatrix m;
  m.m[0][0] = 0.0f, m.m[0][1] = 1.0f, m.m[0][2] = 0.0f, m.m[0][3] = 0.0f;   // x -> y
  m.m[1][0] = -1.0f, m.m[1][1] = 0.0f, m.m[1][2] = 0.0f, m.m[1][3] = 0.0f;  // y -> -x
  m.m[2][0] = 0.0f, m.m[2][1] = 0.0f, m.m[2][2] = 2.0f, m.m[2][3] = 1.0f;   // z -> 2z, feeds w
  m.m[3][0] = 10.0f, m.m[3][1] = 20.0f, m.m[3][2] = 30.0f, m.m[3][3] = 1.0f;

  GVector3 v{1.0f, 2.0f, 3.0f};
  v.RotateBy(m);
  // x = 2 * -1 = -2, y = 1 * 1 = 1, z = 3 * 2 = 6. With the translation row included the result
  // would have been 8, 21, 36.
  EXPECT_EQ(v.x, -2.0f);
  EXPECT_EQ(v.y, 1.0f);
  EXPECT_EQ(v.z, 6.0f);

  GVector3 out;
  GMatrix::TransformCoord(out, GVector3{1.0f, 2.0f, 3.0f}, m);
  // (x, y, z, w) = (-2 + 10, 1 + 20, 6 + 30, 3 + 1)
  EXPECT_EQ(out.x, 8.0f / 4.0f);
  EXPECT_EQ(out.y, 21.0f / 4.0f);
  EXPECT_EQ(out.z, 36.0f / 4.0f);

  GMatrix::TransformCoord(out, GVector3{1.0f, 2.0f, 3.0f}, GMatrix::IDENTITY);
  EXPECT_EQ(out.x, 1.0f);
  EXPECT_EQ(out.y, 2.0f);
  EXPECT_EQ(out.z, 3.0f);
}

// ---- Matrices and quaternions ------------------------------------------------------------------------

TEST(GMatrix, MultiplyIsRowTimesColumnAndMayWriteIntoAnOperand) {
  GMatrix a;
  GMatrix b;
  // Both matrices hold small whole numbers, 1 to 16 in a and -3 to 3 in b. All products and sums
  // are exact in float, which is what allows the zero tolerance below.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      a.m[r][c] = static_cast<float>(r * 4 + c + 1);
      b.m[r][c] = static_cast<float>((r + 2) * (c + 1) % 7) - 3.0f;
    }
  }
  // The sums below accumulate into this matrix, so they rely on a default-constructed GMatrix
  // being all zeros.
  GMatrix expected;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) expected.m[r][c] += a.m[r][k] * b.m[k][c];

  GMatrix out;
  a.Multiply(out, b);
  ExpectMatrixNear(out, expected, 0.0f);

  GMatrix inPlace = a;
  inPlace.MultiplyInPlace(b);
  ExpectMatrixNear(inPlace, expected, 0.0f);

  GMatrix right = b;
  // Here the output is the right operand, where MultiplyInPlace above covers the left one.
  a.Multiply(right, right);
  ExpectMatrixNear(right, expected, 0.0f);

  GMatrix identity;
  a.Multiply(identity, GMatrix::IDENTITY);
  ExpectMatrixNear(identity, a, 0.0f);

  EXPECT_EQ(*a.ElementAt(2, 3), 12.0f);
  EXPECT_EQ(a.ElementAt(3, 0), &a.m[3][0]);
}

TEST(GMatrix, AxisAngleRotatesCounterClockwiseAboutTheAxis) {
  GMatrix m;
  // The axis has length 5, so FromAxisAngle must normalize it.
  GMatrix::FromAxisAngle(m, GVector3{0.0f, 0.0f, 5.0f}, kHalfPi);
  // Row 0 is the image of the x axis: a quarter turn about z takes it to y.
  EXPECT_NEAR(m.m[0][0], 0.0f, 1e-7);
  EXPECT_NEAR(m.m[0][1], 1.0f, 1e-7);
  EXPECT_NEAR(m.m[1][0], -1.0f, 1e-7);
  EXPECT_NEAR(m.m[2][2], 1.0f, 1e-7);
  EXPECT_EQ(m.m[3][3], 1.0f);

  GMatrix x;
  x.SetRotationX(kHalfPi);
  GVector3 y{0.0f, 1.0f, 0.0f};
  y.RotateBy(x);
  EXPECT_NEAR(y.y, 0.0f, 1e-7);
  EXPECT_NEAR(y.z, 1.0f, 1e-7);

  GMatrix r;
  // About y the quarter turn takes z to x, which continues the cycle x to y to z to x seen in the
  // other two rotations.
  r.SetRotationY(kHalfPi);
  GVector3 z{0.0f, 0.0f, 1.0f};
  z.RotateBy(r);
  EXPECT_NEAR(z.x, 1.0f, 1e-7);
  EXPECT_NEAR(z.z, 0.0f, 1e-7);

  // The translation row is reset whatever the matrix held.
  GMatrix t = GMatrix::IDENTITY;
  t.m[3][0] = 7.0f;
  // FromUnitAxisAngle takes the axis first and the matrix second, the reverse of FromAxisAngle,
  // and expects a unit axis.
  GMatrix::FromUnitAxisAngle(GVector3{1.0f, 0.0f, 0.0f}, t, 0.3f);
  EXPECT_EQ(t.m[3][0], 0.0f);
}

TEST(GMatrix, FromAxisAngleWithAZeroOrInfiniteAxis) {
  GMatrix m;
  GMatrix::FromAxisAngle(m, GVector3{0.0f, 0.0f, 0.0f}, 0.7f);
  const float c = static_cast<float>(std::cos(static_cast<double>(0.7f)));
  // With a zero axis the sine and outer-product terms vanish and only the cosine, about 0.765, is
  // left on the diagonal. The result is finite but scales vectors instead of rotating them.
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 4; ++col) EXPECT_EQ(m.m[r][col], r == col ? c : 0.0f) << r << ", " << col;
  EXPECT_EQ(m.m[3][0], 0.0f);
  EXPECT_EQ(m.m[3][1], 0.0f);
  EXPECT_EQ(m.m[3][2], 0.0f);
  EXPECT_EQ(m.m[3][3], 1.0f);

  GMatrix::FromAxisAngle(m, GVector3{INFINITY, 0.0f, 0.0f}, 0.7f);
  // An infinite axis has no direction and turns the rotation part into NaN, while the corner
  // element stays 1.
  EXPECT_TRUE(std::isnan(m.m[0][0]));
  EXPECT_TRUE(std::isnan(m.m[1][1]));
  EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(GMatrix, ToQuaternionOfIdentityAndOfAHalfTurnIsExact) {
  const GQuaternion q = GMatrix::IDENTITY.ToQuaternion();
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_EQ(q.z, 0.0f);
  EXPECT_EQ(q.w, 1.0f);

  // A half turn about each axis: the trace is -1, so the pivot is that axis.
  const float diagonals[3][3] = {{1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    GMatrix m = GMatrix::IDENTITY;
    for (int i = 0; i < 3; ++i) m.m[i][i] = diagonals[axis][i];
    // The results can be exact because the usual pivot formula gives sqrt(1 + 1 + 1 + 1) / 2 = 1
    // for the turning axis, and the off-diagonal zeros give 0 for the rest.
    const GQuaternion h = m.ToQuaternion();
    EXPECT_EQ(h.x, axis == 0 ? 1.0f : 0.0f) << axis;
    EXPECT_EQ(h.y, axis == 1 ? 1.0f : 0.0f) << axis;
    EXPECT_EQ(h.z, axis == 2 ? 1.0f : 0.0f) << axis;
    EXPECT_EQ(h.w, 0.0f) << axis;
  }
}

TEST(GMatrix, QuaternionMatrixRoundTripsOnEveryPivot) {
  // Angles near pi put the pivot on the largest axis component, small angles on w.
  const struct {
    GVector3 axis;
    double angle;
  } cases[] = {
      {{1, 2, 3}, 0.4},  {{0, 0, 1}, 1e-3},   {{3, -1, 0.5f}, 3.0},  {{-0.2f, 4, 1}, 2.9}, {{0.1f, -0.3f, -5}, 3.1},
      {{1, 1, 1}, 2.0},  {{1, 0, 0}, 3.14159}, {{-1, -1, 2}, -2.5}, {{0, 1, 0}, 1.5},
  };
  for (const auto& c : cases) {
    const GQuaternion q = AxisAngleQuaternion(c.axis, c.angle);
    GMatrix fromQuaternion;
    q.ToMatrix(fromQuaternion);

    GVector3 unit = c.axis;
    unit.Normalize();
    GMatrix fromAxis;
    GMatrix::FromUnitAxisAngle(unit, fromAxis, static_cast<float>(c.angle));
    // Comparing with a matrix built straight from the axis catches a mistake, such as swapped rows
    // and columns, that ToMatrix and ToQuaternion might share and that the round trip would hide.
    ExpectMatrixNear(fromQuaternion, fromAxis, 2e-6f);

    // The conversion may return either q or -q, so the signs are not compared directly.
    ExpectSameRotation(fromQuaternion.ToQuaternion(), q, 2e-6f);
  }
}

TEST(GQuaternion, SlerpEndpointsMidpointAndShorterArc) {
  const GQuaternion q0 = AxisAngleQuaternion(GVector3{0, 0, 1}, 0.0);
  const GQuaternion q1 = AxisAngleQuaternion(GVector3{0, 0, 1}, kHalfPi);

  ExpectSameRotation(GQuaternion::Slerp(q0, q1, 0.0f), q0, 1e-6f);
  ExpectSameRotation(GQuaternion::Slerp(q0, q1, 1.0f), q1, 1e-6f);
  const GQuaternion half = GQuaternion::Slerp(q0, q1, 0.5f);
  ExpectSameRotation(half, AxisAngleQuaternion(GVector3{0, 0, 1}, kHalfPi / 2), 1e-6f);
  const GQuaternion quarter = GQuaternion::Slerp(q0, q1, 0.25f);
  ExpectSameRotation(quarter, AxisAngleQuaternion(GVector3{0, 0, 1}, kHalfPi / 4), 1e-6f);

  // -q1 is the same rotation: the result is the same, not the long way round.
  const GQuaternion minusQ1{-q1.x, -q1.y, -q1.z, -q1.w};
  const GQuaternion viaMinus = GQuaternion::Slerp(q0, minusQ1, 0.5f);
  // The components are compared directly, without allowing for a sign, so the blend must stay on
  // the side of its first argument. x and y are zero for a turn about z.
  EXPECT_NEAR(viaMinus.z, half.z, 1e-7);
  EXPECT_NEAR(viaMinus.w, half.w, 1e-7);

  // q with -q: the two are the same rotation and the blend gives q back exactly.
  const GQuaternion q = AxisAngleQuaternion(GVector3{1, 2, 3}, 0.8);
  // The dot product is about -1, so the second input is flipped and both become q. Half of q plus
  // half of q has no rounding error, hence the equality.
  const GQuaternion r = GQuaternion::Slerp(q, GQuaternion{-q.x, -q.y, -q.z, -q.w}, 0.5f);
  EXPECT_EQ(r.x, q.x);
  EXPECT_EQ(r.y, q.y);
  EXPECT_EQ(r.z, q.z);
  EXPECT_EQ(r.w, q.w);
}

TEST(GQuaternion, SlerpOfNearlyEqualQuaternionsIsTheLinearBlend) {
  const GQuaternion a = AxisAngleQuaternion(GVector3{0, 1, 0}, 0.3);
  const GQuaternion b = AxisAngleQuaternion(GVector3{0, 1, 0}, 0.3 + 0.005);  // cosine about 0.999997
  // This guards the premise: below this cosine Slerp may take its other path, and the equalities
  // that follow would mean nothing.
  ASSERT_GE(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w, 0.99999f);
  const float t = 0.3f;
  const GQuaternion r = GQuaternion::Slerp(a, b, t);
  // Equality holds only while Slerp evaluates the blend in this form and does not renormalize it,
  // so the result is very slightly shorter than unit length.
  EXPECT_EQ(r.x, (1.0f - t) * a.x + t * b.x);
  EXPECT_EQ(r.y, (1.0f - t) * a.y + t * b.y);
  EXPECT_EQ(r.z, (1.0f - t) * a.z + t * b.z);
  EXPECT_EQ(r.w, (1.0f - t) * a.w + t * b.w);
}

TEST(GMatrix, IdentityIsTheUnitMatrix) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(GMatrix::IDENTITY.m[r][c], r == c ? 1.0f : 0.0f);
}

TEST(Ran0RandomFloat, FloatStepsFollowTheIntegerSequence) {
  // The float form takes the same steps as the integer form and scales the unmasked state by 2^-31.
  int32_t a = 0, b = 0;
  for (int i = 0; i < 1000; ++i) {
    const float f = Ran0Random::NextFloat(a);
    Ran0Random::NextInt(b);
    ASSERT_EQ(a, b);
    ASSERT_GE(f, 0.0f);
    // The limit is 1.0 inclusive because large states round up: 2147483646 / 2^31 is closer to
    // 1.0f than to the next float below. Code that needs a result strictly below one uses
    // NextFloatBelowOne.
    ASSERT_LE(f, 1.0f);
    EXPECT_FLOAT_EQ(f, static_cast<float>(static_cast<double>(a ^ Ran0Random::kMask) / 2147483648.0));
  }
  int32_t c = 12345;
  for (int i = 0; i < 100000; ++i) ASSERT_LT(Ran0Random::NextFloatBelowOne(c), 1.0f);
}

TEST(GVector3Helpers, SubtractAndRotatedMayWriteIntoAnOperand) {
  KIV::GVector3 a, b;
  a.SetComponents(5.0f, 7.0f, 9.0f);
  b.SetComponents(1.0f, 2.0f, 3.0f);
  // The result is the receiver minus the first argument, 5 - 1 = 4, and goes into the second
  // argument. Add and Cross take their output first.
  a.Subtract(b, a);
  EXPECT_EQ(a.x, 4.0f);
  EXPECT_EQ(a.y, 5.0f);
  EXPECT_EQ(a.z, 6.0f);
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[3][0] = 100.0f;  // translation is ignored
  m.m[0][0] = 2.0f;
  KIV::GVector3 out;
  a.Rotated(m, out);
  EXPECT_EQ(out.x, 8.0f);
  EXPECT_EQ(out.y, 5.0f);
  a.Rotated(m, a);
  EXPECT_EQ(a.x, 8.0f);
  KIV::GVector3 c;
  c.Assign(b);
  EXPECT_EQ(c.z, 3.0f);
}

TEST(FastTrig, SineCosineAndArcSineFollowTheirPolynomials) {
  EXPECT_EQ(FastSin(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(FastSin(1.5707964f), 1.0f);
  // The cosine is the sine shifted by half pi, so at 0 both calls evaluate the same point.
  EXPECT_FLOAT_EQ(FastCos(0.0f), FastSin(1.5707964f));
  // pi wraps to -pi/2.
  EXPECT_FLOAT_EQ(FastCos(3.1415927f), -1.0f);
  for (float x : {0.1f, 0.7f, 1.3f, 2.2f, 3.0f}) {
    EXPECT_EQ(FastSin(-x), -FastSin(x)) << x;
    EXPECT_NEAR(FastSin(x), std::sin(x), 0.002f) << x;
    // Subtracting pi keeps the argument between -pi and 0, so the cosine is tested on negative
    // input too.
    EXPECT_NEAR(FastCos(x - 3.1415927f), std::cos(x - 3.1415927f), 0.002f) << x;
  }
  EXPECT_EQ(FastASin(0.0f), 0.0f);
  // The expected value is x + x^3/6 + 3x^5/40 at 0.5, about 0.52318. The true arc sine is 0.52360,
  // so this pins the polynomial and not the exact function.
  EXPECT_FLOAT_EQ(FastASin(0.5f), 0.5f + 0.125f / 6.0f + 0.075f * 0.03125f);
  EXPECT_EQ(FastASin(-0.5f), -FastASin(0.5f));
}

TEST(GMatrix, ARigidTransformTimesItsInverseIsTheIdentity) {
  const struct {
    GVector3 axis;
    float angle;
    GVector3 translation;
  } cases[] = {
      {{0, 1, 0}, 0.0f, {0, 0, 0}},
      {{0, 0, 1}, kHalfPi, {3, -2, 7}},
      {{1, 2, 3}, 2.4f, {-150.5f, 42.25f, 0.125f}},
      {{-0.3f, 0.9f, 0.1f}, -kPi * 0.75f, {1000, -1000, 500}},
  };
  for (const auto& c : cases) {
    GMatrix transform;
    GMatrix::FromAxisAngle(transform, c.axis, c.angle);
    // The translation has to be set after FromAxisAngle, which resets row 3.
    transform.m[3][0] = c.translation.x;
    transform.m[3][1] = c.translation.y;
    transform.m[3][2] = c.translation.z;
    GMatrix inverse = transform;
    KIV::InvertRigid(inverse);
    GMatrix product;
    // Both orders are multiplied out, since the translation part cancels differently in each. The
    // tolerance allows for translations of 1000, where neighbouring floats are about 6e-5 apart.
    transform.Multiply(product, inverse);
    ExpectMatrixNear(product, GMatrix::IDENTITY, 2e-4f);
    inverse.Multiply(product, transform);
    ExpectMatrixNear(product, GMatrix::IDENTITY, 2e-4f);
    // Twice is the transform again (a translation of a kilometre keeps about seven digits).
    KIV::InvertRigid(inverse);
    ExpectMatrixNear(inverse, transform, 1e-3f);
  }
}

TEST(GMatrix, OrthonormalizingASkewedFrameKeepsItsForwardDirectionAndTranslation) {
  GMatrix frame = GMatrix::IDENTITY;
  const float rows[3][3] = {{1.2f, 0.3f, 0.1f}, {0.2f, 0.8f, -0.4f}, {0.1f, 0.25f, 2.0f}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) frame.m[r][c] = rows[r][c];
  frame.m[3][0] = 5.0f;
  frame.m[3][1] = -6.0f;
  frame.m[3][2] = 7.0f;
  frame.Orthonormalize();
  GVector3 axes[3];
  for (int r = 0; r < 3; ++r) axes[r] = GVector3{frame.m[r][0], frame.m[r][1], frame.m[r][2]};
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(axes[r].Dot(axes[r]), 1.0f, 1e-5f) << r;
    // Each pair of rows is visited once, and the dot product of 0 shows that the two are
    // perpendicular.
    for (int o = r + 1; o < 3; ++o) EXPECT_NEAR(axes[r].Dot(axes[o]), 0.0f, 1e-5f) << r << "," << o;
  }
  // Forward points where the skewed forward did; the frame stays right-handed; the translation stays.
  GVector3 forward{rows[2][0], rows[2][1], rows[2][2]};
  forward.Normalize();
  EXPECT_NEAR(axes[2].Dot(forward), 1.0f, 1e-6f);
  GVector3 cross;
  axes[0].Cross(cross, axes[1]);
  // A mirrored frame would also pass the length and angle checks, but would give -1 here.
  EXPECT_NEAR(cross.Dot(axes[2]), 1.0f, 1e-5f);
  // Equality is right here because Orthonormalize must leave row 3 untouched, not merely close.
  EXPECT_EQ(frame.m[3][0], 5.0f);
  EXPECT_EQ(frame.m[3][1], -6.0f);
  EXPECT_EQ(frame.m[3][2], 7.0f);
  // The orthonormal frame is a rigid transform: its inverse undoes it.
  GMatrix inverse = frame;
  KIV::InvertRigid(inverse);
  GMatrix product;
  frame.Multiply(product, inverse);
  ExpectMatrixNear(product, GMatrix::IDENTITY, 1e-5f);
}
