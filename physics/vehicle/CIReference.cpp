/*
 * Advances a rigid body: forces and torques gather in two accumulators, and Integrate turns them
 * into accelerations, velocities, position and rotation, then clears them. Impulses bypass the
 * accumulators and change the velocities at once. The orientation quaternion normally drives the
 * rotation: Refresh derives the pose from it and then the world inverse inertia from the pose,
 * while Transform goes the other way. Inertia is kept per unit mass, so angular results are also
 * multiplied by the inverse mass.
 */
#include "physics/vehicle/CIReference.h"

#include <algorithm>
#include <cmath>

#include "kiv/core/RowProduct.h"
#include "physics/vehicle/VectorMath.h"

using namespace physics_math;

CIReference::CIReference() { CIReference::ResetToIdentity(); }

void CIReference::ResetToIdentity() {
  CReference::ResetToIdentity();
  m_force.SetZero();
  m_torque.SetZero();
  // Comes last because it reads the pose and position reset above. With the initial inverse
  // inertia of (1, 1, 1) the world tensor becomes the identity.
  UpdateInertiaTensor();
}

void CIReference::Invalidate() {
  CReference::Invalidate();
  InvalidateWords(&m_force, sizeof m_force);
  InvalidateWords(&m_torque, sizeof m_torque);
  InvalidateWords(&m_worldInverseInertia, sizeof m_worldInverseInertia);
}

// The point and the force are in world coordinates. An upward force of 10 applied 2 m along world
// x from the centre adds a torque of (0, 0, 20).
void CIReference::AddForceAtPoint(const KIV::GVector3& point, const KIV::GVector3& f) {
  m_force = m_force + f;
  m_torque = m_torque + Cross(point - m_position, f);
}

void CIReference::ApplyImpulse(const KIV::GVector3& j) { m_linearVelocity = m_linearVelocity + j * m_inverseMass; }

void CIReference::ApplyImpulseAtOffset(const KIV::GVector3& j, const KIV::GVector3& r) {
  m_linearVelocity = m_linearVelocity + j * m_inverseMass;
  // The tensor is per unit mass, so without the second factor a body of mass 10 would turn ten
  // times too fast.
  m_angularVelocity = m_angularVelocity + ApplyWorldInverseInertia(Cross(r, j)) * m_inverseMass;
  Refresh();
}

// Divides the closing speed along n by the speed change a unit impulse causes at that point. With
// inverse mass 0.1, unit inverse inertia and a closing speed of 2, the result is 20 at r = 0, and
// 10 when r and n are perpendicular unit vectors, since angular is then 2. A point already moving
// along n gives a negative result.
float CIReference::ContactImpulse(const KIV::GVector3& r, const KIV::GVector3& n) const {
  const KIV::GVector3 pointVelocity = m_linearVelocity + Cross(m_angularVelocity, r);
  const KIV::GVector3 rn = Cross(r, n);
  const float angular = 1.0f + Dot(rn, ApplyWorldInverseInertia(rn));
  return -Dot(pointVelocity, n) / (m_inverseMass * std::max(1.0f, angular));
}

// No component may be zero. The world tensor keeps its old values until UpdateInertiaTensor,
// Refresh or Integrate rebuilds it.
void CIReference::SetInertia(const KIV::GVector3& i) { m_inverseInertia = {1.0f / i.x, 1.0f / i.y, 1.0f / i.z}; }

KIV::GVector3 CIReference::ApplyWorldInverseInertia(const KIV::GVector3& v) const {
  const auto& w = m_worldInverseInertia.m;
  return {w[0][0] * v.x + w[0][1] * v.y + w[0][2] * v.z, w[1][0] * v.x + w[1][1] * v.y + w[1][2] * v.z,
          w[2][0] * v.x + w[2][1] * v.y + w[2][2] * v.z};
}

void CIReference::UpdateInertiaTensor() {
  const float inertia[3] = {m_inverseInertia.x, m_inverseInertia.y, m_inverseInertia.z};
#ifdef KIV_ROW_PRODUCT_SSE
  // A row at a time: lane j adds (m[k][i] * inertia[k]) * m[k][j] for k = 0, 1, 2 to +0 in that
  // order, as the element by element sum; the fourth lane is cleared after.
  const __m128 rows[3] = {_mm_loadu_ps(m_pose.m[0]), _mm_loadu_ps(m_pose.m[1]), _mm_loadu_ps(m_pose.m[2])};
  for (int i = 0; i < 3; ++i) {
    __m128 sum = _mm_setzero_ps();
    for (int k = 0; k < 3; ++k) sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(m_pose.m[k][i] * inertia[k]), rows[k]));
    _mm_storeu_ps(m_worldInverseInertia.m[i], sum);
    // The store above wrote all four lanes, so the fourth is cleared only now.
    m_worldInverseInertia.m[i][3] = 0.0f;
    m_worldInverseInertia.m[3][i] = 0.0f;
  }
#else
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) sum += m_pose.m[k][i] * inertia[k] * m_pose.m[k][j];
      m_worldInverseInertia.m[i][j] = sum;
    }
    m_worldInverseInertia.m[i][3] = 0.0f;
    m_worldInverseInertia.m[3][i] = 0.0f;
  }
#endif
  m_worldInverseInertia.m[3][3] = 1.0f;
  SetRow(m_pose, 3, m_position);
}

void CIReference::Refresh() {
  UpdatePoseFromOrientation();
  SetRow(m_pose, 3, m_position);
  UpdateInertiaTensor();
}

void CIReference::Integrate(float dt) {
  m_linearAcceleration = m_force * m_inverseMass;
  // Uses the world tensor as it stood at the start of the step; Refresh rebuilds it for the new
  // rotation at the end.
  m_angularAcceleration = ApplyWorldInverseInertia(m_torque) * m_inverseMass;
  m_linearVelocity = m_linearVelocity + m_linearAcceleration * dt;
  m_angularVelocity = m_angularVelocity + m_angularAcceleration * dt;
  // Uses the velocity just updated: from rest, a force of 10 on mass 10 with dt 0.1 gives a speed
  // of 0.1 and a move of 0.01.
  m_position = m_position + m_linearVelocity * dt;

  const float spin = std::sqrt(LengthSquared(m_angularVelocity));
  // Guards the division by spin below; a body without spin keeps its orientation.
  if (spin > 0.0f) {
    // Half the angle turned in this step. At 60 steps a second the 0.15 limit is reached at 18
    // rad/s.
    const float theta = 0.5f * dt * spin;
    KIV::GVector3 v;
    float w;
    if (theta < 0.15f) {
      // Small angles: the series of sin and cos, no trigonometric call.
      const float s = 0.5f * dt * (1.0f - theta * theta / 6.0f);
      v = m_angularVelocity * s;
      w = 1.0f - theta * theta * 0.5f;
    } else {
      v = m_angularVelocity * (std::sin(theta) / spin);
      w = std::cos(theta);
    }
    // orientation = dq * orientation (Hamilton product), then normalised.
    const KIV::GQuaternion& q = m_orientation;
    // A separate result, because q refers to m_orientation and each component needs all four old
    // values.
    KIV::GQuaternion r;
    r.x = w * q.x + v.x * q.w + v.y * q.z - v.z * q.y;
    r.y = w * q.y - v.x * q.z + v.y * q.w + v.z * q.x;
    r.z = w * q.z + v.x * q.y - v.y * q.x + v.z * q.w;
    r.w = w * q.w - v.x * q.x - v.y * q.y - v.z * q.z;
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (length > 0.0f) {
      const float inverse = 1.0f / length;
      r.x *= inverse;
      r.y *= inverse;
      r.z *= inverse;
      r.w *= inverse;
    }
    m_orientation = r;
  }
  Refresh();
  m_force.SetZero();
  m_torque.SetZero();
}

void CIReference::Transform(const KIV::GMatrix& m) {
  KIV::GMatrix pose;
  m.Multiply(pose, m_pose);
  m_pose = pose;
  m_position = Row(m_pose, 3);
  // Without this the next Refresh would rebuild the pose from the old orientation and undo the
  // rotation. Velocities and the world tensor stay as they were.
  UpdateOrientationFromPose();
}

// Leaves the world tensor alone, as it depends on this body's own inertia; UpdateInertiaTensor
// fits it to the copied rotation.
void CIReference::CopyMotion(const CIReference& other) {
  m_pose = other.m_pose;
  m_position = other.m_position;
  m_linearVelocity = other.m_linearVelocity;
  m_angularVelocity = other.m_angularVelocity;
  m_orientation = other.m_orientation;
  m_linearAcceleration = other.m_linearAcceleration;
  m_angularAcceleration = other.m_angularAcceleration;
}

void CIReference::CopyState(const CIReference& other) {
  CopyMotion(other);
  m_force = other.m_force;
  m_torque = other.m_torque;
  m_mass = other.m_mass;
  m_inverseMass = other.m_inverseMass;
  m_inverseInertia = other.m_inverseInertia;
  m_worldInverseInertia = other.m_worldInverseInertia;
}

#include "physics/reflection/PhysicsReflection.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The property table is filled on the first call only. The array size, the indices and the count
// given to SetProperties must change together.
KIV::Metadata::Class* CIReference::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<CIReference> s_instancer;
  static KIV::Metadata::ActionContainer<CIReference> s_actions;
  static KIV::Metadata::Class s_class(sizeof(CIReference), nullptr, 0, "CIReference", CReference::GetMetadata(), 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[5];
  if (build.First()) {
    MakeProperty<GVector3>(s_properties[0], "Force", PHYSICS_MEMBER(CIReference, m_force), false);
    MakeProperty<GVector3>(s_properties[1], "Torque", PHYSICS_MEMBER(CIReference, m_torque), false);
    MakeProperty<GReal>(s_properties[2], "Mass", PHYSICS_MEMBER(CIReference, m_mass), false);
    MakeProperty<GReal>(s_properties[3], "MassInv", PHYSICS_MEMBER(CIReference, m_inverseMass), false);
    MakeProperty<GVector3>(s_properties[4], "InertiaInv", PHYSICS_MEMBER(CIReference, m_inverseInertia), false);
    s_class.SetProperties(s_properties, 5);
  }
  return &s_class;
}
#pragma GCC diagnostic pop
