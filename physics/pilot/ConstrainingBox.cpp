/*
 * Keeps a point within per-axis limits and uses that to hold one rigid body near another. Apply
 * turns the constrained body's offset and relative velocity into the reference body's frame, lets
 * Clamp correct both, and writes the result back in world terms. The corrected offset and the
 * velocity change stay in the record, where the owner can read them until the next call. The two
 * metadata builders describe the records to the reflection system, the reference box as a child of
 * the plain box.
 */
#include "physics/pilot/ConstrainingBox.h"

#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/CIReference.h"
#include "physics/vehicle/VectorMath.h"

using namespace physics_math;

namespace Physics {

// Walks x, y and z of each vector as three consecutive floats. With limits -0.05 and 0.05 and
// restitution 0.5, a point at -0.07 moving at -2 ends at -0.05 moving at 1; a point already moving
// inwards keeps its velocity.
bool ConstrainingBox::Clamp(KIV::GVector3& p, KIV::GVector3& v) const {
  float* position = &p.x;
  float* velocity = &v.x;
  const float* lo = &m_rangesMin.x;
  const float* hi = &m_rangesMax.x;
  const float* e = &m_coefficientsOfRestitution.x;
  bool onLimit = false;
  for (int i = 0; i < 3; ++i) {
    if (position[i] <= lo[i]) {
      position[i] = lo[i];
      if (velocity[i] < 0.0f) velocity[i] = -e[i] * velocity[i];
    } else if (position[i] >= hi[i]) {
      position[i] = hi[i];
      if (velocity[i] > 0.0f) velocity[i] = -e[i] * velocity[i];
    }
    // Tested after clamping, so an axis whose two limits are equal reports a limit on every call.
    if (position[i] == lo[i] || position[i] == hi[i]) onLimit = true;
  }
  return onLimit;
}

bool ConstrainingReferenceBox::Apply() {
  if (reference == nullptr || constrained == nullptr) return false;
  m_localDistance = reference->WorldToLocalDirection(constrained->m_position - reference->m_position);
  // The relative velocity leaves out the reference's angular velocity: just the linear velocities
  // are subtracted.
  KIV::GVector3 v = reference->WorldToLocalDirection(constrained->m_linearVelocity - reference->m_linearVelocity);
  const KIV::GVector3 start = v;
  const bool hit = Clamp(m_localDistance, v);
  // Written back even when no limit was touched.
  constrained->m_position = reference->LocalToWorld(m_localDistance);
  if (!hit) {
    m_impactLocalDeltaSpeed.SetZero();
    return false;
  }
  // The rows of the pose are the reference's axes in world space, so this sum turns the local
  // velocity back and adds the reference's motion.
  constrained->m_linearVelocity = reference->m_linearVelocity + Row(reference->m_pose, 0) * v.x +
                                  Row(reference->m_pose, 1) * v.y + Row(reference->m_pose, 2) * v.z;
  // The jump the clamp caused, per local axis: -2 turned into 1 gives 3.
  m_impactLocalDeltaSpeed = v - start;
  return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* ConstrainingBox::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ConstrainingBox> s_instancer;
  static KIV::Metadata::ActionContainer<ConstrainingBox> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ConstrainingBox), nullptr, 0, "Physics::ConstrainingBox", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  // The property table is filled on the first pass; later calls go straight to the finished static
  // class.
  if (build.First()) {
    MakeProperty<GVector3>(s_properties[0], "m_rangesMin", PHYSICS_MEMBER(ConstrainingBox, m_rangesMin), false);
    MakeProperty<GVector3>(s_properties[1], "m_rangesMax", PHYSICS_MEMBER(ConstrainingBox, m_rangesMax), false);
    MakeProperty<GVector3>(s_properties[2], "m_coefficientsOfRestitution",
                           PHYSICS_MEMBER(ConstrainingBox, m_coefficientsOfRestitution), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* ConstrainingReferenceBox::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ConstrainingReferenceBox> s_instancer;
  static KIV::Metadata::ActionContainer<ConstrainingReferenceBox> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ConstrainingReferenceBox), nullptr, 0, "Physics::ConstrainingReferenceBox",
                                      ConstrainingBox::GetMetadata(), 0, nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    MakeProperty<GVector3>(s_properties[0], "m_localDistance", PHYSICS_MEMBER(ConstrainingReferenceBox, m_localDistance),
                           false);
    MakeProperty<GVector3>(s_properties[1], "m_impactLocalDeltaSpeed",
                           PHYSICS_MEMBER(ConstrainingReferenceBox, m_impactLocalDeltaSpeed), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
