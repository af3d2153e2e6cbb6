/*
 * Evaluates curves of real or vector keys over a parameter and derives the keys' tangents.
 * Evaluate finds the segment, bends the parameter where tangent lengths ask for it and follows a
 * Hermite curve; EvaluateAsDirection shares the segment search but turns a direction instead.
 * ComputeTangents writes tangents that Evaluate only reads, so it must run again after keys that
 * are not free change. The globals at the end build the metadata during static initialisation.
 */
#include "cameralib/KeyFramedFunction.h"

#include <cmath>
#include <cstddef>

#include "cameralib/EasingCurves.h"
#include "genericlib/math/CameraMath.h"

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Enum.h"

namespace cameralib {

const KIV::Metadata::Enum* GetEnumMetadata(EZL_TangentKind) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"Free", eTangentFree}, {"Cardinal", eTangentCardinal}, {"Smooth", eTangentSmooth}};
  static const KIV::Metadata::Enum s_enum("cameralib::EZL_TangentKind", kItems, 3);
  return &s_enum;
}

namespace {

// The key's properties in the camera files' order (not the members' order).
template <class K, class V>
void DescribeKeyFrame(ClassProperties& p) {
  p.Add<GReal>("m_fUnitParameter", offsetof(K, m_fUnitParameter), sizeof(GReal));
  p.Add<V>("m_Value", offsetof(K, m_Value), sizeof(V));
  p.AddEnum<EZL_TangentKind>("m_TangentKind", offsetof(K, m_TangentKind), sizeof(GInt));
  p.Add<GReal>("m_fTension", offsetof(K, m_fTension), sizeof(GReal));
  p.Add<V>("m_LeftTangent", offsetof(K, m_LeftTangent), sizeof(V));
  p.Add<V>("m_RightTangent", offsetof(K, m_RightTangent), sizeof(V));
  p.Add<GReal>("m_LeftTangentLength", offsetof(K, m_LeftTangentLength), sizeof(GReal));
  p.Add<GReal>("m_RightTangentLength", offsetof(K, m_RightTangentLength), sizeof(GReal));
}

// Both keys hold value zero and zero tangents, so a new function evaluates to zero everywhere.
// Appended keys land behind these two; a caller that wants only its own keys has to resize to 0
// first.
template <class F>
void AddDefaultKeys(F& function) {
  typename F::KeyFrame key;
  function.m_KeyFrames.PushBack(key);
  key.m_fUnitParameter = 1.0f;
  function.m_KeyFrames.PushBack(key);
}

}  // namespace

// Value arithmetic shared by the real and the vector keys (named: the folder builds as one unit).
namespace keyframed_detail {

// These overloads must stay above the templates that call them: float has no associated namespace,
// and GVector3 belongs to KIV, so argument-dependent lookup would not find later declarations
// here.
inline float Plus(float a, float b) { return a + b; }
inline float Minus(float a, float b) { return a - b; }
inline float Times(float a, float s) { return a * s; }
inline KIV::GVector3 Plus(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline KIV::GVector3 Minus(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline KIV::GVector3 Times(const KIV::GVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

inline float HermiteOf(float s, float p0, float m0, float p1, float m1) { return HermiteScalar(s, p0, m0, p1, m1); }
// The components are interpolated independently at the same s.
inline KIV::GVector3 HermiteOf(float s, const KIV::GVector3& p0, const KIV::GVector3& m0, const KIV::GVector3& p1,
                               const KIV::GVector3& m1) {
  return {HermiteScalar(s, p0.x, m0.x, p1.x, m1.x), HermiteScalar(s, p0.y, m0.y, p1.y, m1.y),
          HermiteScalar(s, p0.z, m0.z, p1.z, m1.z)};
}

// The segment of t: the first i with t <= t(i + 1); -1 before the first key, count - 1 after the last.
template <class K>
int SegmentOf(const KIV::CGrowableArray<K>& keys, float t) {
  const int n = keys.Count();
  // Needs at least one key, since keys[0] is read unchecked. A parameter exactly on an end key
  // counts as outside, so the callers return that key's value directly.
  if (t <= keys[0].m_fUnitParameter) return -1;
  if (t >= keys[n - 1].m_fUnitParameter) return n - 1;
  // With keys at 0, 0.5 and 1, t = 0.5 stays in segment 0 and t = 0.6 moves to segment 1. The
  // bound n - 2 keeps key i + 1 valid.
  int i = 0;
  while (i < n - 2 && t > keys[i + 1].m_fUnitParameter) ++i;
  return i;
}

// V{} stands for zero, so an empty function yields zero rather than failing.
template <class V, class K>
V EvaluateKeys(const KIV::CGrowableArray<K>& keys, float t) {
  const int n = keys.Count();
  if (n == 0) return V{};
  if (n == 1) return keys[0].m_Value;
  const int i = SegmentOf(keys, t);
  if (i < 0) return keys[0].m_Value;
  if (i >= n - 1) return keys[n - 1].m_Value;
  const K& a = keys[i];
  const K& b = keys[i + 1];
  const float span = b.m_fUnitParameter - a.m_fUnitParameter;
  // Two keys at practically the same parameter form a jump; returning the left value avoids
  // dividing by the span.
  if (!(span > 1e-8f)) return a.m_Value;
  // Over a span of 0.5, a length of 2 gives an end slope of 1, while the default length 0 gives
  // 0.5, the span itself.
  const float slope0 = (a.m_RightTangentLength > 0.0f ? a.m_RightTangentLength : 1.0f) * span;
  const float slope1 = (b.m_LeftTangentLength > 0.0f ? b.m_LeftTangentLength : 1.0f) * span;
  float s = (t - a.m_fUnitParameter) / span;
  // The exact comparison is sound because a factor of 1 leaves span unchanged. In that case the
  // linear s is already the answer and the solver is skipped.
  if (slope0 != span || slope1 != span) {
    s = SolveHermiteParameter(t, a.m_fUnitParameter, slope0, b.m_fUnitParameter, slope1);
  }
  // The segment uses the right tangent of its first key and the left tangent of its second. Values
  // 0 and 4 at parameters 0 and 2 with tangents 2 give scaled tangents of 4, so t = 1 yields 2.
  return HermiteOf(s, a.m_Value, Times(a.m_RightTangent, slope0), b.m_Value, Times(b.m_LeftTangent, slope1));
}

template <class V, class K>
void ComputeKeyTangents(KIV::CGrowableArray<K>& keys) {
  const int n = keys.Count();
  const int last = n - 1;
  // (V(j) - V(i)) / (T(j) - T(i)), 0 for a span below 1e-8.
  auto slope = [&keys](int i, int j) {
    const float span = keys[j].m_fUnitParameter - keys[i].m_fUnitParameter;
    return std::fabs(span) < 1e-8f ? V{} : Times(Minus(keys[j].m_Value, keys[i].m_Value), 1.0f / span);
  };
  // Every tangent comes from the values alone, so the order of the keys does not matter.
  for (int i = 0; i < n; ++i) {
    K& key = keys[i];
    // Free keys keep the tangents they were given.
    if (key.m_TangentKind == eTangentFree) continue;
    // A lone key has no neighbour to take a slope from and gets zero tangents.
    V tangent{};
    if (n >= 2) {
      const bool cardinal = key.m_TangentKind == eTangentCardinal;
      // The default tension of 1 makes this factor 0, so a cardinal key is flat until its tension
      // is changed.
      const float b = cardinal ? 1.0f - key.m_fTension : 1.0f;
      // End keys have one neighbour, so the single adjacent slope is used.
      if (i == 0) {
        tangent = Times(slope(0, 1), b);
      } else if (i == last) {
        tangent = Times(slope(last - 1, last), b);
      } else if (cardinal) {
        // The two kinds differ when keys are unevenly spaced. For values 0, 4, 4 at parameters 0,
        // 1, 4, the middle key gets 1 as cardinal with tension 0, but 2 as smooth, the mean of 4
        // and 0.
        tangent = Times(slope(i - 1, i + 1), b);
      } else {
        tangent = Plus(Times(slope(i, i + 1), 0.5f), Times(slope(i - 1, i), 0.5f));
      }
    }
    // One slope on both sides lets the curve pass through the key without a kink.
    key.m_LeftTangent = tangent;
    key.m_RightTangent = tangent;
  }
}

// A vector too short to normalise becomes zero instead of being divided by its tiny length.
KIV::GVector3 Unit(const KIV::GVector3& v) {
  const float length = v.Length();
  return length > 1e-8f ? Times(v, 1.0f / length) : KIV::GVector3{};
}

}  // namespace keyframed_detail


// V appears only in the template's return type and cannot be deduced, so it is named explicitly.
float KeyFramedFunction_GReal::Evaluate(float t) const { return keyframed_detail::EvaluateKeys<float>(m_KeyFrames, t); }
void KeyFramedFunction_GReal::ComputeTangents() { keyframed_detail::ComputeKeyTangents<float>(m_KeyFrames); }

KIV::GVector3 KeyFramedFunction_GVector3::Evaluate(float t) const {
  return keyframed_detail::EvaluateKeys<KIV::GVector3>(m_KeyFrames, t);
}
void KeyFramedFunction_GVector3::ComputeTangents() { keyframed_detail::ComputeKeyTangents<KIV::GVector3>(m_KeyFrames); }

KIV::GVector3 KeyFramedFunction_GVector3::EvaluateAsDirection(float t, const KeyFramedFunction_GVector3& position) const {
  const int n = m_KeyFrames.Count();
  if (n == 0) return {};
  if (n == 1) return m_KeyFrames[0].m_Value;
  // The count checks above come first because the segment search needs keys, and a segment needs
  // two.
  const int i = keyframed_detail::SegmentOf(m_KeyFrames, t);
  if (i < 0) return m_KeyFrames[0].m_Value;
  if (i >= n - 1) return m_KeyFrames[n - 1].m_Value;
  const KIV::GVector3 here = position.Evaluate(t);
  const int positions = position.m_KeyFrames.Count();
  // The keys of the two functions are paired by index, not by parameter, so inserting a key in one
  // of them shifts the pairing for every later key.
  const KIV::GVector3 from0 = i < positions ? position.m_KeyFrames[i].m_Value : here;
  const KIV::GVector3 from1 = i + 1 < positions ? position.m_KeyFrames[i + 1].m_Value : here;
  const KIV::GVector3 d0 = keyframed_detail::Unit(keyframed_detail::Minus(m_KeyFrames[i].m_Value, from0));
  const KIV::GVector3 d1 = keyframed_detail::Unit(keyframed_detail::Minus(m_KeyFrames[i + 1].m_Value, from1));
  float span = m_KeyFrames[i + 1].m_fUnitParameter - m_KeyFrames[i].m_fUnitParameter;
  if (span < 1e-8f) span = 1e-8f;
  // The turn is linear in t within the segment; this function's own tangents and tangent lengths
  // play no part here.
  const float f = (t - m_KeyFrames[i].m_fUnitParameter) / span;
  // Normalising again keeps the result one unit from the position whatever length the
  // interpolation returns. A zero result leaves the position itself.
  const KIV::GVector3 direction = keyframed_detail::Unit(InterpolateAroundAxis(d0, d1, f, KIV::GVector3{0.0f, 1.0f, 0.0f}));
  return keyframed_detail::Plus(here, direction);
}

KeyFramedFunction_GReal::KeyFramedFunction_GReal() { AddDefaultKeys(*this); }
KeyFramedFunction_GVector3::KeyFramedFunction_GVector3() { AddDefaultKeys(*this); }

KIV::Metadata::Class* KeyFramedFunction_GReal::KeyFrame::GetMetadata() {
  // The 8 equals the number of properties DescribeKeyFrame adds, so the two have to change
  // together.
  return DescribeClass<KeyFrame, 8>({"KeyFramedFunction_GReal_KeyFrame"},
                                    [](ClassProperties& p) { DescribeKeyFrame<KeyFrame, GReal>(p); });
}

KIV::Metadata::Class* KeyFramedFunction_GVector3::KeyFrame::GetMetadata() {
  return DescribeClass<KeyFrame, 8>({"KeyFramedFunction_GVector3_KeyFrame"},
                                    [](ClassProperties& p) { DescribeKeyFrame<KeyFrame, GVector3>(p); });
}

KIV::Metadata::Class* KeyFramedFunction_GReal::GetMetadata() {
  using F = KeyFramedFunction_GReal;
  return DescribeClass<F, 1>({"KeyFramedFunction_GReal"}, [](ClassProperties& p) {
    p.AddArray<KeyFrame>("m_KeyFrames", offsetof(F, m_KeyFrames), sizeof(F::m_KeyFrames));
  });
}

KIV::Metadata::Class* KeyFramedFunction_GVector3::GetMetadata() {
  using F = KeyFramedFunction_GVector3;
  return DescribeClass<F, 1>({"KeyFramedFunction_GVector3"}, [](ClassProperties& p) {
    p.AddArray<KeyFrame>("m_KeyFrames", offsetof(F, m_KeyFrames), sizeof(F::m_KeyFrames));
  });
}

}  // namespace cameralib

// Built before the first camera file is read.
KIV::Metadata::Class* g_pKeyFramedRealMetadata = cameralib::KeyFramedFunction_GReal::GetMetadata();
// Globals in one source file initialise from top to bottom, so both functions are described before
// their key types.
KIV::Metadata::Class* g_pKeyFramedVectorMetadata = cameralib::KeyFramedFunction_GVector3::GetMetadata();
KIV::Metadata::Class* g_pKeyFramedRealKeyMetadata = cameralib::KeyFramedFunction_GReal::KeyFrame::GetMetadata();
KIV::Metadata::Class* g_pKeyFramedVectorKeyMetadata = cameralib::KeyFramedFunction_GVector3::KeyFrame::GetMetadata();
