/*
 * Records, restores and blends the state of a vehicle manager's bikes through bit streams, either
 * as short position records or as full game state. Writing and reading both walk the manager's
 * vehicle list and skip null entries, so a sample fits only a list and options that match those it
 * was written with. Position records are parsed into m_Records first and reach the bikes once the
 * stream has proved whole. Full records are applied to the live vehicles while they are read, so
 * the full read keeps a scratch copy to return to, and the full blend uses the live bike as its
 * working space. Until a manager is bound, writing, reading and blending return at once.
 */
#include "replay/VehicleReplay.h"
#include "replay/ReplayMetadata.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "ai/AIComponent.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/pilot/Rider.h"
#include "physics/wheels/Suspension.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace Replay {

namespace {

// The context is built on the first call, so logging does not depend on the order in which the
// globals of different files are initialised.
const KIV::LogContext& VehicleReplayLog() {
  static const KIV::LogContext log("/LIBS/replayRec");
  return log;
}

// The quantisation ranges of the compressed records.
constexpr float kRangeXZ = 4000.0f;
// Height has a narrower range than the ground plane and so a finer 16-bit step: 1000 / 65535 is
// about 0.015, against 8000 / 65535, about 0.12, for x and z.
constexpr float kRangeY = 500.0f;
constexpr float kRangeVelocity = 100.0f;
// The reader takes this width as a parameter, but the compressed writer lays down whole 16-bit
// values and asserts the width, so changing it alone does not compile.
constexpr KIV::uint32 kQuantBits = 16;
// Sizes the per-wheel arrays of the full blend. On a vehicle with more wheels, the angle, steer
// and compression of those past the fourth are left unblended.
constexpr int kBlendWheels = 4;

// Gives null for a null bike and for an element that is not a Rider. With IncludeRider set the
// record layout hangs on this result: a rider adds 49 bits to a compressed record (1 + 3 x 16) and
// 97 to a raw one (1 + 3 x 32).
Physics::Rider* RiderOf(Physics::Vehicle* bike) {
  static const CObjectId s_rider("Rider");
  return bike != nullptr ? dynamic_cast<Physics::Rider*>(bike->FindElementById(s_rider)) : nullptr;
}

Physics::BikeInputHandler* HandlerOf(Physics::Vehicle* bike) {
  static const CObjectId s_handler("InputHandler");
  return bike != nullptr ? dynamic_cast<Physics::BikeInputHandler*>(bike->FindElementById(s_handler)) : nullptr;
}

// Asks the live component, so during a full blend the answer belongs to whichever sample was read
// last. A vehicle whose component does not cast to CZL_AIComponent counts as not waiting.
bool IsWaitingToRespawn(const CZL_BaseVehicle& vehicle) {
  const auto* ai = KIV::CachedDynamicCast<const CZL_AIComponent>(vehicle.GetAIComponent());
  return ai != nullptr && ai->m_bRespawning;
}

// t is not clamped: 1.5 between 10 and 20 gives 25, so a factor outside [0, 1] extrapolates.
KIV::GVector3 Lerp(const KIV::GVector3& a, const KIV::GVector3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A clock between two samples, in double precision as the clocks run; t is clamped to [0, 1] (a NaN
// keeps the first).
float BlendClock(float a, float b, float t) {
  // Both comparisons are false for a NaN, which therefore ends at 0.0. A factor of 1.2 between 10
  // and 20 gives 20 here, where Lerp would give 22.
  const double u = t >= 1.0f ? 1.0 : t > 0.0f ? static_cast<double>(t) : 0.0;
  return static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * u);
}

// The raw path fills x, y and z with one 12-byte copy, which relies on the three floats lying side
// by side. The compressed path must keep the order and ranges that putPosition uses in the writer.
KIV::GVector3 ReadPosition(const NET::BitStream& stream, bool compressed) {
  KIV::GVector3 v;
  if (!compressed) {
    stream.ReadBlock12(&v.x);
    return v;
  }
  v.x = stream.ReadQuantizedFloat(-kRangeXZ, kRangeXZ, kQuantBits);
  v.y = stream.ReadQuantizedFloat(-kRangeY, kRangeY, kQuantBits);
  v.z = stream.ReadQuantizedFloat(-kRangeXZ, kRangeXZ, kQuantBits);
  return v;
}


// Serves linear and angular velocity alike, so both share the range of -100 to 100 and a step of
// about 0.003.
KIV::GVector3 ReadVelocity(const NET::BitStream& stream, bool compressed) {
  KIV::GVector3 v;
  if (!compressed) {
    stream.ReadBlock12(&v.x);
    return v;
  }
  v.x = stream.ReadQuantizedFloat(-kRangeVelocity, kRangeVelocity, kQuantBits);
  v.y = stream.ReadQuantizedFloat(-kRangeVelocity, kRangeVelocity, kQuantBits);
  v.z = stream.ReadQuantizedFloat(-kRangeVelocity, kRangeVelocity, kQuantBits);
  return v;
}

// The vehicle transform of a body placement: rotation rows from the quaternion, translation row the
// position.
KIV::GMatrix TransformOf(const KIV::GQuaternion& q, const KIV::GVector3& position) {
  KIV::GMatrix m;
  q.ToMatrix(m);
  m.m[3][0] = position.x;
  m.m[3][1] = position.y;
  m.m[3][2] = position.z;
  m.m[3][3] = 1.0f;
  return m;
}

// The rigid inverse: the transposed rotation, and the position rotated by it and negated.
KIV::GMatrix RigidInverse(const KIV::GMatrix& m) {
  // Holds only for a rotation with a translation; a matrix with scale in it is not inverted by
  // transposing. With no rotation and a position of (10, 1, 0) the last row becomes (-10, -1, 0).
  KIV::GMatrix inverse;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inverse.m[r][c] = m.m[c][r];
    inverse.m[r][3] = 0.0f;
  }
  const float px = m.m[3][0], py = m.m[3][1], pz = m.m[3][2];
  // Works from the rows of the inverse, so the transposing loop above has to be finished first.
  for (int c = 0; c < 3; ++c) inverse.m[3][c] = -(px * inverse.m[0][c] + py * inverse.m[1][c] + pz * inverse.m[2][c]);
  inverse.m[3][3] = 1.0f;
  return inverse;
}

// The body placed at the record's values; the pose rebuilt from them, then the vehicle refreshed.
void PlaceBody(Physics::Vehicle& bike, const KIV::GVector3& position, const KIV::GQuaternion& orientation,
               const KIV::GVector3& linear, const KIV::GVector3& angular) {
  CIReference& body = bike.m_reference;
  body.m_position = position;
  body.m_orientation = orientation;
  body.m_linearVelocity = linear;
  body.SetAngularVelocity(angular);
  body.Refresh();
  bike.UpdateFromReferenceState(true);
}

bool Finite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The band around 1 for the squared length leaves room for rounding in the quantised components,
// while an all-zero quaternion gives 0 and is refused. The rider's position is tested only when
// the record has one: otherwise it was not read and may still hold an earlier sample's value.
bool IsSound(const BaseVehicleManagerReplay::PositionRecord& r) {
  const KIV::GQuaternion& q = r.orientation;
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return false;
  const float length2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return length2 > 0.9f && length2 < 1.1f && Finite(r.position) && Finite(r.linearVelocity) &&
         Finite(r.angularVelocity) && (!r.hasRider || Finite(r.riderPosition));
}

// The lines of a stream's buffer asked for ahead of its writes, for writing, each once. A full
// sample goes into a block of the ring that was last written hundreds of frames ago, out of the
// cache by now, and the stream's writes read the bytes they merge their bits into: asked for about a
// rider's record ahead, the lines are at hand when the writes reach them.
class WriteAhead {
 public:
  static constexpr KIV::uint32 kLineBytes = 64;
  // About two riders' full records.
  static constexpr KIV::uint32 kDistanceBytes = 2048;

  // A stream without a write buffer gets size 0, which makes the loop in Reach end before its
  // first request.
  explicit WriteAhead(NET::BitStream& stream)
      : m_buffer(stream.GetWriteBuffer()), m_size(m_buffer != nullptr ? stream.GetCapacity() : 0) {}

  // Asks for the lines from the stream's position up to kDistanceBytes past it that were not asked
  // for yet.
  void Reach(const NET::BitStream& stream) {
    // The stream counts bits and the window counts bytes. At bit 8000 of an 8192-byte buffer, at
    // is 1000 and to is 3048; a later call at byte 1500 starts from 3048 and goes on to 3548.
    const KIV::uint32 at = stream.GetPosition() / 8;
    // Testing at < m_size first keeps the unsigned subtraction from wrapping once the stream
    // stands at the end of the buffer.
    const KIV::uint32 to = at < m_size && m_size - at > kDistanceBytes ? at + kDistanceBytes : m_size;
    for (KIV::uint32 line = m_next > at ? m_next : at; line < to; line += kLineBytes) {
      __builtin_prefetch(m_buffer + line, 1);
    }
    if (to > m_next) m_next = to;
  }

 private:
  KIV::uint8* m_buffer;
  KIV::uint32 m_size;
  KIV::uint32 m_next = 0;  // the bytes below were asked for
};

// The rotation rows keep what they hold, since a position-only record carries no rotation for the
// rider.
void SetRiderTranslation(Physics::Rider& rider, const KIV::GVector3& p) {
  rider.m_transformation.m[3][0] = p.x;
  rider.m_transformation.m[3][1] = p.y;
  rider.m_transformation.m[3][2] = p.z;
}

}  // namespace

// ---- RiderReplayPose ------------------------------------------------------------------------------

void RiderReplayPose::Capture(const Physics::Rider& rider, const Physics::BikeInputHandler* handler,
                              RiderReplayPose& pose) {
  // Without a handler the leans are recorded as 0. Apply skips them when it is given no handler,
  // so these zeros are not written to a bike that lacks one.
  pose.currentLean = handler != nullptr ? handler->m_currentLean : 0.0f;
  pose.riderLean = handler != nullptr ? handler->m_riderLean : 0.0f;
  pose.position = rider.m_position;
  pose.transform = rider.m_transformation;
  pose.riderPosition = rider.m_riderPosition;
  pose.tuckedIn = rider.m_tuckedIn;
}

void RiderReplayPose::Apply(Physics::Rider& rider, Physics::BikeInputHandler* handler, const RiderReplayPose& pose) {
  if (handler != nullptr) {
    handler->m_currentLean = pose.currentLean;
    handler->m_riderLean = pose.riderLean;
  }
  rider.m_position = pose.position;
  rider.m_transformation = pose.transform;
  rider.m_riderPosition = pose.riderPosition;
  rider.m_tuckInDemand = pose.tuckedIn;
  // The fallen body is the rider's own (no separate ragdoll controller to place here).
}

void RiderReplayPose::Blend(RiderReplayPose& pose, const RiderReplayPose& other, float t) {
  pose.currentLean = Lerp(pose.currentLean, other.currentLean, t);
  pose.riderLean = Lerp(pose.riderLean, other.riderLean, t);
  pose.position = Lerp(pose.position, other.position, t);
  pose.riderPosition = Lerp(pose.riderPosition, other.riderPosition, t);
  pose.tuckedIn = Lerp(pose.tuckedIn, other.tuckedIn, t);
  // Translation, rotation and the corner value are all taken out before ToMatrix writes into
  // pose.transform, the very matrix they come from. Moving any of these reads below that call
  // would blend from the result instead of the first sample.
  const KIV::GVector3 translation = Lerp({pose.transform.m[3][0], pose.transform.m[3][1], pose.transform.m[3][2]},
                                         {other.transform.m[3][0], other.transform.m[3][1], other.transform.m[3][2]}, t);
  const KIV::GQuaternion q = KIV::GQuaternion::Slerp(pose.transform.ToQuaternion(), other.transform.ToQuaternion(), t);
  const float w = pose.transform.m[3][3];
  q.ToMatrix(pose.transform);
  pose.transform.m[3][0] = translation.x;
  pose.transform.m[3][1] = translation.y;
  pose.transform.m[3][2] = translation.z;
  pose.transform.m[3][3] = w;
}

// ---- BaseVehicleManagerReplay ---------------------------------------------------------------------

BaseVehicleManagerReplay::~BaseVehicleManagerReplay() { MemFree(m_pScratch); }

// A null race leaves the earlier binding in place, whereas BindManager(nullptr) drops it.
void BaseVehicleManagerReplay::Bind(CAbsRace* race) {
  if (race != nullptr) m_pManager = race->GetVehicleManager();
}

void BaseVehicleManagerReplay::WriteRaw(NET::BitStream& stream) {
  if (m_pManager == nullptr) return;
  if (!PositionOnly) {
    WriteFullRecord(stream);
    return;
  }
  // An inactive vehicle is still written with all its fields; being inactive changes one bit and
  // not the length of the record.
  for (CZL_BaseVehicle* vehicle : m_pManager->GetVehicles()) {
    if (vehicle != nullptr) WritePositionRecord(stream, *vehicle);
  }
}

bool BaseVehicleManagerReplay::WritesSameRecord(const RawDataReplay& other) const {
  // The caller has seen that the other is of this class.
  const auto& twin = static_cast<const BaseVehicleManagerReplay&>(other);
  // Two unbound recordables do not match although their manager pointers are equal. Two full ones
  // match even if their IncludeRider or UseCompression differ, because WriteFullRecord looks at
  // neither.
  return m_pManager != nullptr && twin.m_pManager == m_pManager && !PositionOnly && !twin.PositionOnly;
}

// The two flags come first in both forms. The waiting flag has no effect on a plain read; it is
// stored so that a blend can tell a respawn jump from ordinary motion.
void BaseVehicleManagerReplay::WritePositionRecord(NET::BitStream& stream, CZL_BaseVehicle& vehicle) const {
  Physics::Vehicle* bike = vehicle.GetPhysicsComponent();
  stream.WriteBit(vehicle.IsActive);
  stream.WriteBit(IsWaitingToRespawn(vehicle));
  if (UseCompression) {
    WriteCompressedPositionRecord(stream, bike);
    return;
  }
  // Uncompressed: the floats as they are.
  if (IncludeRider) {
    // Nothing in the stream tells that a rider's fields follow. The reader repeats this lookup on
    // its own vehicle and expects them on that ground alone.
    if (const Physics::Rider* rider = RiderOf(bike)) {
      stream.WriteBit(rider->IsFallen());
      stream.WriteBlock12(&rider->m_position.x);
    }
  }
  // A vehicle without a physics component writes a resting body instead of nothing, which keeps
  // the records behind it at the offsets the reader expects. The reader parses these values and
  // then drops them if its vehicle has no bike either.
  static const CIReference s_rest;
  const CIReference& body = bike != nullptr ? bike->m_reference : s_rest;
  stream.WriteBlock12(&body.m_position.x);
  stream.Write16Bytes(&body.m_orientation.x);
  stream.WriteBlock12(&body.m_linearVelocity.x);
  stream.WriteBlock12(&body.m_angularVelocity.x);
}

void BaseVehicleManagerReplay::WriteCompressedPositionRecord(NET::BitStream& stream, Physics::Vehicle* bike) const {
  // The same fields as the record above writes one by one when compressed. A 16-bit step is two
  // whole bytes, lowest first (the steps' own bytes in memory on this little-endian build): the
  // values after the rider's bit are gathered with their ranges, quantized together and written as
  // one block.
  static_assert(kQuantBits == 16 && std::endian::native == std::endian::little);
  // Sixteen is exactly the largest record: 3 values for the rider, 3 for the position, 4 for the
  // orientation and 6 for the velocities. put does not check bounds, so another field needs longer
  // arrays here and for steps below.
  float values[16];
  float ranges[16];
  KIV::uint32 count = 0;
  auto put = [&values, &ranges, &count](float value, float range) {
    values[count] = value;
    ranges[count++] = range;
  };
  auto putPosition = [&put](const KIV::GVector3& v) {
    put(v.x, kRangeXZ);
    put(v.y, kRangeY);
    put(v.z, kRangeXZ);
  };
  auto putVelocity = [&put](const KIV::GVector3& v) {
    put(v.x, kRangeVelocity);
    put(v.y, kRangeVelocity);
    put(v.z, kRangeVelocity);
  };
  if (IncludeRider) {
    if (const Physics::Rider* rider = RiderOf(bike)) {
      stream.WriteBit(rider->IsFallen());
      putPosition(rider->m_position);
    }
  }
  static const CIReference s_rest;
  const CIReference& body = bike != nullptr ? bike->m_reference : s_rest;
  putPosition(body.m_position);
  // The components of a unit quaternion lie within -1 and 1, hence the range. Their order x, y, z,
  // w is the one ReadPositionRecord follows.
  for (float value : {body.m_orientation.x, body.m_orientation.y, body.m_orientation.z, body.m_orientation.w}) {
    put(value, 1.0f);
  }
  putVelocity(body.m_linearVelocity);
  putVelocity(body.m_angularVelocity);
  KIV::uint16 steps[16];
  NET::BitStream::Quantize16(values, ranges, steps, count);
  // Without a rider 13 values make 26 bytes, which with the 2 flags gives 210 bits; with one, 16
  // values make 32 bytes and with 3 flags 259 bits. The block starts 2 or 3 bits into the record,
  // so it is not in general aligned to a byte of the stream.
  stream.WriteBytes(steps, count * 2);
}

// Parses one record into out and leaves the vehicle alone. A damaged record is reported through
// the stream's failure flag, the same one a short stream raises, so callers need a single test
// after their parsing loop.
void BaseVehicleManagerReplay::ReadPositionRecord(const NET::BitStream& stream, CZL_BaseVehicle& vehicle,
                                                  PositionRecord& out) const {
  out.active = stream.ReadBit();
  out.waiting = stream.ReadBit();
  // Decided by the option and this vehicle, not by the data. If the sample was written under the
  // other answer, each field behind this point would be read from shifted bits.
  out.hasRider = IncludeRider && RiderOf(vehicle.GetPhysicsComponent()) != nullptr;
  if (out.hasRider) {
    out.fallen = stream.ReadBit();
    out.riderPosition = ReadPosition(stream, UseCompression);
  }
  out.position = ReadPosition(stream, UseCompression);
  if (UseCompression) {
    out.orientation.x = stream.ReadQuantizedFloat(-1.0f, 1.0f, kQuantBits);
    out.orientation.y = stream.ReadQuantizedFloat(-1.0f, 1.0f, kQuantBits);
    out.orientation.z = stream.ReadQuantizedFloat(-1.0f, 1.0f, kQuantBits);
    out.orientation.w = stream.ReadQuantizedFloat(-1.0f, 1.0f, kQuantBits);
  } else {
    stream.ReadBlock16(&out.orientation.x);
  }
  out.linearVelocity = ReadVelocity(stream, UseCompression);
  out.angularVelocity = ReadVelocity(stream, UseCompression);
  // A damaged sample must not put a non-finite value or a degenerate orientation into the bike.
  if (!IsSound(out)) stream.MarkFailed();
}

void BaseVehicleManagerReplay::ReadRaw(NET::BitStream& stream, bool) {
  if (m_pManager == nullptr) return;
  if (PositionOnly) {
    ReadPositionSample(stream);
  } else {
    ReadFullSample(stream);
  }
}

void BaseVehicleManagerReplay::ReadPositionSample(const NET::BitStream& stream) {
  const KIV::CGrowableArray<CZL_BaseVehicle*>& vehicles = m_pManager->GetVehicles();
  // The array grows but is not cut back, and after a blend it can hold twice as many records as
  // there are vehicles. When it cannot grow, the bikes stay as they are.
  if (m_Records.Count() < vehicles.Count() && !m_Records.Resize(vehicles.Count())) return;
  for (int i = 0; i < vehicles.Count(); ++i) {
    if (vehicles[i] != nullptr) ReadPositionRecord(stream, *vehicles[i], m_Records[i]);
  }
  // A sample that ends early changes nothing.
  if (stream.HasFailed()) return;
  for (int i = 0; i < vehicles.Count(); ++i) {
    CZL_BaseVehicle* vehicle = vehicles[i];
    if (vehicle == nullptr) continue;
    const PositionRecord& r = m_Records[i];
    // SetActive is called on a change only, so playing many samples of a steady vehicle does not
    // repeat it. It comes before the bike test because a vehicle without a physics component still
    // has an active state to restore.
    if (r.active != vehicle->IsActive) vehicle->SetActive(r.active);
    CZL_PhysicsComponent* bike = vehicle->GetPhysicsComponent();
    if (bike == nullptr) continue;
    if (r.hasRider) {
      if (Physics::Rider* rider = RiderOf(bike)) {
        rider->m_isFallen = r.fallen;
        SetRiderTranslation(*rider, r.riderPosition);
      }
    }
    // A vehicle marked as waiting is placed like the others: a plain read shows one sample, so
    // there is no jump to smear.
    PlaceBody(*bike, r.position, r.orientation, r.linearVelocity, r.angularVelocity);
  }
}

void BaseVehicleManagerReplay::BlendPositionSamples(const NET::BitStream& a, const NET::BitStream& b, float t) {
  const KIV::CGrowableArray<CZL_BaseVehicle*>& vehicles = m_pManager->GetVehicles();
  const int count = vehicles.Count();
  // The two samples lie interleaved, so vehicle 3 uses record 6 for a and record 7 for b, and the
  // array needs twice the number of vehicles.
  if (m_Records.Count() < 2 * count && !m_Records.Resize(2 * count)) return;
  for (int i = 0; i < count; ++i) {
    if (vehicles[i] == nullptr) continue;
    ReadPositionRecord(a, *vehicles[i], m_Records[2 * i]);
    ReadPositionRecord(b, *vehicles[i], m_Records[2 * i + 1]);
  }
  if (a.HasFailed() || b.HasFailed()) return;
  for (int i = 0; i < count; ++i) {
    CZL_BaseVehicle* vehicle = vehicles[i];
    if (vehicle == nullptr) continue;
    const PositionRecord& ra = m_Records[2 * i];
    const PositionRecord& rb = m_Records[2 * i + 1];
    // No blend across a respawn jump: the vehicle keeps the last sample loaded outright.
    if (ra.waiting || rb.waiting) continue;
    CZL_PhysicsComponent* bike = vehicle->GetPhysicsComponent();
    if (bike == nullptr) continue;
    // Placement and motion are blended, but the active and fallen flags are not: they have no
    // value in between and stay as the last plain read set them.
    PlaceBody(*bike, Lerp(ra.position, rb.position, t), KIV::GQuaternion::Slerp(ra.orientation, rb.orientation, t),
              Lerp(ra.linearVelocity, rb.linearVelocity, t), Lerp(ra.angularVelocity, rb.angularVelocity, t));
    if (ra.hasRider && rb.hasRider) {
      if (Physics::Rider* rider = RiderOf(bike)) SetRiderTranslation(*rider, Lerp(ra.riderPosition, rb.riderPosition, t));
    }
  }
}

void BaseVehicleManagerReplay::WriteFullRecord(NET::BitStream& stream) {
  WriteAhead ahead(stream);
  ahead.Reach(stream);
  // Race state, managers' state, then each vehicle's active state and state: ReadFullRecord and
  // BlendFullSamples take the parts in this same order, so a change here must be made in both.
  m_pManager->WriteRaceState(stream);
  m_pManager->WriteManagersState(stream);
  for (CZL_BaseVehicle* vehicle : m_pManager->GetVehicles()) {
    if (vehicle == nullptr) continue;
    // Called again before each vehicle so that the requested window moves along with the stream;
    // the first call covers only the start of the record.
    ahead.Reach(stream);
    vehicle->WriteActiveState(stream);
    vehicle->WriteState(stream);
  }
}

bool BaseVehicleManagerReplay::ReadFullRecord(const NET::BitStream& stream) {
  auto& in = const_cast<NET::BitStream&>(stream);
  if (!m_pManager->ReadRaceState(in) || !m_pManager->ReadManagersState(in)) return false;
  for (CZL_BaseVehicle* vehicle : m_pManager->GetVehicles()) {
    if (vehicle == nullptr) continue;
    vehicle->ReadActiveState(in, true);
    vehicle->ReadState(in);
    // Tested after each vehicle, so a stream that runs out stops the walk there and the vehicles
    // behind it are not fed from it. Those before it have already changed, which is why
    // ReadFullSample can put the old state back.
    if (in.HasFailed()) return false;
  }
  return true;
}

bool BaseVehicleManagerReplay::PrepareScratch() {
  // Once allocated, the buffer keeps its size even if MaxSizePerState changes later. After a
  // failed allocation the pointer is still null, so the next full read tries again.
  if (m_pScratch != nullptr) return true;
  if (MaxSizePerState <= 0) return false;
  m_uScratchSize = static_cast<KIV::uint32>(MaxSizePerState);
  m_pScratch = static_cast<KIV::uint8*>(MemAllocAligned(m_uScratchSize, 16));
  return m_pScratch != nullptr;
}

void BaseVehicleManagerReplay::ReadFullSample(const NET::BitStream& stream) {
  // The state before the read is kept, so that a sample that ends early changes nothing.
  NET::BitStream before;
  bool saved = false;
  if (PrepareScratch()) {
    before.SetBuffer(m_pScratch, m_uScratchSize);
    WriteFullRecord(before);
    // A state larger than the scratch fails the stream. Such a cut copy must not be used for
    // restoring, so it counts as not saved.
    saved = !before.HasFailed();
  }
  if (ReadFullRecord(stream)) return;
  if (!saved) {
    VehicleReplayLog().Error("%s: a full sample ended early and the state before it could not be kept", __func__);
    return;
  }
  // The position is in bits and is rounded up to whole bytes, or the last few bits would be lost:
  // 8001 bits need 1001 bytes.
  NET::BitStream restore = NET::BitStream::BitStreamOnBuffer(m_pScratch, (before.GetPosition() + 7) / 8);
  ReadFullRecord(restore);
}

void BaseVehicleManagerReplay::BlendFullSamples(const NET::BitStream& a, const NET::BitStream& b, float t) {
  auto& inA = const_cast<NET::BitStream&>(a);
  auto& inB = const_cast<NET::BitStream&>(b);
  CAbsRace* race = m_pManager->GetRace();
  // Sample b is read before a, here and again for each vehicle, so that the live state ends up as
  // a's. Whatever is not blended below therefore keeps its value from a.
  if (!m_pManager->ReadRaceState(inB) || !m_pManager->ReadManagersState(inB)) return;
  // The clocks have to be picked up between the two reads, because reading a replaces them.
  const float timeB = m_pManager->GetAccumulatedTime();
  const float raceTimeB = race != nullptr ? race->RaceTime : 0.0f;
  if (!m_pManager->ReadRaceState(inA) || !m_pManager->ReadManagersState(inA)) return;
  const float timeA = m_pManager->GetAccumulatedTime();
  const float raceTimeA = race != nullptr ? race->RaceTime : 0.0f;

  // What has to outlive the reading of a: the values of b that the blend needs, copied out of the
  // live vehicle.
  struct Kept {
    KIV::GVector3 position, linear, angular;
    KIV::GQuaternion orientation;
    KIV::GMatrix transform;
    float angle[kBlendWheels] = {}, steer[kBlendWheels] = {}, suspension[kBlendWheels] = {};
  };
  for (CZL_BaseVehicle* vehicle : m_pManager->GetVehicles()) {
    if (vehicle == nullptr) continue;
    CZL_PhysicsComponent* bike = vehicle->GetPhysicsComponent();
    vehicle->ReadActiveState(inB, false);
    vehicle->ReadState(inB);
    const bool waitingB = IsWaitingToRespawn(*vehicle);
    Physics::Rider* rider = RiderOf(bike);
    Physics::BikeInputHandler* handler = HandlerOf(bike);
    RiderReplayPose poseB, poseA;
    if (rider != nullptr) RiderReplayPose::Capture(*rider, handler, poseB);
    Kept kb;
    const int wheels = bike != nullptr ? static_cast<int>(bike->GetNumWheels()) : 0;
    const int blendWheels = wheels < kBlendWheels ? wheels : kBlendWheels;
    if (bike != nullptr) {
      // Has to run while b's state is still in the bike; BlendPartPoses further down relies on the
      // poses kept here.
      bike->SavePartPoses();
      const CIReference& body = bike->m_reference;
      kb.position = body.m_position;
      kb.orientation = body.m_orientation;
      kb.linear = body.m_linearVelocity;
      kb.angular = body.m_angularVelocity;
      kb.transform = TransformOf(kb.orientation, kb.position);
      for (int w = 0; w < blendWheels; ++w) {
        const Physics::Wheel* wheel = bike->GetWheel(static_cast<KIV::uint32>(w));
        kb.angle[w] = wheel->m_sData.fAngle;
        kb.steer[w] = wheel->m_sData.fSteer;
        const Physics::Suspension* s = bike->GetSuspension(w);
        kb.suspension[w] = s != nullptr ? s->m_backupable.m_compression : 0.0f;
      }
    }
    vehicle->ReadActiveState(inA, false);
    vehicle->ReadState(inA);
    // Tested before this vehicle is blended, so values from a stream that ran out are not mixed
    // into it.
    if (inA.HasFailed() || inB.HasFailed()) return;
    // The skip comes after both reads, so the two streams already stand at the next vehicle. A
    // vehicle waiting to respawn in either sample keeps a's state whole.
    if (waitingB || IsWaitingToRespawn(*vehicle) || bike == nullptr) continue;

    CIReference& body = bike->m_reference;
    // Taken before the body is overwritten with blended values below; afterwards a's placement
    // could no longer be had from it.
    const KIV::GMatrix inverseA = RigidInverse(TransformOf(body.m_orientation, body.m_position));
    if (rider != nullptr) RiderReplayPose::Capture(*rider, handler, poseA);
    for (int w = 0; w < blendWheels; ++w) {
      Physics::Wheel* wheel = bike->GetWheel(static_cast<KIV::uint32>(w));
      wheel->m_sData.fAngle = Lerp(wheel->m_sData.fAngle, kb.angle[w], t);
      const float steer = Lerp(wheel->m_sData.fSteer, kb.steer[w], t);
      if (steer != 0.0f) wheel->SetSteer(steer);
      if (Physics::Suspension* s = bike->GetSuspension(w)) {
        s->m_backupable.m_compression = Lerp(s->m_backupable.m_compression, kb.suspension[w], t);
      }
    }
    body.m_position = Lerp(body.m_position, kb.position, t);
    body.m_linearVelocity = Lerp(body.m_linearVelocity, kb.linear, t);
    body.SetAngularVelocity(Lerp(body.m_angularVelocity, kb.angular, t));
    body.m_orientation = KIV::GQuaternion::Slerp(body.m_orientation, kb.orientation, t);
    body.Refresh();
    // The part poses are blended against the placements of the two samples, not the blended one:
    // a's as an inverse, b's as it was kept.
    bike->BlendPartPoses(t, inverseA, kb.transform);
    if (rider != nullptr) {
      RiderReplayPose::Blend(poseA, poseB, t);
      RiderReplayPose::Apply(*rider, handler, poseA);
    }
    // Comes after body, wheels, parts and rider have their blended values, so the vehicle is not
    // refreshed from a half-blended state.
    bike->UpdateFromReferenceState(true);
    if (CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle)) play->UpdateFollowerTo(body.m_position);
  }
  m_pManager->InterpolateAccumulatedTime(timeA, timeB, t);
  // The race clock runs on between the two samples as the manager's does (the world's animators
  // follow it); a blend factor outside the samples keeps the nearer one's time.
  if (race != nullptr) race->RaceTime = BlendClock(raceTimeA, raceTimeB, t);
}

void BaseVehicleManagerReplay::InterpolateRaw(NET::BitStream& a, NET::BitStream& b, float t, bool) {
  if (m_pManager == nullptr) return;
  if (PositionOnly) {
    BlendPositionSamples(a, b, t);
  } else {
    BlendFullSamples(a, b, t);
  }
}

// ---- reflection -----------------------------------------------------------------------------------

const KIV::uint64& BaseVehicleManagerReplay::GetStaticClassID() {
  // Kept in a static because the function returns a reference, which needs storage that outlasts
  // the call.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("BaseVehicleManagerReplay");
  return s_id;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* BaseVehicleManagerReplay::GetMetadata() {
  using R = BaseVehicleManagerReplay;
  // The 4 equals the number of properties added in the lambda; a further property changes both.
  return DescribeClass<R, 4>(
      {"Replay::BaseVehicleManagerReplay", RawDataReplay::GetMetadata(), GetStaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("InterpFactor", offsetof(R, InterpFactor), sizeof(GReal));
        p.Add<GBool>("PositionOnly", offsetof(R, PositionOnly), sizeof(GBool));
        p.Add<GBool>("IncludeRider", offsetof(R, IncludeRider), sizeof(GBool));
        p.Add<GBool>("UseCompression", offsetof(R, UseCompression), sizeof(GBool));
      });
}

#pragma GCC diagnostic pop

// Initialising this pointer runs GetMetadata during static initialisation, so the class is
// described without anyone having to call it first.
KIV::Metadata::Class* g_pBaseVehicleManagerReplayMetadata =
    BaseVehicleManagerReplay::GetMetadata();

}  // namespace Replay
