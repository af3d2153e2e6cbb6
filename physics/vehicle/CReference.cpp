/*
 * Holds a moving frame whose rotation is stored twice, as a quaternion and as the rows of the
 * pose. The two are not kept in step automatically: whoever writes one must call the matching
 * update method to rebuild the other. Position is likewise separate from the pose's translation
 * row, which the methods here set only on reset and invalidation.
 */
#include "physics/vehicle/CReference.h"

#include <cstring>

#include "physics/vehicle/VectorMath.h"

using namespace physics_math;

// The size is in bytes. Callers pass single members, not a whole object, because filling an object
// would also overwrite its virtual table pointer.
void InvalidateWords(void* value, unsigned size) { std::memset(value, 0xFF, size); }

CReference::CReference() { CReference::ResetToIdentity(); }

void CReference::ResetToIdentity() {
  m_position.SetZero();
  m_linearVelocity.SetZero();
  m_angularVelocity.SetZero();
  m_linearAcceleration.SetZero();
  m_angularAcceleration.SetZero();
  m_pose = KIV::GMatrix::IDENTITY;
  m_orientation = KIV::GQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
}

void CReference::Invalidate() {
  InvalidateWords(&m_pose, sizeof m_pose);
  InvalidateWords(&m_position, sizeof m_position);
  InvalidateWords(&m_linearVelocity, sizeof m_linearVelocity);
  InvalidateWords(&m_angularVelocity, sizeof m_angularVelocity);
  InvalidateWords(&m_orientation, sizeof m_orientation);
  InvalidateWords(&m_linearAcceleration, sizeof m_linearAcceleration);
  InvalidateWords(&m_angularAcceleration, sizeof m_angularAcceleration);
}

// Takes the translation from m_position, not from row 3 of the pose, so the result is right even
// while that row lags behind.
KIV::GVector3 CReference::LocalToWorld(const KIV::GVector3& local) const {
  return m_position + Row(m_pose, 0) * local.x + Row(m_pose, 1) * local.y + Row(m_pose, 2) * local.z;
}

// The dot products invert the rotation only while the rows are perpendicular and of unit length.
// Position plays no part, so this suits directions and velocities, not points.
KIV::GVector3 CReference::WorldToLocalDirection(const KIV::GVector3& v) const {
  return {Dot(v, Row(m_pose, 0)), Dot(v, Row(m_pose, 1)), Dot(v, Row(m_pose, 2))};
}

void CReference::UpdateOrientationFromPose() { m_orientation = m_pose.ToQuaternion(); }

void CReference::UpdatePoseFromOrientation() {
  KIV::GMatrix rotation;
  m_orientation.ToMatrix(rotation);
  // Copies only the 3 by 3 part, so the translation in row 3 survives.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m_pose.m[r][c] = rotation.m[r][c];
    m_pose.m[r][3] = 0.0f;
  }
  m_pose.m[3][3] = 1.0f;
}

#include "physics/reflection/PhysicsReflection.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The registered names differ from the members, for example "Speed" for the linear velocity. The
// orientation is not registered, so code that sets "Transformation" through reflection must update
// it separately.
KIV::Metadata::Class* CReference::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<CReference> s_instancer;
  static KIV::Metadata::ActionContainer<CReference> s_actions;
  static KIV::Metadata::Class s_class(sizeof(CReference), nullptr, 0, "CReference", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[6];
  if (build.First()) {
    MakeProperty<GVector3>(s_properties[0], "Position", PHYSICS_MEMBER(CReference, m_position), false);
    MakeProperty<GVector3>(s_properties[1], "Speed", PHYSICS_MEMBER(CReference, m_linearVelocity), false);
    MakeProperty<GMatrix>(s_properties[2], "Transformation", PHYSICS_MEMBER(CReference, m_pose), false);
    MakeProperty<GVector3>(s_properties[3], "LinearAcceleration", PHYSICS_MEMBER(CReference, m_linearAcceleration),
                           false);
    MakeProperty<GVector3>(s_properties[4], "AngularAcceleration", PHYSICS_MEMBER(CReference, m_angularAcceleration),
                           false);
    MakeProperty<GVector3>(s_properties[5], "AngularSpeed", PHYSICS_MEMBER(CReference, m_angularVelocity), false);
    s_class.SetProperties(s_properties, 6);
  }
  return &s_class;
}
#pragma GCC diagnostic pop
