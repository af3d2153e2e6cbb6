#pragma once
// ONLINE::RemotePhantomTable: the riders of other machines shown as phantoms in an online race that
// is not run with real vehicles. Each slot (indexed like the participant entries) keeps a short
// buffer of timed poses received for its rider, ordered by frame number; every frame the pose at
// the local frame is interpolated from it (the newest one held when the buffer runs out), smoothed
// by a spring filter on the position and one on the distance to the finish, and given to the
// phantom rider, whose distances then stand in the participant's results for standings and HUD.
//
// Slots without rider are skipped everywhere. Main thread only.
#include <vector>

#include "cameralib/SecondOrderFilter.h"
#include "challenges/Phantom.h"
#include "kiv/core/Types.h"

class CAbsVehicleResults;
class CVehicleCfg;
class CZL_SampledSpline;

namespace ONLINE {

class INetRaceOnlineAccess;

// One timed pose of a remote phantom: also its velocity, its frame number and its distance to the
// finish (the rider's "fRealDistanceFromEnd").
class NetPhantomState : public Phantom::State {
 public:
  void Reset() override;
  void CaptureFrom(const CZL_BaseVehicle& vehicle) override;

  KIV::GVector3 Velocity;
  KIV::uint32 Frame = 0;
  float Scalar = 0.0f;
};

class NetPhantomStateFactory : public PhantomStateFactory {
 public:
  Phantom::State* CreateState() const override;
};

class RemotePhantomTable {
 public:
  static constexpr int kMaxSlots = 12;
  static constexpr int kBufferSize = 8;
  static constexpr float kHideForRespawnMs = 2000.0f;
  static constexpr float kFinishedHold = 1.0f;  // s a finished rider still moves
  static constexpr float kOrientationBlend = 0.22f;

  struct Slot {
    KIV::uint64 m_Id = 0;
    KIV::uint8 m_AI = 0;
    std::vector<NetPhantomState> m_Buffer;  // ordered by frame number, at most kBufferSize
    CAbsVehicleResults* m_pResults = nullptr;
    Phantom* m_pRider = nullptr;  // owned
    bool m_bEnabled = false;
    float m_fHideMs = 0.0f;
    SecondOrderVectorFilter m_PositionFilter;
    SmorzerState m_ScalarFilter;
    float m_fLastScalar = 0.0f;
    float m_fScalarRate = 0.0f;
    float m_fFinishedTime = 0.0f;
  };

  RemotePhantomTable() = default;
  ~RemotePhantomTable();
  RemotePhantomTable(const RemotePhantomTable&) = delete;
  RemotePhantomTable& operator=(const RemotePhantomTable&) = delete;

  // One empty slot per participant entry; the race (may be null) takes the riders for display.
  void Setup(int entryCount, INetRaceOnlineAccess* race);
  // A phantom rider for the participant in the slot, with a buffer of kBufferSize poses at the race's
  // initial distance; false for a slot beyond the table or no rider made.
  bool AddRider(int slot, KIV::uint64 id, KIV::uint8 ai, CVehicleCfg* configuration, CAbsVehicleResults* results,
                float initialDistance);
  // Deletes the riders and empties the buffers.
  void Clear();

  // Every rider on its grid place (the race's "StartingGrid"), its buffer and filters there.
  void PlaceOnGrid(float initialDistance);
  void EnablePhantom(int slot, bool on);
  void HideForRespawn(int slot);
  // The rider's position; false (out zero) for a slot without rider.
  bool GetPosition(int slot, KIV::GVector3& out) const;

  // The frame's step of every rider at local frame f.
  void UpdateAll(KIV::uint32 frame, float dt);
  // Poses received from the rider's machine in a batch of frame h (ordered, frames increasing).
  void StoreReceived(int slot, const std::vector<NetPhantomState>& received, KIV::uint32 batchFrame);

  // The pose at frame f from the slot's buffer (dropping a state left behind); false for an empty
  // buffer.
  bool Evaluate(Slot& slot, KIV::uint32 frame, NetPhantomState& out);
  void ApplyState(Slot& slot, const NetPhantomState& state, float dt);

  int GetSlotCount() const { return static_cast<int>(m_Slots.size()); }
  Slot* GetSlot(int slot) { return slot >= 0 && slot < GetSlotCount() ? &m_Slots[static_cast<size_t>(slot)] : nullptr; }
  const Slot* GetSlot(int slot) const {
    return slot >= 0 && slot < GetSlotCount() ? &m_Slots[static_cast<size_t>(slot)] : nullptr;
  }
  // The slot's rider scalar (its distance to the finish) as the filters give it.
  static float RiderScalar(const Slot& slot);

 private:
  void Show(Slot& slot, bool shown);
  void ResetFilters(Slot& slot, const KIV::GVector3& position, float scalar);

  std::vector<Slot> m_Slots;
  NetPhantomStateFactory m_Factory;
  INetRaceOnlineAccess* m_pRace = nullptr;
};

}  // namespace ONLINE
