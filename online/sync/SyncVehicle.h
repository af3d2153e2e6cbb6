#pragma once
// SyncVehicle: a rider replicated with his real bike. The machine that owns him sends, a few times
// a second, the bike's full physics state, its inputs and four states predicted over the next half
// second (the prediction world's copy stepped ahead); the others put their copy of the bike in the
// received state, keep it riding on the received inputs, and move it to the pose predicted for
// their own frame. A respawn of the owner's bike reaches the others as an object message: the bike
// there is taken off the track for a second and respawned.
//
// A record is outside input: one cut short, with values that are not finite or out of range, or a
// physics state the bike refuses is refused as a whole with a log line ("/GAME/ONLINE/RACE"), the
// bike left as it was.
//
// Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "genericlib/IObject.h"
#include "genericlib/math/GMatrix.h"
#include "online/sync/PredictionWorld.h"
#include "online/sync/StateCodec.h"
#include "online/sync/Synchronizable.h"

class CZL_BaseVehicle;
class CZL_GraphicsInterpolator;
class CZL_PhysicsComponent;

class SyncVehicle : public Synchronizable, public IObject {
 public:
  static constexpr int kEstimatedSize = 205;
  static constexpr int kInputBytes = 14;
  static constexpr KIV::uint64 kRespawnCode = 1;
  static constexpr float kRespawnDelay = 1.0f;
  static constexpr int kPhysicsRespawnNote = 108;
  static constexpr KIV::uint16 kRemoteFlag = 0x2000;
  // The receiver keeps its own control bits (who drives the bike here) and remote flag.
  static constexpr KIV::uint16 kKeptFlags = 0x2003;

  // The participant's entry as the race's network manager sees it now.
  struct EntryState {
    bool m_bConnected = true;
    bool m_bHalted = false;
  };
  using EntryQuery = std::function<EntryState()>;
  // Sends an object message (142) to every other machine.
  using Broadcaster = std::function<bool(NET::BitStream&)>;

  SyncVehicle(const SynchronizableKey& key, KIV::uint64 owner, CZL_BaseVehicle* vehicle, PredictionWorld* world);
  ~SyncVehicle() override;

  void SetEntryQuery(EntryQuery query) { m_EntryQuery = std::move(query); }
  void SetBroadcaster(Broadcaster broadcaster) { m_Broadcaster = std::move(broadcaster); }

  // ---- Synchronizable ----
  void Update(KIV::int32 frame, float dt) override;
  void Apply(KIV::int32 frame, float dt) override;
  bool Write(NET::BitStream& stream, KIV::int32 frame) override;
  bool Read(const NET::BitStream& stream, KIV::int32 frame) override;
  void OnSent(int destination, const KIV::GVector3& destinationPosition) override;
  void SetOwner(KIV::uint64 owner) override;
  // A prediction copy for a rider that may be ridden here (a local human or an AI rider), and the
  // respawn message's listener.
  void Start() override;
  int EstimateSize() const override { return kEstimatedSize; }
  void OnSynchronizableMessage(const NET::SynchronizableMsgID& key, const KIV::uint8* payload, KIV::uint32 length,
                               KIV::uint64 sender) override;

  // ---- IObject: the physics bike's respawn ----
  void OnNotify(IObject* source, int code, int value) override;

  // Decodes the record kept by Read at local frame f; false (the bike as it was) when refused.
  bool DecodeRecord(KIV::uint32 frame);
  void OnRespawnMessage();

  int GetPredictionIndex() const { return m_PredictionIndex; }
  const PredictionBuffer& GetBuffer() const { return m_Buffer; }
  // 0 to 3: the last received states; 4 to 7: the last predicted.
  const PredictedState& GetState(int slot) const { return m_States[slot]; }
  int GetReceivedCount() const { return m_ReceivedCount; }
  bool HasPendingRecord() const { return m_bPending; }
  bool IsRespawning() const { return m_bRespawnDelay; }
  const CZL_GraphicsInterpolator* GetInterpolator() const { return m_pInterpolator.get(); }
  // The transform the bike is drawn at while the interpolator smooths a correction.
  const KIV::GMatrix& GetDrawnTransform() const { return m_DrawnTransform; }
  CZL_PhysicsComponent* GetPhysics() const { return m_pPhysics; }

  // The physics bike's inputs as the record's 14 bytes, and back.
  static void InputToRecord(const CZL_PhysicsComponent& physics, KIV::uint8 (&record)[kInputBytes]);
  static void RecordToInput(const KIV::uint8 (&record)[kInputBytes], CZL_PhysicsComponent& physics);

 private:
  class Filler : public IPredictionFiller {
   public:
    explicit Filler(SyncVehicle& owner) : m_Owner(owner) {}
    void Fill(const PredictionBuffer& buffer, const Physics::Vehicle& copy) override;

   private:
    SyncVehicle& m_Owner;
  };

  bool Refuse(const char* why);
  bool ApplyPredictedStates(const NET::BitStream& stream, KIV::uint32 frame);
  void WriteInputs(NET::BitStream& stream) const;
  bool ReadInputs(const NET::BitStream& stream, KIV::uint8 (&record)[kInputBytes]) const;
  float CurrentScalar() const;

  CZL_BaseVehicle* m_pVehicle = nullptr;
  CZL_PhysicsComponent* m_pPhysics = nullptr;
  PredictionWorld* m_pWorld = nullptr;
  int m_PredictionIndex = -1;
  std::unique_ptr<CZL_GraphicsInterpolator> m_pInterpolator;
  KIV::GMatrix m_DrawnTransform;
  PredictionBuffer m_Buffer;
  PredictedState m_States[8];
  int m_ReceivedCount = 0;
  KIV::uint32 m_LastPredictionFrame = 0;
  bool m_bPredicted = false;
  KIV::uint8 m_Input[kInputBytes] = {};
  bool m_bHasInput = false;
  bool m_bPending = false;
  KIV::uint32 m_PendingFrame = 0;
  std::vector<KIV::uint8> m_PendingBytes;
  KIV::uint32 m_PendingBits = 0;
  bool m_bRespawnDelay = false;
  float m_fRespawnTime = 0.0f;
  EntryQuery m_EntryQuery;
  Broadcaster m_Broadcaster;
};
