/*
 * Runs the life of a network session as a state machine: requests such as create, join or leave
 * fill a NetTaskArguments and start a task, and the tasks move m_state on. Update() is the
 * heartbeat: it steps the tasks that belong to the current state, then feeds the peer's events to
 * the lobby, updates voice and session, and last handles a requested connection loss. Init() must
 * have succeeded first, since it makes the peer and the tasks; without them the requests are
 * logged or ignored. The tasks, the lobby and the peer's callbacks all refer back to this object,
 * so it has to outlive them. The game hears of changes through m_callback, which may be null.
 */
#include "net/matchmaker/NetMatchMakerBase.h"

#include <algorithm>

#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "net/matchmaker/CNetMatchMakingCallback.h"
#include "net/matchmaker/NetCreateTask.h"
#include "net/matchmaker/NetEndTask.h"
#include "net/matchmaker/NetGameTask.h"
#include "net/matchmaker/NetJoinTask.h"
#include "net/matchmaker/NetLeaveTask.h"
#include "net/matchmaker/NetQuickJoinTask.h"
#include "net/matchmaker/NetSearchTask.h"
#include "net/matchmaker/NetStartTask.h"
#include "net/matchmaker/NetTimeTask.h"
#include "net/mesh/INATAddressResolver.h"
#include "net/session/CRN_SessionSearch.h"
#include "net/session/NetSession.h"
#include "net/transport/UGNetworkManager.h"
#include "net/voice/CNetVoiceBase.h"
#include "online/session/MessageListener.h"

namespace NET {
namespace {

// The cast gives the exact type that %llx expects, since uint64_t is a different type on some
// platforms.
unsigned long long MatchMakerId(uint64_t value) { return static_cast<unsigned long long>(value); }

// Priority, send mode, id, no-relay, kind of the five channels the peer is given.
constexpr uint32_t kMatchMakerChannelRows[NetMatchMakerBase::kChannelCount][5] = {
    {1, 0, 0, 1, 0}, {1, 2, 1, 0, 3}, {1, 0, 2, 0, 0}, {0, 1, 3, 0, 0}, {1, 2, 4, 0, 3}};
// Indices into the channel table above: Init() names both to the peer as its mesh channels, and
// SendToOne() sends on the first.
constexpr uint32_t kMatchMakerChannel = 1;
constexpr uint32_t kMatchMakerSecondMesh = 2;
constexpr uint32_t kMatchMakerPriority = 4;
constexpr uint32_t kMatchMakerSendMode = 4;
// Join task steps the connection-loss rule leaves alone (not yet connecting, or finishing).
bool JoinStepIgnoresLoss(uint32_t step) {
  return step == 0 || step == 1 || (step >= 12 && step <= 14) || step == NetSessionOperation::kStepIdle ||
         step == NetSessionOperation::kStepFailed;
}

// Indexed by ETask, so the order must follow the enum's.
const char* const kMatchMakerTaskNames[NetMatchMakerBase::kTaskCount] = {
    "clock", "game", "start", "search", "create", "end", "leave", "join", "quick-join"};

}  // namespace

// Hashes the name as UTF-16 bytes, low byte first whatever the machine's byte order, so that the
// same name gives the same id everywhere. A null name is replaced first, so the loop can read at
// least one unit. For u"A" the hashed bytes are 41 00 00 00.
uint64_t SessionIdFromName(const char16_t* wideName) {
  if (wideName == nullptr) wideName = u"";
  std::string bytes;
  for (const char16_t* at = wideName;; ++at) {
    bytes.push_back(static_cast<char>(*at & 0xFF));
    bytes.push_back(static_cast<char>(*at >> 8));
    // Tested after the unit is stored: the terminator is part of the hash, and leaving it out
    // would change the ids.
    if (*at == u'\0') break;
  }
  return KIV::Hash64(bytes.data(), bytes.size());
}

const KIV::LogContext& NetMatchMakerBase::Log() {
  static const KIV::LogContext log("/LIBS/NETWORK/MATCHMAKER");
  return log;
}

// The local clock starts here and not in Init(), so GetLocalTime() has a value even without a
// clock task.
NetMatchMakerBase::NetMatchMakerBase()
    : m_message(BitStream::BitStreamSized(kStreamBytes)), m_lobbyData(BitStream::BitStreamSized(kStreamBytes)) {
  for (uint32_t i = 0; i < kChannelCount; ++i) {
    const uint32_t* row = kMatchMakerChannelRows[i];
    m_channels[i] = {row[0], row[1], row[2], row[3], row[4]};
  }
  m_clock.Start();
}

// The peer is closed while the other members still exist, because its callbacks capture this
// object and reach into m_lobby.
NetMatchMakerBase::~NetMatchMakerBase() {
  if (m_peer != nullptr) {
    m_peer->Shutdown();
    m_peer.reset();
  }
}

// Makes the task for one slot of m_tasks, or null for an unknown kind; users of the slots
// therefore check for null. The search and the quick join each get a session search of their own,
// so one does not disturb the other's results.
std::unique_ptr<NetSessionOperation> NetMatchMakerBase::CreateTask(ETask kind) {
  switch (kind) {
    case kClockTask: return std::make_unique<NetTimeTask>(*this);
    case kGameTask: return std::make_unique<NetGameTask>(*this);
    case kStartTask: return std::make_unique<NetStartTask>(*this);
    case kSearchTask: return std::make_unique<NetSearchTask>(*this, CreateSessionSearch());
    case kCreateTask: return std::make_unique<NetCreateTask>(*this);
    case kEndTask: return std::make_unique<NetEndTask>(*this);
    case kLeaveTask: return std::make_unique<NetLeaveTask>(*this);
    case kJoinTask: return std::make_unique<NetJoinTask>(*this);
    case kQuickJoinTask: return std::make_unique<NetQuickJoinTask>(*this, CreateSessionSearch());
    default: return nullptr;
  }
}

std::unique_ptr<NetSessionSearch> NetMatchMakerBase::CreateSessionSearch() {
  return std::make_unique<CRN_SessionSearch>();
}

void NetMatchMakerBase::StartVoice() {
  if (m_voice == nullptr) return;
  m_voice->PlatformStart();
  m_voice->SetActive(true);
}

// Returns 1 on success and -1 when the peer cannot be initialised, in which case no tasks are
// made. Calling it again replaces the peer and the tasks.
int NetMatchMakerBase::Init(CNetMatchMakingCallback* callback, int32_t reserved, int32_t protocolId) {
  m_callback = callback;
  m_hosting = false;
  m_state = kIdle;
  m_reserved = reserved;
  m_protocolId = protocolId;
  m_lobby.Reset();
  InitPlatform();
  // Set again so that a change made to the state during InitPlatform() does not last.
  m_state = kIdle;
  if (m_voice != nullptr) m_voice->SetMatchMaker(this);
  if (m_peer != nullptr) {
    m_peer->Shutdown();
    m_peer.reset();
  }
  m_peer = std::make_unique<Peer>(0);
  // Whether a joining node is let in is the lobby's decision; the peer only carries the request
  // and the reply.
  m_peerCallbacks.acceptConnection = [this](uint64_t node, EConnectionResult result, const BitStream* request,
                                            BitStream* reply) {
    return m_lobby.OnJoinRequest(node, result, request, reply);
  };
  // Nodes the lobby does not know as members are not approved.
  m_peerCallbacks.approveNode = [this](uint64_t node) { return m_lobby.IsKnownMember(node); };
  PeerConfig config;
  config.m_channels = m_channels.data();
  config.m_channelCount = kChannelCount;
  config.m_protocol = static_cast<uint32_t>(protocolId);
  // The peer gets the address of the callbacks, which is why they are a member and not a local of
  // this method.
  config.m_owner = &m_peerCallbacks;
  config.m_meshChannel = static_cast<int32_t>(kMatchMakerChannel);
  config.m_secondMeshChannel = static_cast<int32_t>(kMatchMakerSecondMesh);
  if (!m_peer->Init(config)) {
    Log().Error("the match-maker's peer cannot be initialised: no session can be created or joined");
    m_peer->Shutdown();
    m_peer.reset();
    return -1;
  }
  m_peer->SetAddressResolver(m_resolver);
  // Attached only now that the peer is initialised, because the lobby takes a plain pointer to it.
  // Shutdown() detaches it again before the peer goes.
  m_lobby.Attach(m_peer.get(), m_session, m_voice, this);
  for (int kind = 0; kind < kTaskCount; ++kind) m_tasks[kind] = CreateTask(static_cast<ETask>(kind));
  // A second, non-owning view of the clock task. It is null when the slot is empty or holds
  // another type, and the time methods then fall back to m_clock.
  m_timeTask = dynamic_cast<NetTimeTask*>(m_tasks[kClockTask].get());
  int made = 0;
  for (const auto& task : m_tasks) made += task != nullptr ? 1 : 0;
  Log().Info("match-maker started: %d of %d session tasks, clock %s", made, int(kTaskCount),
             m_timeTask != nullptr ? "synchronised with the host" : "local");
  TasksCreatedHook();
  return 1;
}

// The callback is dropped first and m_state set directly, so the game gets no state change from
// here. The order matters further down: the lobby lets go of the peer before the peer is
// destroyed, and m_timeTask is cleared before the task it points to.
void NetMatchMakerBase::Shutdown() {
  m_callback = nullptr;
  m_hosting = false;
  m_state = kIdle;
  m_lobby.Reset();
  m_lobby.Attach(nullptr, m_session, m_voice, this);
  m_timeTask = nullptr;
  for (auto& task : m_tasks) task.reset();
  TasksDestroyedHook();
  if (m_peer != nullptr) {
    m_peer->Shutdown();
    m_peer.reset();
  }
  if (m_voice != nullptr) m_voice->SetMatchMaker(nullptr);
  ShutdownHook();
}

// The first profile is kept until LeaveNow() drops it. Passing the same one again returns 0
// without a second InitLocalPlayer(); a different one, or null while none is set, returns -1.
int NetMatchMakerBase::SetLocalProfile(CZL_Profile* profile) {
  if (m_profile == nullptr) {
    if (profile == nullptr) return -1;
    m_profile = profile;
    InitLocalPlayer();
    return 0;
  }
  return profile == m_profile ? 0 : -1;
}

// Closes everything in one call, without the leave task's steps and without OnStateChanged(). It
// also forgets the profile, so SetLocalProfile() can take another.
int NetMatchMakerBase::LeaveNow() {
  CleanUp();
  StopPeer();
  SetVoiceFlagA(false);
  m_profile = nullptr;
  m_state = kIdle;
  return 0;
}

bool NetMatchMakerBase::IsSessionReady() const { return m_session != nullptr && m_session->IsReady(); }

// The peer is reset only if Stop(0) returns 0; with another result it is left as it is.
void NetMatchMakerBase::StopPeer() {
  if (m_peer != nullptr && m_peer->Stop(0) == 0) m_peer->Reset();
}

// Leaves m_state at kIdle but does not report it. Callers that want the game to know call
// SetState(kIdle) afterwards, as Leave() and the kError case of RunTasks() do.
void NetMatchMakerBase::CleanUp() {
  m_sessionId = 0;
  if (m_session != nullptr) m_session->Reset();
  if (m_voice != nullptr) m_voice->ResetSession();
  ResetState();
}

void NetMatchMakerBase::ResetState() {
  m_hosting = false;
  m_state = kIdle;
  m_lobby.Reset();
  m_joinable = false;
  if (m_peer != nullptr) m_peer->Stop(0);
  // The leave task is left out because it calls CleanUp() from its own last step and then ends
  // itself. The clock is left out too; RestartClockFully() resets it when the next session is
  // created or joined.
  for (ETask kind : {kSearchTask, kGameTask, kCreateTask, kJoinTask, kStartTask, kEndTask, kQuickJoinTask}) {
    if (NetSessionOperation* task = m_tasks[kind].get()) {
      task->SetRunning(false);
      task->Reset();
    }
  }
}

// The node id and name come from the local member, so both must be set before the peer starts.
// Returns 0 or -1.
int NetMatchMakerBase::StartPeer() {
  if (m_peer == nullptr) return -1;
  CRN_NetClient& local = m_lobby.Members().Local();
  return m_peer->Start(Peer::kDefaultConnections, Peer::kDefaultPort, local.GetNodeId(), local.Player().GetName())
             ? 0
             : -1;
}

// The callback runs on every call, even when the state stays the same, and after m_state is set,
// so it can read the new one. The previous state moves only on a real change. Leaving from kLobby
// stores kLobby as previous; at the end CleanUp() has already set kIdle, so the closing
// SetState(kIdle) leaves it at kLobby.
void NetMatchMakerBase::SetState(int32_t state) {
  if (state != m_state) m_previousState = m_state;
  m_state = state;
  if (m_callback != nullptr) m_callback->OnStateChanged(state);
}

// An error state is reported once: while in kError further errors are dropped, except a session
// error with detail 16, which is reported again. The state lasts until the next RunTasks(), which
// cleans up and returns to kIdle.
void NetMatchMakerBase::EnterErrorState(uint32_t code, uint32_t detail) {
  if (m_state == kError && !(code == kErrorSession && detail == 16)) return;
  Log().Info("error %x/%u in state %d", code, detail, m_state);
  if (m_state != kError) m_previousState = m_state;
  m_state = kError;
  if (m_callback != nullptr) m_callback->OnError(code, detail);
}

// Finds the member a player record belongs to. The local player's record may have no owner set, so
// it is recognised by its address. Null in gives null out, so a failed FindPlayer() can be passed
// straight in.
CNetClientBase* NetMatchMakerBase::MemberOf(const CNetPlayerBase* player) const {
  if (player == nullptr) return nullptr;
  if (player->GetOwner() != nullptr) return player->GetOwner();
  const CNetPlayerBase* local = &m_lobby.Members().Local().Player();
  if (player == local) return const_cast<CRN_NetClient*>(&m_lobby.Members().Local());
  return nullptr;
}

bool NetMatchMakerBase::SendToPlayerRecord(const CNetPlayerBase* player, BitStream& stream, uint32_t channel,
                                           uint32_t priority, uint32_t sendMode) {
  const CNetClientBase* member = MemberOf(player);
  if (member == nullptr || m_peer == nullptr || m_peer->GetTransport() == nullptr) return false;
  stream.AlignWritePosition();
  return m_peer->GetTransport()->Send(member->GetNodeId(), stream, channel, priority, sendMode, 0);
}

bool NetMatchMakerBase::Broadcast(BitStream& stream, uint32_t channel, uint32_t priority, uint32_t sendMode) {
  if (m_peer == nullptr) return false;
  stream.AlignWritePosition();
  return m_peer->Broadcast(stream, channel, priority, sendMode);
}

// An id of 0 means all remote members. Muted players are skipped in both forms, but the result
// differs: for one id a muted or unknown player gives false, while in the loop a skipped member
// does not count as a failure, and with nobody to send to the result is true.
bool NetMatchMakerBase::SendToPlayer(uint64_t playerId, BitStream& stream, uint32_t channel, uint32_t priority,
                                     uint32_t sendMode) {
  const auto allowed = [](const CNetPlayerBase* player) {
    return player != nullptr && !player->IsMutedBySomebody() && !player->IsMuted();
  };
  if (playerId != 0) {
    const CNetPlayerBase* player = FindPlayer(playerId);
    return allowed(player) && SendToPlayerRecord(player, stream, channel, priority, sendMode);
  }
  bool sent = true;
  for (const CNetClientBase* member : m_lobby.Members().Active()) {
    if (member->IsLocal()) continue;
    // Each remote member is sent the message once, through its first player.
    const CNetPlayerBase* first = member->GetFirstPlayer();
    // The send stands before "&& sent" so that it still happens after an earlier one failed.
    if (allowed(first)) sent = SendToPlayerRecord(first, stream, channel, priority, sendMode) && sent;
  }
  return sent;
}

// Checks only that the task exists; whether the state allows the operation is up to the caller.
bool NetMatchMakerBase::StartTask(ETask kind, const NetTaskArguments& arguments, const char* operation) {
  NetSessionOperation* task = m_tasks[kind].get();
  if (task == nullptr) {
    Log().Warning("%s ignored: the match-maker has no %s task", operation, kMatchMakerTaskNames[kind]);
    return false;
  }
  task->Start(arguments);
  return true;
}

void NetMatchMakerBase::Create(const CRN_NetSessionCreateFormat& createFormat) {
  if (m_state != kIdle) {
    Log().Info("create ignored in state %d", m_state);
    return;
  }
  // Checked before anything is changed, otherwise m_hosting would stay set with no create running.
  if (m_tasks[kCreateTask] == nullptr) {
    Log().Warning("create ignored: the match-maker has no create task");
    return;
  }
  m_lobby.ResetSlots(true);
  m_hosting = true;
  if (m_peer != nullptr) m_peer->SetIsHost(true);
  RestartClockFully();
  m_gameMode = createFormat.m_gameMode;
  NetTaskArguments arguments;
  arguments.createFormat = &createFormat;
  StartTask(kCreateTask, arguments, "create");
}

void NetMatchMakerBase::Search(const CRN_NetSessionQueryFormat* queryFormat, int32_t wantedCount,
                               CNetSearchCompleteCallback* receiver, NetHostComparator comparator) {
  if (m_state != kIdle) {
    Log().Info("search ignored in state %d", m_state);
    return;
  }
  NetTaskArguments arguments;
  arguments.queryFormat = queryFormat;
  arguments.wantedCount = wantedCount;
  arguments.receiver = receiver;
  arguments.comparator = comparator;
  StartTask(kSearchTask, arguments, "search");
}

// Joins a host found by a search, only from kIdle.
void NetMatchMakerBase::Join(const INetHost& host) {
  if (m_state != kIdle) {
    Log().Info("join ignored in state %d", m_state);
    return;
  }
  CRN_NetClient& local = m_lobby.Members().Local();
  // Cleared because an earlier JoinByInvite() may have left both private slot marks set.
  local.SetPrivateSlot(false);
  local.SetPrivateSlotRequest(false);
  RestartClockFully();
  NetTaskArguments arguments;
  arguments.host = &host;
  StartTask(kJoinTask, arguments, "join");
}

void NetMatchMakerBase::JoinByInvite(const uint8_t (&inviteRecord)[24]) {
  if (m_state != kIdle) {
    Log().Info("join by invitation ignored in state %d", m_state);
    return;
  }
  // An invited player asks for a private slot.
  CRN_NetClient& local = m_lobby.Members().Local();
  local.SetPrivateSlot(true);
  local.SetPrivateSlotRequest(true);
  RestartClockFully();
  NetTaskArguments arguments;
  arguments.byInvite = true;
  // Copied into the arguments, so the task does not depend on the caller's buffer. The reference
  // to an array of 24 fixes the size at compile time.
  std::copy(std::begin(inviteRecord), std::end(inviteRecord), arguments.inviteRecord);
  StartTask(kJoinTask, arguments, "join by invitation");
}

void NetMatchMakerBase::QuickJoinOrCreate(const CRN_NetSessionQueryFormat* queryFormat, NetHostComparator comparator,
                                          const CRN_NetSessionCreateFormat* createFormat) {
  RestartClockFully();
  NetTaskArguments arguments;
  arguments.queryFormat = queryFormat;
  arguments.comparator = comparator;
  arguments.createFormat = createFormat;
  // Without a create format this is a plain quick join: it looks for a host but may not create a
  // session.
  arguments.createAllowed = createFormat != nullptr;
  StartTask(kQuickJoinTask, arguments, "quick join");
}

void NetMatchMakerBase::QuickJoin(const CRN_NetSessionQueryFormat* queryFormat, NetHostComparator comparator) {
  RestartClockFully();
  NetTaskArguments arguments;
  arguments.queryFormat = queryFormat;
  arguments.comparator = comparator;
  StartTask(kQuickJoinTask, arguments, "quick join");
}

void NetMatchMakerBase::CancelQuickJoin() {
  if (NetSessionOperation* task = m_tasks[kQuickJoinTask].get()) task->Cancel();
}

void NetMatchMakerBase::CancelSearch() {
  if (NetSessionOperation* task = m_tasks[kSearchTask].get()) task->Cancel();
}

// Forgets the session id and the bans even when the rest is skipped, so bans last for one session
// at most.
void NetMatchMakerBase::Leave() {
  m_sessionId = 0;
  m_banned.clear();
  // A leave under way is not started again, which would restart its time limit. In kError the next
  // RunTasks() cleans up anyway.
  if (m_state == kLeaving || m_state == kError) return;
  if (m_voice != nullptr) m_voice->ResetSession();
  NetSessionOperation* task = m_tasks[kLeaveTask].get();
  if (task == nullptr) {
    // Nothing can close the session in steps: it closes at once.
    Log().Warning("leave in state %d without a leave task: the session is closed at once", m_state);
    if (m_peer != nullptr) m_peer->DisconnectAll(true);
    CleanUp();
    SetState(kIdle);
    return;
  }
  // The task can still be running although the state is no longer kLeaving; it is stopped so that
  // it starts afresh.
  if (task->IsRunning()) {
    task->SetRunning(false);
    task->Reset();
  }
  NetTaskArguments arguments;
  // The task chooses its first step from this state. In kIdle there is nothing to close, so it
  // goes straight to its last step.
  arguments.stateAtLeave = m_state;
  task->Start(arguments);
}

void NetMatchMakerBase::Start() {
  if (UsesPlatformStart()) {
    PlatformStart();
    return;
  }
  // With mode 1, or without a session, a start is allowed from kLobby and kState8; with mode 0
  // only from kState10. Other modes are refused in every state.
  const int32_t mode = m_session != nullptr ? m_session->GetSessionMode() : 1;
  const bool allowed = mode == 1 ? (m_state == kLobby || m_state == kState8) : (mode == 0 && m_state == kState10);
  if (!allowed) {
    Log().Info("start ignored in state %d (session mode %d)", m_state, mode);
    return;
  }
  StartTask(kStartTask, NetTaskArguments(), "start");
}

void NetMatchMakerBase::End() {
  if (m_state != kInGame) {
    Log().Info("end ignored in state %d", m_state);
    return;
  }
  StartTask(kEndTask, NetTaskArguments(), "end");
}

// Only a host in a session can change this; other calls are ignored without a log line.
// ResetState() sets it back to false.
void NetMatchMakerBase::SetJoinable(bool joinable) {
  if (!m_hosting || !InSession()) return;
  m_joinable = joinable;
  OnJoinableChanged(joinable);
}

// An idle task is left alone, and one marked as failed gets Fail() instead of another Step(), so
// its failure is handled here and not where it was detected.
void NetMatchMakerBase::RunTask(ETask kind, float seconds) {
  NetSessionOperation* task = m_tasks[kind].get();
  if (task == nullptr) return;
  const uint32_t step = task->GetStep();
  if (step == NetSessionOperation::kStepIdle) return;
  if (step == NetSessionOperation::kStepFailed) {
    task->Fail();
  } else {
    task->Step(seconds);
  }
}

// The state is read once, so when a task changes it, the tasks of the new state first run in the
// next update. States without a case run no task.
void NetMatchMakerBase::RunTasks(float seconds) {
  switch (m_state) {
    case kSearching:
      RunTask(kSearchTask, seconds);
      break;
    case kCreating:
      RunTask(kCreateTask, seconds);
      break;
    case kJoining:
      RunTask(kJoinTask, seconds);
      break;
    case kQuickJoinSearching:
    // Only the quick join is stepped here; it drives the tasks it uses itself.
    case kQuickJoinCreating:
      RunTask(kQuickJoinTask, seconds);
      break;
    case kLobby:
    case kLobbyInGame:
    case kInGame:
    case kEnded:
      RunTask(kClockTask, seconds);
      RunTask(kGameTask, seconds);
      break;
    case kStarting:
    case kStartSent:
      // The start task goes first and the clock keeps running beside it, so synchronised time goes
      // on through the start.
      RunTask(kStartTask, seconds);
      RunTask(kClockTask, seconds);
      break;
    case kEnding:
      RunTask(kEndTask, seconds);
      RunTask(kClockTask, seconds);
      break;
    case kLeaving:
      RunTask(kLeaveTask, seconds);
      break;
    case kError:
      // The error state has lasted until this update, so the game could see it; now everything is
      // reset and kIdle is reported.
      CleanUp();
      SetState(kIdle);
      break;
    default:
      break;
  }
}

// The order matters: tasks act first, then the peer's events are handled, and a requested
// connection loss comes last, when nothing above is still using the peer.
void NetMatchMakerBase::Update(float seconds) {
  m_frameSeconds = seconds;
  RunTasks(seconds);
  // A range test on the enum: a state added between kLobby and kLeaving is included by its
  // position.
  if (m_state >= kLobby && m_state <= kLeaving && m_peer != nullptr) {
    for (CNetClientBase* member : m_lobby.Members().Active()) {
      if (member->IsLocal()) continue;
      const int32_t cost = m_peer->GetRouter().GetRouteCost(member->GetNodeId());
      // A negative cost becomes 0 before the cast; -1 would otherwise turn into 4294967295.
      member->SetRouteCost(static_cast<uint32_t>(std::max(cost, 0)));
    }
  }
  if (m_peer != nullptr) {
    PeerEventQueue events;
    m_peer->Update(events);
    for (const PeerEvent& event : events) {
      switch (event.m_kind) {
        case kPeerEventDisconnected:
          Log().Debug("node %016llx disconnected (reason %u) in state %d", MatchMakerId(event.m_node),
                      unsigned(event.m_value), m_state);
          m_lobby.HandleEvent(event);
          break;
        case kPeerEventJoinResult:
        case kPeerEventMessageReceived:
          m_lobby.HandleEvent(event);
          break;
        case kPeerEventCriticalSituation:
          OnCriticalSituation();
          break;
        case kPeerEventTransportFailure:
          // EnterErrorState() would drop the repeat anyway; the test also keeps the log from
          // filling while the state is kError.
          if (m_state != kError) {
            Log().Error("the peer's transport failed (code %u)", unsigned(event.m_value));
            EnterErrorState(kErrorCreate, 13);
          }
          break;
        default:
          break;
      }
    }
  }
  if (InSession() && m_voice != nullptr) m_voice->Update(seconds);
  if (m_session != nullptr && m_session->Update() != 0) {
    const uint32_t status = m_session->GetStatus();
    // Statuses 6 and 8 are not treated as failures. In kError only 16 still gets through, matching
    // EnterErrorState(). For example, status 5 in kInGame sets kError, keeps kInGame as previous
    // state and calls OnError(kErrorSession, 5); the same status in kError does nothing.
    if (status != 6 && status != 8 && !(m_state == kError && status != 16)) {
      Log().Error("the session failed (status %u)", status);
      if (m_state != kError) m_previousState = m_state;
      m_state = kError;
      if (m_callback != nullptr) m_callback->OnError(kErrorSession, status);
    }
  }
  HandleConnectionLostRequest();
}

// Only notes the request, so a caller inside a task or an event handler does not have the peer
// stopped under it. Of several requests in one update the last detail counts.
void NetMatchMakerBase::RequestConnectionLost(uint8_t detail) {
  m_connectionLostRequested = true;
  m_connectionLostDetail = detail;
}

// The flag is cleared first, so a request is handled once even if it is then ignored for lack of a
// profile or in kIdle.
void NetMatchMakerBase::HandleConnectionLostRequest() {
  if (!m_connectionLostRequested) return;
  m_connectionLostRequested = false;
  if (m_profile == nullptr || m_state == kIdle) return;
  const bool joining = m_state == kJoining || m_state == kQuickJoinSearching;
  NetSessionOperation* join = m_tasks[kJoinTask].get();
  // A join in the middle of connecting fails as a join, and its own failure handling takes over:
  // at step 5 it gets kErrorJoin with 15, while at step 13 the code goes on to the full leave
  // below.
  if (joining && join != nullptr && !JoinStepIgnoresLoss(join->GetStep())) {
    join->SetFailed(kErrorJoin, 15);
    return;
  }
  // Moves out of the joining state first, so the game is told of the loss in kLobby and the leave
  // starts from there.
  if (joining) SetState(kLobby);
  KickedOrFailed(kErrorConnection, m_connectionLostDetail);
  StopPeer();
}

void NetMatchMakerBase::BackToLobby() {
  for (CNetClientBase* member : m_lobby.Members().Active()) member->SetInGame(false);
  // Set separately, so the local member is covered whether or not it is in the active list.
  m_lobby.Members().Local().SetInGame(false);
  SetState(kLobby);
}

// Without a NetTimeTask the time is the milliseconds since this object was constructed.
int64_t NetMatchMakerBase::GetLocalTime() const {
  if (m_timeTask != nullptr) return m_timeTask->GetLocalTime();
  return static_cast<int64_t>(m_clock.ElapsedMilliseconds());
}

// Falls back to local time, so a caller that needs the host's time must ask IsClockSynced() as
// well; that is false without a time task.
int64_t NetMatchMakerBase::GetSyncedTime() const {
  return m_timeTask != nullptr ? m_timeTask->GetSyncedTime() : GetLocalTime();
}

bool NetMatchMakerBase::IsClockSynced() const { return m_timeTask != nullptr && m_timeTask->IsSynced(); }

void NetMatchMakerBase::ResetClock() {
  if (m_timeTask != nullptr) m_timeTask->Restart();
}

// Used when a new session begins. Unlike ResetClock(), it also resets a clock task that is not a
// NetTimeTask.
void NetMatchMakerBase::RestartClockFully() {
  if (m_timeTask != nullptr) {
    m_timeTask->FullReset();
  } else if (NetSessionOperation* clock = m_tasks[kClockTask].get()) {
    clock->Reset();
  }
}

// Appends to out without clearing it, and leaves out members that have no player yet.
void NetMatchMakerBase::CopyPlayers(std::vector<CNetPlayerBase*>& out) const {
  for (const CNetClientBase* member : m_lobby.Members().Active()) {
    if (CNetPlayerBase* first = member->GetFirstPlayer()) out.push_back(first);
  }
}

CNetPlayerBase* NetMatchMakerBase::GetHostPlayer() const {
  const CNetClientBase* host = m_lobby.GetHostMember();
  return host != nullptr ? host->GetFirstPlayer() : nullptr;
}

int NetMatchMakerBase::GetRemoteMemberCount() const {
  int count = 0;
  for (const CNetClientBase* member : m_lobby.Members().Active()) count += member->IsLocal() ? 0 : 1;
  return count;
}

// Returns 0 when no host is known, which looks the same as a route cost of 0.
uint32_t NetMatchMakerBase::GetHostRouteCost() const {
  const CNetClientBase* host = m_lobby.GetHostMember();
  return host != nullptr ? host->GetRouteCost() : 0;
}

// Only the host can kick, and not its own player. True means the kick was accepted, not that the
// message went out: a failed send is only logged, and a ban still applies.
bool NetMatchMakerBase::Kick(uint64_t playerId, uint32_t reason) {
  if (!m_hosting) {
    Log().Info("kick of %016llx refused: this machine does not host", MatchMakerId(playerId));
    return false;
  }
  CNetPlayerBase* player = FindPlayer(playerId);
  CNetClientBase* member = MemberOf(player);
  if (member == nullptr || member->IsLocal()) {
    Log().Info("kick of %016llx refused: %s", MatchMakerId(playerId), member == nullptr ? "no such member" : "the local player");
    return false;
  }
  if (!SendKick(*member, reason)) Log().Warning("kick of %016llx: the message could not be sent", MatchMakerId(playerId));
  // Reason 2 also bans the player id until Leave() clears the list.
  if (reason == 2) {
    // Makes room only for a new id. Banning a player who is already in a full list adds nothing,
    // so no other entry may be pushed out for it.
    if (m_banned.size() >= kMaxBanned && m_banned.count(playerId) == 0) m_banned.erase(m_banned.begin());
    m_banned.insert(playerId);
  }
  return true;
}

// What is left for the game after voice has taken its share; 0 without a transport.
uint32_t NetMatchMakerBase::GetBandwidthBudget(float seconds) const {
  const UGNetworkManager* transport = m_peer != nullptr ? m_peer->GetTransport() : nullptr;
  if (transport == nullptr) return 0;
  const uint32_t total = transport->TotalBandwidthFor(seconds);
  const uint32_t reserved = m_voice != nullptr ? m_voice->GetVoiceBudget() : 0;
  if (reserved == 0) return total;
  // With a total of 1000, a voice budget of 300 and 500 reserved, 700 is left. With a total of 200
  // the subtraction would wrap around, so the result is 0. Once voice reaches the reserved amount,
  // the transport's own free figure is used, with negatives raised to 0.
  if (reserved < transport->ReservedBandwidthFor(seconds)) return total > reserved ? total - reserved : 0;
  return static_cast<uint32_t>(std::max(transport->FreeBandwidthFor(seconds), 0));
}

void NetMatchMakerBase::SetSessionAttribute(const char* name, const NetAttribute& attribute) {
  if (m_session != nullptr && InSession() && name != nullptr) m_session->SetAttribute(name, attribute);
}

// Flag A is voice gate 0 and flag B gate 1. Without voice, setting does nothing and the getters
// return false.
void NetMatchMakerBase::SetVoiceFlagA(bool on) {
  if (m_voice != nullptr) m_voice->SetGate(0, on);
}

void NetMatchMakerBase::SetVoiceFlagB(bool on) {
  if (m_voice != nullptr) m_voice->SetGate(1, on);
}

void NetMatchMakerBase::SetVoicePaused(bool paused) {
  if (m_voice != nullptr) m_voice->Pause(paused);
}

bool NetMatchMakerBase::GetVoiceFlagA() const { return m_voice != nullptr && m_voice->GetGate(0); }

bool NetMatchMakerBase::GetVoiceFlagB() const { return m_voice != nullptr && m_voice->GetGate(1); }

void NetMatchMakerBase::SetPeerFeatureMask(uint32_t mask) {
  if (m_peer != nullptr) m_peer->SetFeatureMask(mask);
}

bool NetMatchMakerBase::QuickJoinAtStep(uint32_t step) const {
  const NetSessionOperation* task = m_tasks[kQuickJoinTask].get();
  return task != nullptr && task->IsRunning() && task->GetStep() == step;
}

const INetHost* NetMatchMakerBase::GetQuickJoinCandidate() const {
  const NetSessionOperation* task = m_tasks[kQuickJoinTask].get();
  // The task is used without a null test, so IsQuickJoinAtCandidate() may be true only when the
  // task exists.
  return IsQuickJoinAtCandidate() ? task->GetCandidate() : nullptr;
}

bool NetMatchMakerBase::IsQuickJoinWaiting() const {
  const NetSessionOperation* task = m_tasks[kQuickJoinTask].get();
  return task != nullptr && task->IsRunning() && task->IsWaiting();
}

void NetMatchMakerBase::QuickJoinProceed() {
  if (NetSessionOperation* task = m_tasks[kQuickJoinTask].get()) task->Proceed();
}

// A null name becomes an empty one. The limit counts UTF-16 units, and a shorter name passes
// unchanged.
void NetMatchMakerBase::SetLocalName(const char16_t* wideName) {
  std::u16string_view name = wideName != nullptr ? std::u16string_view(wideName) : std::u16string_view();
  GetLocalPlayer()->SetName(name.substr(0, kMaxNameChars));
}

// This and the following On... methods pass the lobby's events to the game; the callback is null
// after Shutdown().
void NetMatchMakerBase::OnLobbyDataRequested(CNetPlayerBase& player, BitStream& stream) {
  if (m_callback != nullptr) m_callback->OnLobbyDataRequested(player, stream);
}

void NetMatchMakerBase::OnMemberAdded(CNetPlayerBase& player) {
  if (m_callback != nullptr) m_callback->OnMemberAdded(player);
}

void NetMatchMakerBase::OnMemberRemoved(CNetPlayerBase& player) {
  if (m_callback != nullptr) m_callback->OnMemberRemoved(player);
}

void NetMatchMakerBase::OnMemberReady(CNetPlayerBase& player) {
  if (m_callback != nullptr) m_callback->OnMemberReady(player);
}

void NetMatchMakerBase::OnMemberReadyFinal(CNetPlayerBase& player) {
  if (m_callback != nullptr) m_callback->OnMemberReadyFinal(player);
}

// Only reports. Unlike EnterErrorState() it leaves m_state alone and filters no repeats.
void NetMatchMakerBase::OnError(uint32_t code, uint32_t detail) {
  if (m_callback != nullptr) m_callback->OnError(code, detail);
}

// The callback comes before Leave(), so the game still sees the state it was in when the
// connection ended.
void NetMatchMakerBase::KickedOrFailed(uint32_t code, uint32_t detail) {
  if (m_callback != nullptr) m_callback->OnKicked(code, detail);
  Leave();
}

// An answer that arrives after the join has ended is dropped; the same holds for JoinFailed() and
// LobbyDataReceived().
void NetMatchMakerBase::JoinAccepted() {
  NetSessionOperation* join = m_tasks[kJoinTask].get();
  if (join != nullptr && join->IsRunning()) join->OnJoinAccepted();
}

void NetMatchMakerBase::JoinFailed(uint32_t code, uint32_t detail) {
  NetSessionOperation* join = m_tasks[kJoinTask].get();
  if (join != nullptr && join->IsRunning()) join->SetFailed(code, static_cast<int32_t>(detail));
}

void NetMatchMakerBase::LobbyDataReceived(const uint8_t* bytes, uint32_t count) {
  NetSessionOperation* join = m_tasks[kJoinTask].get();
  if (join != nullptr && join->IsRunning()) {
    join->OnLobbyData(bytes, count);
  } else {
    Log().Info("lobby data of %u bytes dropped: no join is running", count);
  }
}

// Skips the state, session mode and platform checks of Start(); BeginEndTask() likewise skips the
// kInGame check of End().
void NetMatchMakerBase::BeginStartTask() { StartTask(kStartTask, NetTaskArguments(), "start"); }

void NetMatchMakerBase::BeginEndTask() { StartTask(kEndTask, NetTaskArguments(), "end"); }

void NetMatchMakerBase::OnClockMessage(CNetPlayerBase& sender, const uint8_t* bytes, uint32_t count) {
  if (NetSessionOperation* clock = m_tasks[kClockTask].get()) clock->OnClockMessage(sender, bytes, count);
}

void NetMatchMakerBase::OnListenerMessage(uint8_t id, const uint8_t* bytes, uint32_t count, CNetPlayerBase& sender) {
  MessageListenerTable* table = GetMessageListenerTable();
  // A message without a table or without a listener is logged and dropped; the session goes on.
  if (table == nullptr || !table->Dispatch(id, bytes, count, sender.GetPlayerId())) {
    Log().Info("message %u of %u bytes from player %016llx refused: no listener takes it", unsigned(id), count,
               MatchMakerId(sender.GetPlayerId()));
  }
}

// The stream is const here, so it goes out as it stands, without the AlignWritePosition() that
// Broadcast() does.
bool NetMatchMakerBase::SendToAll(const BitStream& stream, uint32_t channel, uint32_t priority, uint32_t sendMode) {
  return m_peer != nullptr && m_peer->Broadcast(stream, channel, priority, sendMode);
}

// Uses the fixed channel, priority and send mode, and does not look at muting as SendToPlayer()
// does.
bool NetMatchMakerBase::SendToOne(BitStream& stream, const INetSessionMember& member) {
  if (m_peer == nullptr || m_peer->GetTransport() == nullptr) return false;
  stream.AlignWritePosition();
  return m_peer->GetTransport()->Send(member.GetNodeId(), stream, kMatchMakerChannel, kMatchMakerPriority, kMatchMakerSendMode, 0);
}

// Null while there is no peer, so callers have to test it.
AbstractNetworkManager* NetMatchMakerBase::GetTransport() {
  return m_peer != nullptr ? m_peer->GetTransport() : nullptr;
}

}  // namespace NET
