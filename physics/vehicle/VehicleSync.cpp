// The vehicle's network and backup states: the full-precision layout (raw 32-bit values) and the
// compact quantised one, both in one fixed order: backed-up values, body, engine, wheels with their
// suspensions, transmission, elements. Reads go into a vehicle of the same entry and tuning; a read
// that fails leaves the vehicle as a full snapshot taken before it had it.
#include <bit>
#include <cmath>
#include <cstdint>

#include "net/BitStream.h"
#include "physics/pilot/Rider.h"
#include "physics/terrain/Terrain.h"
#include "physics/vehicle/DetachablePart.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/Object.h"

namespace Physics {

namespace {

constexpr float kSyncTwoPi = 6.28318530718f;
// Room for the full state of a vehicle with four wheels and its elements, with margin.
constexpr KIV::uint32 kSyncSnapshotBytes = 16384;

// Sends the bit pattern, not a converted number, so the full layout loses no precision.
void SyncWriteReal(NET::BitStream& stream, float value) { stream.WriteUInt32(std::bit_cast<std::uint32_t>(value)); }
float SyncReadReal(NET::BitStream& stream) { return stream.ReadFloat(); }
KIV::GVector3 SyncReadVector(NET::BitStream& stream) {
  KIV::GVector3 v;
  v.x = SyncReadReal(stream);
  v.y = SyncReadReal(stream);
  v.z = SyncReadReal(stream);
  return v;
}
KIV::GQuaternion SyncReadQuaternion(NET::BitStream& stream) {
  KIV::GQuaternion q;
  q.x = SyncReadReal(stream);
  q.y = SyncReadReal(stream);
  q.z = SyncReadReal(stream);
  q.w = SyncReadReal(stream);
  return q;
}
// Range and bit count are not in the stream, so the reader must pass the same ones. With a range
// of 1000 and 24 bits a step is about 2000 / 2^24 = 0.00012.
void SyncWriteQuantizedVector(NET::BitStream& stream, const KIV::GVector3& v, float range, KIV::uint32 bits) {
  stream.WriteQuantizedFloat(v.x, -range, range, bits);
  stream.WriteQuantizedFloat(v.y, -range, range, bits);
  stream.WriteQuantizedFloat(v.z, -range, range, bits);
}
KIV::GVector3 SyncReadQuantizedVector(NET::BitStream& stream, float range, KIV::uint32 bits) {
  KIV::GVector3 v;
  v.x = stream.ReadQuantizedFloat(-range, range, bits);
  v.y = stream.ReadQuantizedFloat(-range, range, bits);
  v.z = stream.ReadQuantizedFloat(-range, range, bits);
  return v;
}
// Height has half the span of the other two axes at the same 24 bits, so its step is half as
// large: about 0.0012 against 0.0024. SyncReadPosition must keep the same three ranges.
void SyncWritePosition(NET::BitStream& stream, const KIV::GVector3& p) {
  stream.WriteQuantizedFloat(p.x, -20000.0f, 20000.0f, 24);
  stream.WriteQuantizedFloat(p.y, -10000.0f, 10000.0f, 24);
  stream.WriteQuantizedFloat(p.z, -20000.0f, 20000.0f, 24);
}
KIV::GVector3 SyncReadPosition(NET::BitStream& stream) {
  KIV::GVector3 p;
  p.x = stream.ReadQuantizedFloat(-20000.0f, 20000.0f, 24);
  p.y = stream.ReadQuantizedFloat(-10000.0f, 10000.0f, 24);
  p.z = stream.ReadQuantizedFloat(-20000.0f, 20000.0f, 24);
  return p;
}

bool SyncFinite(float v) { return std::isfinite(v); }
bool SyncFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool SyncFinite(const KIV::GQuaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
bool SyncFinite(const KIV::GMatrix& m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (!std::isfinite(m.m[r][c])) return false;
    }
  }
  return true;
}

// The kind is a plain integer here, so it can hold a number that no enumerator has; only the
// listed ones pass.
bool SyncKnownLeanReduction(KIV::int32 kind) {
  return kind == Rider::kLeanReductionNone || kind == Rider::kLeanReductionSemiHighSide ||
         kind == Rider::kLeanReductionSemiLowSide || kind == Rider::kLeanReductionHighSpeedSemiLowSide ||
         kind == Rider::kLeanReductionLanding;
}

// The inverse of a rigid pose (rotation rows and a translation row).
KIV::GMatrix SyncRigidInverse(const KIV::GMatrix& pose) {
  // Transposing undoes the rotation, which holds only for a pose without scale or shear. The
  // translation is then the negated original one turned by the transposed rotation, so the
  // rotation rows must be filled first. For an unrotated pose at (5, 0, 0) the last row becomes
  // (-5, 0, 0).
  KIV::GMatrix inverse = KIV::GMatrix::IDENTITY;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inverse.m[r][c] = pose.m[c][r];
  }
  const float* t = pose.m[3];
  for (int c = 0; c < 3; ++c) inverse.m[3][c] = -(t[0] * inverse.m[0][c] + t[1] * inverse.m[1][c] + t[2] * inverse.m[2][c]);
  return inverse;
}

// The inverse of the vehicle's pose (given by `pose`) for its parts' writers. Only a part that is
// enabled and attached writes its pose in the vehicle's frame: without one the inverse is not made,
// and the others get the identity, which they do not read.
template <typename Pose>
KIV::GMatrix SyncPartsInverse(const KIV::CGrowableArray<DetachablePart*>& parts, Pose pose) {
  // The first enabled and attached part settles it, so pose() is called at most once however many
  // parts there are.
  for (const DetachablePart* part : parts) {
    if (part->IsEnabled() && part->IsAttached()) return SyncRigidInverse(pose());
  }
  return KIV::GMatrix::IDENTITY;
}

}  // namespace

// The order of fields here is the format: ReadFullSyncFields takes them one by one in the same
// order, with no tags or lengths between them. Counts of wheels, elements and parts are not
// written either, so a field added here must be added there at the same place.
bool Vehicle::WriteFullSyncState(NET::BitStream& stream) {
  // The parts written after the body lie apart from the vehicle, each in lines of its own that the
  // frame seldom leaves in the cache by now: they are asked for all together here, so that they
  // arrive while the fields before them are written rather than one after another at their calls.
  __builtin_prefetch(m_transmission);
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) __builtin_prefetch(m_wheels[i].m_terrainFollower);
  for (const VehicleElement* element : m_elements) __builtin_prefetch(element);
  for (const DetachablePart* part : m_detachableParts) __builtin_prefetch(part);
  // The raw 32-bit fields between the others go out in blocks, each filled at places known here.
  const auto bits = [](float value) { return std::bit_cast<KIV::uint32>(value); };
  const CIReference& body = m_reference;
  // Five backed-up values followed by thirteen for the body: position 3, orientation 4, linear
  // velocity 3, angular velocity 3. The reader fetches them singly, so this array order must match
  // its calls. Force and torque are left out.
  const KIV::uint32 head[18] = {bits(m_sData.fBrakeEfficiency), bits(m_sData.fDistance), bits(m_sData.steerDamage),
                                static_cast<KIV::uint32>(m_sData.iRespawnTimer),
                                static_cast<KIV::uint32>(m_sData.iRandSeed), bits(body.m_position.x),
                                bits(body.m_position.y), bits(body.m_position.z), bits(body.m_orientation.x),
                                bits(body.m_orientation.y), bits(body.m_orientation.z), bits(body.m_orientation.w),
                                bits(body.m_linearVelocity.x), bits(body.m_linearVelocity.y),
                                bits(body.m_linearVelocity.z), bits(body.m_angularVelocity.x),
                                bits(body.m_angularVelocity.y), bits(body.m_angularVelocity.z)};
  stream.WriteUInt32s(head, 18);
  if (m_transmission != nullptr) m_transmission->WriteNetState(stream);
  m_engine.WriteNetState(stream);
  // A wheel's contact, brake and suspension fields and the next wheel's first four go out as one
  // block: 13 or 17 fields before the four.
  KIV::uint32 block[21];
  // Number of fields of the previous wheel still waiting in the block; 0 before the first wheel.
  // The largest case is 17 waiting plus 4 new ones, which is the block's size of 21.
  KIV::uint32 count = 0;
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) {
    const Wheel& wheel = m_wheels[i];
    // The new wheel's four fields go right behind the waiting ones. The first wheel thus sends 4
    // values here, and a later one 17 or 21, depending on whether the wheel before it has a
    // suspension.
    KIV::uint32* const lead = block + count;
    lead[0] = bits(wheel.m_sData.fAngle);
    lead[1] = bits(wheel.m_sData.fRotSpeed);
    lead[2] = bits(wheel.m_fSideSlip);
    lead[3] = bits(wheel.m_fLongitudinalSlip);
    // The block must go out before the ground bit and the follower's state, which come next in the
    // stream; after it the block is free to be filled from 0 again.
    stream.WriteUInt32s(block, count + 4);
    // Read back as two separate calls, a bit and then a 32-bit value.
    stream.WriteBitAndUInt32(wheel.m_bOnGround, bits(wheel.m_sData.fSteer));
    if (wheel.m_terrainFollower != nullptr) wheel.m_terrainFollower->WriteState(stream);
    const ContactPatch& contact = wheel.m_sContact;
    block[0] = bits(contact.m_normal.x);
    block[1] = bits(contact.m_normal.y);
    block[2] = bits(contact.m_normal.z);
    block[3] = bits(contact.m_positionBump.x);
    block[4] = bits(contact.m_positionBump.y);
    block[5] = bits(contact.m_positionBump.z);
    block[6] = bits(contact.m_positionNoBump.x);
    block[7] = bits(contact.m_positionNoBump.y);
    block[8] = bits(contact.m_positionNoBump.z);
    block[9] = bits(contact.m_wetPercentage);
    block[10] = bits(contact.m_rubberPercentage);
    block[11] = bits(wheel.m_brake.m_sData.brakeEfficiency);
    block[12] = bits(wheel.m_brake.m_sData.parkingBrakeEfficiency);
    count = 13;
    // Whether a wheel has a suspension is not recorded in the stream. The reader asks its own
    // GetSuspension, so both vehicles must agree, or every later field is read from the wrong
    // place.
    if (const Suspension* suspension = GetSuspension(int(i))) {
      const Suspension::Backupable& s = suspension->m_backupable;
      block[13] = bits(s.m_compression);
      block[14] = bits(s.m_compressionSpeed);
      block[15] = bits(s.m_efficiency);
      block[16] = bits(s.m_damperEfficiency);
      count = 17;
    }
  }
  // Sends what the last wheel left waiting, since no next wheel does it; a vehicle without wheels
  // has nothing to send.
  if (count != 0) stream.WriteUInt32s(block, count);
  for (VehicleElement* element : m_elements) element->WriteNetState(stream);
  // Built from the physics object's pose, not from m_reference; the reader likewise uses
  // VehicleObjectPose to bring the parts back.
  const KIV::GMatrix inverse = SyncPartsInverse(m_detachableParts, [this] { return VehicleObjectPose(); });
  for (const DetachablePart* part : m_detachableParts) part->WriteNetState(inverse, stream);
  stream.WriteBit(m_terrainCollision);
  return !stream.HasFailed();
}

// Changes the vehicle as it goes and may return false with some of it already overwritten. Undoing
// that is left to ReadFullSyncState, which also calls this function to put its snapshot back, so
// it must accept whatever WriteFullSyncState produces.
bool Vehicle::ReadFullSyncFields(NET::BitStream& stream) {
  SBackupable data;
  data.fBrakeEfficiency = SyncReadReal(stream);
  data.fDistance = SyncReadReal(stream);
  data.steerDamage = SyncReadReal(stream);
  data.iRespawnTimer = static_cast<KIV::int32>(stream.ReadUInt32());
  data.iRandSeed = static_cast<KIV::int32>(stream.ReadUInt32());
  CIReference& body = m_reference;
  const KIV::GVector3 position = SyncReadVector(stream);
  const KIV::GQuaternion orientation = SyncReadQuaternion(stream);
  const KIV::GVector3 linear = SyncReadVector(stream);
  const KIV::GVector3 angular = SyncReadVector(stream);
  // Up to here everything went into locals, so a stream that ends within these first 18 values
  // leaves the vehicle untouched.
  if (stream.HasFailed()) return false;
  m_sData = data;
  body.m_position = position;
  body.m_orientation = orientation;
  body.m_linearVelocity = linear;
  body.m_angularVelocity = angular;
  // Neither is part of the stream; what had gathered for the old state must not act on the new
  // one.
  body.m_force = body.m_torque = KIV::GVector3{};
  body.Refresh();
  if (m_transmission != nullptr) m_transmission->ReadNetState(stream);
  m_engine.ReadNetState(stream);
  // Stops at the first wheel after a failure rather than filling the rest from a failed stream.
  for (KIV::uint32 i = 0; i < m_numWheels && !stream.HasFailed(); ++i) {
    Wheel& wheel = m_wheels[i];
    wheel.m_sData.fAngle = SyncReadReal(stream);
    wheel.m_sData.fRotSpeed = SyncReadReal(stream);
    wheel.m_fSideSlip = SyncReadReal(stream);
    wheel.m_fLongitudinalSlip = SyncReadReal(stream);
    wheel.m_bOnGround = stream.ReadBit();
    wheel.m_sData.fSteer = SyncReadReal(stream);
    if (wheel.m_terrainFollower != nullptr) wheel.m_terrainFollower->ReadState(stream);
    ContactPatch& contact = wheel.m_sContact;
    contact.m_normal = SyncReadVector(stream);
    contact.m_positionBump = SyncReadVector(stream);
    contact.m_positionNoBump = SyncReadVector(stream);
    contact.m_wetPercentage = SyncReadReal(stream);
    contact.m_rubberPercentage = SyncReadReal(stream);
    wheel.m_brake.m_sData.brakeEfficiency = SyncReadReal(stream);
    wheel.m_brake.m_sData.parkingBrakeEfficiency = SyncReadReal(stream);
    wheel.m_terrainChanged = true;  // blend the tyre's terrain records again
    if (Suspension* suspension = GetSuspension(int(i))) {
      Suspension::Backupable& s = suspension->m_backupable;
      s.m_compression = SyncReadReal(stream);
      s.m_compressionSpeed = SyncReadReal(stream);
      s.m_efficiency = SyncReadReal(stream);
      s.m_damperEfficiency = SyncReadReal(stream);
    }
  }
  // Checked before the body state goes on to the physics object, so a truncated wheel section does
  // not reach it.
  if (stream.HasFailed()) return false;
  // Must come before the parts: their reader gets the pose of the physics object, which has to be
  // brought in line with the body just read.
  TakeSyncedBodyState();
  for (VehicleElement* element : m_elements) element->ReadNetState(stream);
  const KIV::GMatrix pose = VehicleObjectPose();
  for (DetachablePart* part : m_detachableParts) part->ReadNetState(pose, stream);
  const bool terrainCollision = stream.ReadBit();
  if (stream.HasFailed()) return false;
  // Stored only once the whole stream has been read, and before UpdateTerrainCollision, which
  // follows the flag.
  m_terrainCollision = terrainCollision;
  UpdateTerrainCollision();
  // The fields above are only the stored part of the state; these calls bring the contacts, wheel
  // frames and motion frame in line with them.
  UpdateWheelContacts();
  UpdateWheelFrames();
  UpdateMotionFrame();
  return true;
}

// The compact layout, mirrored by ReadCompactSyncFields. It leaves out the distance, respawn
// timer, random seed, ground bits, contact patches, suspension efficiencies and the terrain
// collision flag. Unlike in the full layout, the transmission follows the wheels here instead of
// preceding the engine.
bool Vehicle::WriteSyncState(NET::BitStream& stream) {
  // An intact vehicle spends one bit here; only a damaged one adds the two 16-bit values.
  const bool damaged = m_sData.fBrakeEfficiency < 1.0f || m_sData.steerDamage != 0.0f;
  stream.WriteBit(damaged);
  if (damaged) {
    stream.WriteQuantizedFloat(m_sData.fBrakeEfficiency, 0.0f, 1.0f, 16);
    stream.WriteQuantizedFloat(m_sData.steerDamage, -1.0f, 1.0f, 16);
  }
  const CIReference& body = m_reference;
  SyncWritePosition(stream, body.m_position);
  const KIV::GQuaternion& q = body.m_orientation;
  // The components are rounded one by one, in steps of about 2 / 2^16 = 0.00003, so the quaternion
  // read back is only nearly of unit length; IsSyncStateSound allows for that.
  for (float value : {q.x, q.y, q.z, q.w}) stream.WriteQuantizedFloat(value, -1.0f, 1.0f, 16);
  SyncWriteQuantizedVector(stream, body.m_linearVelocity, 1000.0f, 24);
  SyncWriteQuantizedVector(stream, body.m_angularVelocity, 100.0f, 24);
  m_engine.WriteCompactNetState(stream, false);
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) {
    const Wheel& wheel = m_wheels[i];
    // A wheel's angle can run past the range as it turns, so whole turns are taken off first. fmod
    // keeps the sign, so the result lies between -6.28 and 6.28 and fits into 10 either way: 20
    // becomes about 1.15 and -20 about -1.15. Eight bits give steps of about 0.08 radians.
    stream.WriteQuantizedFloat(std::fmod(wheel.m_sData.fAngle, kSyncTwoPi), -10.0f, 10.0f, 8);
    stream.WriteQuantizedFloat(wheel.m_sData.fRotSpeed, -500.0f, 500.0f, 16);
    stream.WriteQuantizedFloat(wheel.m_sData.fSteer, -1.0f, 1.0f, 16);
    stream.WriteQuantizedFloat(wheel.m_fSideSlip, 0.0f, 1.0f, 8);
    stream.WriteQuantizedFloat(wheel.m_fLongitudinalSlip, 0.0f, 1.0f, 8);
    if (wheel.m_terrainFollower != nullptr) wheel.m_terrainFollower->WriteCompressed(stream);
    // The two brake efficiencies stay raw 32-bit values even in this layout, and the reader must
    // fetch them so.
    SyncWriteReal(stream, wheel.m_brake.m_sData.brakeEfficiency);
    SyncWriteReal(stream, wheel.m_brake.m_sData.parkingBrakeEfficiency);
    // As in the full layout, nothing in the stream tells whether these two values are there; only
    // compression and its speed are sent, not the efficiencies.
    if (const Suspension* suspension = GetSuspension(int(i))) {
      stream.WriteQuantizedFloat(suspension->m_backupable.m_compression, 0.0f, 1.0f, 16);
      stream.WriteQuantizedFloat(suspension->m_backupable.m_compressionSpeed, -200.0f, 200.0f, 16);
    }
  }
  if (m_transmission != nullptr) m_transmission->WriteCompactNetState(stream);
  for (VehicleElement* element : m_elements) element->WriteCompactNetState(stream);
  const KIV::GMatrix inverse = SyncPartsInverse(m_detachableParts, [this] { return VehicleObjectPose(); });
  for (const DetachablePart* part : m_detachableParts) part->WriteCompactNetState(inverse, stream);
  return !stream.HasFailed();
}

// Like its full counterpart it may fail with the vehicle half changed, and relies on ReadSyncState
// to put the old state back. Fields that the compact layout does not carry keep the values this
// vehicle had.
bool Vehicle::ReadCompactSyncFields(NET::BitStream& stream) {
  float brakeEfficiency = m_sData.fBrakeEfficiency;
  float steerDamage = m_sData.steerDamage;
  if (stream.ReadBit()) {
    brakeEfficiency = stream.ReadQuantizedFloat(0.0f, 1.0f, 16);
    steerDamage = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
  }
  const KIV::GVector3 position = SyncReadPosition(stream);
  KIV::GQuaternion orientation;
  orientation.x = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
  orientation.y = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
  orientation.z = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
  orientation.w = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
  const KIV::GVector3 linear = SyncReadQuantizedVector(stream, 1000.0f, 24);
  const KIV::GVector3 angular = SyncReadQuantizedVector(stream, 100.0f, 24);
  // The damage values, pose and velocities were held in locals until now, so a failure this early
  // changes nothing.
  if (stream.HasFailed()) return false;
  m_sData.fBrakeEfficiency = brakeEfficiency;
  m_sData.steerDamage = steerDamage;
  CIReference& body = m_reference;
  body.m_position = position;
  body.m_orientation = orientation;
  body.m_linearVelocity = linear;
  body.m_angularVelocity = angular;
  body.m_force = body.m_torque = KIV::GVector3{};
  body.Refresh();
  // The second argument must be the one WriteSyncState passes.
  m_engine.ReadCompactNetState(stream, false);
  for (KIV::uint32 i = 0; i < m_numWheels && !stream.HasFailed(); ++i) {
    Wheel& wheel = m_wheels[i];
    wheel.m_sData.fAngle = stream.ReadQuantizedFloat(-10.0f, 10.0f, 8);
    wheel.m_sData.fRotSpeed = stream.ReadQuantizedFloat(-500.0f, 500.0f, 16);
    wheel.m_sData.fSteer = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
    wheel.m_fSideSlip = stream.ReadQuantizedFloat(0.0f, 1.0f, 8);
    wheel.m_fLongitudinalSlip = stream.ReadQuantizedFloat(0.0f, 1.0f, 8);
    if (wheel.m_terrainFollower != nullptr) wheel.m_terrainFollower->ReadCompressed(stream);
    wheel.m_brake.m_sData.brakeEfficiency = SyncReadReal(stream);
    wheel.m_brake.m_sData.parkingBrakeEfficiency = SyncReadReal(stream);
    wheel.m_terrainChanged = true;
    if (Suspension* suspension = GetSuspension(int(i))) {
      suspension->m_backupable.m_compression = stream.ReadQuantizedFloat(0.0f, 1.0f, 16);
      suspension->m_backupable.m_compressionSpeed = stream.ReadQuantizedFloat(-200.0f, 200.0f, 16);
    }
  }
  if (m_transmission != nullptr) m_transmission->ReadCompactNetState(stream);
  if (stream.HasFailed()) return false;
  // Takes the followers just read to the body's position. It must precede TakeSyncedBodyState,
  // which gets the physics object's material from the first wheel's follower.
  WalkTerrainFollowers(body.m_position, true);
  TakeSyncedBodyState();
  for (VehicleElement* element : m_elements) element->ReadCompactNetState(stream);
  // Taken after TakeSyncedBodyState, so that the parts are placed relative to the pose just read
  // and not the old one.
  const KIV::GMatrix pose = VehicleObjectPose();
  for (DetachablePart* part : m_detachableParts) part->ReadCompactNetState(pose, stream);
  if (stream.HasFailed()) return false;
  // The compact stream has no contact patches at all, so the contacts come from here alone.
  UpdateWheelContacts();
  UpdateWheelFrames();
  UpdateMotionFrame();
  return true;
}

// Hands the body state from m_reference to the physics object after a read. The object's own
// velocities are zeroed, as in PlaceAt, while m_reference keeps those from the stream. Both
// readers call it once the wheels are done and before elements and parts. Without a physics object
// there is nothing to hand over.
void Vehicle::TakeSyncedBodyState() {
  if (m_physicsObject == nullptr) return;
  m_physicsObject->SetLinearVelocity({});
  m_physicsObject->SetAngularVelocity({});
  // The first wheel's follower stands for the whole vehicle, as in LocateTerrainFollowers.
  if (m_numWheels > 0 && m_wheels[0].m_terrainFollower != nullptr) {
    m_physicsObject->SetMaterial(m_wheels[0].m_terrainFollower->GetMaterial());
  }
  ResetPhysicsObject();
}

// Judges the values a read has put into the vehicle. A stream can be long enough and still carry
// infinities, NaN or unknown kinds, which the failure flag does not show. It changes nothing; on
// false the callers restore their snapshot.
bool Vehicle::IsSyncStateSound() const {
  const CIReference& body = m_reference;
  if (!SyncFinite(m_sData.fBrakeEfficiency) || !SyncFinite(m_sData.fDistance) || !SyncFinite(m_sData.steerDamage) ||
      !SyncFinite(body.m_position) || !SyncFinite(body.m_orientation) || !SyncFinite(body.m_linearVelocity) ||
      !SyncFinite(body.m_angularVelocity)) {
    return false;
  }
  // The orientation is taken as read, without normalising; one that is far from a rotation (a zero
  // quaternion, say) would wreck the pose.
  const KIV::GQuaternion& q = body.m_orientation;
  const float length2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // The bounds are on the squared length, so lengths from about 0.95 to 1.05 pass, far more than
  // the rounding of the compact layout needs. Written as a negated test, it would also turn down a
  // NaN, for which both comparisons are false.
  if (!(length2 > 0.9f && length2 < 1.1f)) return false;
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) {
    const Wheel& w = m_wheels[i];
    const ContactPatch& c = w.m_sContact;
    if (!SyncFinite(w.m_sData.fAngle) || !SyncFinite(w.m_sData.fRotSpeed) || !SyncFinite(w.m_sData.fSteer) ||
        !SyncFinite(w.m_fSideSlip) || !SyncFinite(w.m_fLongitudinalSlip) || !SyncFinite(c.m_normal) ||
        !SyncFinite(c.m_positionBump) || !SyncFinite(c.m_positionNoBump) || !SyncFinite(c.m_wetPercentage) ||
        !SyncFinite(c.m_rubberPercentage) || !SyncFinite(w.m_brake.m_sData.brakeEfficiency) ||
        !SyncFinite(w.m_brake.m_sData.parkingBrakeEfficiency)) {
      return false;
    }
  }
  // Entries are used without a null test, so the list must hold none.
  for (const Suspension* s : m_suspensions) {
    const Suspension::Backupable& b = s->m_backupable;
    if (!SyncFinite(b.m_compression) || !SyncFinite(b.m_compressionSpeed) || !SyncFinite(b.m_efficiency) ||
        !SyncFinite(b.m_damperEfficiency)) {
      return false;
    }
  }
  for (const VehicleElement* element : m_elements) {
    // Among the elements only riders are examined; the others are passed over.
    const auto* rider = dynamic_cast<const Rider*>(element);
    if (rider == nullptr) continue;
    // Both kinds must name a known state before the vehicle is simulated further; the numbers
    // after them only have to be finite.
    if (rider->m_fallKind > Rider::kFallStoppie || !SyncKnownLeanReduction(rider->m_leanReductionKind)) return false;
    if (!SyncFinite(rider->m_position) || !SyncFinite(rider->m_speed) || !SyncFinite(rider->m_transformation) ||
        !SyncFinite(rider->m_leanReduction) || !SyncFinite(rider->m_totalLeanReduction)) {
      return false;
    }
  }
  return true;
}

// Reads straight into the vehicle and undoes it if needed, instead of reading into a copy. The
// snapshot must therefore be written before the first field is read. On success it is simply
// dropped.
bool Vehicle::ReadFullSyncState(NET::BitStream& stream) {
  NET::BitStream snapshot = NET::BitStream::BitStreamSized(kSyncSnapshotBytes);
  const bool saved = WriteFullSyncState(snapshot);
  // The soundness test runs only after a complete read.
  if (ReadFullSyncFields(stream) && IsSyncStateSound()) return true;
  // Needed for the case where every field was read but the values were turned down: the stream
  // itself has not failed then, and a caller that looks at the stream must learn of it too.
  stream.MarkFailed();
  if (saved) {
    // Writing left the position at the end of the snapshot, so it goes back to the start. An
    // incomplete snapshot is not read back, as it would fail midway itself.
    snapshot.SetPosition(0);
    ReadFullSyncFields(snapshot);
  }
  return false;
}

// The same scheme for the compact layout, but the snapshot is still a full one: the compact layout
// rounds its values and leaves fields out, so it could not give the old state back exactly.
bool Vehicle::ReadSyncState(NET::BitStream& stream) {
  NET::BitStream snapshot = NET::BitStream::BitStreamSized(kSyncSnapshotBytes);
  const bool saved = WriteFullSyncState(snapshot);
  if (ReadCompactSyncFields(stream) && IsSyncStateSound()) return true;
  stream.MarkFailed();
  if (saved) {
    snapshot.SetPosition(0);
    // Restores with the full reader, matching how the snapshot was written and not how the
    // incoming stream was.
    ReadFullSyncFields(snapshot);
  }
  return false;
}

}  // namespace Physics
