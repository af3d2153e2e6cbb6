#pragma once
// SyncPhantom: a rider replicated as a phantom (an online race without real vehicles). The machine
// that rides him predicts his bike over the next half second and sends the four poses with the
// distance to the finish each will have (straight-line distance from the first, added while the
// rider rides the wrong way, taken off otherwise); the others hand the poses to the remote phantom
// table, which moves the phantom through them.
//
// Poses are outside input: a record cut short, with states that are not finite or frames that do
// not rise, is refused with a log line and the table left as it was. Main thread only.
#include "online/sync/PredictionWorld.h"
#include "online/sync/StateCodec.h"
#include "online/sync/Synchronizable.h"

class CZL_BaseVehicle;

namespace ONLINE {
class RemotePhantomTable;
}

class SyncPhantom : public Synchronizable {
 public:
  static constexpr int kEstimatedSize = 400;
  static constexpr float kSendPeriod = 0.2f;

  // The local player's own phantom rides `vehicle` (its bike predicted in the world); another
  // rider's feeds the table's slot.
  SyncPhantom(const SynchronizableKey& key, KIV::uint64 owner, CZL_BaseVehicle* vehicle, PredictionWorld* world,
              ONLINE::RemotePhantomTable* table, int slot);

  bool Write(NET::BitStream& stream, KIV::int32 frame) override;
  bool Read(const NET::BitStream& stream, KIV::int32 frame) override;
  void OnSent(int destination, const KIV::GVector3& destinationPosition) override;
  void SetOwner(KIV::uint64 owner) override;
  void Start() override;
  int EstimateSize() const override { return kEstimatedSize; }

  int GetPredictionIndex() const { return m_PredictionIndex; }
  const PredictionBuffer& GetBuffer() const { return m_Buffer; }
  const PredictedState& GetPredicted(int i) const { return m_Predicted[i]; }

 private:
  class Filler : public IPredictionFiller {
   public:
    explicit Filler(SyncPhantom& owner) : m_Owner(owner) {}
    void Fill(const PredictionBuffer& buffer, const Physics::Vehicle& copy) override;

   private:
    SyncPhantom& m_Owner;
  };

  CZL_BaseVehicle* m_pVehicle = nullptr;
  PredictionWorld* m_pWorld = nullptr;
  ONLINE::RemotePhantomTable* m_pTable = nullptr;
  int m_Slot = -1;
  int m_PredictionIndex = -1;
  PredictionBuffer m_Buffer;
  PredictedState m_Received[PredictionBuffer::kCapacity];
  PredictedState m_Predicted[PredictionBuffer::kCapacity];
  float m_fBaseScalar = 0.0f;
  bool m_bRaised = false;
  KIV::uint32 m_LastPredictionFrame = 0;
  bool m_bPredicted = false;
};
