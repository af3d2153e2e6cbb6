/*
 * Predicts a locally owned rider's bike ahead and writes the states to a stream; on the receiving
 * side it checks such a record and passes its poses to the phantom table. Start must come first,
 * because Write sends nothing without a prediction index. Write has the world run the prediction,
 * which calls Filler back for the states and may need several Write calls to fill the buffer. Read
 * decodes the states in the order Write sent them.
 */
#include "online/sync/SyncPhantom.h"

#include <cmath>
#include <vector>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleResults.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "online/race/RemotePhantomTable.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

const KIV::LogContext& PhantomSyncLog() {
  static const KIV::LogContext log("/GAME/ONLINE/RACE");
  return log;
}

constexpr KIV::uint32 kPhantomCountBits = 3;

}  // namespace

SyncPhantom::SyncPhantom(const SynchronizableKey& key, KIV::uint64 owner, CZL_BaseVehicle* vehicle,
                         PredictionWorld* world, ONLINE::RemotePhantomTable* table, int slot)
    : Synchronizable(key, owner), m_pVehicle(vehicle), m_pWorld(world), m_pTable(table), m_Slot(slot) {
  if (world != nullptr) m_Buffer.SetTimeStep(world->GetTimeStep());
}

// A second call finds the index set and adds no second copy. For a rider owned elsewhere the index
// stays -1, so Write returns false.
void SyncPhantom::Start() {
  if (!IsOwnedLocally() || m_pVehicle == nullptr || m_pWorld == nullptr || m_PredictionIndex >= 0) return;
  if (CZL_PhysicsComponent* physics = m_pVehicle->GetPhysicsComponent()) {
    m_PredictionIndex = m_pWorld->AddVehicle(physics, physics->m_bWet);
  }
}

// Drops states predicted under the former owner, so that they are not sent after the change.
void SyncPhantom::SetOwner(KIV::uint64 owner) {
  Synchronizable::SetOwner(owner);
  m_Buffer.Clear();
  m_bPredicted = false;
}

void SyncPhantom::OnSent(int destination, const KIV::GVector3& destinationPosition) {
  Synchronizable::OnSent(destination, destinationPosition);
  SetPeriod(destination, kSendPeriod);
}

// m_Count is the index of the state being filled. The base distance and direction flag live in the
// owner because each Write that predicts makes a new filler.
void SyncPhantom::Filler::Fill(const PredictionBuffer& buffer, const Physics::Vehicle& copy) {
  if (buffer.m_Count < 0 || buffer.m_Count >= PredictionBuffer::kCapacity) return;
  SyncPhantom& owner = m_Owner;
  PredictedState state;
  state.m_Position = copy.m_reference.m_position;
  state.m_Velocity = copy.m_reference.m_linearVelocity;
  state.SetOrientation(copy.m_reference.m_orientation);
  state.m_Frame = buffer.m_StepFrame & PredictedState::kFrameMask;
  if (buffer.m_Count == 0) {
    const CAbsVehicleResults* results = owner.m_pVehicle != nullptr ? owner.m_pVehicle->GetPlayResults() : nullptr;
    owner.m_fBaseScalar = results != nullptr && std::isfinite(results->fRealDistanceFromEnd) ? results->fRealDistanceFromEnd : 0.0f;
    const auto* play = owner.m_pVehicle != nullptr ? dynamic_cast<const CZL_PlayComponent*>(owner.m_pVehicle->GetPlayComponent()) : nullptr;
    owner.m_bRaised = play != nullptr && play->IsWrongWayRaised();
    state.SetScalar(owner.m_fBaseScalar);
  } else {
    // State 0 must be filled first, as the distance is measured from it. With a base of 500 and a
    // move of (3, 0, 4) the line is 5 long: the state gets 495, or 505 with m_bRaised set.
    const KIV::GVector3& first = owner.m_Predicted[0].m_Position;
    const float dx = state.m_Position.x - first.x;
    const float dy = state.m_Position.y - first.y;
    const float dz = state.m_Position.z - first.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    state.SetScalar(owner.m_bRaised ? owner.m_fBaseScalar + d : owner.m_fBaseScalar - d);
  }
  owner.m_Predicted[buffer.m_Count] = state;
}

bool SyncPhantom::Write(NET::BitStream& stream, KIV::int32 frame) {
  if (m_PredictionIndex < 0 || m_pWorld == nullptr) return false;
  const KIV::uint32 f = static_cast<KIV::uint32>(frame);
  // Repeated calls for one frame share one prediction. A part-filled buffer is continued; a full
  // one with m_StartFrame 99 is kept for frame 100 and predicted anew at 101.
  if (!m_bPredicted || f != m_LastPredictionFrame) {
    const bool partFilled = !m_Buffer.IsEmpty() && !m_Buffer.IsFull();
    if (partFilled || f != m_Buffer.m_StartFrame + 1) {
      Filler filler(*this);
      m_pWorld->Predict(PredictionWorld::kBudgetMicroseconds, f, m_Buffer, m_PredictionIndex, filler);
      m_LastPredictionFrame = f;
      m_bPredicted = true;
    }
  }
  if (!m_Buffer.IsFull()) return false;
  WriteHeader(stream);
  const int count = PredictionBuffer::kCapacity;
  stream.WriteUIntBits(static_cast<KIV::uint32>(count), kPhantomCountBits);
  StateCodec::WriteFull(stream, m_Predicted[0], false);
  // Each delta is taken from the state as the reader will decode it, so rounding errors do not add
  // up along the chain.
  PredictedState previous = StateCodec::QuantiseFull(m_Predicted[0], false);
  for (int i = 1; i < count; ++i) {
    StateCodec::WriteDelta(stream, m_Predicted[i], previous, false);
    previous = StateCodec::QuantiseDelta(m_Predicted[i], previous, false, static_cast<KIV::uint32>(m_Buffer.m_Spacing));
  }
  return !stream.HasFailed();
}

bool SyncPhantom::Read(const NET::BitStream& stream, KIV::int32 frame) {
  const KIV::uint32 count = stream.ReadUIntBits(kPhantomCountBits);
  const auto refuse = [&](const char* why) {
    stream.MarkFailed();
    PhantomSyncLog().Warning("phantom state of rider %llx/%u refused: %s",
                             static_cast<unsigned long long>(GetKey().m_uOwnerId), static_cast<unsigned>(GetSerial()), why);
    return false;
  };
  if (stream.HasFailed()) return refuse("its record is cut short");
  if (count > static_cast<KIV::uint32>(PredictionBuffer::kCapacity)) return refuse("more than four states");
  for (KIV::uint32 i = 0; i < count; ++i) {
    const bool ok = i == 0 ? StateCodec::ReadFull(stream, m_Received[0], false)
                           : StateCodec::ReadDelta(stream, m_Received[i - 1], static_cast<KIV::uint32>(m_Buffer.m_Spacing),
                                                   m_Received[i], false);
    if (!ok) return refuse("its states are cut short or not finite");
  }
  std::vector<ONLINE::NetPhantomState> states;
  for (KIV::uint32 i = 0; i < count; ++i) {
    const PredictedState& r = m_Received[i];
    if (!r.IsSet()) continue;
    // Frames must rise strictly: 100, 108, 108 is refused, and before the table is touched.
    if (!states.empty() && r.m_Frame <= states.back().Frame) return refuse("its frame numbers do not rise");
    ONLINE::NetPhantomState state;
    state.Position = r.m_Position;
    state.Orientation = r.GetOrientation();
    state.Frame = r.m_Frame;
    state.Scalar = r.GetScalar();
    states.push_back(state);
  }
  // A record for a rider owned here is still read to its end, which keeps the stream in step, but
  // its poses are dropped.
  if (m_pTable != nullptr && !IsOwnedLocally()) {
    m_pTable->StoreReceived(m_Slot, states, static_cast<KIV::uint32>(frame) & PredictedState::kFrameMask);
  }
  return true;
}
