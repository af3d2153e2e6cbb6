/*
 * Composes, inverts, mirrors and blends transforms made of a rotation and a position. The Into
 * forms work on a local or copy their source first, so out may be the same object as this or as an
 * input transform. The additive pair takes the change from a reference to another transform and
 * puts it on top of this one.
 */
#include "animation/actor/Transform.h"

namespace AnimKit {

void Transform::Multiply(const Transform& other) {
  // The position must go first, while the rotation is still the old one.
  position += RotateVector(other.position);
  rotation = rotation * other.rotation;
}

void Transform::MultiplyInto(const Transform& other, Transform& out) const {
  Transform r = *this;
  r.Multiply(other);
  out = r;
}

void Transform::Inverse() {
  rotation = rotation.Conjugate();
  // Needs the rotation already conjugated by the line above.
  position = rotation.Rotate(-position);
}

void Transform::InverseInto(Transform& out) const {
  Transform r;
  const float sq = rotation.SquareLength();
  const Quaternion c = rotation.Conjugate();
  // Dividing by the squared length also inverts a non-unit rotation; a zero one skips the
  // division.
  r.rotation = sq > 0.0f ? c * (1.0f / sq) : c;
  r.position = r.rotation.Rotate(-position);
  out = r;
}

void Transform::Mirror(const Vector3& n) {
  // With n = (1, 0, 0), position (3, 4, 5) becomes (-3, 4, 5).
  position -= n * (2.0f * position.Dot(n));
  Vector3 v(rotation.x, rotation.y, rotation.z);
  v -= n * (2.0f * v.Dot(n));
  // Mirroring reverses the sense of a turn, so w is negated beside the reflected axis.
  rotation = Quaternion(v.x, v.y, v.z, -rotation.w);
}

void Transform::MirrorInto(const Vector3& n, Transform& out) const {
  out = *this;
  out.Mirror(n);
}

void Transform::Blend(const Transform& other, float w) {
  position = position * (1.0f - w) + other.position * w;
  rotation = Quaternion::NLerp(rotation, other.rotation, w);
}

void Transform::BlendInto(const Transform& other, float w, Transform& out) const {
  if (w >= 1.0f) {
    out = other;
  } else if (w <= 0.0f) {
    out = *this;
  } else {
    Transform r = *this;
    r.Blend(other, w);
    out = r;
  }
}

void Transform::BlendAdditive(const Transform& reference, const Transform& other, float w, Transform& out) const {
  if (w <= 0.0f) {
    out = *this;
    return;
  }
  const Quaternion target = w >= 1.0f ? other.rotation : Quaternion::NLerp(reference.rotation, other.rotation, w);
  // Relative to the reference, so that a rotation equal to the reference ends on target.
  const Quaternion delta = reference.rotation.Conjugate() * target;
  Transform r;
  r.rotation = (rotation * delta).Normalize();
  r.position = position + (other.position - reference.position) * w;
  out = r;
}

void Transform::ApplyAdditive(const Transform& other, const Transform& reference, float w) {
  const Quaternion delta = reference.rotation.Conjugate() * Quaternion::NLerp(reference.rotation, other.rotation, w);
  rotation = (rotation * delta).Normalize();
  position += (other.position - reference.position) * w;
}

}  // namespace AnimKit
