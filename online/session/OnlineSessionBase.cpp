/*
 * Keeps one match's session in step between the match-maker, the network and the session's
 * modules. Match-maker events and incoming messages change the match data, the player records and
 * the set of arrived players, then pass the news to modules, listeners and hooks such as
 * OnRaceStarting. On the way to a race the host sets m_StartPending, gathers race data in
 * OnPlayerDataFull and lets CheckRaceStart send the start once the riders are in. The way back
 * hangs on m_LobbyMarker, which Update on the host reads until the players have returned. State
 * switches and sync tasks advance only in Update, so it has to be called regularly.
 */
#include "online/session/OnlineSessionBase.h"

#include <algorithm>

#include "kiv/core/LogContext.h"
#include "online/session/ISessionModule.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/session/RTTModule.h"
#include "online/session/SessionDataSynchronizerSessionModule.h"
#include "online/session/VotingModule.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "online/session/SessionOwnerAccess.h"

namespace ONLINE {

namespace {

// The context is built on the first call and shared by the functions below, so no log object
// depends on static initialisation order.
const KIV::LogContext& SessionLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  return log;
}

// The log calls are variadic and print ids with %016llx, so the argument must have exactly this
// type, whatever type KIV::uint64 is.
unsigned long long Hex(KIV::uint64 id) { return static_cast<unsigned long long>(id); }

// The match-maker's entries carry names of any length; the record holds 31 units.
void CopyName(PlayerData& record, const std::u16string& name) {
  // The shorter length wins: a name of 40 units is cut to 31, one of 5 is copied whole.
  const int length = std::min<int>(static_cast<int>(name.size()), PlayerData::NameText::MaxLength());
  record.Name.Assign(name.c_str(), length);
}

}  // namespace

// The null second argument gives this class id no parent.
const ClassID OnlineSessionBase::SessionState::s_ClassID("OnlineSessionBase::SessionState", nullptr);

// Messages are registered before the four core modules are built. Each module gets the session
// pointer while the session is still under construction, so module constructors can't rely on
// anything a derived class adds.
OnlineSessionBase::OnlineSessionBase(ISessionOwnerAccess* owner)
    : m_pOwner(owner), m_RequestedState(CObjectId::FromUInt64(kNoStateId)) {
  m_Stopwatch.Start();
  // OnChat removes the oldest line once kChatCapacity is reached, so its pushes stay within this
  // reservation.
  m_ChatLog.reserve(kChatCapacity);
  m_GameModules.reserve(8);
  RegisterMessages();
  m_pPlayerDataModule = std::make_unique<PlayerDataSessionModule>(this);
  m_pRTTModule = std::make_unique<RTTModule>(this);
  m_pVotingModule = std::make_unique<VotingModule>(this);
  m_pSynchronizerModule = std::make_unique<SessionDataSynchronizerSessionModule>(this);
  AddModule(m_pPlayerDataModule.get());
  AddModule(m_pRTTModule.get());
  AddModule(m_pVotingModule.get());
  AddModule(m_pSynchronizerModule.get());
}

// Takes the session down in a fixed order: sync tasks, current state, then the core modules in the
// reverse order of their construction. The plain containers go last, because the steps before may
// still use them.
OnlineSessionBase::~OnlineSessionBase() {
  m_SyncTasks.clear();
  LeaveState();
  // The modules' destructors ask this handler to let go of them: the map is still whole then.
  m_pSynchronizerModule.reset();
  // Resetting a unique_ptr runs the module's destructor at this point; leaving it to member
  // destruction would tie the order to the declarations in the header.
  m_pVotingModule.reset();
  m_pRTTModule.reset();
  m_pPlayerDataModule.reset();
  // What is still in the map is not owned here and may outlive the session, so its back pointer is
  // cut.
  for (const auto& entry : m_ModuleMap.GetMap()) entry.value->handler = nullptr;
  m_GameModules.clear();
  m_States.clear();
  m_ChatLog.clear();
  m_ArrivedData.clear();
}

// Binds message ids to handlers. An executor with a message type hands the handler a message
// object that has been read; one without hands over the raw stream, or just the sender, and the
// handler reads the record itself.
void OnlineSessionBase::RegisterMessages() {
  using Exec = NET::MsgExecutor<OnlineSessionBase>;
  // kMsgPlayerData and kMsgPlayerRaceData carry the same record. The id alone decides whether it
  // is a plain update or, through OnPlayerDataFull, also counts the player as arrived for the
  // race.
  RegisterMessage(kMsgPlayerData, new Exec(this, &OnlineSessionBase::OnPlayerData));
  RegisterMessage(kMsgPlayerRaceData, new Exec(this, &OnlineSessionBase::OnPlayerDataFull));
  RegisterMessage(kMsgPlayerStatusChanged, new NET::CastMsgExecutor<OnlineSessionBase, MsgPlayerStatusChanged>(
                                               this, &OnlineSessionBase::OnPlayerStatusChanged));
  RegisterMessage(kMsgGameInitEnd,
                  new NET::CastMsgExecutor<OnlineSessionBase, MsgGameInitEnd>(this, &OnlineSessionBase::OnGameInitEnd));
  RegisterMessage(kMsgAllAgainInLobby, new NET::CastMsgExecutor<OnlineSessionBase, MsgAllAgainInLobby>(
                                           this, &OnlineSessionBase::OnAllAgainInLobby));
  RegisterMessage(kMsgMatchData, new Exec(this, &OnlineSessionBase::OnMatchData));
  RegisterMessage(kMsgSessionEndRequest, new Exec(this, &OnlineSessionBase::OnSessionEndRequest));
  RegisterMessage(kMsgSyncKick,
                  new NET::CastMsgExecutor<OnlineSessionBase, MsgSyncKick>(this, &OnlineSessionBase::OnSyncKick));
  RegisterMessage(kMsgChat, new NET::MsgExecutor<OnlineSessionBase, MsgChat>(this, &OnlineSessionBase::OnChat));
}

// ---------------------------------------------------------------------------------------------------
// Modules

IModule* OnlineSessionBase::FindModule(const ClassID& interfaceId) { return m_ModuleMap.Find(interfaceId); }

// Takes the module out of the map and, once no interface entry refers to it any more, out of
// m_GameModules too. The list is searched even when the map removed nothing. The module itself is
// not destroyed.
bool OnlineSessionBase::RemoveModule(IModule* module) {
  const bool removed = m_ModuleMap.RemoveModule(module);
  bool stillHeld = false;
  for (const auto& entry : m_ModuleMap.GetMap()) stillHeld = stillHeld || entry.value == module;
  // A module can stand under several interfaces; while one entry is left it remains a game module.
  if (!stillHeld) {
    m_GameModules.erase(std::remove(m_GameModules.begin(), m_GameModules.end(), module), m_GameModules.end());
  }
  return removed;
}

// Works on the map alone: m_GameModules keeps its entries, unlike in RemoveModule.
bool OnlineSessionBase::RemoveModuleInterfaces(const ClassID& classId) { return m_ModuleMap.RemoveByInterfaces(classId); }

// Connects a module to the session without taking ownership. The handler and session pointers are
// set only after the map has accepted it, so a refused module keeps the ones it had.
bool OnlineSessionBase::AddModule(IModule* module) {
  if (module == nullptr || !m_ModuleMap.AddByInterfaces(module)) return false;
  module->handler = this;
  if (auto* sessionModule = dynamic_cast<ISessionModule*>(module)) sessionModule->SetSession(this);
  return true;
}

// The list takes a module once, even if it is added again and the map accepts it.
bool OnlineSessionBase::AddGameModule(ISessionModule* module) {
  if (module == nullptr || !AddModule(module)) return false;
  if (std::find(m_GameModules.begin(), m_GameModules.end(), module) == m_GameModules.end()) {
    m_GameModules.push_back(module);
  }
  return true;
}

// Fills a separate list that the callers walk, so a module that adds or removes others in its
// callback does not disturb the loop. A module removed in the middle of a round is still called in
// that round and must stay alive until it ends.
void OnlineSessionBase::CollectModules(std::vector<ISessionModule*>& out) const {
  // A module stands in the map once per interface; it hears each event once.
  for (const auto& entry : m_ModuleMap.GetMap()) {
    // Entries that are not session modules yield null here and are left out.
    auto* module = dynamic_cast<ISessionModule*>(entry.value);
    if (module != nullptr && std::find(out.begin(), out.end(), module) == out.end()) out.push_back(module);
  }
}

IGameModeSessionModule* OnlineSessionBase::GetGameModeModule() { return Find<IGameModeSessionModule>(); }

// ---------------------------------------------------------------------------------------------------
// Owner and match-maker

ISessionMatchMakerAccess* OnlineSessionBase::GetMatchMaker() const {
  // Both the owner and its match-maker may be missing, so the pointer is asked for anew on each
  // use and the accessors below have a fallback for null.
  return m_pOwner != nullptr ? m_pOwner->GetMatchMaker() : nullptr;
}

KIV::uint32 OnlineSessionBase::MatchMakerState() const {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  // Without a match-maker the session counts as idle, which keeps the state-driven steps, such as
  // those in Update and EndGame, from running.
  return matchMaker != nullptr ? matchMaker->GetState() : kMMIdle;
}

void OnlineSessionBase::SetActivity(KIV::int32 activity) {
  if (m_pOwner != nullptr) m_pOwner->SetActivity(activity);
}

void OnlineSessionBase::SetError(KIV::int32 code, KIV::int32 detail) {
  // The owner decides which errors are the session's (it stores them back with StoreError).
  if (m_pOwner != nullptr) {
    // With an owner nothing is stored here directly; without one the error would be lost unless
    // the session kept it itself.
    m_pOwner->SetError(code, detail);
  } else {
    StoreError(code, detail);
  }
}

// False also when there is no match-maker, so a negative answer does not prove that this machine
// is a client. A positive one does prove that GetMatchMaker() is not null, which callers use when
// they dereference it.
bool OnlineSessionBase::IsHost() const {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  return matchMaker != nullptr && matchMaker->IsHost();
}

const SessionPlayerEntry* OnlineSessionBase::GetLocalEntry() const {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  return matchMaker != nullptr ? matchMaker->GetLocalEntry() : nullptr;
}

// Zero stands for no local player. GetHostId uses the same value for an unknown host, which is why
// the handlers also test the sender against zero: otherwise sender 0 would equal a missing host.
KIV::uint64 OnlineSessionBase::GetLocalPeerId() const {
  const SessionPlayerEntry* local = GetLocalEntry();
  return local != nullptr ? local->m_Id : 0;
}

KIV::uint64 OnlineSessionBase::GetHostId() const {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  const SessionPlayerEntry* host = matchMaker != nullptr ? matchMaker->GetHostEntry() : nullptr;
  return host != nullptr ? host->m_Id : 0;
}

int OnlineSessionBase::GetPlayerCount() const {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  return matchMaker != nullptr ? matchMaker->GetPlayerCount() : 0;
}

// Reads the match-maker's entry and not the player record, so it answers before any player data
// has arrived.
bool OnlineSessionBase::IsLocalSpectator() const {
  const SessionPlayerEntry* local = GetLocalEntry();
  return local != nullptr && local->m_Spectator;
}

PlayerDataRef OnlineSessionBase::GetPlayerData(KIV::uint64 id) const { return m_pPlayerDataModule->GetPlayerData(id); }

bool OnlineSessionBase::IsLocalPlayerRegistered() const {
  return static_cast<bool>(m_pPlayerDataModule->GetLocalPlayerData());
}

// A player without a record counts as being in the lobby. AllPlayersBackOrReady therefore does not
// wait for somebody whose data never came.
KIV::int32 OnlineSessionBase::GetPlayerStatus(KIV::uint64 id) const {
  PlayerDataRef record = GetPlayerData(id);
  return record ? static_cast<KIV::int32>(record->BaseValue) : kStatusLobby;
}

// Condenses a player's entry into one number; the first test that holds wins. A ready player with
// m_ConnectionFlag1 set gives 7, not 1. An unlisted player and one who is not ready both give 0,
// so callers can't tell them apart.
int OnlineSessionBase::GetPlayerLobbyState(KIV::uint64 id) const {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  const SessionPlayerEntry* entry = matchMaker != nullptr ? matchMaker->GetEntry(id) : nullptr;
  if (entry == nullptr) return 0;
  if (entry->m_ConnectionFlag1) return 7;
  if (entry->m_ConnectionFlag2) return 3;
  if (!entry->m_Ready) return 0;
  // Applies only when a spectator looks at a rider, and comes before m_ConnectionFlag4, so that
  // spectator gets 6 where a rider would get 2.
  if (IsLocalSpectator() && !entry->m_Spectator) return 6;
  if (entry->m_ConnectionFlag4) return 2;
  return 1;
}

// Besides the two session states, a set marker counts as lobby, so a player already on his way
// back is treated as there before the match-maker has changed state. Leaving overrides the marker.
bool OnlineSessionBase::IsInLobby() const {
  const KIV::uint32 state = MatchMakerState();
  if (state == kMMInSession || state == kMMInSession2) return true;
  return m_LobbyMarker == kMarkerBackToLobby && state != kMMLeaving;
}

bool OnlineSessionBase::IsEnding() const {
  const KIV::uint32 state = MatchMakerState();
  return state == kMMEnding || state == kMMEnded;
}

bool OnlineSessionBase::SendToPlayer(KIV::uint64 id, NET::BitStream& stream, int mode) {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  // A non-null entry implies a match-maker, so the return line needs to test the entry only. A
  // player who is not listed gets nothing and the call reports false.
  const SessionPlayerEntry* entry = matchMaker != nullptr ? matchMaker->GetEntry(id) : nullptr;
  return entry != nullptr && matchMaker->SendToPlayer(*entry, stream, mode, kSessionSendArg, kSessionSendArg);
}

bool OnlineSessionBase::SendToAll(NET::BitStream& stream, int mode) {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  return matchMaker != nullptr && matchMaker->SendToAll(stream, mode, kSessionSendArg, kSessionSendArg);
}

// Zero can mean an unlisted player as well as a round trip of 0 ms.
KIV::uint32 OnlineSessionBase::GetPlayerRoundTrip(KIV::uint64 id) const {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  const SessionPlayerEntry* entry = matchMaker != nullptr ? matchMaker->GetEntry(id) : nullptr;
  return entry != nullptr ? entry->m_RoundTripMs : 0;
}

// The pointer refers to this call's own parameter. A listener that needs the id later has to copy
// it before it returns.
void OnlineSessionBase::NotifyPlayer(int code, KIV::uint64 id) { NotifyPointer(code, &id); }

// ---------------------------------------------------------------------------------------------------
// Sending

bool OnlineSessionBase::WritePlayerDataMessage(KIV::uint8 id, const PlayerData& record, NET::BitStream& stream) const {
  // The id byte comes first. Whoever reads such a record out of a longer stream must take that
  // byte off before calling Deserialize, as the welcome stream's reader does.
  stream.WriteUInt8(id);
  record.Serialize(stream);
  return !stream.HasFailed();
}

// The flag changes just the id byte, not the record. Returns false when the local player has no
// record yet.
bool OnlineSessionBase::BroadcastLocalPlayerData(bool raceData) {
  PlayerDataRef local = m_pPlayerDataModule->GetLocalPlayerData();
  if (!local) return false;
  NET::BitStream stream;
  if (!WritePlayerDataMessage(raceData ? kMsgPlayerRaceData : kMsgPlayerData, *local.Get(), stream)) return false;
  return SendToAll(stream);
}

bool OnlineSessionBase::BroadcastMatchData() {
  NET::BitStream stream;
  stream.WriteUInt8(kMsgMatchData);
  m_MatchData.Write(stream);
  // A stream that overflowed while being written is not sent, so the others never get half of the
  // settings.
  return !stream.HasFailed() && SendToAll(stream);
}

// Changes an existing element of the match data on the host; names are not created. With broadcast
// false the new value stays on this machine until the match data is next sent, for instance by
// SendGameInitEnd.
bool OnlineSessionBase::SetMatchProperty(const char* name, KIV::uint32 value, bool broadcast) {
  if (!IsHost() || name == nullptr) return false;
  KVElement* element = m_MatchData.FindElement(name);
  if (element == nullptr) {
    SessionLog().Warning("match property \"%s\": the match data has no such element, nothing set", name);
    return false;
  }
  element->value.SetUInt(value);
  // The owner hears of the change even when it isn't broadcast.
  if (m_pOwner != nullptr) m_pOwner->OnMatchPropertyChanged(*element);
  if (broadcast) {
    BroadcastMatchData();
    Notify(kNoteMatchData, 0);
  }
  return true;
}

// The same message as BroadcastMatchData, but for one player, who must be listed by the
// match-maker.
bool OnlineSessionBase::SendMatchData(const SessionPlayerEntry* player) {
  if (player == nullptr) return false;
  NET::BitStream stream;
  stream.WriteUInt8(kMsgMatchData);
  m_MatchData.Write(stream);
  return !stream.HasFailed() && SendToPlayer(player->m_Id, stream);
}

// Stores the status in the local record, sends it to the others and tells the local listeners.
// Without a local record nothing happens, not even the message.
void OnlineSessionBase::SetLocalStatus(KIV::int32 status) {
  PlayerDataRef local = m_pPlayerDataModule->GetLocalPlayerData();
  if (!local) return;
  local->BaseValue = static_cast<KIV::uint32>(status);
  MsgPlayerStatusChanged message;
  message.m_Status = status;
  // The key must be the local player's own: OnPlayerStatusChanged refuses a status whose player id
  // differs from the sender.
  message.m_PlayerId = local->Key;
  NET::BitStream stream;
  if (message.Write(stream)) SendToAll(stream);
  NotifyPlayer(kNotePlayerChanged, local->Key);
}

// ---------------------------------------------------------------------------------------------------
// Frame step

void OnlineSessionBase::LeaveState() {
  if (m_pCurrentState == nullptr) return;
  // The session pointer and m_pCurrentState are still valid during Leave() and are cleared after
  // it, so a state can use the session to tidy up.
  m_pCurrentState->Leave();
  m_pCurrentState->SetSession(nullptr);
  m_pCurrentState = nullptr;
}

// Carries out a state request. Asking for the current state again does not re-enter it. If the
// requested id is not registered, the old state is left all the same and the session has none;
// since Update calls this again, a state registered later is entered then.
void OnlineSessionBase::SwitchState() {
  if (m_pCurrentState != nullptr && m_pCurrentState->GetId() == m_RequestedState) return;
  LeaveState();
  // The binary search needs m_States sorted by CObjectIdLess, the order that RegisterState keeps
  // when it inserts.
  auto at = std::lower_bound(m_States.begin(), m_States.end(), m_RequestedState,
                             [](const auto& entry, const CObjectId& id) { return CObjectIdLess()(entry.first, id); });
  if (at == m_States.end() || at->first != m_RequestedState) return;
  m_pCurrentState = at->second;
  m_pCurrentState->SetSession(this);
  m_pCurrentState->Enter();
}

// Inserts at the sorted position and refuses a taken id, leaving the first state in place.
// Registering does not enter the state: that takes a request and the next Update.
bool OnlineSessionBase::RegisterState(SessionState* state) {
  if (state == nullptr) return false;
  const CObjectId id = state->GetId();
  auto at = std::lower_bound(m_States.begin(), m_States.end(), id,
                             [](const auto& entry, const CObjectId& key) { return CObjectIdLess()(entry.first, key); });
  if (at != m_States.end() && at->first == id) return false;
  m_States.insert(at, {id, state});
  return true;
}

// Answers whether nobody is still going to or in a race. One player with kStatusRacing among
// several in the lobby makes it false. Without a match-maker there is nobody to wait for, so it is
// true.
bool OnlineSessionBase::AllPlayersBackOrReady() const {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  if (matchMaker == nullptr) return true;
  std::vector<SessionPlayerEntry*> players;
  matchMaker->GetPlayers(players);
  for (const SessionPlayerEntry* player : players) {
    const KIV::int32 status = GetPlayerStatus(player->m_Id);
    if (status != kStatusLobby && status != kStatusReady && status != kStatusSessionDefined &&
        status != kStatusBackInLobby) {
      return false;
    }
  }
  return true;
}

// One frame: state switch and state update, modules, the host's part, then the sync tasks. The
// match-maker is read after the modules ran, so a change they cause counts in the same frame.
void OnlineSessionBase::Update(float seconds) {
  SwitchState();
  if (m_pCurrentState != nullptr) m_pCurrentState->Update(seconds);
  std::vector<ISessionModule*> modules;
  CollectModules(modules);
  for (ISessionModule* module : modules) module->Update(seconds);

  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  const KIV::uint32 state = MatchMakerState();
  const bool host = IsHost();
  // In kMMEnded the marker separates two phases: without it the game step goes on, with it the
  // host waits for the players and then sends the message that all are back.
  if (host && (state == kMMInGame || state == kMMEnding || state == kMMInSession2 ||
               (state == kMMEnded && m_LobbyMarker != kMarkerBackToLobby))) {
    // The pointer needs no test, because host can be true only with a match-maker.
    HostGameStep(matchMaker->GetMatchTime());
  } else if (host && state == kMMEnded && m_LobbyMarker == kMarkerBackToLobby && AllPlayersBackOrReady()) {
    SendAllAgainInLobby();
    SetActivity(kActivityNone);
    m_LobbyMarker = kMarkerNone;
  }
  StepSyncTasks();
}

// Results 2 and 3 finish a task, and erasing it destroys it; other results keep it for the next
// frame. Pointers from FindSyncTask must not be held across this step.
void OnlineSessionBase::StepSyncTasks() {
  for (auto at = m_SyncTasks.begin(); at != m_SyncTasks.end();) {
    const int result = at->second->Update();
    at = result == 2 || result == 3 ? m_SyncTasks.erase(at) : std::next(at);
  }
}

ISessionSyncTask* OnlineSessionBase::FindSyncTask(KIV::uint32 key) const {
  auto at = m_SyncTasks.find(key);
  return at != m_SyncTasks.end() ? at->second.get() : nullptr;
}

// Takes ownership at once, also on failure. When the key is already in use the new task is
// destroyed and false returned, so the caller must not touch its pointer afterwards.
bool OnlineSessionBase::AddSyncTask(ISessionSyncTask* task) {
  std::unique_ptr<ISessionSyncTask> owned(task);
  if (task == nullptr) return false;
  return m_SyncTasks.emplace(task->GetKey(), std::move(owned)).second;
}

// A key without a task is passed over silently, as the task may have finished already.
void OnlineSessionBase::ConfirmSyncTask(KIV::uint32 key) {
  if (ISessionSyncTask* task = FindSyncTask(key)) task->Confirm();
}

// ---------------------------------------------------------------------------------------------------
// Match-maker events

void OnlineSessionBase::OnMatchMakerJoined() {
  m_StepPending = 0;
  m_MatchData.m_InProgress = 0;
  // The host keeps its marker, because Update still uses it to decide when the players are back.
  if (!IsHost()) m_LobbyMarker = kMarkerNone;
  SetActivity(kActivityNone);
  const SessionPlayerEntry* local = GetLocalEntry();
  // Turns just a leftover kStatusSessionDefined into kStatusLobby. Other statuses stay, and a
  // spectator sends none.
  if (local != nullptr && GetPlayerStatus(local->m_Id) == kStatusSessionDefined && !IsLocalSpectator()) {
    SetLocalStatus(kStatusLobby);
  }
  std::vector<ISessionModule*> modules;
  CollectModules(modules);
  for (ISessionModule* module : modules) module->OnJoined();
  OnLobbyReached();
}

void OnlineSessionBase::OnMatchMakerReset() {
  m_StepPending = 0;
  Notify(kNoteMatchMakerReset, 0);
  // Lets CheckEnoughPlayers act the next time a player is lost.
  m_CheckPlayers = 1;
  OnReturnToLobby();
}

void OnlineSessionBase::OnGameStarting() {
  m_MatchData.m_InProgress = 1;
  m_CheckPlayers = 1;
  if (ISessionMatchMakerAccess* matchMaker = GetMatchMaker()) {
    std::vector<SessionPlayerEntry*> players;
    matchMaker->GetPlayers(players);
    // Grid numbers run without gaps over the riders in the match-maker's order. For rider,
    // spectator, rider they are 0, none and 1.
    KIV::int32 grid = 0;
    for (SessionPlayerEntry* player : players) {
      if (player->m_Spectator) continue;
      player->m_GridNumber = grid++;
      player->m_EntryState = 16;
    }
  }
  // The host only notes that a start is due and waits in CheckRaceStart. A client answers by
  // sending its race data, which the host counts in OnPlayerDataFull.
  if (IsHost()) {
    m_StartPending = 1;
  } else {
    ClientGoToRace();
  }
  OnRaceStarting();
}

void OnlineSessionBase::OnGameStarted() {
  if (m_LobbyMarker == kMarkerNone) SetActivity(kActivityNone);
  OnRaceRunning();
  // A step held back before the race ran is raised now. The flag is cleared so that the next start
  // does not raise it again.
  if (m_StepPending != 0) {
    RaiseGameEnded();
    m_StepPending = 0;
  }
}

// Modules hear the end first, while the match data still says that a race is running and the
// arrived set is intact.
void OnlineSessionBase::OnGameEnded() {
  std::vector<ISessionModule*> modules;
  CollectModules(modules);
  for (ISessionModule* module : modules) module->OnGameEnded();
  m_MatchData.m_InProgress = 0;
  // Emptied so that the next race waits for its riders afresh and does not count arrivals from
  // this one.
  m_ArrivedData.clear();
  m_CheckPlayers = 1;
  Notify(kNoteGameEnded, 0);
  OnRaceEnded();
}

// The host has no welcome stream and just resets its flags. A client gets true for an empty
// stream, without OnJoinFinished; a refused one still calls OnJoinFinished but returns false.
bool OnlineSessionBase::OnJoinResult() {
  if (IsHost()) {
    OnHostJoinResult();
    m_MatchData.m_InProgress = 0;
    m_LobbyMarker = kMarkerNone;
    OnJoinFinished();
    return true;
  }
  const SnapshotResult result = ReadJoinSnapshot();
  if (result == SnapshotResult::kEmpty) return true;
  // The derived session hears of the stream only if it was read whole.
  if (result == SnapshotResult::kRead) OnWelcomeStreamRead();
  OnJoinFinished();
  return result == SnapshotResult::kRead;
}

// Starts on a new match: takes over its settings, or defaults when given null, and drops the old
// player records before the modules learn who the local player is. In the other order, records
// made in OnLocalPlayerKnown would be cleared again.
void OnlineSessionBase::ApplyMatchResult(const MatchData* matchData) {
  if (matchData != nullptr) {
    m_MatchData.Assign(*matchData);
  } else {
    MatchData defaults;
    m_MatchData.Assign(defaults);
  }
  // Until the new host's match data arrives, a copy from another member is accepted again in
  // OnMatchData.
  m_HostMatchDataTaken = false;
  m_ArrivedData.clear();
  m_pPlayerDataModule->Clear();
  m_pVotingModule->AttachToSession();
  OnLobbyReset();
  const SessionPlayerEntry* local = GetLocalEntry();
  std::vector<ISessionModule*> modules;
  CollectModules(modules);
  for (ISessionModule* module : modules) module->OnLocalPlayerKnown(local);
}

// Unlike ApplyMatchResult this keeps the match settings and clears only the progress flag. The
// modules are told before the player records go, so they can still read them.
void OnlineSessionBase::ResetLobby() {
  std::vector<ISessionModule*> modules;
  CollectModules(modules);
  for (ISessionModule* module : modules) module->OnLobbyReset();
  m_MatchData.m_InProgress = 0;
  m_ArrivedData.clear();
  m_pPlayerDataModule->Clear();
  OnLobbyReset();
}

void OnlineSessionBase::OnMatchMakerError(KIV::uint32 code, KIV::uint32 reason) {
  if (IsHost()) return;
  // Two separate choices: the code picks the error, the reason its detail. Reason 25 gives detail
  // 22, any other gives 16. A host returns above and reports nothing.
  SetError(code == 0x8200003u ? kSessionErrorRejected : kSessionErrorConnection, reason == 25 ? 22 : 16);
}

// Acts only in kMMInGame and returns kSessionErrorNone either way, so the result does not tell
// whether a game was ended. The status goes out before the match-maker is told to end the game.
KIV::int32 OnlineSessionBase::EndGame() {
  if (MatchMakerState() == kMMInGame) {
    SetLocalStatus(kStatusRacing);
    GetMatchMaker()->EndGame();
  }
  return kSessionErrorNone;
}

void OnlineSessionBase::OnSessionNotice13() { Notify(kNoteSession13, 0); }
void OnlineSessionBase::OnSessionNotice14() { Notify(kNoteSession14, 0); }

void OnlineSessionBase::OnSessionNotice14Ex(KIV::int32 value) {
  Notify(kNoteSession14, 0);
  OnBeforeGameInitEnd(value);
}

// The client's side of a confirmed start, called from OnGameInitEnd for riders. On the host,
// CheckRaceStart sets the same activity and sends the same notice itself.
void OnlineSessionBase::OnRaceStartConfirmed() {
  SetActivity(kActivityRaceStarting);
  Notify(kNoteRaceStartConfirmed, 0);
}

// ---------------------------------------------------------------------------------------------------
// Players joining and leaving

bool OnlineSessionBase::WriteJoinSnapshot(const SessionPlayerEntry* joining, NET::BitStream& stream) {
  // Writes in fixed order: match data id and settings, a count byte, the player records with their
  // id bytes, the lobby timer, then the game's part. CheckJoinSnapshot and ReadJoinSnapshot follow
  // this order byte for byte, so a change here has to be made in both.
  if (joining == nullptr) return false;
  stream.WriteUInt8(kMsgMatchData);
  m_MatchData.Write(stream);
  std::vector<KIV::uint64> ids;
  if (TPlayerDataContainer<PlayerData>* container = m_pPlayerDataModule->GetContainer()) container->CollectIds(ids);
  // The joiner knows his own data; a copy from here could overwrite newer choices.
  ids.erase(std::remove(ids.begin(), ids.end(), joining->m_Id), ids.end());
  // The count is a single byte: 256 players would be written as 0 and the reader would take the
  // first record for the timer.
  if (ids.size() > 255) {
    SessionLog().Error("welcome stream for %016llx: %zu players do not fit its count", Hex(joining->m_Id), ids.size());
    return false;
  }
  stream.WriteUInt8(static_cast<KIV::uint8>(ids.size()));
  // Looking up the record without a test relies on the ids having just come from the same
  // container.
  for (KIV::uint64 id : ids) WritePlayerDataMessage(kMsgPlayerData, *GetPlayerData(id).Get(), stream);
  // Written with its default values when there is no timer module, since the reader expects a
  // timer at this place.
  MsgLobbyTimer timer;
  if (ITimerModule* timerModule = Find<ITimerModule>()) timerModule->WriteState(timer);
  timer.Write(stream);
  WriteJoinData(joining, stream);
  if (stream.HasFailed()) {
    SessionLog().Error("welcome stream for %016llx does not fit its buffer", Hex(joining->m_Id));
    return false;
  }
  return true;
}

// Expects the stream just behind the match data's id byte and puts it back there afterwards, so
// the real reading starts at the same place. Although the stream is const, reading moves its
// position and can mark it as failed.
bool OnlineSessionBase::CheckJoinSnapshot(const NET::BitStream& stream) {
  // A dry run over the records, so that a damaged snapshot changes nothing.
  const KIV::uint32 start = stream.GetPosition();
  MatchData match;
  match.Read(stream);
  const KIV::uint32 count = stream.ReadUInt8();
  // The failure test ends the loop early: a count of 200 over three records stops at the fourth
  // instead of running through all 200.
  for (KIV::uint32 i = 0; i < count && !stream.HasFailed(); ++i) {
    if (stream.ReadUInt8() != kMsgPlayerData) stream.MarkFailed();
    PlayerData record;
    record.Deserialize(stream);
  }
  MsgLobbyTimer timer;
  if (!stream.HasFailed() && stream.ReadUInt8() != kMsgLobbyTimer) stream.MarkFailed();
  const bool whole = timer.Read(stream) && !stream.HasFailed();
  stream.SetPosition(start);
  return whole;
}

// Applies the host's welcome stream by passing its pieces to the ordinary message handlers with
// the host as sender, so that they go through the same checks as single messages.
OnlineSessionBase::SnapshotResult OnlineSessionBase::ReadJoinSnapshot() {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  const NET::BitStream* stream = matchMaker != nullptr ? matchMaker->GetWelcomeStream() : nullptr;
  // An empty stream is no error: there is nothing to apply.
  if (stream == nullptr || stream->GetLength() == 0) return SnapshotResult::kEmpty;
  const KIV::uint64 hostId = GetHostId();
  // The match-maker's message byte and the match data's id.
  stream->ReadUInt8();
  const bool matchId = stream->ReadUInt8() == kMsgMatchData;
  if (!matchId || stream->HasFailed() || !CheckJoinSnapshot(*stream)) {
    SessionLog().Error("welcome stream from host %016llx (%u bytes) is damaged: refused", Hex(hostId),
                       stream->GetByteLength());
    // Once the stream has been looked into, it is released on failure as well as on success. After
    // this call it must not be used.
    matchMaker->ReleaseWelcomeStream();
    return SnapshotResult::kRefused;
  }
  bool read = OnMatchData(*stream, hostId);
  const KIV::uint32 count = stream->ReadUInt8();
  // No failure test is needed here, as the dry run has already read this many records.
  for (KIV::uint32 i = 0; i < count; ++i) {
    stream->ReadUInt8();
    // A player the match-maker does not list is dropped; the next record still reads.
    OnPlayerData(*stream, hostId);
  }
  // Takes off the timer's id byte, whose value the dry run has compared.
  stream->ReadUInt8();
  MsgLobbyTimer timer;
  // Read comes first in the expression so that it also runs when the match data was refused. With
  // the operands swapped, the timer would be skipped and the game's part would start at the wrong
  // byte.
  read = timer.Read(*stream) && read;
  if (ITimerModule* timerModule = Find<ITimerModule>()) timerModule->OnLobbyTimer(timer);
  // The dry run ends at the timer, so the game's part reports its own failure here.
  if (!ReadJoinData(*stream)) {
    SessionLog().Error("welcome stream from host %016llx: the game's part does not read", Hex(hostId));
    read = false;
  }
  matchMaker->ReleaseWelcomeStream();
  return read ? SnapshotResult::kRead : SnapshotResult::kRefused;
}

// Hands the newcomer this machine's match data and the other players' records, one message for
// each. It is not limited to the host; the receiver sorts out the copies in OnMatchData and
// OnPlayerData.
void OnlineSessionBase::OnPlayerJoined(const SessionPlayerEntry* player) {
  if (player == nullptr) return;
  SendMatchData(player);
  std::vector<KIV::uint64> ids;
  if (TPlayerDataContainer<PlayerData>* container = m_pPlayerDataModule->GetContainer()) container->CollectIds(ids);
  for (KIV::uint64 id : ids) {
    // The newcomer is the source of his own data and would refuse a member's copy of it.
    if (id == player->m_Id) continue;
    NET::BitStream stream;
    if (WritePlayerDataMessage(kMsgPlayerData, *GetPlayerData(id).Get(), stream)) SendToPlayer(player->m_Id, stream);
  }
}

void OnlineSessionBase::OnPlayerAdded(const SessionPlayerEntry* player) {
  if (player == nullptr) return;
  // The session's own handling comes before the notice, so listeners find the player set up.
  HandlePlayerAdded(player);
  NotifyPlayer(kNotePlayerAdded, player->m_Id);
}

void OnlineSessionBase::OnPlayerRemoved(const SessionPlayerEntry* player) {
  if (player == nullptr) return;
  // Here the order is the reverse of OnPlayerAdded: listeners hear first and can still look at the
  // player before the handling takes him out.
  NotifyPlayer(kNotePlayerRemoved, player->m_Id);
  HandlePlayerRemoved(player);
  for (auto& [key, task] : m_SyncTasks) task->OnPlayerRemoved(player->m_Id);
}

// Order matters: sync tasks and the derived session hear of the loss while the player's record
// exists; listeners are told after it is gone and must manage with the id.
void OnlineSessionBase::OnPlayerLost(const SessionPlayerEntry* player) {
  if (player == nullptr) return;
  const KIV::uint64 id = player->m_Id;
  for (auto& [key, task] : m_SyncTasks) task->OnPlayerLeft(id);
  HandlePlayerLost(player);
  m_pPlayerDataModule->RemovePlayer(id);
  const KIV::uint32 state = MatchMakerState();
  // The lost player may have been the last one the host was waiting for, so the start is checked
  // again. The state test relies on the order of the match-maker's state values.
  if (state >= kMMReset && state <= kMMInGame) CheckRaceStart();
  NotifyPlayer(kNotePlayerLost, id);
  CheckEnoughPlayers();
}

// Ends the session on the host when a race, or the way into it, has fewer than two active players:
// with two riders, the loss of one is enough. In other cases WantsSessionEnd decides. Nothing
// happens until m_CheckPlayers has been set.
void OnlineSessionBase::CheckEnoughPlayers() {
  if (!IsHost() || m_CheckPlayers == 0) return;
  const KIV::uint32 state = MatchMakerState();
  const bool racing = state == kMMLeaveRequested || state == kMMReset || state == kMMStarting ||
                      state == kMMStartSent || state == kMMInGame;
  if (racing && GetMatchMaker()->GetActivePlayerCount() < 2) {
    SetError(kSessionErrorEnded, 0);
  } else if (WantsSessionEnd()) {
    SetError(kSessionErrorEnded, 0);
  }
}

// ---------------------------------------------------------------------------------------------------
// Going to the race and back

void OnlineSessionBase::SetLocalReadyToRace() {
  const KIV::uint64 localId = GetLocalPeerId();
  // The host gets no race data message from itself, so without this entry CheckRaceStart would
  // wait for the local player for ever.
  m_ArrivedData.insert(localId);
  if (PlayerDataRef local = m_pPlayerDataModule->GetLocalPlayerData()) local->BaseValue = kStatusGoingToRace;
  SetActivity(kActivityGoingToRace);
  // The rider count is taken here once; CheckRaceStart and SendGameInitEnd later use this value.
  if (IsHost()) m_RacePlayerCount = GetMatchMaker()->GetActivePlayerCount();
}

// The host's departure. Its status and the notice go out before StartGame moves the match-maker
// on.
void OnlineSessionBase::GoToRace() {
  if (!IsHost()) return;
  SetLocalReadyToRace();
  SetActivity(kActivityGoingToRace);
  SetLocalStatus(kStatusGoingToRace);
  Notify(kNoteGoingToRace, 0);
  GetMatchMaker()->StartGame();
}

// A client's departure. It sends its race data to the host alone, where OnPlayerDataFull takes it
// as the sign that this rider is ready. Spectators send nothing, and the host does not wait for
// them.
void OnlineSessionBase::ClientGoToRace() {
  if (IsLocalSpectator()) return;
  SetLocalStatus(kStatusGoingToRace);
  Notify(kNoteGoingToRace, 0);
  PlayerDataRef local = m_pPlayerDataModule->GetLocalPlayerData();
  NET::BitStream stream;
  if (local && WritePlayerDataMessage(kMsgPlayerRaceData, *local.Get(), stream)) SendToPlayer(GetHostId(), stream);
}

// Called after each arrival and each loss; it goes on only when the listed riders are all in
// m_ArrivedData. With three riders and a spectator, two arrivals return early and the third starts
// the race.
void OnlineSessionBase::CheckRaceStart() {
  if (!IsHost() || m_StartPending == 0) return;
  std::vector<SessionPlayerEntry*> players;
  GetMatchMaker()->GetPlayers(players);
  for (const SessionPlayerEntry* player : players) {
    if (!player->m_Spectator && m_ArrivedData.count(player->m_Id) == 0) return;
  }
  // Cleared before the callbacks, so a call that comes back here through them returns at once and
  // the start is sent a single time.
  m_StartPending = 0;
  // Runs before the sending, so match data changed in this hook still goes out with the start.
  OnBeforeGameInitEnd(m_RacePlayerCount);
  SendGameInitEnd();
  OnGameInitEnded();
  Notify(kNoteRaceStartConfirmed, 0);
  m_ArrivedData.clear();
  SetActivity(kActivityRaceStarting);
}

// Sends the riders' records, then the match data and last MsgGameInitEnd, because the receiver
// goes straight on to the race start when that message arrives.
void OnlineSessionBase::SendGameInitEnd() {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  if (matchMaker == nullptr) return;
  std::vector<SessionPlayerEntry*> players;
  matchMaker->GetPlayers(players);
  for (const SessionPlayerEntry* player : players) {
    PlayerDataRef record = GetPlayerData(player->m_Id);
    // Spectators take no place in the race, and a rider without a record has nothing to send.
    if (player->m_Spectator || !record) continue;
    NET::BitStream stream;
    if (WritePlayerDataMessage(kMsgPlayerRaceData, *record.Get(), stream)) SendToAll(stream);
  }
  BroadcastMatchData();
  MsgGameInitEnd message;
  message.m_RacePlayerCount = m_RacePlayerCount;
  NET::BitStream stream;
  if (message.Write(stream)) SendToAll(stream);
}

// While the game is still ending, only the marker is set, and only if the owner does not stay
// online. Once it has ended, the status is sent too, which is what the host's
// AllPlayersBackOrReady waits for.
void OnlineSessionBase::LeaveAfterEnd() {
  const KIV::uint32 state = MatchMakerState();
  if (state == kMMEnding || state == kMMLeaving) {
    if (m_pOwner == nullptr || !m_pOwner->StaysOnline()) m_LobbyMarker = kMarkerBackToLobby;
  } else if (state == kMMEnded) {
    m_LobbyMarker = kMarkerBackToLobby;
    SetLocalStatus(kStatusBackInLobby);
  }
}

void OnlineSessionBase::SendAllAgainInLobby() {
  if (!IsHost()) return;
  IGameModeSessionModule* gameMode = GetGameModeModule();
  MsgAllAgainInLobby message;
  // Without a game mode the byte is 0.
  message.m_Spectator = gameMode != nullptr ? gameMode->GetAllAgainInLobbyByte() : 0;
  NET::BitStream stream;
  if (message.Write(stream)) SendToAll(stream);
  // The host applies the step directly, as FromHost refuses this message on the host itself.
  ApplyAllAgainInLobby(message.m_Spectator);
}

// Shared by host and clients: clears what belongs to the last race, reports the lobby status, and
// moves the match-maker back before hooks, modules and listeners hear of it.
void OnlineSessionBase::ApplyAllAgainInLobby(KIV::uint8 spectator) {
  m_MatchData.m_InProgress = 0;
  m_ArrivedData.clear();
  OnLobbyReset();
  SetLocalStatus(kStatusLobby);
  if (IsLocalSpectator()) {
    // A spectator also sends his whole record, not just the status.
    BroadcastLocalPlayerData(false);
    Notify(kNoteAllAgainInLobbySpectator, spectator);
  }
  m_LobbyMarker = kMarkerNone;
  if (ISessionMatchMakerAccess* matchMaker = GetMatchMaker()) matchMaker->ReturnToLobby();
  OnReturnToLobby();
  std::vector<ISessionModule*> modules;
  CollectModules(modules);
  for (ISessionModule* module : modules) module->OnAllBackInLobby();
  Notify(kNoteAllAgainInLobby, spectator);
}

// ---------------------------------------------------------------------------------------------------
// Message handlers

bool OnlineSessionBase::FromHost(KIV::uint64 sender, const char* message) const {
  // Host-only messages from anyone else (or to the host itself) are not followed.
  if (!IsHost() && sender == GetHostId() && sender != 0) return true;
  SessionLog().Warning("%s from %016llx, which does not host the session: ignored", message, Hex(sender));
  return false;
}

// Reads the whole record to learn whose it is, then goes back so that the caller can read it
// again. On false the id is left unset.
bool OnlineSessionBase::PeekPlayerDataKey(const NET::BitStream& stream, KIV::uint64& id) const {
  const KIV::uint32 start = stream.GetPosition();
  PlayerData probe;
  probe.Deserialize(stream);
  // A record that does not read leaves the stream failed: the reader then refuses it with its line.
  if (stream.HasFailed()) return false;
  stream.SetPosition(start);
  id = probe.Key;
  return true;
}

// On success, id tells whose record was stored and existed whether it replaced one; the callers
// use both to choose between added and updated.
bool OnlineSessionBase::ReadPlayerDataMessage(const NET::BitStream& stream, KIV::uint64& id, bool& existed) {
  if (m_pPlayerDataModule->ReadPlayerData(stream, id, existed)) return true;
  SessionLog().Warning("player data of %u bytes does not read: refused", stream.GetByteLength());
  return false;
}

// Takes a status only from the player it is about, and only within the range from kStatusLobby to
// kStatusBackInLobby. It cannot create a player: without a record it is ignored.
bool OnlineSessionBase::OnPlayerStatusChanged(const MsgPlayerStatusChanged& message, KIV::uint64 sender) {
  if (message.m_PlayerId != sender) {
    SessionLog().Warning("status of %016llx sent by %016llx: refused", Hex(message.m_PlayerId), Hex(sender));
    return false;
  }
  if (message.m_Status < kStatusLobby || message.m_Status > kStatusBackInLobby) {
    SessionLog().Warning("status %d of %016llx is no player status: refused", message.m_Status, Hex(sender));
    return false;
  }
  PlayerDataRef record = GetPlayerData(message.m_PlayerId);
  if (!record) {
    SessionLog().Warning("status of %016llx, a player without data: ignored", Hex(message.m_PlayerId));
    return false;
  }
  record->BaseValue = static_cast<KIV::uint32>(message.m_Status);
  if (message.m_Status == kStatusBackInLobby) NotifyPlayer(kNotePlayerBackInLobby, message.m_PlayerId);
  NotifyPlayer(kNotePlayerChanged, message.m_PlayerId);
  return true;
}

// Decides by who is speaking about whom. The player himself or the host is followed. From another
// member, a record about the local player is refused, one about a player already held is passed
// over with true, and one about an unknown player is taken.
bool OnlineSessionBase::OnPlayerData(const NET::BitStream& stream, KIV::uint64 sender) {
  const KIV::uint32 state = MatchMakerState();
  if (state < kMMJoining || state > kMMEnded) {
    // Read past and dropped, so that a record inside a longer stream does not shift what follows.
    PlayerData skipped;
    skipped.Deserialize(stream);
    SessionLog().Debug("player data from %016llx in match-maker state %u: ignored", Hex(sender), state);
    return !stream.HasFailed();
  }
  KIV::uint64 id = 0;
  bool existed = false;
  // A player speaks for himself and the host for everybody; another member hands a joiner its
  // copies, which count only while this machine holds no record of that player.
  KIV::uint64 about = 0;
  const bool fromHost = !IsHost() && sender != 0 && sender == GetHostId();
  if (PeekPlayerDataKey(stream, about) && about != sender && !fromHost) {
    if (about == GetLocalPeerId()) {
      PlayerData skipped;
      skipped.Deserialize(stream);
      SessionLog().Warning("player data of %016llx (the local player) from %016llx: refused", Hex(about), Hex(sender));
      return false;
    }
    if (GetPlayerData(about)) {
      PlayerData skipped;
      // Read past for the same reason as above: a following record must start at the right byte.
      skipped.Deserialize(stream);
      SessionLog().Info("player data of %016llx from %016llx, neither that player nor the host: the held record is kept",
                        Hex(about), Hex(sender));
      return true;
    }
  }
  if (!ReadPlayerDataMessage(stream, id, existed)) return false;
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  const SessionPlayerEntry* entry = matchMaker != nullptr ? matchMaker->GetEntry(id) : nullptr;
  if (entry == nullptr) {
    // Reading has already stored the record, so it has to be taken out again.
    m_pPlayerDataModule->RemovePlayer(id);
    SessionLog().Warning("player data of %016llx (from %016llx), whom the match-maker does not list: dropped", Hex(id),
                         Hex(sender));
    return false;
  }
  // The name comes from the match-maker's entry and replaces whatever the record carried.
  if (PlayerDataRef record = GetPlayerData(id)) CopyName(*record.Get(), entry->m_Name);
  IGameModeSessionModule* gameMode = GetGameModeModule();
  // An update reaches the game mode and the listeners; a first record is reported to the game mode
  // alone.
  if (existed) {
    if (gameMode != nullptr) gameMode->OnPlayerDataUpdated(entry);
    NotifyPlayer(kNotePlayerChanged, id);
  } else if (gameMode != nullptr) {
    gameMode->OnPlayerDataAdded(entry);
  }
  return true;
}

// Besides storing the record, this counts its player as arrived. On the host it is the step that
// may start the race.
bool OnlineSessionBase::OnPlayerDataFull(const NET::BitStream& stream, KIV::uint64 sender) {
  KIV::uint64 id = 0;
  bool existed = false;
  // Race data goes from each client to the host about himself, and from the host to all: a record
  // about another would rewrite his choices and count him as ready for the race.
  KIV::uint64 about = 0;
  if (PeekPlayerDataKey(stream, about)) {
    const char* refusal = nullptr;
    if (IsHost() && about != sender) {
      refusal = "is not the sender's own";
    } else if (!IsHost() && (sender == 0 || sender != GetHostId())) {
      refusal = "does not come from the host";
    }
    if (refusal != nullptr) {
      PlayerData skipped;
      skipped.Deserialize(stream);
      SessionLog().Warning("race data of %016llx from %016llx %s: refused", Hex(about), Hex(sender), refusal);
      return false;
    }
  }
  if (!ReadPlayerDataMessage(stream, id, existed)) return false;
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  const SessionPlayerEntry* entry = matchMaker != nullptr ? matchMaker->GetEntry(id) : nullptr;
  if (entry == nullptr) {
    // A record of somebody outside the session would count towards the race start.
    if (!existed) m_pPlayerDataModule->RemovePlayer(id);
    SessionLog().Warning("race data of %016llx (from %016llx), whom the match-maker does not list: dropped", Hex(id),
                         Hex(sender));
    return false;
  }
  IGameModeSessionModule* gameMode = GetGameModeModule();
  if (gameMode != nullptr) {
    if (existed) {
      gameMode->OnPlayerDataUpdated(entry);
    } else {
      gameMode->OnPlayerDataAdded(entry);
    }
  }
  PlayerDataRef record = GetPlayerData(id);
  // The record is fetched again after the game mode's callbacks; if it is gone, nobody is counted
  // as arrived.
  if (!record) return true;
  CopyName(*record.Get(), entry->m_Name);
  // The host sends the records of all riders to everyone, so a client gets its own back; that is
  // the moment reported here.
  if (id == GetLocalPeerId()) OnLocalPlayerDataArrived();
  m_ArrivedData.insert(id);
  // On a client this returns at once, since only the host starts the race.
  CheckRaceStart();
  return true;
}

bool OnlineSessionBase::OnMatchData(const NET::BitStream& stream, KIV::uint64 sender) {
  // The match's settings are the host's: a member speaking as host would change the race for all.
  // Every member hands a joiner its copy, so another member's counts only until the host's arrived;
  // later ones are passed over.
  if (IsHost()) {
    SessionLog().Warning("match data from %016llx sent to the host: refused", Hex(sender));
    return false;
  }
  const bool fromHost = sender != 0 && sender == GetHostId();
  // Returning true treats the late copy as handled. The stream is not read on this path.
  if (!fromHost && m_HostMatchDataTaken) {
    SessionLog().Info("match data from %016llx, which does not host the session: the host's is kept", Hex(sender));
    return true;
  }
  if (!m_MatchData.Read(stream)) {
    SessionLog().Warning("match data from %016llx does not read: refused", Hex(sender));
    return false;
  }
  // Set only after a successful read, so host data that does not read leaves the way open for
  // another copy.
  m_HostMatchDataTaken = m_HostMatchDataTaken || fromHost;
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  // The match data may come before the local player has a record. The modules are then told who he
  // is, which ApplyMatchResult otherwise does.
  if (matchMaker != nullptr && matchMaker->GetSessionFlag() && !IsLocalPlayerRegistered()) {
    const SessionPlayerEntry* local = matchMaker->GetLocalEntry();
    std::vector<ISessionModule*> modules;
    CollectModules(modules);
    for (ISessionModule* module : modules) module->OnLocalPlayerKnown(local);
  }
  Notify(kNoteMatchData, 0);
  return true;
}

bool OnlineSessionBase::OnAllAgainInLobby(const MsgAllAgainInLobby& message, KIV::uint64 sender) {
  if (!FromHost(sender, "MsgAllAgainInLobby")) return false;
  ApplyAllAgainInLobby(message.m_Spectator);
  return true;
}

bool OnlineSessionBase::OnGameInitEnd(const MsgGameInitEnd& message, KIV::uint64 sender) {
  if (!FromHost(sender, "MsgGameInitEnd")) return false;
  // With four players, counts from 0 to 4 are accepted and 5 is refused, before anything is
  // stored.
  if (message.m_RacePlayerCount < 0 || message.m_RacePlayerCount > GetPlayerCount()) {
    SessionLog().Warning("MsgGameInitEnd with %d riders for %d players: refused", message.m_RacePlayerCount,
                         GetPlayerCount());
    return false;
  }
  m_RacePlayerCount = message.m_RacePlayerCount;
  OnGameInitEnded();
  // A spectator gets OnGameInitEnded as well, but not the start activity and notice.
  if (!IsLocalSpectator()) OnRaceStartConfirmed();
  return true;
}

bool OnlineSessionBase::OnSessionEndRequest(KIV::uint64 sender) {
  // It ends the match for everyone, so only the host may ask: a member leaves through his own
  // match-maker, and the host ends its own session without a message.
  if (!FromHost(sender, "session end request")) return false;
  SessionLog().Info("session end asked by the host %016llx", Hex(sender));
  // The request only raises the error; the owner, if there is one, decides what follows.
  SetError(kSessionErrorEnded, 0);
  return true;
}

bool OnlineSessionBase::OnSyncKick(const MsgSyncKick& message, KIV::uint64 sender) {
  ISessionSyncTask* task = FindSyncTask(message.m_TaskKey);
  // StepSyncTasks destroys finished tasks, so a kick that arrives late finds none. This is
  // expected and logged at debug level only.
  if (task == nullptr) {
    SessionLog().Debug("MsgSyncKick for task %u, which is not held: ignored", message.m_TaskKey);
    return false;
  }
  return task->OnSyncKick(message, sender);
}

// Accepts a line only from a listed player; the name shown comes from the match-maker's entry, not
// from the message.
bool OnlineSessionBase::OnChat(const MsgChat& message, KIV::uint64 sender) {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  const SessionPlayerEntry* entry = matchMaker != nullptr ? matchMaker->GetEntry(sender) : nullptr;
  if (entry == nullptr) {
    SessionLog().Warning("chat line from %016llx, whom the match-maker does not list: dropped", Hex(sender));
    return false;
  }
  // Lines of a muted or blocked player count as handled, so there is neither an entry nor a
  // warning.
  if (entry->m_Muted || entry->m_Blocked) return true;
  // Makes room before adding: at kChatCapacity lines the oldest goes, and the size stays at the
  // limit.
  if (static_cast<int>(m_ChatLog.size()) >= kChatCapacity) m_ChatLog.erase(m_ChatLog.begin());
  m_ChatLog.push_back(ChatLine{sender, message.m_Value, message.m_Text, entry->m_Name, 0});
  Notify(kNoteChat, 0);
  return true;
}

}  // namespace ONLINE
