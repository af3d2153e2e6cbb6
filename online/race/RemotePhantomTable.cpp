/*
 * Plays back remote riders as phantoms, one slot per entry, from frame-stamped states received
 * over the network. Setup sizes the slots for a race, AddRider fills them, and StoreReceived
 * merges arriving batches into a slot's buffer. On each step UpdateAll has Evaluate pick or blend
 * a target for the frame, then ApplyState moves the displayed rider toward it through filters and
 * writes the rider's distances to his race results. Evaluate reads one of those distances back
 * when the buffer runs dry, so the two share the results record.
 */
#include "online/race/RemotePhantomTable.h"

#include <algorithm>
#include <cmath>

#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "online/race/NetRaceAccess.h"
#include "online/sync/StateCodec.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace ONLINE {

namespace {

// Natural frequency 0.75: w = 0.75 pi, internal step 0.035 / 0.75, no friction, full correction.
template <class Filter>
void SetUpFilter(Filter& filter) {
  filter.m_fOmega = 0.75f * 3.1415927f;
  filter.m_fStep = 0.035f / 0.75f;
  filter.m_fViscousFriction = 0.0f;
  filter.m_fCorrection = 1.0f;
}

// The cast holds because AddRider creates riders with m_Factory, whose CreateState makes a
// NetPhantomState. Null for a slot without a rider.
NetPhantomState* RiderState(const RemotePhantomTable::Slot& slot) {
  return slot.m_pRider != nullptr ? static_cast<NetPhantomState*>(slot.m_pRider->GetState()) : nullptr;
}

}  // namespace

void NetPhantomState::Reset() {
  Phantom::State::Reset();
  Frame = 0;
  Scalar = 0.0f;
}

void NetPhantomState::CaptureFrom(const CZL_BaseVehicle& vehicle) {
  Phantom::State::CaptureFrom(vehicle);
  // A vehicle without a physics component leaves Velocity as the base capture left it.
  if (const CZL_PhysicsComponent* body = vehicle.GetPhysicsComponent()) Velocity = body->m_reference.m_linearVelocity;
  // The vehicle supplies neither value, so the caller has to stamp frame and scalar after a
  // capture.
  Frame = 0;
  Scalar = 0.0f;
}

Phantom::State* NetPhantomStateFactory::CreateState() const { return MemNew<NetPhantomState>(); }

RemotePhantomTable::~RemotePhantomTable() { Clear(); }

void RemotePhantomTable::Setup(int entryCount, INetRaceOnlineAccess* race) {
  // Must come before m_pRace changes: Clear takes the old riders out of the race they were added
  // to.
  Clear();
  m_pRace = race;
  m_Slots.resize(static_cast<size_t>(std::clamp(entryCount, 0, kMaxSlots)));
  for (Slot& slot : m_Slots) {
    SetUpFilter(slot.m_PositionFilter);
    SetUpFilter(slot.m_ScalarFilter);
  }
}

bool RemotePhantomTable::AddRider(int index, KIV::uint64 id, KIV::uint8 ai, CVehicleCfg* configuration,
                                  CAbsVehicleResults* results, float initialDistance) {
  Slot* slot = GetSlot(index);
  if (slot == nullptr) return false;
  if (slot->m_pRider != nullptr) {
    // The race has to let go of the phantom before it is deleted, or it would keep a dangling
    // pointer.
    if (m_pRace != nullptr) m_pRace->RemovePhantom(slot->m_pRider);
    DeletePhantom(slot->m_pRider);
  }
  slot->m_pRider = CreatePhantom(configuration, m_Factory);
  // On failure the slot has a null rider, which the other methods skip.
  if (slot->m_pRider == nullptr) return false;
  slot->m_Id = id;
  slot->m_AI = ai;
  slot->m_pResults = results;
  slot->m_Buffer.assign(kBufferSize, NetPhantomState());
  for (NetPhantomState& state : slot->m_Buffer) state.Scalar = initialDistance;
  if (NetPhantomState* shown = RiderState(*slot)) shown->Scalar = initialDistance;
  slot->m_fLastScalar = initialDistance;
  slot->m_bEnabled = false;
  slot->m_pRider->IsEnabled = false;
  if (m_pRace != nullptr) m_pRace->AddPhantom(slot->m_pRider);
  return true;
}

// The table owns its phantoms, while the race only refers to them. When riders exist and m_pRace
// is set, that race must still be alive here, also when the destructor calls this.
void RemotePhantomTable::Clear() {
  for (Slot& slot : m_Slots) {
    if (slot.m_pRider == nullptr) continue;
    if (m_pRace != nullptr) m_pRace->RemovePhantom(slot.m_pRider);
    DeletePhantom(slot.m_pRider);
    slot.m_pRider = nullptr;
  }
  m_Slots.clear();
}

void RemotePhantomTable::ResetFilters(Slot& slot, const KIV::GVector3& position, float scalar) {
  slot.m_PositionFilter.Reset(position, KIV::GVector3{});
  slot.m_ScalarFilter.Reset(scalar, 0.0f);
  // Starting from the same scalar keeps the first rate in ApplyState from spiking: going from 0 to
  // 3000 within 0.02 s would give 150000 per second.
  slot.m_fLastScalar = scalar;
  slot.m_fScalarRate = 0.0f;
}

void RemotePhantomTable::PlaceOnGrid(float initialDistance) {
  for (int i = 0; i < GetSlotCount(); ++i) {
    Slot& slot = m_Slots[static_cast<size_t>(i)];
    NetPhantomState* shown = RiderState(slot);
    if (shown == nullptr) continue;
    KIV::GVector3 position;
    KIV::GQuaternion orientation{0.0f, 0.0f, 0.0f, 1.0f};
    if (m_pRace == nullptr || !m_pRace->GetGridPose(i, position, orientation)) {
      // Both values are set again, since a refused GetGridPose may have written to one of them.
      position = shown->Position;
      orientation = shown->Orientation;
    }
    shown->Position = position;
    shown->Orientation = orientation;
    shown->Scalar = initialDistance;
    KIV::uint32 frame = 0;
    for (NetPhantomState& state : slot.m_Buffer) {
      state.Position = position;
      state.Orientation = orientation;
      state.Velocity = KIV::GVector3{};
      // Frames count up from 0 because Evaluate and StoreReceived rely on a buffer ordered oldest
      // to newest.
      state.Frame = frame++;
      state.Scalar = initialDistance;
    }
    ResetFilters(slot, position, initialDistance);
  }
}

void RemotePhantomTable::Show(Slot& slot, bool shown) {
  if (slot.m_pRider != nullptr) slot.m_pRider->IsEnabled = shown;
}

void RemotePhantomTable::EnablePhantom(int index, bool on) {
  Slot* slot = GetSlot(index);
  if (slot == nullptr || slot->m_pRider == nullptr) return;
  slot->m_bEnabled = on;
  // During a respawn hide only the wish is recorded; UpdateAll shows the rider once the hide time
  // is used up.
  Show(*slot, on && slot->m_fHideMs <= 0.0f);
  if (!on) return;
  const CZL_SampledSpline* spline = m_pRace != nullptr ? m_pRace->GetMainSpline() : nullptr;
  const NetPhantomState* shown = RiderState(*slot);
  // Tracking starts from the displayed pose, so a grid placement has to come before enabling to
  // count here.
  if (spline != nullptr && shown != nullptr) slot->m_pRider->Init(spline, shown->Position, shown->Scalar);
}

void RemotePhantomTable::HideForRespawn(int index) {
  Slot* slot = GetSlot(index);
  if (slot == nullptr || slot->m_pRider == nullptr) return;
  // m_bEnabled stays untouched so that UpdateAll can restore it afterwards. A repeated call starts
  // the countdown again.
  slot->m_fHideMs = kHideForRespawnMs;
  Show(*slot, false);
}

bool RemotePhantomTable::GetPosition(int index, KIV::GVector3& out) const {
  out = KIV::GVector3{};
  const Slot* slot = GetSlot(index);
  const NetPhantomState* shown = slot != nullptr ? RiderState(*slot) : nullptr;
  if (shown == nullptr) return false;
  out = shown->Position;
  return true;
}

float RemotePhantomTable::RiderScalar(const Slot& slot) {
  const NetPhantomState* shown = RiderState(slot);
  return shown != nullptr ? shown->Scalar : 0.0f;
}

// Finds the pair of states around the frame and blends them. With frames 10, 20, 30 and frame 25,
// i becomes 1, state 10 is dropped, i becomes 0, and the blend runs from 20 to 30. At most one old
// state is dropped per call, so a longer backlog shrinks over several steps. False only for an
// empty buffer.
bool RemotePhantomTable::Evaluate(Slot& slot, KIV::uint32 frame, NetPhantomState& out) {
  std::vector<NetPhantomState>& buffer = slot.m_Buffer;
  if (buffer.empty()) return false;
  size_t i = buffer.size() - 1;
  for (size_t k = 0; k + 1 < buffer.size(); ++k) {
    if (frame < buffer[k + 1].Frame) {
      i = k;
      break;
    }
  }
  if (i > 0 && buffer.size() >= 2) {
    buffer.erase(buffer.begin());
    --i;
  }
  if (i + 1 >= buffer.size()) {
    // Nothing newer came: the newest pose is held where the race says the rider is.
    NetPhantomState& newest = buffer.back();
    // Moving the held state's frame forward makes a later blend start from now instead of from the
    // moment the data ran out.
    newest.Frame = frame;
    if (slot.m_pResults != nullptr) newest.Scalar = slot.m_pResults->fRealDistanceFromEnd;
    out = newest;
    return true;
  }
  const NetPhantomState& a = buffer[i];
  const NetPhantomState& b = buffer[i + 1];
  const float s = StateCodec::FrameFraction(frame, a.Frame, b.Frame);
  out = a;
  out.Position.x = a.Position.x + (b.Position.x - a.Position.x) * s;
  out.Position.y = a.Position.y + (b.Position.y - a.Position.y) * s;
  out.Position.z = a.Position.z + (b.Position.z - a.Position.z) * s;
  out.Orientation = StateCodec::BlendOrientations(a.Orientation, b.Orientation, s);
  out.Scalar = a.Scalar + (b.Scalar - a.Scalar) * s;
  out.Frame = frame;
  return true;
}

void RemotePhantomTable::ApplyState(Slot& slot, const NetPhantomState& state, float dt) {
  NetPhantomState* shown = RiderState(slot);
  if (shown == nullptr) return;
  shown->Position = slot.m_PositionFilter.Track(dt, state.Position);
  // Guards the division below; on a near-zero step the scalar and its rate stay as they were.
  // Otherwise a scalar going from 500 to 499 in 0.02 s gives a rate of -50 per second.
  if (dt >= 1e-7f) {
    const float rate = (state.Scalar - slot.m_fLastScalar) / dt;
    shown->Scalar = slot.m_ScalarFilter.Update(dt, state.Scalar, rate);
    slot.m_fLastScalar = state.Scalar;
    slot.m_fScalarRate = rate;
  }
  // Turns by a fixed fraction of the remaining difference per call, whatever dt is.
  shown->Orientation = StateCodec::BlendOrientations(shown->Orientation, state.Orientation, kOrientationBlend);
  if (slot.m_pRider->IsTracking()) slot.m_pRider->Update(shown->Position);
  // Once the rider has finished, his distances are no longer overwritten by playback.
  if (slot.m_pResults != nullptr && !slot.m_pResults->bFinish) {
    if (slot.m_pRider->IsTracking()) slot.m_pResults->fDistanceFromEnd = slot.m_pRider->GetDistanceToMark();
    slot.m_pResults->fRealDistanceFromEnd = shown->Scalar;
  }
}

void RemotePhantomTable::UpdateAll(KIV::uint32 frame, float dt) {
  for (Slot& slot : m_Slots) {
    if (slot.m_pRider == nullptr) continue;
    if (slot.m_pResults != nullptr && slot.m_pResults->bFinish) {
      slot.m_fFinishedTime += dt;
      // A finished rider keeps moving for kFinishedHold, then his pose freezes. The time starts
      // from zero again if bFinish is cleared.
      if (slot.m_fFinishedTime > kFinishedHold) continue;
    } else {
      slot.m_fFinishedTime = 0.0f;
    }
    NetPhantomState target;
    if (Evaluate(slot, frame, target)) ApplyState(slot, target, dt);
    if (slot.m_fHideMs > 0.0f) {
      // dt is in seconds and the countdown in milliseconds: a step of 0.02 takes off 20.
      slot.m_fHideMs -= dt * 1000.0f;
      if (slot.m_fHideMs <= 0.0f) {
        slot.m_fHideMs = 0.0f;
        Show(slot, slot.m_bEnabled);
      }
    }
  }
}

// Merges a batch, which must be ordered oldest first, since its front and back are read as its
// earliest and latest frames.
void RemotePhantomTable::StoreReceived(int index, const std::vector<NetPhantomState>& received, KIV::uint32 batchFrame) {
  Slot* slot = GetSlot(index);
  if (slot == nullptr || slot->m_pRider == nullptr || received.empty()) return;
  std::vector<NetPhantomState>& buffer = slot->m_Buffer;
  const size_t take = std::min<size_t>(received.size(), kBufferSize);
  // The batch starts at or past everything buffered, so nothing old is worth keeping and the
  // buffer is replaced.
  if (buffer.empty() || batchFrame >= buffer.back().Frame) {
    buffer.assign(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(take));
    return;
  }
  // A batch that only tells what is past already.
  if (batchFrame >= received.back().Frame) return;
  // Drops buffered states the batch covers, but keeps the first one at or after batchFrame to
  // blend from. With 10, 20, 30, 40 buffered, batchFrame 15 and received 20, 30, 40, it removes 40
  // and 30 and stops at 20, because 10 lies before 15.
  while (buffer.size() >= 2 && buffer.back().Frame >= received.front().Frame &&
         buffer[buffer.size() - 2].Frame >= batchFrame) {
    buffer.pop_back();
  }
  while (!buffer.empty() && buffer.size() + take > kBufferSize) buffer.pop_back();
  for (size_t k = 0; k < take && buffer.size() < kBufferSize; ++k) {
    // Only strictly newer frames are appended, which keeps the order and skips duplicates.
    if (buffer.empty() || received[k].Frame > buffer.back().Frame) buffer.push_back(received[k]);
  }
}

}  // namespace ONLINE
