#pragma once
// Small vector helpers of the collidable objects.
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gclib/TransformMatrix.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

namespace collidables_math {

inline KIV::GVector3 Sub(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline KIV::GVector3 Mul(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// The vector turned by a unit quaternion.
inline KIV::GVector3 Rotate(const KIV::GQuaternion& q, const KIV::GVector3& v) {
  KIV::GMatrix m;
  q.ToMatrix(m);
  KIV::GVector3 out;
  v.Rotated(m, out);
  return out;
}

// The point through the matrix, with the homogeneous divide.
inline KIV::GVector3 TransformPoint(const KIV::GMatrix& m, const float* p) {
  float r[4];
  for (int c = 0; c < 4; ++c) r[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
  const float w = r[3] != 0.0f ? r[3] : 1.0f;
  return {r[0] / w, r[1] / w, r[2] / w};
}

// The local box's extents (maximum minus minimum) and its centre in the world.
inline KIV::GVector3 Extents(const CDeformableCollidableObj3d& object) {
  const KIV::CAABoundingBox& box = object.GetCollisionBox();
  if (box.IsEmpty()) return {};
  return {box.GetMax()[0] - box.GetMin()[0], box.GetMax()[1] - box.GetMin()[1], box.GetMax()[2] - box.GetMin()[2]};
}
inline KIV::GVector3 WorldBoxCentre(const CDeformableCollidableObj3d& object) {
  const KIV::CAABoundingBox& box = object.GetCollisionBox();
  float c[3] = {0.0f, 0.0f, 0.0f};
  if (!box.IsEmpty()) box.GetCenter(c);
  return TransformPoint(object.GetCurrentTransform(), c);
}

// Inserts a value into an ascending array unless it is there.
inline void InsertSorted(KIV::CGrowableArray<KIV::uint32>& set, KIV::uint32 value) {
  int i = 0;
  while (i < set.Count() && set[i] < value) ++i;
  if (i < set.Count() && set[i] == value) return;
  set.Insert(i, value);
}

// Closest points of segments p1 + d1 s and p2 + d2 t (s, t in 0..1): parallel segments take s = 0.5;
// a t outside 0..1 is clamped and s found again for that end.
inline void ClosestBetweenSegments(const KIV::GVector3& p1, const KIV::GVector3& d1, const KIV::GVector3& p2,
                                   const KIV::GVector3& d2, float& s, KIV::GVector3& q1, KIV::GVector3& q2) {
  auto dot = [](const KIV::GVector3& a, const KIV::GVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
  const float a = dot(d1, d1), e = dot(d2, d2), b = dot(d1, d2);
  const KIV::GVector3 r = Sub(p1, p2);
  const float c = dot(r, d1), f = dot(r, d2);
  const float den = a * e - b * b;
  s = den == 0.0f ? 0.5f : clamp01((b * f - c * e) / den);
  if (a == 0.0f) s = 0.0f;
  float t = e > 0.0f ? (b * s + f) / e : 0.0f;
  if (t < 0.0f) {
    t = 0.0f;
    s = a > 0.0f ? clamp01(-c / a) : 0.0f;
  } else if (t > 1.0f) {
    t = 1.0f;
    s = a > 0.0f ? clamp01((b - c) / a) : 0.0f;
  }
  q1 = {p1.x + d1.x * s, p1.y + d1.y * s, p1.z + d1.z * s};
  q2 = {p2.x + d2.x * t, p2.y + d2.y * t, p2.z + d2.z * t};
}

}  // namespace collidables_math
