// The vehicle's map of detachable parts: made with its physics object, kept sorted by id, their
// forces each step and the replay's pose keeping.
#include <cmath>

#include "genericlib/MemoryHelpers.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/vehicle/DetachablePart.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/world/Object.h"

namespace Physics {

using namespace physics_math;

void Vehicle::CreateDetachableParts() {
  if (m_catalogEntry == nullptr || m_physicsObject == nullptr || !m_detachableParts.IsEmpty()) return;
  for (DetachablePartProperties& record : m_catalogEntry->detachablePart) {
    auto* part = MemNew<DetachablePart>(m_physicsObject, &record, m_world, &m_detachablePartPublisher);
    if (part == nullptr) continue;
    const KIV::uint64 key = part->GetId().ToUInt64();
    int at = 0;
    while (at < m_detachableParts.Count() && m_detachableParts[at]->GetId().ToUInt64() < key) ++at;
    if (!m_detachableParts.Insert(at, part)) MemDelete(part);
  }
}

void Vehicle::ReleaseDetachableParts() {
  for (DetachablePart* part : m_detachableParts) MemDelete(part);
  m_detachableParts.Free();
}

DetachablePart* Vehicle::FindDetachablePart(const CObjectId& id) const {
  const KIV::uint64 key = id.ToUInt64();
  int lo = 0, hi = m_detachableParts.Count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const KIV::uint64 at = m_detachableParts[mid]->GetId().ToUInt64();
    if (at == key) return m_detachableParts[mid];
    if (at < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

void Vehicle::UpdateDetachablePartForces() {
  for (DetachablePart* part : m_detachableParts) {
    part->ApplyDrag();
    part->CheckSeparation();
  }
}

void Vehicle::SavePartPoses() {
  for (DetachablePart* part : m_detachableParts) {
    part->GetTransform(part->m_savedPosition, part->m_savedOrientation);
    part->m_savedEnabled = part->IsEnabled();
  }
}

void Vehicle::UpdateFromReferenceState(bool all) {
  if (all) {
    m_reference.Refresh();
    // The body may have jumped (a replay's first sample, a seek): the wheels' ground followers walk
    // from where they last stood, and a walk stopped at a border of the map would hold the body
    // there at the next step; such a follower finds the ground under the body afresh.
    MoveTerrainFollowers(m_reference.m_position, true);
    ResetPhysicsObject();
  }
  UpdateWheelFrames();
  UpdateMotionFrame();
}

void Vehicle::BlendPartPoses(float t, const KIV::GMatrix& fromTransform, const KIV::GMatrix& toTransform) {
  for (DetachablePart* part : m_detachableParts) {
    if (!part->IsEnabled() || part->GetBody() == nullptr) continue;
    if (!part->m_savedEnabled) {
      KIV::GMatrix saved;
      part->m_savedOrientation.ToMatrix(saved);
      SetRow(saved, 3, part->m_savedPosition);
      saved.m[3][3] = 1.0f;
      KIV::GMatrix carried, moved;
      saved.Multiply(carried, fromTransform);
      carried.Multiply(moved, toTransform);
      part->m_savedPosition = Row(moved, 3);
      SetRow(moved, 3, KIV::GVector3{});
      part->m_savedOrientation = moved.ToQuaternion();
    }
    KIV::GVector3 p0;
    KIV::GQuaternion q0;
    part->GetTransform(p0, q0);
    const KIV::GVector3 p = p0 + (part->m_savedPosition - p0) * t;
    KIV::GQuaternion q1 = part->m_savedOrientation;
    float c = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
    if (c < 0.0f) {
      q1 = KIV::GQuaternion{-q1.x, -q1.y, -q1.z, -q1.w};
      c = -c;
    }
    float a = 1.0f - t, b = t;
    if (c < 0.99999f) {
      const float theta = std::acos(c);
      const float s = std::sin(theta);
      a = std::sin((1.0f - t) * theta) / s;
      b = std::sin(t * theta) / s;
    }
    const KIV::GQuaternion q{q0.x * a + q1.x * b, q0.y * a + q1.y * b, q0.z * a + q1.z * b, q0.w * a + q1.w * b};
    part->GetBody()->SetTransform(p, q);
  }
}

KIV::GMatrix Vehicle::VehicleObjectPose() const {
  KIV::GMatrix pose = KIV::GMatrix::IDENTITY;
  if (m_physicsObject == nullptr) return pose;
  KIV::GVector3 p;
  KIV::GQuaternion q;
  m_physicsObject->GetTransform(p, q);
  q.ToMatrix(pose);
  SetRow(pose, 3, p);
  pose.m[3][3] = 1.0f;
  return pose;
}

}  // namespace Physics
