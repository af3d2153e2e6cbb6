#pragma once
// The match-maker: the one object through which the online layer creates, finds, joins, starts,
// ends and leaves sessions. It owns the peer (the local end of the mesh), the lobby with its member
// list, and one task per operation kind; Update runs the tasks of the current state, takes the
// peer's events and checks the session. Every state change, error and member change goes to the
// owner's callback. The back-end parts (the session row, the voice device, the local identity) are
// the derived class's.
//
// What peers send is outside input: the lobby refuses malformed match-making messages, and a
// message of id 64 or more that no listener takes is refused here; each with a log line.
//
// Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/matchmaker/SessionPassword.h"
#include "net/BitStream.h"
#include "net/NetAttribute.h"
#include "net/lobby/ILobbyMatchMakerAccess.h"
#include "net/lobby/NetLobby.h"
#include "net/matchmaker/NetSessionOperation.h"
#include "net/mesh/Peer.h"
#include "net/voice/IVoiceMatchMakerAccess.h"
#include "online/Stopwatch.h"

class CZL_Profile;

namespace KIV {
class LogContext;
}

namespace NET {

class CNetMatchMakingCallback;
class CNetVoiceBase;
class INATAddressResolver;
class NetSession;
class NetSessionSearch;
class NetTimeTask;
class StatsWriteSet;

// The session id of a name (the 64-bit hash of its UTF-16 bytes, terminator included).
uint64_t SessionIdFromName(const char16_t* wideName);

class NetMatchMakerBase : public ILobbyMatchMakerAccess, public IVoiceMatchMakerAccess {
 public:
  enum EState : int32_t {
    kIdle = 0,
    kSearching = 1,
    kCreating = 2,
    kJoining = 3,
    kQuickJoinSearching = 4,
    kQuickJoinCreating = 5,
    kLobby = 6,
    kLobbyInGame = 7,
    kState8 = 8,
    kState9 = 9,
    kState10 = 10,
    kStarting = 11,
    kStartSent = 12,
    kInGame = 13,
    kEnding = 14,
    kEnded = 15,
    kLeaving = 16,
    kError = 17,
  };
  // The task objects, in the order the match-maker keeps them.
  enum ETask : int {
    kClockTask = 0,
    kGameTask,
    kStartTask,
    kSearchTask,
    kCreateTask,
    kEndTask,
    kLeaveTask,
    kJoinTask,
    kQuickJoinTask,
    kTaskCount
  };
  // The error codes reported to OnError and OnKicked.
  static constexpr uint32_t kErrorConnection = 0x8100002;
  static constexpr uint32_t kErrorSession = 0x8100003;
  static constexpr uint32_t kErrorCreate = 0x8100005;
  static constexpr uint32_t kErrorSearch = 0x8100006;
  static constexpr uint32_t kErrorMemberLost = 0x8100000;
  static constexpr uint32_t kErrorJoin = 0x8200000;
  static constexpr uint32_t kErrorNoSession = 0x8200001;
  static constexpr uint32_t kErrorKicked = 0x8200003;
  static constexpr size_t kMaxBanned = 50;
  static constexpr uint32_t kStreamBytes = 10240;
  static constexpr uint32_t kChannelCount = 5;
  static constexpr uint32_t kMaxNameChars = 64;

  NetMatchMakerBase();
  ~NetMatchMakerBase() override;
  NetMatchMakerBase(const NetMatchMakerBase&) = delete;
  NetMatchMakerBase& operator=(const NetMatchMakerBase&) = delete;

  void SetSessionIdFromName(const char16_t* wideName) { SetSessionId(SessionIdFromName(wideName)); }
  // The password of the session to create or join (a typed text, or its hash already made), and the
  // one a join from the session list answers with: all become the session id the host compares.
  void SetSessionPassword(const std::u16string& password) { SetSessionId(HashWideName(password.data(), password.size())); }
  void SetSessionPasswordHash(uint64_t hash) { SetSessionId(hash); }
  void SetJoinPassword(const std::u16string& password) { SetSessionPassword(password); }
  void SetSessionId(uint64_t id) { m_sessionId = id; }
  bool HasSessionId() const { return m_sessionId != 0; }
  void ClearSessionId() { m_sessionId = 0; }

  // 1 on success, -1 when the peer cannot be made or initialised.
  virtual int Init(CNetMatchMakingCallback* callback, int32_t reserved, int32_t protocolId);
  virtual void Shutdown();
  // 0 accepted, -1 refused (another profile is set already).
  virtual int SetLocalProfile(CZL_Profile* profile);
  virtual int LeaveNow();
  bool HasProfile() const { return m_profile != nullptr; }
  void ReportConnectionLost() override { RequestConnectionLost(13); }
  void ReportConnectionLostAlt() { RequestConnectionLost(25); }
  bool GetLocalMemberFlag() const { return m_lobby.Members().Local().RequestsPrivateSlot(); }
  bool IsSessionReady() const;

  // Pad the stream to a whole byte, then send; false when nothing was sent.
  bool SendToPlayerRecord(const CNetPlayerBase* player, BitStream& stream, uint32_t channel, uint32_t priority,
                          uint32_t sendMode);
  bool Broadcast(BitStream& stream, uint32_t channel, uint32_t priority, uint32_t sendMode);
  // Id 0: the first player of every active remote member. Muted players get nothing.
  bool SendToPlayer(uint64_t playerId, BitStream& stream, uint32_t channel, uint32_t priority, uint32_t sendMode);

  // The operations; each is ignored (logged) in a state that does not allow it or when its task
  // is missing.
  void Create(const CRN_NetSessionCreateFormat& createFormat);
  void Search(const CRN_NetSessionQueryFormat* queryFormat, int32_t wantedCount, CNetSearchCompleteCallback* receiver,
              NetHostComparator comparator = nullptr);
  void Join(const INetHost& host);
  void JoinByInvite(const uint8_t (&inviteRecord)[24]);
  void QuickJoinOrCreate(const CRN_NetSessionQueryFormat* queryFormat, NetHostComparator comparator,
                         const CRN_NetSessionCreateFormat* createFormat);
  void QuickJoinOrCreateDefaultOrder(const CRN_NetSessionQueryFormat* queryFormat,
                                     const CRN_NetSessionCreateFormat* createFormat) {
    QuickJoinOrCreate(queryFormat, nullptr, createFormat);
  }
  void QuickJoin(const CRN_NetSessionQueryFormat* queryFormat, NetHostComparator comparator);
  void CancelQuickJoin();
  void CancelSearch();
  virtual void Leave();
  void SetState8() { SetState(kState8); }
  void Start();
  void End();
  void SetJoinable(bool joinable);

  virtual void Update(float seconds);
  void BackToLobby();
  // The session clock: the host's clock as estimated here (a match-maker without a clock task answers
  // its own clock and is never synced).
  int64_t GetSyncedTime() const override;
  int64_t GetLocalTime() const;
  // Starts the synchronisation over; what was measured stays.
  void ResetClock();
  bool IsClockSynced() const;
  NetTimeTask* GetClock() const { return m_timeTask; }
  bool IsHost() const { return m_hosting; }
  int32_t GetState() const override { return m_state; }
  void CopyPlayers(std::vector<CNetPlayerBase*>& out) const;
  CNetPlayerBase* GetHostPlayer() const;
  CNetPlayerBase* GetLocalPlayer() { return &m_lobby.Members().Local().Player(); }
  const BitStream& GetLobbyData() const { return m_lobbyData; }
  void ClearLobbyData() { m_lobbyData.Reset(); }
  bool SendLobbyLoaded() { return m_lobby.SendLobbyLoaded(); }
  CNetPlayerBase* FindPlayer(uint64_t playerId) const { return m_lobby.Members().FindPlayer(playerId); }
  int GetMemberCount() const { return static_cast<int>(m_lobby.Members().Active().size()); }
  int GetRemoteMemberCount() const;
  void SetGameMode(int32_t mode) { m_gameMode = mode; }
  int32_t GetGameMode() const { return m_gameMode; }
  void ClearGameMode() { m_gameMode = -1; }
  uint32_t GetHostRouteCost() const;
  // Host only; false when refused. Reason 2 bans the player from joining again.
  bool Kick(uint64_t playerId, uint32_t reason);
  uint32_t GetBandwidthBudget(float seconds) const;
  void SetSessionAttribute(const char* name, const NetAttribute& attribute);
  void SetVoiceFlagA(bool on);
  void SetVoiceFlagB(bool on);
  void SetVoicePaused(bool paused);
  bool GetVoiceFlagA() const;
  bool GetVoiceFlagB() const;
  Peer* GetPeer() const { return m_peer.get(); }
  void SetPeerFeatureMask(uint32_t mask);
  const INetHost* GetQuickJoinCandidate() const;
  bool IsQuickJoinWaiting() const;
  bool IsQuickJoinAtCandidate() const { return QuickJoinAtStep(kQuickJoinCandidateStep); }
  bool IsQuickJoinAtCreate() const { return QuickJoinAtStep(kQuickJoinCreateStep); }
  void QuickJoinProceed();
  void SetLocalName(const char16_t* wideName);

  // ILobbyMatchMakerAccess: the lobby's calls.
  void SetState(int32_t state) override;
  bool IsHosting() const override { return m_hosting; }
  bool IsJoinable() const override { return m_joinable; }
  uint64_t GetSessionId() const override { return m_sessionId; }
  bool IsBanned(uint64_t playerId) const override { return m_banned.count(playerId) != 0; }
  void OnLobbyDataRequested(CNetPlayerBase& player, BitStream& stream) override;
  void OnMemberAdded(CNetPlayerBase& player) override;
  void OnMemberRemoved(CNetPlayerBase& player) override;
  void OnMemberReady(CNetPlayerBase& player) override;
  void OnMemberReadyFinal(CNetPlayerBase& player) override;
  void OnError(uint32_t code, uint32_t detail) override;
  // The owner's OnKicked, then the leave.
  void KickedOrFailed(uint32_t code, uint32_t detail) override;
  void JoinAccepted() override;
  void JoinFailed(uint32_t code, uint32_t detail) override;
  void LobbyDataReceived(const uint8_t* bytes, uint32_t count) override;
  void BeginStartTask() override;
  void BeginEndTask() override;
  void OnClockMessage(CNetPlayerBase& sender, const uint8_t* bytes, uint32_t count) override;
  void OnListenerMessage(uint8_t id, const uint8_t* bytes, uint32_t count, CNetPlayerBase& sender) override;

  // IVoiceMatchMakerAccess: the voice layer's calls.
  uint32_t GetCurrentBandwidth() const override { return GetBandwidthBudget(m_frameSeconds); }
  bool SendToAll(const BitStream& stream, uint32_t channel, uint32_t priority, uint32_t sendMode) override;
  bool SendToOne(BitStream& stream, const INetSessionMember& member) override;
  AbstractNetworkManager* GetTransport() override;

  // A task's failure: unless already in the error state (the session's 0x8100003/16 is reported
  // even then), the error state is entered and reported with OnError.
  void EnterErrorState(uint32_t code, uint32_t detail);
  // Session id 0, session reset, voice reset, ResetState.
  void CleanUp();
  // 0 when the peer started, -1 otherwise.
  int StartPeer();
  // A session begins: the voice layer's start hook, and voice active.
  void StartVoice();
  void SetHosting(bool hosting) { m_hosting = hosting; }
  virtual void ResetState();

  NetLobby& GetLobby() { return m_lobby; }
  const NetLobby& GetLobby() const { return m_lobby; }
  NetSession* GetSession() const { return m_session; }
  CNetVoiceBase* GetVoice() const { return m_voice; }
  CZL_Profile* GetProfile() const { return m_profile; }
  CNetMatchMakingCallback* GetCallback() const { return m_callback; }
  NetSessionOperation* GetTask(ETask kind) const { return m_tasks[kind].get(); }
  int32_t GetPreviousState() const { return m_previousState; }
  const std::set<uint64_t>& GetBanned() const { return m_banned; }
  const std::array<ChannelDescriptor, kChannelCount>& GetChannels() const { return m_channels; }
  BitStream& GetMessageStream() { return m_message; }
  BitStream& GetLobbyDataStream() { return m_lobbyData; }
  int32_t GetProtocolId() const { return m_protocolId; }

  static const KIV::LogContext& Log();

 protected:
  static constexpr uint32_t kQuickJoinCandidateStep = 6;
  static constexpr uint32_t kQuickJoinCreateStep = 9;

  // The derived class gives the back-end parts before Init.
  void SetSession(NetSession* session) { m_session = session; }
  void SetVoice(CNetVoiceBase* voice) { m_voice = voice; }
  void SetAddressResolver(INATAddressResolver* resolver) { m_resolver = resolver; }
  void ForgetProfile() { m_profile = nullptr; }

  // The task of a kind, made at Init; null leaves the operation out (it is then ignored).
  virtual std::unique_ptr<NetSessionOperation> CreateTask(ETask kind);
  // The service search the search and quick-join tasks own.
  virtual std::unique_ptr<NetSessionSearch> CreateSessionSearch();
  virtual void RunTasks(float seconds);
  virtual bool UsesPlatformStart() const { return false; }
  virtual void PlatformStart() {}
  virtual int InitPlatform() { return 0; }
  virtual void InitLocalPlayer() {}
  virtual void OnJoinableChanged(bool joinable) { (void)joinable; }
  virtual void OnCriticalSituation() {}
  virtual void TasksCreatedHook() {}
  virtual void TasksDestroyedHook() {}
  virtual void ShutdownHook() {}
  virtual bool SendKick(CNetClientBase& member, uint32_t reason) { return m_lobby.SendKick(member, reason); }
  void RunTask(ETask kind, float seconds);
  // Stops the peer; when that fails, resets it.
  void StopPeer();

 private:
  void RequestConnectionLost(uint8_t detail);
  void HandleConnectionLostRequest();
  bool StartTask(ETask kind, const NetTaskArguments& arguments, const char* operation);
  bool QuickJoinAtStep(uint32_t step) const;
  CNetClientBase* MemberOf(const CNetPlayerBase* player) const;
  bool InSession() const { return m_state >= kLobby && m_state <= kEnded; }
  // A new session's clock: everything measured forgotten.
  void RestartClockFully();

  CNetMatchMakingCallback* m_callback = nullptr;
  uint64_t m_sessionId = 0;
  NetSession* m_session = nullptr;
  CZL_Profile* m_profile = nullptr;
  CNetVoiceBase* m_voice = nullptr;
  int32_t m_state = kIdle;
  int32_t m_previousState = kIdle;
  bool m_hosting = false;
  bool m_joinable = false;
  std::set<uint64_t> m_banned;
  int32_t m_gameMode = -1;
  std::array<ChannelDescriptor, kChannelCount> m_channels{};
  int32_t m_reserved = 0;
  int32_t m_protocolId = 0;
  std::array<std::unique_ptr<NetSessionOperation>, kTaskCount> m_tasks;
  BitStream m_message;
  BitStream m_lobbyData;
  NetLobby m_lobby;
  bool m_connectionLostRequested = false;
  uint8_t m_connectionLostDetail = 13;
  float m_frameSeconds = 0.0f;
  Stopwatch m_clock;
  PeerOwnerCallbacks m_peerCallbacks;
  INATAddressResolver* m_resolver = nullptr;
  std::unique_ptr<Peer> m_peer;
  NetTimeTask* m_timeTask = nullptr;
};

}  // namespace NET
