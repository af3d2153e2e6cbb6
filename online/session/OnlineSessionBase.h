#pragma once
// ONLINE::OnlineSessionBase: one online match as the local player sees it, from the moment the
// match-maker created or joined a session until the player leaves it. It hosts the session modules,
// keeps every player's status and data record, runs the session states the game's session
// registers, and sends and handles the session messages (online/session/SessionMessages.h).
//
// The online manager owns it and forwards the match-maker's events (the On... reactions below); the
// game's session fills the operations marked "game's session". The host decides; a client follows.
//
// Notifications (IObject): codes 8, 9, 10, 11 and 12 carry a player id, sent with NotifyPointer as
// the address of a KIV::uint64 valid during the call; the others go with Notify (code, value).
//
// Messages come from other machines: a short or damaged message, a count past what follows or an
// unknown player is refused with a log line and a false answer, and the player list stays as it was.
//
// Main thread only.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/IObject.h"
#include "genericlib/modules/IModule.h"
#include "genericlib/modules/ModuleMap.h"
#include "gamedata/online/PlayerData.h"
#include "kiv/core/Types.h"
#include "online/MatchData.h"
#include "online/Stopwatch.h"
#include "online/session/MessageListener.h"
#include "online/session/SessionMessages.h"

namespace ONLINE {

class ISessionModule;
class IGameModeSessionModule;
class ISessionMatchMakerAccess;
class ISessionOwnerAccess;
class PlayerDataSessionModule;
class RTTModule;
class SessionDataSynchronizerSessionModule;
class VotingModule;
struct SessionPlayerEntry;

// Player status values.
enum PlayerStatus : KIV::int32 {
  kStatusLobby = 1,
  kStatusReady = 2,
  kStatusRacing = 3,
  kStatusSessionDefined = 4,
  kStatusGoingToRace = 5,
  kStatusBackInLobby = 6,
};

enum SessionNotification : int {
  kNoteClosed = 3,  // the manager drops the session; its listeners hear it before it goes
  kNotePlayerRemoved = 8,
  kNotePlayerLost = 9,
  kNotePlayerAdded = 10,
  kNotePlayerChanged = 11,
  kNotePlayerBackInLobby = 12,
  kNoteSession13 = 13,
  kNoteSession14 = 14,
  kNoteMatchData = 15,
  kNoteSessionData = 15,  // the host's synchronised values arrived (message 73)
  kNoteMatchMakerReset = 16,
  kNoteGoingToRace = 17,
  kNoteRaceStartConfirmed = 18,
  kNoteGameEnded = 23,
  kNoteAllAgainInLobbySpectator = 24,
  kNoteAllAgainInLobby = 25,
  kNoteSyncTaskFinished = 31,
  kNoteVoting = 32,
  kNoteChat = 36,
};

// Manager activity values the session sets.
enum SessionActivity : KIV::int32 {
  kActivityNone = 0,
  kActivityGoingToRace = 5,
  kActivityRaceStarting = 6,
};

// A synchronised confirmation the session keeps under its key and steps every frame.
class ISessionSyncTask {
 public:
  virtual ~ISessionSyncTask() = default;
  virtual KIV::uint32 GetKey() const = 0;
  // 2 and 3 end the task (it is destroyed).
  virtual int Update() = 0;
  virtual void OnPlayerLeft(KIV::uint64 id) = 0;
  virtual void OnPlayerRemoved(KIV::uint64 id) = 0;
  virtual bool OnSyncKick(const MsgSyncKick& message, KIV::uint64 sender) = 0;
  // The local peer has reached the point the task waits for.
  virtual void Confirm() = 0;
};

class OnlineSessionBase : public IModuleHandler, public IObject, public NET::MessageListenerT<unsigned int> {
 public:
  // The state the session starts with: none registered under it.
  static constexpr KIV::uint64 kNoStateId = 0x33ff64f132c2b49dull;
  static constexpr KIV::uint32 kMarkerNone = 1024;
  static constexpr KIV::uint32 kMarkerBackToLobby = 1025;
  static constexpr int kChatCapacity = 40;

  // A session state (lobby, pre-race, race of the online flow). Enter gets the session.
  class SessionState {
   public:
    static const ClassID s_ClassID;  // "OnlineSessionBase::SessionState"
    virtual ~SessionState() = default;
    const ClassID& GetClassID() const { return s_ClassID; }
    virtual CObjectId GetId() const = 0;
    virtual void Enter() {}
    virtual void Update(float seconds) { (void)seconds; }
    virtual void Leave() {}
    OnlineSessionBase* GetSession() const { return m_pSession; }
    void SetSession(OnlineSessionBase* session) { m_pSession = session; }

   private:
    OnlineSessionBase* m_pSession = nullptr;
  };

  struct ChatLine {
    KIV::uint64 m_SenderId = 0;
    KIV::uint32 m_Value = 0;
    std::u16string m_Text;
    std::u16string m_SenderName;
    KIV::uint32 m_Flags = 0;
  };

  explicit OnlineSessionBase(ISessionOwnerAccess* owner);
  ~OnlineSessionBase() override;
  OnlineSessionBase(const OnlineSessionBase&) = delete;
  OnlineSessionBase& operator=(const OnlineSessionBase&) = delete;

  // IModuleHandler
  IModule* FindModule(const ClassID& interfaceId) override;
  bool RemoveModule(IModule* module) override;
  bool RemoveModuleInterfaces(const ClassID& classId) override;
  // Enters the module under each of its interfaces (not IModule); false for null.
  virtual bool AddModule(IModule* module);
  template <class T>
  T* Find() {
    return dynamic_cast<T*>(FindModule(T::s_ClassID));
  }

  virtual const ClassID& GetClassID() const = 0;

  // Game's session operations: empty here.
  virtual void RaiseGameEnded() {}
  virtual void OnHostJoinResult() {}
  virtual void HostGameStep(KIV::uint32 matchTimeMs) { (void)matchTimeMs; }
  virtual void HandlePlayerLost(const SessionPlayerEntry* player) { (void)player; }
  virtual void HandlePlayerRemoved(const SessionPlayerEntry* player) { (void)player; }
  virtual void HandlePlayerAdded(const SessionPlayerEntry* player) { (void)player; }
  virtual void OnLobbyReset() {}
  virtual bool WantsSessionEnd() { return false; }
  virtual void OnWelcomeStreamRead() {}
  virtual void SendJoinDataRequest() {}
  virtual void SendShortStatsRequest() {}
  // The host's answer to a player's data request, after its id byte; false when it cannot be built.
  virtual bool FillPlayerDataReply(KIV::uint64 requester, NET::BitStream& stream) {
    (void)requester;
    (void)stream;
    return false;
  }
  virtual void OnJoinFinished() {}
  virtual void OnLobbyReached() {}
  virtual void OnReturnToLobby() {}
  virtual void OnRaceStarting() {}
  virtual void OnGameInitEnded() {}
  virtual void OnRaceRunning() {}
  virtual void OnRaceEnded() {}
  virtual void OnBeforeDrop() {}
  virtual void WriteJoinData(const SessionPlayerEntry* player, NET::BitStream& stream) {
    (void)player;
    (void)stream;
  }
  // False when the game's part of the welcome stream does not read back.
  virtual bool ReadJoinData(const NET::BitStream& stream) {
    (void)stream;
    return true;
  }
  virtual void OnBeforeGameInitEnd(KIV::int32 value) { (void)value; }
  virtual void OnLocalPlayerDataArrived() {}

  // When the match-maker state is 13: the local status 3 and the end-game request. {40, 0}.
  virtual KIV::int32 EndGame();
  virtual void Update(float seconds);

  // Player events from the match-maker (through the manager).
  virtual bool WriteJoinSnapshot(const SessionPlayerEntry* joining, NET::BitStream& stream);
  virtual void OnPlayerJoined(const SessionPlayerEntry* player);
  virtual void OnPlayerRemoved(const SessionPlayerEntry* player);
  virtual void OnPlayerLost(const SessionPlayerEntry* player);
  virtual void OnPlayerAdded(const SessionPlayerEntry* player);
  virtual void OnSessionNotice13();
  virtual void OnSessionNotice14();
  virtual void OnSessionNotice14Ex(KIV::int32 value);
  virtual void OnMatchMakerError(KIV::uint32 code, KIV::uint32 reason);
  virtual void SetLocalReadyToRace();
  virtual void OnRaceStartConfirmed();

  // Match-maker state changes.
  void OnMatchMakerJoined();
  void OnMatchMakerReset();
  void OnGameStarting();
  void OnGameStarted();
  void OnGameEnded();
  // After the match-maker reached the session by creating (host) or joining (client). False when a
  // client's welcome stream did not read back.
  bool OnJoinResult();
  void ApplyMatchResult(const MatchData* matchData);
  void ResetLobby();

  // Local player.
  void SetLocalStatus(KIV::int32 status);
  void SetReady(bool ready) { SetLocalStatus(ready ? kStatusReady : kStatusLobby); }
  KIV::int32 GetPlayerStatus(KIV::uint64 id) const;
  bool IsLocalSpectator() const;
  KIV::uint64 GetHostId() const;
  KIV::uint64 GetLocalPeerId() const;
  int GetPlayerCount() const;
  bool IsHost() const;
  ISessionMatchMakerAccess* GetMatchMaker() const;
  const SessionPlayerEntry* GetLocalEntry() const;
  bool IsLocalPlayerRegistered() const;
  int GetPlayerLobbyState(KIV::uint64 id) const;
  bool IsInLobby() const;
  bool IsEnding() const;

  // Sending.
  bool SendToPlayer(KIV::uint64 id, NET::BitStream& stream, int mode = kSessionSendMode);
  bool SendToAll(NET::BitStream& stream, int mode = kSessionSendMode);
  KIV::uint32 GetPlayerRoundTrip(KIV::uint64 id) const;
  bool BroadcastLocalPlayerData(bool raceData = false);
  bool BroadcastMatchData();
  bool SendMatchData(const SessionPlayerEntry* player);
  // Host only: the match data's element of that name := value; the owner updates its session
  // property, and with broadcast the players get the match data (notification 15). False when
  // nothing was set (a client, or no such element).
  bool SetMatchProperty(const char* name, KIV::uint32 value, bool broadcast);

  // Going to the race and back.
  void GoToRace();
  void ClientGoToRace();
  void LeaveAfterEnd();
  void SendAllAgainInLobby();
  void SendGameInitEnd();
  void CheckRaceStart();
  void CheckEnoughPlayers();

  // States, modules, tasks.
  bool RegisterState(SessionState* state);
  void RequestState(const CObjectId& id) { m_RequestedState = id; }
  SessionState* GetCurrentState() const { return m_pCurrentState; }
  bool AddGameModule(ISessionModule* module);
  ISessionSyncTask* FindSyncTask(KIV::uint32 key) const;
  // Takes the task (made with new; the session deletes it when it ends or with the session); false,
  // the task deleted, when its key is held already.
  bool AddSyncTask(ISessionSyncTask* task);
  // Confirms the task of the key; nothing when none is held.
  void ConfirmSyncTask(KIV::uint32 key);

  // Message handlers (registered at construction).
  bool OnPlayerStatusChanged(const MsgPlayerStatusChanged& message, KIV::uint64 sender);
  bool OnPlayerData(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnPlayerDataFull(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnMatchData(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnAllAgainInLobby(const MsgAllAgainInLobby& message, KIV::uint64 sender);
  bool OnGameInitEnd(const MsgGameInitEnd& message, KIV::uint64 sender);
  bool OnSessionEndRequest(KIV::uint64 sender);
  bool OnSyncKick(const MsgSyncKick& message, KIV::uint64 sender);
  bool OnChat(const MsgChat& message, KIV::uint64 sender);

  // Read-only views for callers and tests.
  MatchData& GetMatchData() { return m_MatchData; }
  const std::set<KIV::uint64>& GetArrivedData() const { return m_ArrivedData; }
  KIV::int32 GetRacePlayerCount() const { return m_RacePlayerCount; }
  KIV::uint32 GetLobbyMarker() const { return m_LobbyMarker; }
  bool IsStartPending() const { return m_StartPending != 0; }
  void SetStepPending(bool pending) { m_StepPending = pending ? 1 : 0; }
  void SetEnoughPlayersCheck(bool on) { m_CheckPlayers = on ? 1 : 0; }
  const std::vector<ChatLine>& GetChatLog() const { return m_ChatLog; }
  // The game modules in the order they were added.
  const std::vector<ISessionModule*>& GetGameModules() const { return m_GameModules; }
  PlayerDataSessionModule* GetPlayerDataModule() const { return m_pPlayerDataModule.get(); }
  RTTModule* GetRTTModule() const { return m_pRTTModule.get(); }
  VotingModule* GetVotingModule() const { return m_pVotingModule.get(); }
  SessionDataSynchronizerSessionModule* GetSynchronizerModule() const { return m_pSynchronizerModule.get(); }
  PlayerDataRef GetPlayerData(KIV::uint64 id) const;
  ISessionOwnerAccess* GetOwner() const { return m_pOwner; }
  // The session's error (code 40 is none); the owner stores it by its own rule.
  bool GetError(KIV::int32& code, KIV::int32& detail) const {
    code = m_ErrorCode;
    detail = m_ErrorDetail;
    return m_ErrorCode != 40;
  }
  void StoreError(KIV::int32 code, KIV::int32 detail) {
    m_ErrorCode = code;
    m_ErrorDetail = detail;
  }
  // The distinct modules of the map, in map order.
  void CollectModules(std::vector<ISessionModule*>& out) const;

 protected:
  // Player data in short form, or match data, after its id byte: false when it does not read.
  bool ReadPlayerDataMessage(const NET::BitStream& stream, KIV::uint64& id, bool& existed);
  bool WritePlayerDataMessage(KIV::uint8 id, const PlayerData& record, NET::BitStream& stream) const;
  enum class SnapshotResult { kEmpty, kRead, kRefused };
  SnapshotResult ReadJoinSnapshot();
  // Whether the welcome stream from its position holds a whole snapshot (position kept).
  bool CheckJoinSnapshot(const NET::BitStream& stream);
  void ApplyAllAgainInLobby(KIV::uint8 spectator);
  bool FromHost(KIV::uint64 sender, const char* message) const;
  // The player id of the record at the stream's position (position kept); false when it does not read.
  bool PeekPlayerDataKey(const NET::BitStream& stream, KIV::uint64& id) const;
  void NotifyPlayer(int code, KIV::uint64 id);
  void SetActivity(KIV::int32 activity);
  void SetError(KIV::int32 code, KIV::int32 detail);
  void StepSyncTasks();
  void SwitchState();
  // The current state leaves and the session has none.
  void LeaveState();
  bool AllPlayersBackOrReady() const;
  void ClearArrivedData() { m_ArrivedData.clear(); }
  void SetLobbyMarker(KIV::uint32 marker) { m_LobbyMarker = marker; }
  KIV::uint32 MatchMakerState() const;
  IGameModeSessionModule* GetGameModeModule();

 private:
  void RegisterMessages();

  std::set<KIV::uint64> m_ArrivedData;
  KIV::int32 m_RacePlayerCount = 0;
  MatchData m_MatchData;
  // Whether the match data came from the host since the match was applied.
  bool m_HostMatchDataTaken = false;
  ISessionOwnerAccess* m_pOwner;
  KIV::uint8 m_CheckPlayers = 1;
  std::map<KIV::uint32, std::unique_ptr<ISessionSyncTask>> m_SyncTasks;
  KIV::uint32 m_LobbyMarker = kMarkerNone;
  KIV::int32 m_ErrorCode = 40;
  KIV::int32 m_ErrorDetail = 0;
  Stopwatch m_Stopwatch;
  KIV::uint8 m_StepPending = 0;
  std::vector<ChatLine> m_ChatLog;
  KIV::uint8 m_StartPending = 0;
  std::vector<std::pair<CObjectId, SessionState*>> m_States;
  SessionState* m_pCurrentState = nullptr;
  CObjectId m_RequestedState;
  ModuleMap m_ModuleMap;
  std::vector<ISessionModule*> m_GameModules;
  std::unique_ptr<PlayerDataSessionModule> m_pPlayerDataModule;
  std::unique_ptr<RTTModule> m_pRTTModule;
  std::unique_ptr<VotingModule> m_pVotingModule;
  std::unique_ptr<SessionDataSynchronizerSessionModule> m_pSynchronizerModule;
};

}  // namespace ONLINE
