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

}  // namespace collidables_math
