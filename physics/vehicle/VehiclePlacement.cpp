// The race's placement of a vehicle on a track sample and the small queries the race, its force
// feedback and the vehicle graphics make of the vehicle.
#include <cmath>

#include "genericlib/math/CameraMath.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/Terrain.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/Object.h"

namespace Physics {

using namespace physics_math;

// Only the first wheel's follower searches for the ground; the others copy its result, so all
// start from the same triangle. A negative hint means no known triangle and goes straight to a
// search. Without a follower on wheel 0 nothing is done, whatever the other wheels have.
void Vehicle::LocateTerrainFollowers(const KIV::GVector3& position, int triangleHint) {
  if (m_numWheels == 0 || m_wheels[0].m_terrainFollower == nullptr) return;
  CollisionLib::TerrainFollower& first = *m_wheels[0].m_terrainFollower;
  if (triangleHint < 0) {
    first.Locate(position);
  } else {
    first.Initalize(position, triangleHint);
    // A walk from the hint that stopped at a border (a hint across a hole) or gave up is not under
    // the position: the ground is searched afresh there.
    first.MoveTo(position);
    if (first.GetLastWalkEnd() != CollisionLib::TerrainFollower::WalkEnd::kReached) first.LocateOrStay(position);
  }
  // The index is read after the search, so the object gets the triangle the follower ended on,
  // which may differ from the hint.
  if (m_physicsObject != nullptr) m_physicsObject->SetFollowerTriangle(first.GetTriangleIndex());
  for (KIV::uint32 i = 1; i < m_numWheels; ++i) {
    if (m_wheels[i].m_terrainFollower != nullptr) m_wheels[i].m_terrainFollower->CopyFrom(first);
  }
}

// Works from the reference body outwards: pose and motion first, then the wheel frames, the
// followers, the contacts and at last the physics object, each step using what the one before has
// set. Motion, force and suspension state from before the placement are dropped.
void Vehicle::PlaceAt(const KIV::GVector3& position, const KIV::GVector3& direction, int triangleHint) {
  CIReference& body = m_reference;
  const KIV::GVector3 angles = DirectionToEuler(direction);  // (pitch, yaw, roll)
  body.m_position = position;
  KIV::GMatrix rotation;
  // The angles arrive as (pitch, yaw, roll) but are passed yaw first, hence y before x.
  EulerToMatrix(rotation, angles.y, angles.x, angles.z);
  KIV::GQuaternion q = rotation.ToQuaternion();
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A quaternion of zero length would divide by zero, so it becomes the identity rotation.
  body.m_orientation = length > 0.0f ? KIV::GQuaternion{q.x / length, q.y / length, q.z / length, q.w / length}
                                     : KIV::GQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
  body.m_force = body.m_torque = {};
  body.m_linearVelocity = body.m_angularVelocity = {};
  body.m_linearAcceleration = body.m_angularAcceleration = {};
  body.Refresh();
  for (Suspension* suspension : m_suspensions) suspension->Reset();
  UpdateWheelFrames();
  ResetState();
  LocateTerrainFollowers(position, triangleHint);
  UpdateWheelContacts();
  if (m_physicsObject != nullptr) {
    m_physicsObject->SetLinearVelocity({});
    m_physicsObject->SetAngularVelocity({});
    m_physicsObject->SetTransform(body.m_position, body.m_orientation);
    if (triangleHint >= 0) m_physicsObject->SetFollowerTriangle(triangleHint);
    ResetPhysicsObject();
  }
}

// The reference is first set down at the new position with no rotation and no velocity; the
// direction is applied only by PlaceOnGround, after the followers have moved.
void Vehicle::Translate(const KIV::GVector3& basePosition, const KIV::GVector3& direction,
                        const KIV::GVector3& offset) {
  const KIV::GVector3 position = basePosition + offset;
  m_reference.ResetToIdentity();
  m_reference.m_linearVelocity = m_reference.m_angularVelocity = {};
  m_reference.m_position = position;
  m_reference.Refresh();
  MoveTerrainFollowers(position);
  PlaceOnGround(position, direction);
}

float Vehicle::GetContactFeedbackSum() const {
  float sum = 0.0f;
  for (int i = 0; i < m_numSteeringWheels; ++i) {
    const Wheel* wheel = m_steeringWheels[i];
    if (wheel != nullptr) sum += Dot(wheel->m_vForce, wheel->m_vSide);
  }
  // Fades the sum out near standstill without a jump at speed 1, where the factor is 1: at 0.5 it
  // is 0.5^8, about 0.004.
  if (m_fSpeed < 1.0f) sum *= std::pow(m_fSpeed, 8.0f);
  return sum;
}

// For a pure yaw, axis 0 is (c, 0, -s) and axis 2 is (s, 0, c), so either gives the same pair a =
// c, b = s. The code takes axis 2 unless it points higher than axis 0.
void Vehicle::GetYawMatrix(KIV::GMatrix& matrix) const {
  const KIV::GVector3& r0 = m_reference.GetAxis(0);
  const KIV::GVector3& r2 = m_reference.GetAxis(2);
  float a = r2.z;
  float b = r2.x;
  if (r2.y > r0.y) {
    a = r0.x;
    b = -r0.z;
  }
  const float length = std::sqrt(a * a + b * b);
  // Dividing by the length makes the pair a true cosine and sine again after the height was
  // dropped; a vertical axis leaves no heading and gives the identity.
  const float c = length > 0.0f ? a / length : 1.0f;
  const float s = length > 0.0f ? b / length : 0.0f;
  matrix = KIV::GMatrix::IDENTITY;
  matrix.m[0][0] = c;
  matrix.m[0][2] = -s;
  matrix.m[2][0] = s;
  matrix.m[2][2] = c;
}

}  // namespace Physics
