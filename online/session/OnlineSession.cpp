/*
 * Drives the game's online session on top of the session base: it embeds the player data, lobby
 * timer and spectator modules, owns adopted states and modules, and handles the session's own
 * messages. A late joiner catches up in a chain of requests to the host, first player data, then
 * join data, then short statistics, each sent once the previous reply was accepted. Around a race
 * the host orders the grid, sends the setup and feeds snapshots to spectators while
 * m_SpectatorFeed is set. Handlers of host messages start with FromHost, those of requests with
 * HostRequest.
 */
#include "online/session/OnlineSession.h"

#include <algorithm>
#include <vector>

#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "gamedata/online/OLPlayerStats.h"
#include "kiv/core/LogContext.h"
#include "online/session/BaseGameModeSessionModule.h"
#include "online/session/GameSessionAccess.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/session/SessionDataSessionModule.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "online/session/SessionOwnerAccess.h"
#include "online/session/SyncKickTask.h"

namespace ONLINE {

namespace {

const KIV::LogContext& GameSessionLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  return log;
}

unsigned long long GameHex(KIV::uint64 id) { return static_cast<unsigned long long>(id); }

const ClassID s_GameSessionClassID("OnlineSessionBase", nullptr);

}  // namespace

// Shared by all session objects and overwritten by a constructor that finds a configuration;
// without one they keep their values, at first 0.
KIV::uint32 OnlineSession::s_GoToRaceTimeout = 0;
KIV::uint32 OnlineSession::s_GoToLobbyTimeout = 0;
KIV::uint32 OnlineSession::s_BoxTimeout = 0;

OnlineSession::OnlineSession(ISessionOwnerAccess* owner)
    : OnlineSessionBase(owner), m_PlayerGameData(this), m_TimerModule(this), m_SpectatorTracker(this) {
  AddModule(&m_PlayerGameData);
  AddModule(&m_TimerModule);
  AddModule(&m_SpectatorTracker);
  GetPlayerDataModule()->SetContainer(new TPlayerDataContainer<PlayerData>());
  if (const DB::OnlineConfig* config = DB::GetOnlineConfig()) {
    const DB::OnlineTimers& timers = config->GetTimers();
    // The lobby time is configured in seconds and the module takes milliseconds, so 60 becomes
    // 60000. The disconnection timeouts are stored as they come.
    m_TimerModule.SetDuration(timers.LobbyTimer * 1000);
    s_GoToRaceTimeout = timers.GoToRaceDisconnectionTimeout;
    s_GoToLobbyTimeout = timers.GoToLobbyDisconnectionTimeout;
    s_BoxTimeout = timers.BoxDisconnectionTimeout;
  }
  using Exec = NET::MsgExecutor<OnlineSession>;
  // The handler's signature picks the executor kind: requests take just the sender, the others the
  // stream as well. The ignored ids are registered too, since Dispatch would otherwise report them
  // as having no listener.
  RegisterMessage(kMsgPlayerGameData, new Exec(this, &OnlineSession::OnIgnoredMessage));
  RegisterMessage(kMsgPlayerShortStats, new Exec(this, &OnlineSession::OnIgnoredMessage));
  RegisterMessage(kMsgSpectatorInfo, new Exec(this, &OnlineSession::OnSpectatorInfo));
  RegisterMessage(kMsgRaceSetup, new Exec(this, &OnlineSession::OnRaceSetupMessage));
  RegisterMessage(kMsgRaceResults, new Exec(this, &OnlineSession::OnRaceResultsMessage));
  RegisterMessage(kMsgPlayerDataRequest, new Exec(this, &OnlineSession::OnPlayerDataRequest));
  RegisterMessage(kMsgPlayerDataReply, new Exec(this, &OnlineSession::OnPlayerDataReply));
  RegisterMessage(kMsgJoinDataRequest, new Exec(this, &OnlineSession::OnJoinDataRequest));
  RegisterMessage(kMsgJoinDataReply, new Exec(this, &OnlineSession::OnJoinDataReply));
  RegisterMessage(kMsgShortStatsRequest, new Exec(this, &OnlineSession::OnShortStatsRequest));
  RegisterMessage(kMsgShortStatsReply, new Exec(this, &OnlineSession::OnShortStatsReply));
}

// Teardown goes from the active state through the owned states and modules to the embedded ones;
// adopted modules are destroyed in reverse order of adoption.
OnlineSession::~OnlineSession() {
  // A state leaves while its modules are there; the modules leave the map while it is whole.
  LeaveState();
  // Destroying a state can look up modules again, as LobbyPreRaceSessionState does to withdraw its
  // clock, so the states go before the modules.
  m_OwnedStates.clear();
  while (!m_OwnedModules.empty()) m_OwnedModules.pop_back();
  // The embedded modules leave the module map while the map is whole: each stands there once per
  // interface.
  for (ISessionModule* module : {static_cast<ISessionModule*>(&m_SpectatorTracker),
                                 static_cast<ISessionModule*>(&m_TimerModule),
                                 static_cast<ISessionModule*>(&m_PlayerGameData)}) {
    while (RemoveModule(module)) {
    }
    module->handler = nullptr;
  }
}

const ClassID& OnlineSession::GetClassID() const { return s_GameSessionClassID; }

OnlineSessionBase::SessionState* OnlineSession::AdoptState(std::unique_ptr<SessionState> state) {
  // The session takes ownership only after registration succeeded. On refusal the parameter still
  // owns the state and destroys it, and the caller gets null; otherwise the returned pointer is
  // borrowed from the session.
  if (state == nullptr || !RegisterState(state.get())) return nullptr;
  m_OwnedStates.push_back(std::move(state));
  return m_OwnedStates.back().get();
}

ISessionModule* OnlineSession::AdoptGameModule(std::unique_ptr<ISessionModule> module) {
  // The same ownership rule as in AdoptState: a refused module is destroyed on return.
  if (module == nullptr || !AddGameModule(module.get())) return nullptr;
  m_OwnedModules.push_back(std::move(module));
  return m_OwnedModules.back().get();
}

// Null when no game-mode module is set or when it is not a BaseGameModeSessionModule, so callers
// test the result before using it.
BaseGameModeSessionModule* OnlineSession::GetMode() {
  return dynamic_cast<BaseGameModeSessionModule*>(GetGameModeModule());
}

// ---------------------------------------------------------------------------------------------------
// Session events

void OnlineSession::RaiseGameEnded() {
  if (MatchMakerState() == kMMInGame) Notify(kNoteGameEndedInRace, 0);
}

void OnlineSession::HandlePlayerLost(const SessionPlayerEntry* player) {
  if (BaseGameModeSessionModule* mode = GetMode()) mode->OnPlayerLeft(player);
}

void OnlineSession::Update(float seconds) {
  OnlineSessionBase::Update(seconds);
  // Advance stands last in the condition on purpose of evaluation order: playback time moves only
  // with a match-maker in this state.
  if (GetMatchMaker() != nullptr && MatchMakerState() == kMMInSession2 && m_SpectatorTracker.Advance(seconds)) {
    Notify(kNoteSpectatorPlayback, 0);
  }
}

void OnlineSession::OnJoinFinished() {
  if (BaseGameModeSessionModule* mode = GetMode()) mode->AddLocalPlayer();
}

// The base tells every module, the game mode's among them, that the lobby is reached.
void OnlineSession::OnLobbyReached() { m_SpectatorFeed = 0; }

// Opens the gate that HostGameStep tests; OnLobbyReached closes it again.
void OnlineSession::OnRaceStarting() { m_SpectatorFeed = 1; }

void OnlineSession::OnGameInitEnded() {
  BaseGameModeSessionModule* mode = GetMode();
  if (mode == nullptr) return;
  // Every peer runs the mode's init end first. The host then orders the grid before sending the
  // setup, which reaches the other peers' modes through OnRaceSetupMessage.
  mode->OnInitEnd();
  if (IsHost()) {
    mode->BuildGrid();
    mode->SendRaceSetup();
  }
}

void OnlineSession::OnRaceRunning() {
  if (BaseGameModeSessionModule* mode = GetMode()) mode->OnRaceStarted();
}

void OnlineSession::OnRaceEnded() {
  // The forced time passes the interval, so the spectators get the final standings.
  if (IsHost()) HostGameStep(m_LastSnapshotTime + kForcedSnapshotMs);
  // Started on host and clients alike, unlike the snapshot above.
  StartSyncTask(kGoToLobbyTask, s_GoToLobbyTimeout);
}

void OnlineSession::StartGoToRaceTask() {
  if (FindSyncTask(kGoToRaceTask) == nullptr) StartSyncTask(kGoToRaceTask, s_GoToRaceTimeout);
}

// There is one task per key: starting a key that is already running changes nothing, so its
// timeout does not begin again. The conversion to seconds rounds up, so 1500 ms gives 2 and 1 ms
// gives 1, while 0 stays 0; plain division would turn a timeout under a second into 0.
void OnlineSession::StartSyncTask(KIV::uint32 key, KIV::uint32 timeoutMs) {
  if (FindSyncTask(key) != nullptr) return;
  auto* task = new SyncKickTask(this);
  // The confirmation counts whole seconds; the configuration gives milliseconds.
  task->Init(key, (timeoutMs + 999) / 1000);
  if (AddSyncTask(task)) task->FillPending(true);
}

// ---------------------------------------------------------------------------------------------------
// Join data

void OnlineSession::WriteJoinData(const SessionPlayerEntry* player, NET::BitStream& stream) {
  // The parts follow one another with no tag or length written here: session data, mode state, the
  // spectator bit, then the participants if the bit is set. ReadJoinData must take them in this
  // same order, and a module present on one side only would shift everything after it.
  if (auto* data = Find<ISessionDataSessionModule>()) data->WriteJoinData(player, stream);
  if (BaseGameModeSessionModule* mode = GetMode()) mode->WriteState(player, stream);
  const bool spectator = player != nullptr && player->m_Spectator;
  stream.WriteBit(spectator);
  if (spectator) m_SpectatorTracker.WriteParticipants(player, stream);
}

bool OnlineSession::ReadJoinData(const NET::BitStream& stream) {
  if (auto* data = Find<ISessionDataSessionModule>()) {
    if (!data->ReadJoinData(stream)) return false;
  }
  if (BaseGameModeSessionModule* mode = GetMode()) {
    if (!mode->ReadState(stream)) return false;
  }
  // A stream that ends before the spectator bit is refused rather than read as a non-spectator.
  if (stream.GetRemainingBits() < 1) return false;
  const bool spectator = stream.ReadBit();
  if (spectator) return m_SpectatorTracker.ReadParticipants(stream);
  return !stream.HasFailed();
}

// Describes the host's own entry, not the requester's. Without a local entry the reply is just its
// id byte, which is enough for OnJoinDataReply to go on.
void OnlineSession::FillJoinDataReply(NET::BitStream& stream) {
  const SessionPlayerEntry* local = GetLocalEntry();
  if (local != nullptr) WriteJoinData(local, stream);
}

// ---------------------------------------------------------------------------------------------------
// A late joiner's requests and the host's replies

bool OnlineSession::SendRequest(KIV::uint8 id) {
  // The host holds the data itself and has nobody to ask. A request is a single id byte; the host
  // learns who asks from the message's sender.
  if (IsHost()) return false;
  NET::BitStream stream;
  stream.WriteUInt8(id);
  return SendToPlayer(GetHostId(), stream);
}

// Starts the late joiner's chain; the next two requests are sent by the reply handlers below.
void OnlineSession::OnWelcomeStreamRead() { SendRequest(kMsgPlayerDataRequest); }
void OnlineSession::SendJoinDataRequest() { SendRequest(kMsgJoinDataRequest); }
void OnlineSession::SendShortStatsRequest() { SendRequest(kMsgShortStatsRequest); }

bool OnlineSession::HostRequest(KIV::uint64 sender, const char* message) const {
  if (IsHost()) return true;
  GameSessionLog().Warning("%s from %016llx reached a machine that does not host the session: ignored", message,
                       GameHex(sender));
  return false;
}

bool OnlineSession::FillPlayerDataReply(KIV::uint64 requester, NET::BitStream& stream) {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  if (matchMaker == nullptr) return false;
  std::vector<SessionPlayerEntry*> players;
  matchMaker->GetPlayers(players);
  // Only the players with a record are counted: the requester reads as many records as the count says.
  std::vector<PlayerDataRef> records;
  for (const SessionPlayerEntry* player : players) {
    // The requester keeps its own record, and OnPlayerDataReply would skip it anyway.
    if (player->m_Id == requester) continue;
    if (PlayerDataRef record = GetPlayerData(player->m_Id)) records.push_back(record);
  }
  // The count travels in one byte: 256 records would be written as 0 and the requester would read
  // none of them.
  if (records.size() > 255) {
    GameSessionLog().Error("player data reply for %016llx: %zu players do not fit its count", GameHex(requester),
                       records.size());
    return false;
  }
  stream.WriteUInt8(static_cast<KIV::uint8>(records.size()));
  // Each record is preceded by its own kMsgPlayerData byte, which the requester's dry run checks.
  for (const PlayerDataRef& record : records) WritePlayerDataMessage(kMsgPlayerData, *record.Get(), stream);
  return !stream.HasFailed();
}

bool OnlineSession::OnPlayerDataRequest(KIV::uint64 sender) {
  if (!HostRequest(sender, "player data request")) return false;
  NET::BitStream stream;
  stream.WriteUInt8(kMsgPlayerDataReply);
  if (!FillPlayerDataReply(sender, stream)) return false;
  // A requester the match-maker does not list gets nothing: the reply goes to listed players only.
  return SendToPlayer(sender, stream);
}

bool OnlineSession::OnPlayerDataReply(const NET::BitStream& stream, KIV::uint64 sender) {
  if (!FromHost(sender, "player data reply")) return false;
  // A dry run first, so that a damaged reply changes nothing.
  const KIV::uint32 start = stream.GetPosition();
  const KIV::uint32 count = stream.ReadUInt8();
  for (KIV::uint32 i = 0; i < count && !stream.HasFailed(); ++i) {
    // A wrong id byte is treated like a stream that ran out, so both end in the single refusal
    // after the loop.
    if (stream.ReadUInt8() != kMsgPlayerData) stream.MarkFailed();
    PlayerData record;
    record.Deserialize(stream);
  }
  if (stream.HasFailed()) {
    GameSessionLog().Warning("player data reply of %u bytes from %016llx does not hold its %u records: refused",
                         stream.GetByteLength(), GameHex(sender), count);
    return false;
  }
  // Back to the count for the second pass, which now applies the records.
  stream.SetPosition(start);
  stream.ReadUInt8();
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  const KIV::uint64 localId = GetLocalPeerId();
  for (KIV::uint32 i = 0; i < count; ++i) {
    stream.ReadUInt8();
    // The key is known only after reading the record, so it is peeked at first and the position
    // restored for ReadPlayerDataMessage, which starts behind the id byte. For a skipped record
    // the peek has already moved the stream to the next one.
    const KIV::uint32 at = stream.GetPosition();
    PlayerData peek;
    peek.Deserialize(stream);
    if (peek.Key == localId) {
      // The local record is this machine's own: the host never sends it back.
      GameSessionLog().Warning("player data reply from %016llx carries the local player's record: skipped", GameHex(sender));
      continue;
    }
    stream.SetPosition(at);
    KIV::uint64 id = 0;
    bool existed = false;
    if (!ReadPlayerDataMessage(stream, id, existed)) return false;
    const SessionPlayerEntry* entry = matchMaker != nullptr ? matchMaker->GetEntry(id) : nullptr;
    if (entry == nullptr) {
      GameSessionLog().Warning("player data reply from %016llx: player %016llx is not in the session, dropped",
                           GameHex(sender), GameHex(id));
      // ReadPlayerDataMessage has stored the record by now, so a player the match-maker does not
      // list must be taken out again.
      GetPlayerDataModule()->RemovePlayer(id);
      continue;
    }
    PlayerDataRef record = GetPlayerData(id);
    // The match-maker's name replaces the one in the record, cut to what the text field can hold.
    const int length = std::min<int>(static_cast<int>(entry->m_Name.size()), PlayerData::NameText::MaxLength());
    record->Name.Assign(entry->m_Name.c_str(), length);
    // Only a record that was there before counts as changed; a new one raises no note here.
    if (existed) NotifyPlayer(kNotePlayerChanged, id);
  }
  // Sent after all records are in place, and also when the count was 0, so the chain does not stop
  // at an empty reply.
  SendJoinDataRequest();
  return true;
}

bool OnlineSession::OnJoinDataRequest(KIV::uint64 sender) {
  if (!HostRequest(sender, "join data request")) return false;
  NET::BitStream stream;
  stream.WriteUInt8(kMsgJoinDataReply);
  FillJoinDataReply(stream);
  return !stream.HasFailed() && SendToPlayer(sender, stream);
}

// The host's join data is not used here: its arrival is the step to the statistics.
bool OnlineSession::OnJoinDataReply(const NET::BitStream& stream, KIV::uint64 sender) {
  (void)stream;
  if (!FromHost(sender, "join data reply")) return false;
  SendShortStatsRequest();
  return true;
}

bool OnlineSession::OnShortStatsRequest(KIV::uint64 sender) {
  if (!HostRequest(sender, "short statistics request")) return false;
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  if (matchMaker == nullptr) return false;
  NET::BitStream stream = NET::BitStream::BitStreamSized(kShortStatsCapacity);
  stream.WriteUInt8(kMsgShortStatsReply);
  std::vector<SessionPlayerEntry*> players;
  matchMaker->GetPlayers(players);
  // Rows are gathered first because the count goes before them and players without game data have
  // no row.
  std::vector<std::pair<KIV::uint64, OLPlayerShortStats>> rows;
  for (const SessionPlayerEntry* player : players) {
    if (const PlayerGameData* record = m_PlayerGameData.Find(player->m_Id)) {
      rows.emplace_back(player->m_Id, record->m_ShortStats);
    }
  }
  if (rows.size() > 255) {
    GameSessionLog().Error("short statistics reply for %016llx: %zu players do not fit its count", GameHex(sender), rows.size());
    return false;
  }
  stream.WriteUInt8(static_cast<KIV::uint8>(rows.size()));
  for (const auto& [id, stats] : rows) {
    stream.WriteUInt64(id);
    stats.Serialize(stream);
  }
  // A reply that could not be written whole is not sent.
  return !stream.HasFailed() && SendToPlayer(sender, stream);
}

bool OnlineSession::OnShortStatsReply(const NET::BitStream& stream, KIV::uint64 sender) {
  if (!FromHost(sender, "short statistics reply")) return false;
  const KIV::uint32 count = stream.ReadUInt8();
  // Rows wait here until the whole stream has been read, so a damaged reply changes no statistics.
  // The count is one byte, so at most 255 are reserved.
  std::vector<std::pair<KIV::uint64, OLPlayerShortStats>> rows;
  rows.reserve(count);
  for (KIV::uint32 i = 0; i < count && !stream.HasFailed(); ++i) {
    const KIV::uint64 id = stream.ReadUInt64();
    OLPlayerShortStats stats;
    stats.Deserialize(stream);
    rows.emplace_back(id, stats);
  }
  if (stream.HasFailed()) {
    GameSessionLog().Warning("short statistics reply of %u bytes from %016llx does not hold its %u rows: refused",
                         stream.GetByteLength(), GameHex(sender), count);
    return false;
  }
  for (const auto& [id, stats] : rows) {
    // Rows of players without game data are read and skipped.
    if (!m_PlayerGameData.Contains(id)) continue;
    m_PlayerGameData.SetShortStats(stats, id);
  }
  // The last step of the late join: the local player's data goes out and is filled in and the
  // lobby marker is cleared before the owner hears that joining is complete.
  BroadcastLocalPlayerData();
  m_PlayerGameData.FillLocalPlayerData();
  SetLobbyMarker(kMarkerNone);
  if (ISessionOwnerAccess* owner = GetOwner()) owner->OnLateJoinComplete();
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Spectators

void OnlineSession::HostGameStep(KIV::uint32 matchTimeMs) {
  ISessionMatchMakerAccess* matchMaker = GetMatchMaker();
  if (matchMaker == nullptr || m_pSpectatorRace == nullptr || !m_pSpectatorRace->IsRaceRunning() ||
      m_SpectatorFeed == 0) {
    return;
  }
  // The unsigned difference stays right when the match time wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32. The interval must be exceeded, not just reached.
  if (static_cast<KIV::uint32>(matchTimeMs - m_LastSnapshotTime) <= kSnapshotIntervalMs) return;
  // Taken before the riders are examined, so a step that finds nobody to report still uses up the
  // interval.
  m_LastSnapshotTime = matchTimeMs;
  std::vector<SpectatorRider> standings;
  m_pSpectatorRace->GetStandings(standings);
  MsgSpectatorInfo info;
  // Starts set and is cleared by the first reported rider without the state flag; riders skipped
  // below have no say in it.
  info.m_AllFlag = 1;
  for (const SpectatorRider& rider : standings) {
    // Standings come in order, so a full message drops the riders at the back.
    if (info.m_Count == MsgSpectatorInfo::kMaxRiders) break;
    if (!rider.m_HasRecord || !rider.m_Active || rider.m_Withdrawn) continue;
    MsgSpectatorInfo::Rider& entry = info.m_Riders[info.m_Count];
    entry.m_ParticipantId = rider.m_ParticipantId;
    entry.m_Ai = rider.m_Ai ? 1 : 0;
    // Counts reported riders, not standings places: if the second of three has withdrawn, the
    // third gets index 1.
    entry.m_PositionIndex = info.m_Count;
    entry.m_FlagA = rider.m_StateFlag ? 1 : 0;
    if (!rider.m_StateFlag) info.m_AllFlag = 0;
    entry.m_X = rider.m_X;
    entry.m_Z = rider.m_Z;
    entry.m_FlagB = (rider.m_RecordFlags & 0x100u) != 0 ? 1 : 0;
    // The lap is that of the first reported rider, held at 255 to fit its byte; a bare cast would
    // turn 300 into 44.
    if (info.m_Count == 0) info.m_Lap = static_cast<KIV::uint8>(std::min<KIV::uint32>(rider.m_Lap, 255));
    ++info.m_Count;
  }
  if (info.m_Count == 0) return;
  NET::BitStream stream;
  if (!info.Write(stream)) return;
  std::vector<SessionPlayerEntry*> players;
  matchMaker->GetPlayers(players);
  // The message is written once and the same stream goes to each spectator.
  for (const SessionPlayerEntry* player : players) {
    if (player->m_Spectator) SendToPlayer(player->m_Id, stream);
  }
}

bool OnlineSession::OnSpectatorInfo(const NET::BitStream& stream, KIV::uint64 sender) {
  if (!FromHost(sender, "spectator snapshot")) return false;
  MsgSpectatorInfo info;
  // Read before the lobby test, so an unreadable snapshot is refused even on a peer that would not
  // use it. A readable one that is not needed counts as handled, and Dispatch logs no refusal.
  if (!info.Read(stream)) {
    GameSessionLog().Warning("spectator snapshot of %u bytes from %016llx does not read: refused", stream.GetByteLength(),
                         GameHex(sender));
    return false;
  }
  // Only a spectator waiting in the lobby follows the race this way.
  if (!IsInLobby() || !IsLocalSpectator()) return true;
  return m_SpectatorTracker.OnSpectatorInfo(info);
}

bool OnlineSession::OnRaceResultsMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  if (!FromHost(sender, "race results")) return false;
  BaseGameModeSessionModule* mode = GetMode();
  // With no mode module the results are dropped but count as handled.
  return mode == nullptr || mode->OnRaceResults(stream, sender);
}

bool OnlineSession::OnRaceSetupMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  if (!FromHost(sender, "race setup")) return false;
  BaseGameModeSessionModule* mode = GetMode();
  return mode == nullptr || mode->OnRaceSetup(stream, sender);
}

bool OnlineSession::OnIgnoredMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  (void)stream;
  (void)sender;
  // True keeps Dispatch from logging a refusal for messages that are dropped on purpose.
  return true;
}

}  // namespace ONLINE
