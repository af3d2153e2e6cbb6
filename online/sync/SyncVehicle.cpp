/*
 * Sends a locally ridden bike's physics state, inputs and predicted states as one length-prefixed
 * record, and applies such records to the bike on the other machines. On the sending side Write
 * has the prediction world fill the upper half of m_States and sends nothing until the buffer is
 * full. On the receiving side Read just stores the record's bytes; the next Update decodes them
 * against the local frame, and Apply then repeats the last inputs and works out the drawn
 * transform. Respawns travel separately, from OnNotify on the owner's machine to OnRespawnMessage
 * on the others, with Update ending the wait.
 */
#include "online/sync/SyncVehicle.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "gamelib/online/GraphicsInterpolator.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/playelements/Respawn.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/math/HalfFloat.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "online/sync/Synchronizer.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

const KIV::LogContext& VehicleSyncLog() {
  static const KIV::LogContext log("/GAME/ONLINE/RACE");
  return log;
}

constexpr KIV::int64 kVehicleCallBudget = PredictionWorld::kBudgetMicroseconds;
constexpr KIV::uint32 kVehicleLengthBits = 16;
constexpr KIV::uint32 kVehicleCountBits = 3;
// Room for a bike's state and its record.
constexpr KIV::uint32 kVehicleScratchBytes = 16384;

// The position goes into the fourth row of the matrix, below the rotation.
KIV::GMatrix BodyTransform(const CZL_PhysicsComponent& physics) {
  KIV::GMatrix matrix;
  physics.m_reference.m_orientation.ToMatrix(matrix);
  matrix.m[3][0] = physics.m_reference.m_position.x;
  matrix.m[3][1] = physics.m_reference.m_position.y;
  matrix.m[3][2] = physics.m_reference.m_position.z;
  matrix.m[3][3] = 1.0f;
  return matrix;
}

// Leaves the frame and the scalar unset; callers fill them in. It serves both the prediction copy
// and the real bike.
PredictedState StateOfBody(const Physics::Vehicle& body) {
  PredictedState state;
  state.m_Position = body.m_reference.m_position;
  state.m_Velocity = body.m_reference.m_linearVelocity;
  state.SetOrientation(body.m_reference.m_orientation);
  return state;
}

}  // namespace

// The object observes the physics bike from here until its destructor, which still calls that
// bike, so the bike must outlive this object.
SyncVehicle::SyncVehicle(const SynchronizableKey& key, KIV::uint64 owner, CZL_BaseVehicle* vehicle,
                         PredictionWorld* world)
    : Synchronizable(key, owner),
      m_pVehicle(vehicle),
      m_pPhysics(vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr),
      m_pWorld(world) {
  if (world != nullptr) m_Buffer.SetTimeStep(world->GetTimeStep());
  if (m_pPhysics != nullptr) m_pPhysics->AddObserver(this);
}

SyncVehicle::~SyncVehicle() {
  if (m_pPhysics != nullptr) m_pPhysics->RemoveObserver(this);
}

void SyncVehicle::Start() {
  const CVehicleCfg* config = m_pVehicle != nullptr ? m_pVehicle->GetConfig() : nullptr;
  // Every rider that may be ridden here needs a copy to predict with: a human riding on this
  // machine, and any AI rider (the AI migration may hand him to this machine).
  const bool mayRideHere = config != nullptr && (config->IsLocalHuman() || config->IsAI());
  if (mayRideHere && m_pWorld != nullptr && m_pPhysics != nullptr && m_PredictionIndex < 0) {
    m_PredictionIndex = m_pWorld->AddVehicle(m_pPhysics, m_pPhysics->m_bWet);
  }
  // The same three words are built in OnNotify, so the owner's respawn message finds this object
  // on the other machines. It is registered even when no prediction copy was made.
  NET::SynchronizableMsgID id;
  id.m_uOwnerId = GetKey().m_uOwnerId;
  id.m_uSerialWord = GetKey().m_uSerialWord;
  id.m_uCodeWord = kRespawnCode;
  RegisterMessage(id);
}

// Besides the prediction, a record still waiting to be decoded is dropped, so the former owner's
// state is not applied after the change.
void SyncVehicle::SetOwner(KIV::uint64 owner) {
  Synchronizable::SetOwner(owner);
  m_Buffer.Clear();
  m_bPredicted = false;
  m_bPending = false;
}

// The send period depends on how far the bike is from the destination's rider. The distance stays
// squared: an offset of (30, 0, 40) gives 2500. Without a physics bike it counts as 0.
void SyncVehicle::OnSent(int destination, const KIV::GVector3& destinationPosition) {
  Synchronizable::OnSent(destination, destinationPosition);
  float squared = 0.0f;
  if (m_pPhysics != nullptr) {
    const KIV::GVector3& here = m_pPhysics->m_reference.m_position;
    const float dx = here.x - destinationPosition.x;
    const float dy = here.y - destinationPosition.y;
    const float dz = here.z - destinationPosition.z;
    squared = dx * dx + dy * dy + dz * dz;
  }
  SetPeriod(destination, GetSendPeriod(squared));
}

float SyncVehicle::CurrentScalar() const {
  const CAbsVehicleResults* results = m_pVehicle != nullptr ? m_pVehicle->GetPlayResults() : nullptr;
  return results != nullptr && std::isfinite(results->fRealDistanceFromEnd) ? results->fRealDistanceFromEnd : 0.0f;
}

// Predicted states go to slots 4 to 7, leaving 0 to 3 to the received ones. Each takes the rider's
// distance to the finish as it stands when the state is filled, not an estimate for the state's
// frame.
void SyncVehicle::Filler::Fill(const PredictionBuffer& buffer, const Physics::Vehicle& copy) {
  if (buffer.m_Count < 0 || buffer.m_Count >= PredictionBuffer::kCapacity) return;
  PredictedState state = StateOfBody(copy);
  state.m_Frame = buffer.m_StepFrame & PredictedState::kFrameMask;
  state.SetScalar(m_Owner.CurrentScalar());
  m_Owner.m_States[4 + buffer.m_Count] = state;
}

// The 16-bit game data is split low byte first: 0x0102 gives r[12] = 2 and r[13] = 1.
void SyncVehicle::InputToRecord(const CZL_PhysicsComponent& physics, KIV::uint8 (&r)[kInputBytes]) {
  const Physics::Vehicle::Input& in = physics.m_sInput;
  r[0] = in.cThrottle;
  r[1] = in.bShiftUp;
  r[2] = in.cFrontBrake;
  r[3] = in.bShiftDown;
  r[4] = in.cRearBrake;
  r[5] = in.bReverse;
  r[6] = static_cast<KIV::uint8>(in.cSteer);
  r[7] = static_cast<KIV::uint8>(in.cDriver);
  r[8] = static_cast<KIV::uint8>(in.cWeight);
  r[9] = in.bRespawn;
  r[10] = in.cClutch;
  r[11] = in.bAssisted;
  r[12] = static_cast<KIV::uint8>(in.uiGameData & 0xFFu);
  r[13] = static_cast<KIV::uint8>(in.uiGameData >> 8);
}

// Starts from the bike's current input, so any field the record does not carry keeps its value.
void SyncVehicle::RecordToInput(const KIV::uint8 (&r)[kInputBytes], CZL_PhysicsComponent& physics) {
  Physics::Vehicle::Input in = physics.m_sInput;
  in.cThrottle = r[0];
  in.bShiftUp = r[1];
  in.cFrontBrake = r[2];
  in.bShiftDown = r[3];
  in.cRearBrake = r[4];
  in.bReverse = r[5];
  in.cSteer = static_cast<KIV::int8>(r[6]);
  in.cDriver = static_cast<KIV::int8>(r[7]);
  in.cWeight = static_cast<KIV::int8>(r[8]);
  in.bRespawn = r[9];
  in.cClutch = r[10];
  in.bAssisted = r[11];
  in.uiGameData = static_cast<KIV::uint16>(r[12] | (r[13] << 8));
  physics.SetInput(in);
}

// The order and widths must match ReadInputs bit for bit. The inputs take 53 bits, or 60 when the
// clutch is not zero, as its 7 bits follow only a set flag. The last three bytes travel as one bit
// each.
void SyncVehicle::WriteInputs(NET::BitStream& stream) const {
  KIV::uint8 r[kInputBytes];
  InputToRecord(*m_pPhysics, r);
  for (int i = 0; i < 3; ++i) {
    stream.WriteUInt8Bits(static_cast<KIV::uint8>(r[2 * i] & 0x7Fu), 7);
    stream.WriteBit(r[2 * i + 1] != 0);
  }
  // Steering is kept symmetric: -128 is sent as -127, and ReadInputs applies the same lower limit.
  stream.WriteInt8Bits(static_cast<KIV::int8>(std::clamp<int>(static_cast<KIV::int8>(r[6]), -127, 127)), 8);
  stream.WriteBit(r[9] != 0);
  stream.WriteInt8Bits(static_cast<KIV::int8>(r[7]), 8);
  stream.WriteInt8Bits(static_cast<KIV::int8>(r[8]), 8);
  stream.WriteBit(r[10] != 0);
  if (r[10] != 0) stream.WriteUInt8Bits(static_cast<KIV::uint8>(r[10] & 0x7Fu), 7);
  for (int i = 11; i < 14; ++i) stream.WriteBit(r[i] != 0);
}

// Byte 9 is read before 7 and 8, as it was written. Failure is checked once at the end, so on
// false the array must not be used.
bool SyncVehicle::ReadInputs(const NET::BitStream& stream, KIV::uint8 (&r)[kInputBytes]) const {
  for (int i = 0; i < 3; ++i) {
    r[2 * i] = stream.ReadUInt8Bits(7);
    r[2 * i + 1] = stream.ReadBit() ? 1 : 0;
  }
  const KIV::int8 steer = stream.ReadInt8Bits(8);
  r[6] = static_cast<KIV::uint8>(std::max<int>(steer, -127));
  r[9] = stream.ReadBit() ? 1 : 0;
  r[7] = static_cast<KIV::uint8>(stream.ReadInt8Bits(8));
  r[8] = static_cast<KIV::uint8>(stream.ReadInt8Bits(8));
  r[10] = stream.ReadBit() ? stream.ReadUInt8Bits(7) : 0;
  for (int i = 11; i < 14; ++i) r[i] = stream.ReadBit() ? 1 : 0;
  return !stream.HasFailed();
}

bool SyncVehicle::Write(NET::BitStream& stream, KIV::int32 frame) {
  if (m_PredictionIndex < 0 || m_pWorld == nullptr || m_pPhysics == nullptr) return false;
  const KIV::uint32 f = static_cast<KIV::uint32>(frame);
  // Calls for several destinations in one frame share one prediction. A part-filled buffer is
  // carried on at a later frame, since Predict works within a time budget.
  if (!m_bPredicted || f != m_LastPredictionFrame) {
    const bool partFilled = !m_Buffer.IsEmpty() && !m_Buffer.IsFull();
    if (partFilled || f != m_Buffer.m_StartFrame + 1) {
      Filler filler(*this);
      m_pWorld->Predict(kVehicleCallBudget, f, m_Buffer, m_PredictionIndex, filler);
      m_LastPredictionFrame = f;
      m_bPredicted = true;
    }
  }
  if (!m_Buffer.IsFull()) return false;

  // The record is built in a stream of its own because its length in bits has to be written ahead
  // of it.
  NET::BitStream record = NET::BitStream::BitStreamSized(kVehicleScratchBytes);
  // Marks a full record, which DecodeRecord takes to hold friction, flags and the full physics
  // state.
  record.WriteBit(true);
  record.WriteUInt32(std::bit_cast<KIV::uint32>(m_pPhysics->m_fFrictionModifier));
  record.WriteUInt16(m_pPhysics->m_uiFlags);
  if (!m_pPhysics->WriteFullSyncState(record)) return false;
  WriteInputs(record);
  const int count = std::min(m_Buffer.m_Count, PredictionBuffer::kCapacity);
  record.WriteUIntBits(static_cast<KIV::uint32>(count), kVehicleCountBits);
  // What the reader will have: the first state at the bike's pose as just sent.
  PredictedState previous = StateOfBody(*m_pPhysics);
  // The reader takes the first state's pose from the bike it has just updated, and only frame and
  // scalar from the record. The first delta must start from that same mix, or the later poses
  // would be shifted.
  previous.m_Frame = m_States[4].m_Frame;
  previous.m_Scalar = m_States[4].m_Scalar;
  StateCodec::WriteShort(record, m_States[4]);
  for (int i = 1; i < count; ++i) {
    StateCodec::WriteDelta(record, m_States[4 + i], previous, true);
    previous = StateCodec::QuantiseDelta(m_States[4 + i], previous, true, static_cast<KIV::uint32>(m_Buffer.m_Spacing));
  }
  // A 16-bit length can state at most 65535 bits, while the scratch stream has room for more. Up
  // to here nothing has gone into the caller's stream, so returning false leaves it unchanged.
  if (record.HasFailed() || record.GetLength() > 0xFFFFu) return false;
  WriteHeader(stream);
  stream.WriteUIntBits(record.GetLength(), kVehicleLengthBits);
  stream.WriteStreamBits(record);
  return !stream.HasFailed();
}

// Checks the length against what remains before sizing the buffer, then copies the bits without
// decoding them; 13 bits take 2 bytes. A newer record replaces one not yet decoded.
bool SyncVehicle::Read(const NET::BitStream& stream, KIV::int32 frame) {
  const KIV::uint32 bits = stream.ReadUIntBits(kVehicleLengthBits);
  if (stream.HasFailed() || bits > stream.GetRemainingBits()) {
    stream.MarkFailed();
    return Refuse("its record is cut short");
  }
  m_PendingBytes.assign((bits + 7) / 8, 0);
  if (!stream.ReadBits(m_PendingBytes.data(), bits)) return Refuse("its record is cut short");
  m_PendingBits = bits;
  m_PendingFrame = static_cast<KIV::uint32>(frame);
  m_bPending = true;
  return true;
}

bool SyncVehicle::Refuse(const char* why) {
  VehicleSyncLog().Warning("state of rider %llx/%u refused: %s", static_cast<unsigned long long>(GetKey().m_uOwnerId),
                           static_cast<unsigned>(GetSerial()), why);
  return false;
}

// Works through the record in the order Write built it. Each part is applied as it is read, which
// is why the earlier state is saved first.
bool SyncVehicle::DecodeRecord(KIV::uint32 frame) {
  if (m_pPhysics == nullptr) return false;
  if (m_PendingBytes.empty()) return Refuse("its record is empty");
  NET::BitStream stream;
  stream.SetBuffer(m_PendingBytes.data(), static_cast<KIV::uint32>(m_PendingBytes.size()));
  // The bike's state before, to put back when a later part of the record is refused.
  NET::BitStream before = NET::BitStream::BitStreamSized(kVehicleScratchBytes);
  const bool saved = m_pPhysics->WriteFullSyncState(before);
  const KIV::uint16 ownFlags = m_pPhysics->m_uiFlags;
  const Physics::Vehicle::Input ownInput = m_pPhysics->m_sInput;
  const auto restore = [&](const char* why) {
    if (saved) {
      before.SetPosition(0);
      m_pPhysics->ReadFullSyncState(before);
    }
    // Flags and input are put back after the physics state, so they end at their saved values
    // whatever that read did to them.
    m_pPhysics->m_uiFlags = ownFlags;
    m_pPhysics->SetInput(ownInput);
    return Refuse(why);
  };

  const bool full = stream.ReadBit();
  if (full) {
    const float value = stream.ReadFloat();
    const KIV::uint16 flags = stream.ReadUInt16();
    if (stream.HasFailed()) return restore("its record is cut short");
    // Checked before the physics state is read, so a bad value is refused with the bike still
    // untouched.
    if (!std::isfinite(value) || value < 0.0f || value > 100.0f) return restore("its friction value is not one a bike has");
    if (!m_pPhysics->ReadFullSyncState(stream)) return restore("its physics state is cut short or out of range");
    m_pPhysics->m_fFrictionModifier = value;
    // Own bits win inside the mask 0x2003 and the sender's elsewhere: received 0x0012 with own
    // 0x2001 gives 0x0010 | 0x2001 = 0x2011.
    m_pPhysics->m_uiFlags = static_cast<KIV::uint16>((flags & ~kKeptFlags) | (ownFlags & kKeptFlags));
  } else if (!m_pPhysics->ReadSyncState(stream)) {
    return restore("its physics state is cut short or out of range");
  }
  // Read into a local array first, so inputs cut short do not overwrite the last good ones that
  // Apply repeats.
  KIV::uint8 input[kInputBytes];
  if (!ReadInputs(stream, input)) return restore("its inputs are cut short");
  std::copy(std::begin(input), std::end(input), std::begin(m_Input));
  m_bHasInput = true;
  RecordToInput(m_Input, *m_pPhysics);
  if (!ApplyPredictedStates(stream, frame)) return restore("its predicted states are cut short or not finite");
  return true;
}

// Must run after the physics state has been read, because the first state takes its pose from the
// bike. Three bits can carry a count of up to 7, so it is checked before it indexes the array.
bool SyncVehicle::ApplyPredictedStates(const NET::BitStream& stream, KIV::uint32 frame) {
  const KIV::uint32 count = stream.ReadUIntBits(kVehicleCountBits);
  if (stream.HasFailed() || count > static_cast<KIV::uint32>(PredictionBuffer::kCapacity)) return false;
  PredictedState received[PredictionBuffer::kCapacity];
  for (KIV::uint32 i = 0; i < count; ++i) {
    bool ok = false;
    if (i == 0) {
      ok = StateCodec::ReadShort(stream, received[0]);
      if (ok) {
        PredictedState body = StateOfBody(*m_pPhysics);
        body.m_Frame = received[0].m_Frame;
        body.m_Scalar = received[0].m_Scalar;
        received[0] = body;
      }
    } else {
      ok = StateCodec::ReadDelta(stream, received[i - 1], static_cast<KIV::uint32>(m_Buffer.m_Spacing), received[i], true);
    }
    if (!ok) return false;
  }
  // Earlier received states are replaced only once the whole list has decoded; unset ones are left
  // out.
  m_ReceivedCount = 0;
  for (KIV::uint32 i = 0; i < count; ++i) {
    if (received[i].IsSet()) m_States[m_ReceivedCount++] = received[i];
  }
  if (m_ReceivedCount < 2) return true;
  const KIV::uint32 f = frame & PredictedState::kFrameMask;
  // Looks for the pair of states around the local frame. The upper end is open, so a frame shared
  // by two pairs belongs to the later one. With s = 0.4, x values of 20 and 30 give 24. If no pair
  // holds the frame, the bike stays at the received pose.
  for (int j = 0; j + 1 < m_ReceivedCount; ++j) {
    const PredictedState& a = m_States[j];
    const PredictedState& b = m_States[j + 1];
    if (!(a.m_Frame <= f && f < b.m_Frame)) continue;
    const float s = StateCodec::FrameFraction(f, a.m_Frame, b.m_Frame);
    KIV::GVector3 position{a.m_Position.x + (b.m_Position.x - a.m_Position.x) * s,
                           a.m_Position.y + (b.m_Position.y - a.m_Position.y) * s,
                           a.m_Position.z + (b.m_Position.z - a.m_Position.z) * s};
    KIV::GVector3 velocity{a.m_Velocity.x + (b.m_Velocity.x - a.m_Velocity.x) * s,
                           a.m_Velocity.y + (b.m_Velocity.y - a.m_Velocity.y) * s,
                           a.m_Velocity.z + (b.m_Velocity.z - a.m_Velocity.z) * s};
    const KIV::GQuaternion orientation = StateCodec::BlendOrientations(a.GetOrientation(), b.GetOrientation(), s);
    m_pPhysics->SetTransform(position, orientation, velocity);
    // Created on the first such move; until then Apply draws the bike at its physics pose.
    if (m_pInterpolator == nullptr && m_pVehicle != nullptr && m_pVehicle->GetComponentSlot0() != nullptr) {
      m_pInterpolator = std::make_unique<CZL_GraphicsInterpolator>();
      m_pInterpolator->SetEnabled(true);
    }
    break;
  }
  return true;
}

void SyncVehicle::Update(KIV::int32 frame, float dt) {
  // The flag is cleared whatever the result, so a refused record is not tried again.
  if (m_bPending) {
    DecodeRecord(static_cast<KIV::uint32>(frame));
    m_bPending = false;
  }
  if (!m_bRespawnDelay) return;
  m_fRespawnTime += dt;
  // With steps of 0.4 s the sum reaches 0.4, 0.8, then 1.2, so the third update ends the wait.
  if (m_fRespawnTime < kRespawnDelay) return;
  m_bRespawnDelay = false;
  // Without a query the default entry counts as connected and not halted. A disconnected rider's
  // bike stays deactivated; a halted one's is activated but not respawned.
  const EntryState entry = m_EntryQuery ? m_EntryQuery() : EntryState();
  if (!entry.m_bConnected || m_pVehicle == nullptr) return;
  m_pVehicle->Activate();
  if (entry.m_bHalted) return;
  if (auto* play = dynamic_cast<CZL_PlayComponent*>(m_pVehicle->GetPlayComponent())) {
    if (auto* respawn = dynamic_cast<Respawn*>(play->FindPlayElement(CObjectId("Respawn")))) respawn->OnRespawn();
  }
}

void SyncVehicle::Apply(KIV::int32 frame, float dt) {
  (void)frame;
  (void)dt;
  if (IsOwnedLocally() || m_pPhysics == nullptr) return;
  // Between records the rider keeps riding on the last inputs received.
  if (m_bHasInput) RecordToInput(m_Input, *m_pPhysics);
  const KIV::GMatrix body = BodyTransform(*m_pPhysics);
  // During the respawn wait the body's own transform is used, without smoothing.
  m_DrawnTransform = m_pInterpolator != nullptr && !m_bRespawnDelay ? m_pInterpolator->Interpolate(body, m_pPhysics) : body;
}

// Sends only from the machine that owns the rider. The message is the type byte and the id, with
// no payload.
void SyncVehicle::OnNotify(IObject* source, int code, int value) {
  (void)value;
  if (source != m_pPhysics || code != kPhysicsRespawnNote || !IsOwnedLocally() || !m_Broadcaster) return;
  NET::SynchronizableMsgID id;
  id.m_uOwnerId = GetKey().m_uOwnerId;
  id.m_uSerialWord = GetKey().m_uSerialWord;
  id.m_uCodeWord = kRespawnCode;
  KIV::uint8 bytes[NET::SynchronizableMsgID::kSize];
  id.ToBytes(bytes);
  NET::BitStream message;
  message.WriteUInt8(Synchronizer::kObjectMessage);
  message.WriteBytes(bytes, sizeof(bytes));
  m_Broadcaster(message);
}

void SyncVehicle::OnSynchronizableMessage(const NET::SynchronizableMsgID& key, const KIV::uint8* payload,
                                          KIV::uint32 length, KIV::uint64 sender) {
  (void)payload;
  (void)length;
  // The sender is compared with the current owner, not with the id in the key, because SetOwner
  // can hand the rider to another machine.
  if (key.m_uCodeWord != kRespawnCode || sender != GetOwner() || IsOwnedLocally()) return;
  OnRespawnMessage();
}

// Resetting the interpolator keeps the drawn bike from sliding across the jump. A second message
// during the wait starts the full delay again.
void SyncVehicle::OnRespawnMessage() {
  if (m_pInterpolator == nullptr || m_pVehicle == nullptr || m_pPhysics == nullptr) return;
  m_pVehicle->Deactivate();
  m_pInterpolator->ResetToTarget(m_pPhysics);
  m_DrawnTransform = BodyTransform(*m_pPhysics);
  m_bRespawnDelay = true;
  m_fRespawnTime = 0.0f;
}
