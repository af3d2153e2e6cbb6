/*
 * Runs the rider's tuck and, after a fall, the body's flight, sliding and turning over the
 * terrain, and sends or restores that state over a bit stream. StartFall freezes the riding pose,
 * sets up a terrain follower from the front wheel's and informs the vehicle; from then on
 * PostUpdate moves the body unless a ragdoll drives it through FollowRagdoll. The follower and
 * m_followerHeight are shared by the fall code and describe the point walked to last. Writers and
 * readers of the network state have to keep the same field order.
 */
#include "physics/pilot/Rider.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"
#include "net/BitStream.h"
#include "physics/pilot/RagdollLimitControl.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/terrain/Terrain.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/world/World.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(Rider, "Rider")
PHYSICS_STATIC_CLASS_ID(Rider::Properties, "Rider::Properties")

namespace {

// Radians per degree: multiplying turns degrees into radians, so 90 gives about 1.5708, and
// dividing goes the other way.
constexpr float kRiderDegrees = 0.017453292f;

// The bit pattern is sent unchanged, so the value arrives without rounding.
void WriteRiderReal(NET::BitStream& stream, float value) { stream.WriteUInt32(std::bit_cast<KIV::uint32>(value)); }

KIV::GVector3 ReadRiderVector(NET::BitStream& stream) {
  KIV::GVector3 v;
  // One statement per component fixes the order of the reads, which the order of function
  // arguments would not.
  v.x = stream.ReadFloat();
  v.y = stream.ReadFloat();
  v.z = stream.ReadFloat();
  return v;
}

// The angle in degrees between two unit vectors, 0 and 180 past the bounds of the cosine.
float RiderAngleDegrees(float cosine) {
  // Rounding can push the cosine of two unit vectors past 1, where acos gives NaN. The cut at
  // 0.9999 treats angles below about 0.8 degrees as 0.
  if (cosine > 0.9999f) return 0.0f;
  if (cosine < -0.9999f) return 180.0f;
  return std::acos(cosine) / kRiderDegrees;
}

// Rotates the rotation rows of m about a world axis by angle (radians), right-handed.
void RotateRows(KIV::GMatrix& m, const KIV::GVector3& axis, float angle) {
  KIV::GMatrix rotation;
  KIV::GMatrix::FromUnitAxisAngle(axis, rotation, angle);
  // The multiplication would also swing the position row about the world origin, so it is saved
  // and put back. The last column is then reset so that rounding does not build up there over many
  // steps.
  const KIV::GVector3 translation = Row(m, 3);
  m.MultiplyInPlace(rotation);
  SetRow(m, 3, translation);
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
  m.m[3][3] = 1.0f;
}

}  // namespace

// A kind outside the table, for instance a byte read from the network, falls back to the first
// entry instead of reading past the end.
CObjectId Rider::GetFallId(KIV::uint32 kind) {
  return kind < kFallKindCount ? kFallIds[kind] : kFallIds[0];
}

namespace {

// The body laid flat, for a rider whose animation gives no box of its own.
const KIV::CAABoundingBox& FlatBodyBox() {
  static const float min[3] = {-0.5f, -0.05f, -0.5f};
  static const float max[3] = {0.5f, 0.05f, 0.5f};
  static const KIV::CAABoundingBox box(min, max);
  return box;
}

}  // namespace

Rider::Rider() : m_graphicTransformation(KIV::GMatrix::IDENTITY), m_bodyBox(FlatBodyBox()) {}

Rider::~Rider() {
  // A rider that goes with its vehicle leaves no dangling entry among the active ragdolls.
  RagdollLimitControl::ActiveRagdolls().Remove(this);
  delete m_terrainFollower;  // the terrain makes its followers with new
}

void Rider::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  Pilot::Attach(vehicle, properties);
  m_riderRecord.Keep(m_properties);
}

// A missing record or one of another type gives a shared default record, so callers can use the
// result without a null check.
const Rider::Properties& Rider::CastRiderProperties() const {
  static const Properties s_defaults;
  const Properties* p = KIV::CachedDynamicCast<const Properties>(m_properties);
  return p != nullptr ? *p : s_defaults;
}

float Rider::StepLength() const {
  return m_vehicle != nullptr ? m_vehicle->GetStepTime() : Vehicle::kDefaultStepTime;
}

float Rider::Gravity() const { return m_vehicle != nullptr ? m_vehicle->GetGravity() : Vehicle::kDefaultGravity; }

// Brings the rider back onto the bike: the base takes the body's pose, then the riding and fall
// state is cleared. The terrain follower is kept for the next fall, and the list of active
// ragdolls is not touched.
void Rider::Reset() {
  Pilot::Reset();
  m_riderPosition = m_riderWeight = m_tuckedIn = 0.0f;
  m_tuckPressTime = m_tuckReleaseTime = m_tuckInDemand = 0.0f;
  m_isFallen = m_ragdollSuppressed = m_fallRequested = m_ragdollDriven = false;
  m_fallKind = kFallNone;
  m_leanReductionKind = kLeanReductionNone;
  m_force = KIV::GVector3{};
  m_leanReduction = m_totalLeanReduction = 1.0f;
  m_currentLeanReductionTime = m_leanReductionTime = m_leanReductionExtraTime = m_totalLeanReductionTime = 0.0f;
  m_fallFlightTime = m_fallTime = 0.0f;
}

void Rider::PostUpdate() {
  const Properties& p = RiderProperties();
  const float dt = StepLength();
  const float demand = m_tuckInDemand;
  // The demand must stay above the current tuck for TuckInPressTime before the tuck moves. Holding
  // the timer at that limit lets the next step pass it at once: with 0.2 s, a speed of 2 and steps
  // of 0.01 s, the tuck waits 0.2 s and then grows by 0.02 a step up to 1.
  if (demand > m_tuckedIn) {
    m_tuckPressTime += dt;
    if (m_tuckPressTime > p.TuckInPressTime) {
      m_tuckPressTime = p.TuckInPressTime;
      m_tuckedIn = std::min(1.0f, m_tuckedIn + p.TuckInPressSpeed * dt);
    }
  } else {
    m_tuckPressTime = 0.0f;
  }
  // Release mirrors the press with its own delay and speed. Each timer returns to 0 as soon as its
  // condition fails, so a short change of demand does not add up with the next one.
  if (m_tuckedIn > demand) {
    m_tuckReleaseTime += dt;
    if (m_tuckReleaseTime > p.TuckInReleaseTime) {
      m_tuckReleaseTime = p.TuckInReleaseTime;
      m_tuckedIn = std::max(0.0f, m_tuckedIn - p.TuckInReleaseSpeed * dt);
    }
  } else {
    m_tuckReleaseTime = 0.0f;
  }

  // Without a terrain follower there is no ground to test against, and the fallen body is not
  // moved.
  if (!m_isFallen || m_terrainFollower == nullptr) return;
  // The ragdoll owns the body only while one runs: without the animation kit the fall goes on.
  if (IsRagdollActive() && m_ragdollDriven) return;
  m_fallFlightTime += dt;
  m_fallTime += dt;
  // The position moves with the speed from before gravity is added. From rest with g 9.81 and
  // steps of 0.01 s, the first step does not move the body and leaves a speed of -0.0981.
  m_position = m_position + m_speed * dt;
  m_speed.y -= Gravity() * dt;
  UpdateFallenBody(dt);
}

// Takes the ragdoll's pelvis as the body's pose. All values are checked before the first is
// stored, so a NaN or infinite input leaves the last good pose and speed in place.
void Rider::FollowRagdoll(const KIV::GMatrix& pelvis, const KIV::GVector3& velocity) {
  if (!m_isFallen) return;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (!std::isfinite(pelvis.m[r][c])) return;
    }
  }
  if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z)) return;
  m_transformation = pelvis;
  m_position = Row(m_transformation, 3);
  m_speed = velocity;
}

// Moves the follower to p and stores the ground's world height there: p.y 2.0 with a difference of
// -0.5 gives 1.5. The result is true when a border was crossed. Each call overwrites
// m_followerHeight, so whoever walks to a corner has to walk back to the body afterwards.
bool Rider::WalkFollower(const KIV::GVector3& p) {
  const bool crossed = m_terrainFollower->MoveTo(p);
  m_followerHeight = p.y + m_terrainFollower->GetHeightDifference();
  return crossed;
}

// Settles the body after its free flight step: away from the bike, out of walls, onto the ground,
// then slowed and turned. It uses the follower and the vehicle unchecked; PostUpdate has tested
// the follower, and StartFall does not create one without a vehicle.
void Rider::UpdateFallenBody(float dt) {
  const Properties& p = RiderProperties();
  const float g = Gravity();
  float cornersLocal[8][3];
  // An empty box has its corners at infinity: the body's height would turn NaN.
  (m_bodyBox.IsEmpty() ? FlatBodyBox() : m_bodyBox).GetCorners(cornersLocal);
  KIV::GVector3 corners[8];
  // Becomes the height of the lowest corner relative to the body's centre. It starts at 0, so it
  // is never positive; the flat default box in a level pose gives -0.05.
  float m = 0.0f;
  for (int i = 0; i < 8; ++i) {
    corners[i] = FromRows(m_transformation, KIV::GVector3{cornersLocal[i][0], cornersLocal[i][1], cornersLocal[i][2]});
    m = std::min(m, corners[i].y);
  }
  // The body keeps clear of the bike's centre by a radius that grows over the separation delay.
  const float r = p.CollisionCheckDelay > 0.0f ? std::min(m_fallFlightTime / p.CollisionCheckDelay, 1.0f) : 1.0f;
  const KIV::GVector3& bike = m_vehicle->m_reference.m_position;
  const KIV::GVector3 d = m_position - bike;
  const float distance = std::sqrt(LengthSquared(d));
  if (distance < r) {
    // The body is moved outwards along its own direction from the bike. At distance 0 there is no
    // direction, so it goes straight up.
    m_position = distance > 0.0f ? bike + d * (r / distance) : bike + KIV::GVector3{0.0f, r, 0.0f};
  }

  // A corner meets the ground under itself: on a bank the uphill limbs stand over higher ground
  // than the body. The corner deepest in its ground is the test point, taken under the body.
  WalkFollower(m_position);
  // Saved now, because the walks to the corners below overwrite m_followerHeight.
  const float groundUnderBody = m_followerHeight;
  for (const KIV::GVector3& c : corners) {
    if (WalkFollower(c + m_position)) continue;  // past a wall: the walls are met below
    // A corner at -0.05 over ground 0.3 higher than the ground under the body counts as -0.35,
    // which makes it the deepest one.
    m = std::min(m, c.y - (m_followerHeight - groundUnderBody));
  }
  m_position.y += m;  // the deepest corner is the test point
  if (WalkFollower(m_position)) {
    const KIV::GVector3& ground = m_terrainFollower->GetPosition();
    // At a wall the body is put back to the place the follower reached. The speed across the
    // border is replaced by 0.1 along its normal: -5 becomes 0.1, while the speed along the wall
    // is kept.
    m_position = {ground.x, m_followerHeight, ground.z};
    const KIV::GVector3 n = m_terrainFollower->GetBorderNormal();
    m_speed = m_speed - n * Dot(m_speed, n) + n * 0.1f;
  } else if (m_followerHeight >= m_position.y) {  // resting on the ground counts as touching it
    m_position.y = m_followerHeight;
    const KIV::GVector3 n = m_terrainFollower->GetNormal();
    // Removes the part of the speed along the ground normal, so the body slides along the slope.
    m_speed = m_speed - n * Dot(m_speed, n);
    const float s = std::sqrt(LengthSquared(m_speed));
    // Friction takes a fixed amount off per step: with g 9.81, FallDeceleration 0.5 and 0.01 s
    // that is about 0.049. When this would reach or pass zero the body stops, which also keeps a
    // speed of 0 out of the division by s.
    const float a = s - g * p.FallDeceleration * dt;
    m_speed = a > 0.0f ? m_speed * (a / s) : KIV::GVector3{};
    // The limbs can reach a wall before the centre does. Each corner found beyond a border shifts
    // the whole body by its depth along the border normal, and the next corner is tested from the
    // shifted place.
    for (const KIV::GVector3& c : corners) {
      const KIV::GVector3 q = c + m_position;
      if (WalkFollower(q)) {
        const KIV::GVector3 b = m_terrainFollower->GetBorderNormal();
        const KIV::GVector3& ground = m_terrainFollower->GetPosition();
        const float k = Dot(b, KIV::GVector3{ground.x, m_followerHeight, ground.z} - q);
        m_position = m_position + b * k;
        m_speed = m_speed - b * Dot(m_speed, b) + b * 0.1f;
      }
      // Back to the body after each corner, so that the next walk starts from there and
      // m_followerHeight again means the ground under the body.
      WalkFollower(m_position);
    }
  }
  // Takes back the shift to the deepest corner. m must not change between the two lines, or the
  // body would drift up or down with each step.
  m_position.y -= m;

  // Close to the ground a second braking takes a share of the speed: a FallExtraDeceleration of 2
  // and a step of 0.01 s remove 2 percent. Speeds below 0.001 are left alone.
  if (m_followerHeight + 0.1f > m_position.y && LengthSquared(m_speed) > 1e-6f) {
    m_speed = m_speed - m_speed * (p.FallExtraDeceleration * dt);
  }
  KIV::GVector3 direction{m_speed.x, 0.0f, m_speed.z};
  // Above a horizontal speed of 1 the body turns towards its travel. A slower one is given its own
  // forward axis, so small changes of speed do not spin it.
  if (LengthSquared(direction) > 1.0f) {
    direction = NormalisedOrZero(direction);
  } else {
    direction = Row(m_transformation, 2);
  }
  AlignFallenOrientation(dt, direction, 8.0f, 1.5f);
  // The turns above leave the position row as it was, so the new position is written into the pose
  // last.
  SetRow(m_transformation, 3, m_position);
}

// Turns the pose by a share of the remaining angle, first the up axis, then the forward axis as
// the first turn left it. With 10 degrees to go, 0.01 s and a rate of 8 the step is 0.8 degrees,
// so the turn slows down as it nears its goal.
void Rider::AlignFallenOrientation(float dt, const KIV::GVector3& direction, float upRate, float forwardRate) {
  // The up axis turns towards the nearer of +Y and -Y: a body on its back stays on its back.
  const KIV::GVector3 worldUp{0.0f, 1.0f, 0.0f};
  const KIV::GVector3 up = Row(m_transformation, 1);
  float m = Dot(up, worldUp);
  if (std::fabs(m) < 0.9999f) {
    const KIV::GVector3 axis = NormalisedOrZero(Cross(up, worldUp));
    const float theta = m > 0.0f ? RiderAngleDegrees(m) : RiderAngleDegrees(-m);
    const float turn = theta * dt * upRate * kRiderDegrees;
    // The axis turns towards +Y, so a negative angle leads to -Y. An up axis 170 degrees from +Y
    // has 10 degrees left to -Y and moves on to 170.8 in the example above.
    RotateRows(m_transformation, axis, m > 0.0f ? turn : -turn);
  }
  // The body lies along its line of travel, head or feet first, whichever is nearer.
  const KIV::GVector3 forward = Row(m_transformation, 2);
  m = Dot(forward, direction);
  if (std::fabs(m) < 0.9999f) {
    const KIV::GVector3 axis = NormalisedOrZero(Cross(forward, direction));
    // A direction without length gives no axis to turn about, and the heading stays.
    if (LengthSquared(axis) > 0.0f) {
      const float theta = m > 0.0f ? RiderAngleDegrees(m) : RiderAngleDegrees(-m);
      const float turn = (forwardRate > 99.0f ? theta * forwardRate : theta * dt * forwardRate) * kRiderDegrees;
      RotateRows(m_transformation, axis, m > 0.0f ? turn : -turn);
    }
  }
}

// Switches from riding to falling. A rider already down returns at once, so a repeated call does
// not restart the times or tell the vehicle twice. m_fallKind is not set here;
// ReadCompactNetState, for one, stores it before the call.
void Rider::StartFall() {
  if (m_isFallen || m_vehicle == nullptr) return;
  m_leanReduction = m_totalLeanReduction = 1.0f;
  m_isFallen = true;
  m_fallRequested = false;
  m_currentLeanReductionTime = m_leanReductionTime = m_leanReductionExtraTime = m_totalLeanReductionTime = 0.0f;
  m_fallFlightTime = m_fallTime = 0.0f;
  // This refreshes the three axes and leaves the position row alone, which the next line reads.
  UpdateRiderFrame();
  m_position = Row(m_transformation, 3);  // the rider leaves where its graphic body is
  if (auto* limit = dynamic_cast<RagdollLimitControl*>(m_ragdollLimitControl)) limit->Register(this);
  m_vehicle->m_terrainCollision = true;
  // The vehicle's terrain collision is switched on and updated before the front wheel's follower
  // is copied below.
  m_vehicle->UpdateTerrainCollision();
  const Wheel* front = m_vehicle->GetWheel(0);
  const CollisionLib::TerrainFollower* frontFollower = front != nullptr ? front->GetTerrainFollower() : nullptr;
  if (frontFollower != nullptr) {
    // The clone is made at the first fall and reused later. Copying sets it to the wheel's place
    // each time, and the walk then takes it from there to the rider.
    if (m_terrainFollower == nullptr) m_terrainFollower = frontFollower->Clone();
    if (m_terrainFollower != nullptr) {
      m_terrainFollower->CopyFrom(*frontFollower);
      WalkFollower(m_position);
    }
  }
  // Called last, when the rider's own fall state and its follower are set.
  m_vehicle->OnRiderFallen();
}

// Rebuilds the rider's axes from the bike: right is the bike's, up lags behind the bike's up, and
// forward follows from the two. The position row is not changed.
void Rider::UpdateRiderFrame() {
  if (m_vehicle == nullptr) return;
  const KIV::GMatrix& pose = m_vehicle->m_reference.m_pose;
  const KIV::GVector3 r = Row(pose, 0);
  const KIV::GVector3 u = Row(pose, 1);
  const KIV::GVector3 current = Row(m_transformation, 1);
  // Removing the part along the right axis keeps the new up axis perpendicular to it. If hardly
  // anything is left, the bike's up axis is used as it is.
  const KIV::GVector3 projected = current - r * Dot(r, current);
  KIV::GVector3 up = u;
  if (LengthSquared(projected) > 0.00001f) {
    const KIV::GVector3 v = NormalisedOrZero(projected);
    const float k = RiderProperties().YSmorzerFactor;
    const float w = std::clamp(Dot(u, v), -1.0f, 1.0f);
    const float theta = std::acos(w);
    const float s = std::sin(theta);
    if (s >= 1e-9f) {
      // Turns at an even angle from the bike's up axis to the rider's last one. A factor of 0
      // follows the bike at once and 1 keeps the old axis; with 0.8 and 10 degrees between them, 8
      // degrees remain after this call.
      up = u * (std::sin((1.0f - k) * theta) / s) + v * (std::sin(k * theta) / s);
    } else if (w > 0.0f) {
      // Nearly equal axes have a sine close to 0, which cannot be divided by, so they are mixed in
      // a straight line.
      up = u + (v - u) * k;
    }
    // Exactly opposite (w = -1) there is no plane to turn in: the bike's up axis is kept.
  }
  SetRow(m_transformation, 0, r);
  SetRow(m_transformation, 1, up);
  SetRow(m_transformation, 2, Cross(r, up));
}

// Finds the ground for a body whose position has jumped: first by a walk from the follower's
// present place, then by a walk from the front wheel's, and last by a search. The result is false
// without a follower or when the search finds nothing.
bool Rider::RelocateTerrainFollower() {
  if (m_terrainFollower == nullptr) return false;
  if (!WalkFollower(m_position)) return true;
  const Wheel* front = m_vehicle != nullptr ? m_vehicle->GetWheel(0) : nullptr;
  if (front != nullptr && front->GetTerrainFollower() != nullptr) m_terrainFollower->CopyFrom(*front->GetTerrainFollower());
  if (!WalkFollower(m_position)) return true;
  const bool found = m_terrainFollower->Locate(m_position);
  // Locate does not go through WalkFollower, so the stored height has to be renewed here.
  m_followerHeight = m_position.y + m_terrainFollower->GetHeightDifference();
  return found;
}

bool Rider::IsRagdollActive() const {
  const Properties& p = RiderProperties();
  // A delay of 0 needs its own test, because m_fallTime is still 0 at the start of a fall and is
  // not greater than it.
  return p.EnableRagdoll && (p.RagdollActivationDelay == 0.0f || m_fallTime > p.RagdollActivationDelay);
}

// The margin of 0.1 counts a body just above the ground as touching it. Without a follower the
// answer is true.
bool Rider::IsOnGround() const { return m_terrainFollower == nullptr || m_followerHeight + 0.1f > m_position.y; }

float Rider::GetGroundHeight() const {
  // While riding, or without a follower, the rider's own height stands in for the ground.
  return m_isFallen && m_terrainFollower != nullptr ? m_followerHeight : m_position.y;
}

// Estimates the time until the body reaches the height of the ground stored last; a body less than
// 0.1 above it gets 0.
float Rider::GetDropTime() const {
  if (m_terrainFollower == nullptr) return 0.0f;
  const float h = m_position.y - m_followerHeight;
  if (h < 0.1f) return 0.0f;
  // The positive root of h + v t - g t^2 / 2 = 0.
  const float v = m_speed.y;
  const float g = Gravity();
  // Without gravity the speed alone decides: a height of 4 at a speed of -2 takes 2 s, and a body
  // that does not sink gets 0. This also keeps g out of the division below.
  if (!(g > 0.0f)) return v < 0.0f ? h / -v : 0.0f;
  // A height of 4.905 from rest with g 9.81 gives 1 s.
  const float t = (v + std::sqrt(v * v + 2.0f * g * h)) / g;
  return t > 0.0f ? t : 0.0f;
}

// A vertical force above the trigger gives 1 and hides any lean reduction; otherwise the kind of
// reduction is the code.
KIV::int32 Rider::GetReactionCode(float bumpForceTrigger) const {
  return m_force.y > bumpForceTrigger ? 1 : m_leanReductionKind;
}

// ---- State

void Rider::WriteNetState(NET::BitStream& stream) {
  {
    // The whole record fits in a gathering run.
    NET::BitRun run(stream);
    // The enclosing block ends the run before the fallback writes to the same stream. Both ways
    // have to produce the fields in the order ReadNetState takes them.
    if (run.IsGathering()) {
      WriteNetPose(run);
      WriteNetFields(run);
      return;
    }
  }
  WriteNetPose(stream);
  WriteNetFields(stream);
}

void Rider::WriteNetPose(NET::BitStream& stream) const {
  // The place, speed and pose as one run of raw values.
  NET::FieldRun<22> run(stream);
  // Six values here and sixteen from the matrix make up the 22 the run is sized for.
  run.Reals({m_position.x, m_position.y, m_position.z, m_speed.x, m_speed.y, m_speed.z});
  run.Reals(m_transformation.m[0]);
  run.Reals(m_transformation.m[1]);
  run.Reals(m_transformation.m[2]);
  run.Reals(m_transformation.m[3]);
}

void Rider::WriteNetPose(NET::BitRun& run) const {
  const KIV::GMatrix& m = m_transformation;
  // The same 22 values in the same order as the stream version above; a change in one has to be
  // made in the other.
  run.Reals({m_position.x, m_position.y, m_position.z, m_speed.x, m_speed.y, m_speed.z, m.m[0][0], m.m[0][1],
             m.m[0][2], m.m[0][3], m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3], m.m[2][0], m.m[2][1], m.m[2][2],
             m.m[2][3], m.m[3][0], m.m[3][1], m.m[3][2], m.m[3][3]});
}

void Rider::WriteNetFields(NET::BitRun& run) const {
  // The fall, the tuck and the lean reduction: flags and bytes among the raw values.
  run.Bit(m_isFallen);
  // The kind and the times follow just for a fallen rider. The flag before them tells the reader
  // whether to expect them.
  if (m_isFallen) {
    run.UInt8(static_cast<KIV::uint8>(m_fallKind));
    run.Reals({m_fallFlightTime, m_fallTime});
  }
  run.Bit(m_fallRequested);
  run.Reals({m_riderPosition, m_riderWeight, m_tuckedIn, m_tuckPressTime, m_tuckReleaseTime});
  run.UInt8(static_cast<KIV::uint8>(m_leanReductionKind));
  // With no reduction time left the six values are not sent, and the reader fills in factors of 1
  // and times of 0.
  const bool reducing = m_currentLeanReductionTime > 0.0f;
  run.Bit(reducing);
  if (reducing) {
    run.Reals({m_leanReduction, m_totalLeanReduction, m_currentLeanReductionTime, m_leanReductionTime,
               m_leanReductionExtraTime, m_totalLeanReductionTime});
  }
}

void Rider::WriteNetFields(NET::BitStream& stream) const {
  // The same fields, the raw values after the flags in runs, which fail as a whole without room.
  stream.WriteBit(m_isFallen);
  if (m_isFallen) {
    stream.WriteUInt8(static_cast<KIV::uint8>(m_fallKind));
    WriteRiderReal(stream, m_fallFlightTime);
    WriteRiderReal(stream, m_fallTime);
  }
  stream.WriteBit(m_fallRequested);
  // Sized for the larger of its two uses, the six reduction values; the first use holds five.
  NET::FieldRun<6> run(stream);
  run.Reals({m_riderPosition, m_riderWeight, m_tuckedIn, m_tuckPressTime, m_tuckReleaseTime});
  // The run has to be flushed before the next byte goes straight to the stream, or the fields
  // would change their order.
  run.Flush();
  stream.WriteUInt8(static_cast<KIV::uint8>(m_leanReductionKind));
  const bool reducing = m_currentLeanReductionTime > 0.0f;
  stream.WriteBit(reducing);
  if (reducing) {
    run.Reals({m_leanReduction, m_totalLeanReduction, m_currentLeanReductionTime, m_leanReductionTime,
               m_leanReductionExtraTime, m_totalLeanReductionTime});
    run.Flush();
  }
}

// Restores the state written by WriteNetState. It sets the fall flag directly and does not go
// through StartFall, so neither the vehicle nor the ragdoll limit is informed here.
void Rider::ReadNetState(NET::BitStream& stream) {
  // Everything is read into locals first: a short stream changes nothing.
  const KIV::GVector3 position = ReadRiderVector(stream);
  const KIV::GVector3 speed = ReadRiderVector(stream);
  KIV::GMatrix transformation;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) transformation.m[r][c] = stream.ReadFloat();
  }
  const bool fallen = stream.ReadBit();
  KIV::uint32 kind = kFallNone;
  float flight = 0.0f, fallTime = 0.0f;
  if (fallen) {
    kind = stream.ReadUInt8();
    flight = stream.ReadFloat();
    fallTime = stream.ReadFloat();
  }
  const bool requested = stream.ReadBit();
  float demands[5];
  for (float& value : demands) value = stream.ReadFloat();
  const KIV::int32 reductionKind = stream.ReadUInt8();
  const bool reducing = stream.ReadBit();
  // These values stand when the writer found no reduction running, and match what Reset sets.
  float reduction[6] = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  if (reducing) {
    for (float& value : reduction) value = stream.ReadFloat();
  }
  if (stream.HasFailed()) return;
  m_position = position;
  m_speed = speed;
  m_transformation = transformation;
  m_isFallen = fallen;
  m_fallKind = kind;
  m_fallFlightTime = flight;
  m_fallTime = fallTime;
  m_fallRequested = requested;
  // The indices follow the writer's order: position, weight, tuck, press time, release time.
  m_riderPosition = demands[0];
  m_riderWeight = demands[1];
  m_tuckedIn = demands[2];
  m_tuckPressTime = demands[3];
  m_tuckReleaseTime = demands[4];
  m_leanReductionKind = reductionKind;
  m_leanReduction = reduction[0];
  m_totalLeanReduction = reduction[1];
  m_currentLeanReductionTime = reduction[2];
  m_leanReductionTime = reduction[3];
  m_leanReductionExtraTime = reduction[4];
  m_totalLeanReductionTime = reduction[5];
  // The position may have jumped, so the follower is brought to it once the new position is
  // stored.
  if (m_isFallen) RelocateTerrainFollower();
}

// A smaller record with rounded values, 129 bits in all. The position is sent relative to the bike
// within 1 unit on each axis, in steps of about 0.008; speeds cover -100 to 100 in steps of about
// 0.003. It needs a vehicle, and it carries no tuck, lean reduction or fall times.
void Rider::WriteCompactNetState(NET::BitStream& stream) {
  const KIV::GVector3 offset = m_position - m_vehicle->m_reference.m_position;
  stream.WriteQuantizedFloat(offset.x, -1.0f, 1.0f, 8);
  stream.WriteQuantizedFloat(offset.y, -1.0f, 1.0f, 8);
  stream.WriteQuantizedFloat(offset.z, -1.0f, 1.0f, 8);
  const KIV::GQuaternion q = m_transformation.ToQuaternion();
  for (float value : {q.x, q.y, q.z, q.w}) stream.WriteQuantizedFloat(value, -1.0f, 1.0f, 8);
  for (float value : {m_speed.x, m_speed.y, m_speed.z}) stream.WriteQuantizedFloat(value, -100.0f, 100.0f, 16);
  stream.WriteQuantizedFloat(m_riderPosition, -1.0f, 1.0f, 8);
  stream.WriteQuantizedFloat(m_riderWeight, -1.0f, 1.0f, 8);
  stream.WriteBit(m_isFallen);
  stream.WriteUInt8(static_cast<KIV::uint8>(m_fallKind));
}

// Adds the offset to the position of the bike on this side, so the vehicle's own state should be
// restored before the rider's.
void Rider::ReadCompactNetState(NET::BitStream& stream) {
  KIV::GVector3 offset;
  offset.x = stream.ReadQuantizedFloat(-1.0f, 1.0f, 8);
  offset.y = stream.ReadQuantizedFloat(-1.0f, 1.0f, 8);
  offset.z = stream.ReadQuantizedFloat(-1.0f, 1.0f, 8);
  KIV::GQuaternion q;
  q.x = stream.ReadQuantizedFloat(-1.0f, 1.0f, 8);
  q.y = stream.ReadQuantizedFloat(-1.0f, 1.0f, 8);
  q.z = stream.ReadQuantizedFloat(-1.0f, 1.0f, 8);
  q.w = stream.ReadQuantizedFloat(-1.0f, 1.0f, 8);
  KIV::GVector3 speed;
  speed.x = stream.ReadQuantizedFloat(-100.0f, 100.0f, 16);
  speed.y = stream.ReadQuantizedFloat(-100.0f, 100.0f, 16);
  speed.z = stream.ReadQuantizedFloat(-100.0f, 100.0f, 16);
  const float position = stream.ReadQuantizedFloat(-1.0f, 1.0f, 8);
  const float weight = stream.ReadQuantizedFloat(-1.0f, 1.0f, 8);
  const bool fallen = stream.ReadBit();
  const KIV::uint8 kind = stream.ReadUInt8();
  if (stream.HasFailed()) return;
  m_position = offset + m_vehicle->m_reference.m_position;
  q.ToMatrix(m_transformation);
  // The position row has to be set before StartFall, which takes m_position from it.
  SetRow(m_transformation, 3, m_position);
  m_speed = speed;
  m_riderPosition = position;
  m_riderWeight = weight;
  m_fallKind = kind;
  if (fallen) {
    // Goes through the normal start of a fall, so follower, ragdoll limit and vehicle are handled
    // as for a local one. A rider already down is left as it is and keeps its fall times.
    StartFall();
  } else {
    m_isFallen = false;
  }
  // Tests the member and not the flag that was read, because StartFall refuses the fall without a
  // vehicle.
  if (m_isFallen) RelocateTerrainFollower();
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Rider::Properties::GetMetadata() {
  using P = Properties;
  // The 15 matches the Add calls below and has to change with them.
  return DescribeClass<P, 15, kNotCreatable>(
      {"Physics::Rider::Properties", Pilot::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GBool>("EnableRagdoll", PHYSICS_MEMBER(P, EnableRagdoll));
        c.Add<GReal>("RagdollActivationDelay", PHYSICS_MEMBER(P, RagdollActivationDelay));
        c.Add<GReal>("SpeedDirectionInfluence", PHYSICS_MEMBER(P, SpeedDirectionInfluence));
        c.Add<GReal>("StandingStillSpeed", PHYSICS_MEMBER(P, StandingStillSpeed));
        c.Add<GReal>("YSmorzerFactor", PHYSICS_MEMBER(P, YSmorzerFactor));
        c.Add<GReal>("YMultiplier", PHYSICS_MEMBER(P, YMultiplier));
        c.Add<GReal>("FallDeceleration", PHYSICS_MEMBER(P, FallDeceleration));
        c.Add<GReal>("FallExtraDeceleration", PHYSICS_MEMBER(P, FallExtraDeceleration));
        c.Add<GReal>("TuckInPressTime", PHYSICS_MEMBER(P, TuckInPressTime));
        c.Add<GReal>("TuckInReleaseTime", PHYSICS_MEMBER(P, TuckInReleaseTime));
        c.Add<GReal>("TuckInPressSpeed", PHYSICS_MEMBER(P, TuckInPressSpeed));
        c.Add<GReal>("TuckInReleaseSpeed", PHYSICS_MEMBER(P, TuckInReleaseSpeed));
        c.Add<GReal>("CollisionCheckDelay", PHYSICS_MEMBER(P, CollisionCheckDelay));
        c.Add<GReal>("StaticCollisionRestitution", PHYSICS_MEMBER(P, StaticCollisionRestitution));
        c.Add<GReal>("DynamicCollisionRestitution", PHYSICS_MEMBER(P, DynamicCollisionRestitution));
      });
}

KIV::Metadata::Class* Rider::GetMetadata() {
  using E = Rider;
  // Six members are published, under names without the m_ prefix; the fall times, the tuck timers
  // and the lean reduction are not among them.
  return DescribeClass<E, 6, kNotCreatable>(
      {"Physics::Rider", Pilot::GetMetadata(), GetStaticClassID().ToUInt64()}, [](ClassProperties& c) {
        c.Add<GBool>("IsFallen", PHYSICS_MEMBER(E, m_isFallen));
        c.Add<GReal>("RiderPosition", PHYSICS_MEMBER(E, m_riderPosition));
        c.Add<GReal>("RiderWeight", PHYSICS_MEMBER(E, m_riderWeight));
        c.Add<GReal>("TuckedIn", PHYSICS_MEMBER(E, m_tuckedIn));
        c.Add<GBool>("FallDetection", PHYSICS_MEMBER(E, m_fallDetection));
        c.Add<GVector3>("GfxOffset", PHYSICS_MEMBER(E, m_gfxOffset));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
