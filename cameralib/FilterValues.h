#pragma once
// Component-wise arithmetic on the value types the camera filters smooth (float, 2D and 3D vectors),
// so that one filter template serves all of them.
#include <cmath>

#include "genericlib/math/GVector.h"

namespace cameralib::filter_values {

inline float Plus(float a, float b) { return a + b; }
inline float Minus(float a, float b) { return a - b; }
inline float Times(float a, float s) { return a * s; }
inline float Over(float a, float s) { return a / s; }

inline KIV::GVector2 Plus(const KIV::GVector2& a, const KIV::GVector2& b) { return {a.x + b.x, a.y + b.y}; }
inline KIV::GVector2 Minus(const KIV::GVector2& a, const KIV::GVector2& b) { return {a.x - b.x, a.y - b.y}; }
inline KIV::GVector2 Times(const KIV::GVector2& a, float s) { return {a.x * s, a.y * s}; }
inline KIV::GVector2 Over(const KIV::GVector2& a, float s) { return {a.x / s, a.y / s}; }

inline KIV::GVector3 Plus(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline KIV::GVector3 Minus(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline KIV::GVector3 Times(const KIV::GVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline KIV::GVector3 Over(const KIV::GVector3& a, float s) { return {a.x / s, a.y / s, a.z / s}; }

// The largest magnitude of the components (NaN when one is NaN).
inline float Largest(float a) { return std::fabs(a); }
inline float Largest(const KIV::GVector2& a) { return std::fabs(a.x) > std::fabs(a.y) || std::isnan(a.x) ? std::fabs(a.x) : std::fabs(a.y); }
inline float Largest(const KIV::GVector3& a) {
  const float xy = Largest(KIV::GVector2{a.x, a.y});
  return xy > std::fabs(a.z) || std::isnan(xy) ? xy : std::fabs(a.z);
}

// a + (b - a) t
template <class V>
V Blend(const V& a, const V& b, float t) {
  return Plus(a, Times(Minus(b, a), t));
}

}  // namespace cameralib::filter_values
