/*
 * Moves a vehicle's live input into replay samples and back. SaveState packs the bound vehicle's
 * input through SetFromInput; LoadState and Interpolate put a sample back into that same input
 * through ApplyToInput. Write and Read carry a sample through a stream as a fixed byte record, so
 * their byte order has to agree. Without a bound vehicle, saving and loading do nothing. The
 * metadata at the end describes the class at start-up.
 */
#include "gamelib/replay/ControllerVehicleReplay.h"

#include "gamelib/elements/LocalHumanVehicle.h"
#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/Streams.h"
#include "replay/StateBuffer.h"

namespace {

// The log context is built on the first call, so it does not depend on the order in which start-up
// objects are made.
const KIV::LogContext& ControllerReplayLog() {
  static const KIV::LogContext log("/GAME/controllerReplay");
  return log;
}

// Value in bits 0-6, flag in bit 7; whatever non-zero flag comes in is stored as one bit. Value
// 100 with flag 1 gives 0x64 | 0x80 = 0xE4. A value above 127 loses its top bit: 200 (0xC8) is
// kept as 72 (0x48).
KIV::uint8 Pack(KIV::uint8 value, KIV::uint8 flag) {
  return static_cast<KIV::uint8>((value & 0x7F) | (flag != 0 ? 0x80 : 0));
}

}  // namespace

// ---- sample

bool ControllerState::Write(KIV::OutputStream& output) const {
  // The position in this array is the stream format: Read picks the values out by the same
  // indexes. Signed values travel as their bit pattern, so a steer of -2 is written as 0xFE.
  const KIV::uint8 record[kRecordSize] = {m_uThrottle,
                                          m_uFrontBrake,
                                          m_uRearBrake,
                                          static_cast<KIV::uint8>(m_iSteer),
                                          static_cast<KIV::uint8>(m_bRespawn ? 1 : 0),
                                          static_cast<KIV::uint8>(m_iDriver)};
  return output.Write(record, sizeof(record));
}

bool ControllerState::Read(KIV::InputStream& input) {
  KIV::uint8 record[kRecordSize];
  // The bytes go to a local array first; the members are touched only after the whole record has
  // arrived.
  if (!input.Read(record, sizeof(record))) return false;
  m_uThrottle = record[0];
  m_uFrontBrake = record[1];
  m_uRearBrake = record[2];
  // The cast back to a signed byte restores the sign: 0xFE becomes -2 again.
  m_iSteer = static_cast<KIV::int8>(record[3]);
  m_bRespawn = record[4] != 0;
  m_iDriver = static_cast<KIV::int8>(record[5]);
  return true;
}

Replay::RecordableState* ControllerState::Clone() const { return MemNew<ControllerState>(); }

bool ControllerState::Equals(const RecordableState& other) const {
  if (&other == this) return true;
  // The cast gives null for a state of another class, which then counts as different.
  const auto* state = dynamic_cast<const ControllerState*>(&other);
  return state != nullptr && m_uThrottle == state->m_uThrottle && m_uFrontBrake == state->m_uFrontBrake &&
         m_uRearBrake == state->m_uRearBrake && m_iSteer == state->m_iSteer && m_iDriver == state->m_iDriver &&
         m_bRespawn == state->m_bRespawn;
}

void ControllerState::Assign(const RecordableState& other) {
  const auto* state = dynamic_cast<const ControllerState*>(&other);
  // A state of another class is ignored and this sample keeps its values.
  if (state == nullptr || state == this) return;
  m_uThrottle = state->m_uThrottle;
  m_uFrontBrake = state->m_uFrontBrake;
  m_uRearBrake = state->m_uRearBrake;
  m_iSteer = state->m_iSteer;
  m_iDriver = state->m_iDriver;
  m_bRespawn = state->m_bRespawn;
}

// Each of the three flags rides in the top bit of one value, and ApplyToInput has to split them in
// the same pairs: throttle with shift up, front brake with shift down, rear brake with reverse.
void ControllerState::SetFromInput(const Physics::Vehicle::Input& input) {
  m_uThrottle = Pack(input.cThrottle, input.bShiftUp);
  m_uFrontBrake = Pack(input.cFrontBrake, input.bShiftDown);
  m_uRearBrake = Pack(input.cRearBrake, input.bReverse);
  m_iSteer = input.cSteer;
  m_iDriver = input.cDriver;
  m_bRespawn = input.bRespawn != 0;
}

void ControllerState::ApplyToInput(Physics::Vehicle::Input& input) const {
  // Undoes Pack: 0xE4 gives 0xE4 & 0x7F = 100 for the value and 0xE4 >> 7 = 1 for the flag.
  input.cThrottle = m_uThrottle & 0x7F;
  input.bShiftUp = m_uThrottle >> 7;
  input.cFrontBrake = m_uFrontBrake & 0x7F;
  input.bShiftDown = m_uFrontBrake >> 7;
  input.cRearBrake = m_uRearBrake & 0x7F;
  input.bReverse = m_uRearBrake >> 7;
  input.cSteer = m_iSteer;
  input.bRespawn = m_bRespawn ? 1 : 0;
  input.cDriver = m_iDriver;
  // The word after the respawn flag.
  input.cClutch = 0;
  // A sample holds nothing for these fields, so they get a fixed value instead of whatever the
  // input held before.
  input.bAssisted = 0;
  input.uiGameData = 0;
}

// ---- recordable

void ControllerVehicleReplay::SaveState(Replay::RecordableState& state) {
  auto* sample = dynamic_cast<ControllerState*>(&state);
  if (sample != nullptr && m_pVehicle != nullptr) sample->SetFromInput(m_pVehicle->m_sInput);
}

// The second argument is not used: a sample holds complete values and not differences, so it can
// be applied in whatever order frames are visited.
void ControllerVehicleReplay::LoadState(const Replay::RecordableState& state, bool) {
  const auto* sample = dynamic_cast<const ControllerState*>(&state);
  if (sample != nullptr && m_pVehicle != nullptr) sample->ApplyToInput(m_pVehicle->m_sInput);
}

Replay::StateBuffer* ControllerVehicleReplay::CreateStateBuffer(KIV::uint32 capacity) {
  const ControllerState prototype;
  auto* buffer = MemNew<Replay::StateBuffer>(prototype, capacity);
  // Covers both a failed allocation and a buffer that was made but is not usable; the caller gets
  // null in either case and otherwise takes over the buffer.
  if (buffer == nullptr || !buffer->IsValid()) {
    ControllerReplayLog().Error("%s: the buffer of %u samples could not be made", __func__, capacity);
    MemDelete(buffer);
    return nullptr;
  }
  return buffer;
}

// The vehicle is only pointed to, not owned. The result replaces the earlier binding even when no
// vehicle is found, and saving and loading then do nothing.
void ControllerVehicleReplay::Bind(CAbsRace* race) { m_pVehicle = FirstLocalHumanPhysics(race); }

void ControllerVehicleReplay::Interpolate(const Replay::RecordableState* a, const Replay::RecordableState* b, float t,
                                          bool) {
  // With t = 0.99 the sample is a, with t = 1.0 it is b. Blending the packed bytes would mix the
  // flag in bit 7 into the value. If the chosen sample is null the input stays as it is, even when
  // the other one exists.
  const Replay::RecordableState* sample = t < 1.0f ? a : b;
  if (sample != nullptr) LoadState(*sample, false);
}

const KIV::uint64& ControllerVehicleReplay::GetStaticClassID() {
  // Computed once and kept in static storage, because callers receive a reference to it.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("ControllerVehicleReplay");
  return s_id;
}

KIV::Metadata::Class* ControllerVehicleReplay::GetMetadata() {
  using R = ControllerVehicleReplay;
  return DescribeClass<R, 1>({"ControllerVehicleReplay", Replay::Recordable::GetMetadata(), GetStaticClassID(),
                              "ControllerVehicleReplayClassID"},
                             [](ClassProperties& p) {
                               p.AddGetter<GUInt64, R>("ControllerVehicleReplayClassID", &R::GetClassID);
                             });
}

// A const object at namespace scope is local to its source file by default; this declaration gives
// it external linkage. Its initializer runs GetMetadata at start-up.
extern KIV::Metadata::Class* const g_pControllerVehicleReplayMetadata;
KIV::Metadata::Class* const g_pControllerVehicleReplayMetadata =
    ControllerVehicleReplay::GetMetadata();
