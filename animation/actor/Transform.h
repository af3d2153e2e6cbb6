#pragma once
// A node's local state: rotation quaternion and position, no scale (seven floats).
#include "animation/mcore/Matrix.h"

namespace AnimKit {

using MCore::Quaternion;
using MCore::Vector3;

struct Transform {
  Quaternion rotation;  // (0, 0, 0, 1)
  Vector3 position;     // (0, 0, 0)

  Transform() = default;
  Transform(const Vector3& pos, const Quaternion& rot) : rotation(rot), position(pos) {}

  void Identity() { *this = Transform(); }
  Vector3 RotateVector(const Vector3& v) const { return rotation.Rotate(v); }
  // this becomes this o other: the other's position is turned by this rotation (no normalisation).
  void Multiply(const Transform& other);
  void MultiplyInto(const Transform& other, Transform& out) const;
  // In place, for a unit rotation.
  void Inverse();
  void InverseInto(Transform& out) const;
  // Reflection in the plane through the origin with unit normal n.
  void Mirror(const Vector3& n);
  void MirrorInto(const Vector3& n, Transform& out) const;
  // Position lerp and shorter-arc NLerp of the rotation; w is not clamped.
  void Blend(const Transform& other, float w);
  // w >= 1 copies other, w <= 0 copies this, else the Blend result.
  void BlendInto(const Transform& other, float w, Transform& out) const;
  // The additive rule: the motion transform's difference to the reference added onto this one.
  void BlendAdditive(const Transform& reference, const Transform& other, float w, Transform& out) const;
  // In place form for 0 < w < 1, without guards.
  void ApplyAdditive(const Transform& other, const Transform& reference, float w);
  MCore::Matrix ToMatrix() const { return MCore::Matrix::FromQuatTrans(rotation, position); }
};

static_assert(sizeof(Transform) == 28);

}  // namespace AnimKit
