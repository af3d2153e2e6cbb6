#pragma once
// ONLINE::NetRaceMng: the in-race network manager every peer of an online race runs. It keeps the
// participant entries, follows the race's finish, lap, checkpoint and box events, exchanges grid,
// pause, box, lap, sector and result messages with the other peers so that every peer shows the
// same standings, closes results on the host when everybody finished, left or timed out, and feeds
// the synchroniser of the replicated riders.
//
// Messages come from other machines: a short message, an unknown participant or player, a record
// about a rider from a machine that neither rides him nor hosts, a lap or checkpoint past the race,
// a second result for a rider whose result was reported, times that are not finite, or host-only
// messages from a peer that does not host are refused with a log line ("/GAME/ONLINE/RACE") and
// change nothing.
//
// Notifications raised on the manager: 245 (peer ready), 246, 247, 249 (a participant reached the
// grid), 0 (the session is over). On the race: 232 (finish lap received), 236 and 238 (pre-finish
// timers), 237 (a participant was registered as finished), 250 and 251 (local pause, resume).
//
// Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "online/race/AIMigrationHelper.h"
#include "online/race/GameOnlineManagerBase.h"
#include "online/race/RemotePhantomTable.h"
#include "online/race/SynchronizationHelper.h"
#include "online/sync/PredictionWorld.h"
#include "online/sync/SyncOnlineAccess.h"

namespace ONLINE {

class NetRaceMng : public GameOnlineManagerBase, public SyncServices::ISyncOnlineAccess {
 public:
  // Codes of notifications.
  enum Notification : int {
    kNoteSessionOver = 0,
    kNoteRaceChanged = 228,
    kNoteExtraTimeEnded = 231,
    kNoteFinishLap = 232,
    kNoteShortPreFinish = 236,
    kNoteRegisteredFinished = 237,
    kNoteLongPreFinish = 238,
    kNoteRespawnStarted = 239,
    kNoteWaitingRespawn = 240,
    kNotePeerReady = 245,
    kNoteStartSyncBegun = 246,
    kNoteStartMoment = 247,
    kNoteOnGrid = 248,
    kNoteReachedGrid = 249,
    kNoteLocalPause = 250,
    kNoteLocalResume = 251,
  };

  // {lower bound, upper bound, value, direction, active}; -1 counts up from 0 to the upper bound.
  struct Timer {
    float m_fLower = 0.0f;
    float m_fUpper = 0.0f;
    float m_fValue = 0.0f;
    int m_Direction = -1;
    bool m_bActive = false;
    void Start() {
      m_fValue = m_fLower;
      m_bActive = true;
    }
    // True on the step that reaches the bound (the timer stops).
    bool Advance(float dt);
  };

  static constexpr float kLongPreFinish = 2.0f;
  static constexpr float kShortPreFinish = 0.2f;
  static constexpr float kClosingTime = 15.0f;
  static constexpr int kRespawnHideMs = 2000;

  NetRaceMng(OnlineManagerBase* onlineManager, INetRaceOnlineAccess* race);
  NetRaceMng(OnlineSessionBase* session, INetRaceOnlineAccess* race);
  ~NetRaceMng() override;

  // IObject: the race's and the session's notifications.
  void OnNotify(IObject* source, int code, int value) override;
  void OnNotifyPointer(IObject* source, int code, const void* value) override;

  bool IsSessionOver() const override { return m_Phase == kPhaseOver; }
  float GetDistanceFromEnd(int entry) const;
  bool GetParticipantPosition(int entry, KIV::GVector3& out) const;
  CAbsVehicleResults* GetParticipantData(int entry) const;

  void PauseLocal();
  void ResumeLocal();
  void SendExitBox(const NetParticipantKey& id);
  void SendEnterBox(const NetParticipantKey& id);

  void Update(float dt) override;
  void ApplyReceivedStates(float dt) override;
  void SendStates(float dt) override;

  void BeginStartSync(int value);
  // The agreed start moment came: the frame counter starts again and 247 is raised with the value.
  void OnStartMoment(int value);
  SynchronizationHelper& GetStartSync() { return m_StartSync; }
  bool AreResultsFinal() const { return m_bResultsFinal; }
  void ApplyRemoteResults();
  void BroadcastAllResults();
  void DeactivateAbsentParticipants() override;

  void Leave();
  void EnableAIMigration();
  // Every prediction copy takes its real bike's state again.
  void ResyncPredictionVehicles() { m_PredictionWorld.ResyncAll(); }
  PredictionWorld& GetPredictionWorld() { return m_PredictionWorld; }
  RemotePhantomTable& GetPhantoms() { return m_Phantoms; }
  AIMigrationHelper& GetAIMigration() { return m_AIMigration; }
  // The replicated object of an entry: a SyncVehicle when the race is run with real vehicles, a
  // SyncPhantom otherwise (bound to the real bike for the local player, to the entry's phantom slot
  // for the others).
  std::unique_ptr<Synchronizable> MakeReplicatedObject(const Entry& entry, bool realVehicles);
  // Tests of the synchroniser's traffic may replace the replicated objects by their own.
  using ObjectMaker = std::function<std::unique_ptr<Synchronizable>(const SynchronizableKey&, KIV::uint64 owner)>;
  static void SetObjectMakerForTests(ObjectMaker maker);
  void BroadcastLapCount();

  void OnRemoteEndLap(const CAbsRace::EndLapEventParams& params, int lap);
  void OnRemoteCheckpoint(const CAbsRace::CheckpointEventParams& params, int checkpoint);
  void OnParticipantLeft(KIV::uint64 playerId);
  void SetupParticipants(const CAbsRaceSettings& settings) override;
  void RegisterHandlers(const CAbsRaceSettings& settings) override;
  void ClearParticipants() override;

  // The race's events (subscribed by RegisterHandlers).
  void OnPreFinished(CAbsRace::VehicleEventParams& params);
  void OnExitPit(CAbsRace::VehicleEventParams& params);
  void OnEnterPit(CAbsRace::VehicleEventParams& params);
  void OnPostEndLap(CAbsRace::EndLapEventParams& params);
  void OnPassedCheckpoint(CAbsRace::CheckpointEventParams& params);
  void OnTimeExpired();
  void OnAllReadyToStart();

  Entry* FindParticipant(const NetParticipantKey& id) const;
  Entry* FindByVehicle(int vehicle) const;
  // The entry's replicated object belongs to the local player.
  bool IsOwnedLocally(const Entry& entry) const;
  // The player whose machine replicates the entry's rider now.
  KIV::uint64 OwnerOf(const Entry& entry) const;
  // Messages about riders are taken: after "Race/Online/AllReadyToStart", while the race counts
  // down, runs or is in the box.
  bool AcceptsMessages() const;
  const std::vector<Entry*>& GetFinished() const { return m_Finished; }
  bool IsFinished(const Entry* entry) const;
  const Timer& GetClosingTimer() const { return m_ClosingTimer; }

  // SyncServices::ISyncOnlineAccess (the synchroniser is bound to the manager).
  int GetSessionState() override;
  int GetParticipantCount() override;
  KIV::int32 GetFrameNumber() override { return m_Frame; }
  KIV::uint64 GetLocalPlayerId() override;
  bool IsTimedDestination(int entry) override;
  bool HasLocalStarted() override;
  int FindSenderEntry(KIV::uint64 sender) override;
  int GetHostEntryIndex() override { return m_HostEntry; }
  void OnHostFrame(KIV::uint32 hostFrame) override;
  bool IsKnownPlayer(KIV::uint64 player) override;
  bool GetDestinationPosition(int entry, KIV::GVector3& out) override;
  bool SendToParticipant(int entry, const NET::BitStream& stream, int deliveryMode) override;

  // Message handlers.
  bool OnGridMessage(KIV::uint64 sender);
  bool OnBeginMessage(KIV::uint64 sender);
  bool OnPauseMessage(KIV::uint64 sender);
  bool OnResumeMessage(KIV::uint64 sender);
  bool OnRespawnMessage(KIV::uint64 sender);
  bool OnSectorMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnLapMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnResultMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnAllResultsMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnFinishLapMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnOwnershipMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnEnterBoxMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnExitBoxMessage(const NET::BitStream& stream, KIV::uint64 sender);

 private:
  void RegisterFinished(Entry& entry);
  // A made-up result for a rider who left or never finished.
  void MakeUpResult(Entry& entry);
  // The finish of a rider whose result this peer reports.
  void ReportFinish(Entry& entry);
  void SendResult(const Entry& entry);
  void StoreResult(Entry& entry);
  void OnRaceStateChanged(int state);
  void OnLocalOnGrid();
  void SetHalted(Entry& entry, bool halted);
  // The session's host as it is now; true when it changed.
  bool RefreshHost();
  // On the host: every entry finished, results complete.
  void CheckResultsComplete();
  Entry* SenderEntry(KIV::uint64 sender, const char* message) const;
  bool FromHost(KIV::uint64 sender, const char* message) const;
  bool TakesRaceEvents() const;
  bool IsLocalSide(const Entry& entry) const { return entry.m_LocalPlayer || IsOwnedLocally(entry); }
  // The entry a received record is about: null for an unknown participant (refused with a log line)
  // and for one ridden here (ignored: `ignored` is set).
  Entry* RemoteEntry(const NetParticipantKey& key, KIV::uint64 sender, const char* message, bool& ignored) const;

  SynchronizationHelper m_StartSync;
  PredictionWorld m_PredictionWorld;
  RemotePhantomTable m_Phantoms;
  AIMigrationHelper m_AIMigration{*this};
  std::vector<Entry*> m_Finished;  // ordered by address
  bool m_bResultsFinal = false;
  bool m_bStartAccepted = false;
  bool m_bAllowVehicleCollision = true;
  bool m_bTimeAttackRace = false;
  int m_PhantomCount = 0;
  KIV::int32 m_Frame = 0;
  Timer m_LongPreFinish;
  Timer m_ShortPreFinish;
  Timer m_ClosingTimer;
  RegistryMethodHandler<NetRaceMng, CAbsRace::VehicleEventParams> m_PreFinishedHandler;
  RegistryMethodHandler<NetRaceMng, CAbsRace::VehicleEventParams> m_ExitPitHandler;
  RegistryMethodHandler<NetRaceMng, CAbsRace::VehicleEventParams> m_EnterPitHandler;
  RegistryMethodHandler<NetRaceMng, CAbsRace::EndLapEventParams> m_PostEndLapHandler;
  RegistryMethodHandler<NetRaceMng, CAbsRace::CheckpointEventParams> m_CheckpointHandler;
  RegistryMethodHandler<NetRaceMng, void> m_TimeExpiredHandler;
  RegistryMethodHandler<NetRaceMng, void> m_AllReadyHandler;
};

}  // namespace ONLINE
