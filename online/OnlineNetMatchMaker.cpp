/*
 * Adapts the network layer's match-maker to the interface the online manager and its sessions use.
 * Requests go down: a SessionFormat is converted into a create or query format, the operation is
 * started, and the answer is whether its task is then running. Events come up: players become
 * entries kept by player id, hosts become FoundSession records, and both reach the registered
 * callback or search receiver. A non-null SetCallback has to succeed first, since creating,
 * searching and joining are refused until then. Join works only on the host list of the last
 * completed search.
 */
#include "online/OnlineNetMatchMaker.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "kiv/core/LogContext.h"
#include "net/ZL_ProfileMng.h"
#include "net/lobby/CNetPlayerBase.h"
#include "net/lobby/LobbyMessages.h"
#include "net/session/CRN_NetHost.h"
#include "net/session/CRN_NetHostList.h"
#include "net/session/CRN_Session.h"
#include "net/session/INetHost.h"

namespace ONLINE {
namespace {

const KIV::LogContext& BridgeLog() {
  static const KIV::LogContext log("/GAME/ONLINE/MATCHMAKER");
  return log;
}

// Both ends count as in session; the test relies on the states between kMMInSession and kMMEnded
// being numbered consecutively.
bool InSessionState(KIV::uint32 state) { return state >= kMMInSession && state <= kMMEnded; }

}  // namespace

// A null argument selects the service-backed match-maker, so the methods below use m_matchMaker
// without testing it.
OnlineNetMatchMaker::OnlineNetMatchMaker(std::unique_ptr<NET::NetMatchMakerBase> matchMaker)
    : m_matchMaker(matchMaker != nullptr ? std::move(matchMaker) : std::make_unique<NET::CRN_NetMatchMaker>()) {}

// Shutdown must pair with a successful Init: after a failed start, or after SetCallback(nullptr)
// has already shut down, the flag is false and it is not called here.
OnlineNetMatchMaker::~OnlineNetMatchMaker() {
  DropHosts();
  if (m_initialised) m_matchMaker->Shutdown();
}

// Clearing the pointer makes Join refuse until another search delivers hosts, instead of walking a
// destroyed list.
void OnlineNetMatchMaker::DropHosts() {
  NET::CRN_NetHostList::DestroyWithHosts(m_hosts);
  m_hosts = nullptr;
}

// The output is a member reused between requests, so it is replaced whole first; otherwise
// attributes of the previous session would carry over. An attribute that does not fit is logged
// and skipped, and the session is still created without it.
void OnlineNetMatchMaker::ToCreateFormat(const SessionFormat& format, NET::CRN_NetSessionCreateFormat& out) {
  out = NET::CRN_NetSessionCreateFormat();
  for (const auto& [name, attribute] : format.m_Attributes) {
    if (!out.AddAttribute(name.c_str(), attribute)) {
      BridgeLog().Warning("create format: attribute \"%s\" left out (full or name too long)", name.c_str());
    }
  }
  out.m_matchType = format.m_MatchType;
  out.m_gameMode = format.m_GameModeCode;
  out.m_totalPublic = format.m_PlayerLimit;
  out.m_joinInProgress = format.m_Options[0];
  out.m_flagB = format.m_Options[1];
  out.m_flagC = format.m_Options[2];
  out.m_secondCreateFlag = format.m_Flag ? 1 : 0;
}

void OnlineNetMatchMaker::ToQueryFormat(const SessionFormat& format, NET::CRN_NetSessionQueryFormat& out) {
  out.Clear();
  for (const auto& [name, attribute] : format.m_Attributes) {
    if (!out.AddAttribute(name.c_str(), attribute)) {
      BridgeLog().Warning("query format: attribute \"%s\" left out (full or name too long)", name.c_str());
    }
  }
  out.m_matchType = format.m_MatchType;
  out.m_gameMode = format.m_GameModeCode;
  // The target field is unsigned: a limit of -1 cast directly would become 4294967295, so zero and
  // negative limits both become 0, which means any.
  out.m_maxPlayers = format.m_PlayerLimit > 0 ? static_cast<uint32_t>(format.m_PlayerLimit) : 0;
  out.m_filterText = format.m_Filter.c_str();
  if (format.m_Comparison != nullptr) out.SetComparator(format.m_Comparison);
}

// Resets the record first because GetQuickJoinSession passes the same one each time. The fixed
// slot counts are set before the row's own attributes, so a published attribute with the same name
// replaces the fixed value.
void OnlineNetMatchMaker::ToFoundSession(const NET::INetHost& host, FoundSession& out) {
  out = FoundSession();
  int length = 0;
  const char16_t* name = host.GetName(length);
  if (name != nullptr && length > 0) out.m_Name.assign(name, static_cast<size_t>(length));
  out.m_Value = static_cast<KIV::uint32>(host.GetFilledTotal());
  // The row id is the key by which Join later finds this host again, so it must survive any
  // copying of the record.
  out.m_Value64 = host.GetRowId();
  out.m_Started = host.IsStarted();
  SessionFormat& attributes = out.m_Attributes;
  attributes.m_MatchType = host.GetMatchType();
  attributes.m_GameModeCode = host.GetGameMode();
  attributes.m_PlayerLimit = host.GetTotalPublic();
  attributes.Set("FILLEDPUBLIC", NET::NetAttribute(host.GetFilledPublic()));
  attributes.Set("FILLEDPRIVATE", NET::NetAttribute(host.GetFilledPrivate()));
  attributes.Set("TOTALPUBLIC", NET::NetAttribute(host.GetTotalPublic()));
  attributes.Set("TOTALPRIVATE", NET::NetAttribute(host.GetTotalPrivate()));
  attributes.Set("m_bStarted", NET::NetAttribute(host.IsStarted() ? 1 : 0));
  // The row's published attributes, as the match converter reads them: the service keeps numbers
  // without their width, so a number that fits 32 bits (signed or unsigned) is read as one.
  const auto* row = dynamic_cast<const NET::CRN_NetHost*>(&host);
  // Other host types do not list their attribute names here; their record keeps just the fixed
  // values set above.
  if (row == nullptr) return;
  for (const std::string& name : row->GetAttributeNames()) {
    NET::NetAttribute value;
    host.GetAttribute(value, name.c_str());
    if (value.GetType() == NET::NetAttribute::kInt64) {
      const KIV::int64 number = value.GetInt64Value();
      // The range spans both signed and unsigned 32-bit values. For example, -5 stays -5,
      // 4294967295 becomes -1 with the same 32 bits, and 4294967296 is outside and stays 64-bit. A
      // reader expecting an unsigned value has to cast it back.
      if (number >= INT32_MIN && number <= static_cast<KIV::int64>(UINT32_MAX)) {
        value = NET::NetAttribute(static_cast<KIV::int32>(static_cast<KIV::uint32>(number)));
      }
    }
    if (value.HasValue()) attributes.Set(name.c_str(), value);
  }
}

// Creates the player's entry on first sight and refreshes it on each later call, so asking again
// is what updates name, mute and block flags. A null player gives null. Without an owning client
// the round-trip time keeps its previous value.
SessionPlayerEntry* OnlineNetMatchMaker::EntryOf(const NET::CNetPlayerBase* player) {
  if (player == nullptr) return nullptr;
  SessionPlayerEntry& entry = m_entries[player->GetPlayerId()];
  entry.m_Id = player->GetPlayerId();
  entry.m_Name.assign(player->GetNameView());
  entry.m_Muted = player->IsMuted();
  entry.m_Blocked = player->IsBlocked();
  if (const NET::CNetClientBase* member = player->GetOwner()) entry.m_RoundTripMs = member->GetRouteCost();
  return &entry;
}

// Appends to the caller's vector without clearing it, and refreshes each listed player's entry on
// the way.
void OnlineNetMatchMaker::GetPlayers(std::vector<SessionPlayerEntry*>& out) {
  std::vector<NET::CNetPlayerBase*> players;
  m_matchMaker->CopyPlayers(players);
  for (const NET::CNetPlayerBase* player : players) out.push_back(EntryOf(player));
}

SessionPlayerEntry* OnlineNetMatchMaker::GetHostEntry() { return EntryOf(m_matchMaker->GetHostPlayer()); }

SessionPlayerEntry* OnlineNetMatchMaker::GetLocalEntry() { return EntryOf(m_matchMaker->GetLocalPlayer()); }

SessionPlayerEntry* OnlineNetMatchMaker::GetEntry(KIV::uint64 id) {
  if (m_matchMaker->GetLocalPlayer()->GetPlayerId() == id) return GetLocalEntry();
  return EntryOf(m_matchMaker->FindPlayer(id));
}

bool OnlineNetMatchMaker::SendToPlayer(const SessionPlayerEntry& entry, NET::BitStream& stream, int mode, int a,
                                       int b) {
  // Id 0 would reach everybody.
  if (entry.m_Id == 0) return false;
  return m_matchMaker->SendToPlayer(entry.m_Id, stream, static_cast<uint32_t>(mode), static_cast<uint32_t>(a),
                                    static_cast<uint32_t>(b));
}

// Uses the id 0 that SendToPlayer refuses, here on purpose, to address everybody.
bool OnlineNetMatchMaker::SendToAll(NET::BitStream& stream, int mode, int a, int b) {
  return m_matchMaker->SendToPlayer(0, stream, static_cast<uint32_t>(mode), static_cast<uint32_t>(a),
                                    static_cast<uint32_t>(b));
}

const NET::BitStream* OnlineNetMatchMaker::GetWelcomeStream() {
  const NET::BitStream& data = m_matchMaker->GetLobbyData();
  if (data.GetLength() == 0) {
    m_welcome.Reset();
    return nullptr;
  }
  // The match-maker keeps the host's welcome without its own message byte, which the manager and
  // the session skip before they read: the welcome is kept here with it, and made again only when
  // the host's data changed (the readers rewind it between them).
  const KIV::uint32 count = data.GetByteLength();
  // The length is compared first so that memcmp stays inside the kept stream: 12 bytes of host
  // data match only a kept welcome of 13, whose first byte is the message byte.
  const bool same = m_welcome.GetByteLength() == count + 1 &&
                    std::memcmp(m_welcome.GetData() + 1, data.GetData(), count) == 0;
  if (!same) {
    m_welcome.Reset();
    m_welcome.WriteUInt8(NET::kMatchLobbyData);
    m_welcome.WriteBytes(data.GetData(), count);
    // Read from its start: the writes left the position at the end.
    m_welcome.SetPosition(0);
  }
  return &m_welcome;
}

// Both copies have to go: with the match-maker's data still there, the next GetWelcomeStream would
// rebuild the welcome from it.
void OnlineNetMatchMaker::ReleaseWelcomeStream() {
  m_matchMaker->ClearLobbyData();
  m_welcome.Reset();
}

bool OnlineNetMatchMaker::Kick(KIV::uint64 id, KIV::uint32 reason) {
  if (m_matchMaker->GetState() == NET::NetMatchMakerBase::kLeaving) return false;
  return m_matchMaker->Kick(id, reason);
}

void OnlineNetMatchMaker::StartGame() {
  if (m_matchMaker->GetState() == NET::NetMatchMakerBase::kLobby) {
    m_matchMaker->SetState8();
  } else {
    m_matchMaker->Start();
  }
}

// The callback is stored before Init, so an event raised during the start already reaches it. Null
// shuts the match-maker down, and a later non-null callback starts it again. While it is running,
// a new callback simply replaces the old one and the two values are ignored. After a failed start,
// another call tries again.
void OnlineNetMatchMaker::SetCallback(IMatchMakingCallback* callback, KIV::int32 a, KIV::int32 b) {
  m_callback = callback;
  if (callback == nullptr) {
    if (m_initialised) m_matchMaker->Shutdown();
    m_initialised = false;
    return;
  }
  if (m_initialised) return;
  m_initialised = m_matchMaker->Init(this, a, b) == 1;
  if (!m_initialised) BridgeLog().Error("the match-maker does not start: no session can be created or joined");
}

void OnlineNetMatchMaker::Update(float seconds) {
  if (m_initialised) m_matchMaker->Update(seconds);
}

bool OnlineNetMatchMaker::CreateSession(const SessionFormat& create) {
  if (!m_initialised || m_matchMaker->GetState() != NET::NetMatchMakerBase::kIdle) return false;
  ToCreateFormat(create, m_createFormat);
  m_matchMaker->Create(m_createFormat);
  // The start's outcome is read from the task: no task, or one not running, means nothing was
  // started.
  const NET::NetSessionOperation* task = m_matchMaker->GetTask(NET::NetMatchMakerBase::kCreateTask);
  return task != nullptr && task->IsRunning();
}

bool OnlineNetMatchMaker::QuickJoin(const SessionFormat& query, SessionOrder order, const SessionFormat& create) {
  (void)order;  // the match-maker orders its candidates by free public slots
  if (!m_initialised) return false;
  ToQueryFormat(query, m_queryFormat);
  // Both formats are prepared up front, because the operation falls back to creating a session
  // when none fits.
  ToCreateFormat(create, m_createFormat);
  m_matchMaker->QuickJoinOrCreateDefaultOrder(&m_queryFormat, &m_createFormat);
  const NET::NetSessionOperation* task = m_matchMaker->GetTask(NET::NetMatchMakerBase::kQuickJoinTask);
  return task != nullptr && task->IsRunning();
}

bool OnlineNetMatchMaker::Search(const SessionFormat& query, KIV::int32 parameter, ISearchCompleteCallback* callback,
                                 SessionOrder order) {
  (void)order;
  if (!m_initialised || m_matchMaker->GetState() != NET::NetMatchMakerBase::kIdle) return false;
  ToQueryFormat(query, m_queryFormat);
  // Stored before the search starts, so a completion reported from within the call finds its
  // receiver.
  m_searchReceiver = callback;
  m_matchMaker->Search(&m_queryFormat, parameter, this);
  const NET::NetSessionOperation* task = m_matchMaker->GetTask(NET::NetMatchMakerBase::kSearchTask);
  return task != nullptr && task->IsRunning();
}

// Takes over the host list, replacing the previous one even when the search was cancelled. The
// list is kept after the receiver has its copies, because Join needs the real hosts.
void OnlineNetMatchMaker::OnSearchComplete(bool cancelled, int32_t count, NET::CNetHostListBase* hosts) {
  DropHosts();
  m_hosts = hosts;
  // The member is cleared before the receiver is called, so a receiver that starts another search
  // from its callback does not have the new registration wiped.
  ISearchCompleteCallback* receiver = m_searchReceiver;
  m_searchReceiver = nullptr;
  if (receiver == nullptr) return;
  if (cancelled || hosts == nullptr) {
    receiver->OnSearchComplete(1, 0, nullptr);
    return;
  }
  auto list = std::make_unique<FoundSessionList>();
  // Bounded by both numbers: a reported count of 10 with 8 hosts held reads 8. Null hosts are
  // skipped, so fewer may be handed over.
  const int32_t held = std::min(count, hosts->GetCount());
  for (int32_t i = 0; i < held; ++i) {
    if (const NET::INetHost* host = hosts->GetHost(i)) ToFoundSession(*host, list->emplace_back());
  }
  // Read before the call, since the order in which arguments are evaluated is not fixed and the
  // move could empty the pointer first.
  const auto found = static_cast<KIV::int32>(list->size());
  receiver->OnSearchComplete(0, found, std::move(list));
}

// The record is only a copy, so the host is looked up by row id in the kept list. A record from an
// older search is refused unless the last search found the same row again.
bool OnlineNetMatchMaker::Join(const FoundSession& session) {
  if (!m_initialised || m_hosts == nullptr || m_matchMaker->GetState() != NET::NetMatchMakerBase::kIdle) return false;
  for (int32_t i = 0; i < m_hosts->GetCount(); ++i) {
    const NET::INetHost* host = m_hosts->GetHost(i);
    if (host != nullptr && host->GetRowId() == session.m_Value64) {
      m_matchMaker->Join(*host);
      const NET::NetSessionOperation* task = m_matchMaker->GetTask(NET::NetMatchMakerBase::kJoinTask);
      return task != nullptr && task->IsRunning();
    }
  }
  BridgeLog().Info("join refused: session %016llx is not among the hosts found last",
                   static_cast<unsigned long long>(session.m_Value64));
  return false;
}

void OnlineNetMatchMaker::SetSessionPassword(const std::u16string& password) {
  m_matchMaker->SetSessionPassword(password);
}

void OnlineNetMatchMaker::SetSessionPasswordHash(KIV::uint64 hash) { m_matchMaker->SetSessionPasswordHash(hash); }

void OnlineNetMatchMaker::SetJoinPassword(const std::u16string& password) { m_matchMaker->SetJoinPassword(password); }

void OnlineNetMatchMaker::Reset() {
  m_matchMaker->LeaveNow();
  DropHosts();
}

// Without a profile manager or a profile for this user nothing happens; a non-zero result from the
// match-maker is a refusal and is only logged.
void OnlineNetMatchMaker::SetUser(KIV::int32 user) {
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  CZL_Profile* profile = profiles != nullptr ? profiles->GetProfile(user) : nullptr;
  if (profile != nullptr && m_matchMaker->SetLocalProfile(profile) != 0) {
    BridgeLog().Info("user %d is not taken: another profile is in use, or it is not signed in online", int(user));
  }
}

// Each call with a candidate rewrites the one kept record, so a caller that needs the values
// beyond the next call must copy them.
const FoundSession* OnlineNetMatchMaker::GetQuickJoinSession() const {
  const NET::INetHost* candidate = m_matchMaker->GetQuickJoinCandidate();
  if (candidate == nullptr) return nullptr;
  ToFoundSession(*candidate, m_quickJoinSession);
  return &m_quickJoinSession;
}

// Only the host changes the row, and only while in session. True means the value was handed to the
// match-maker, not that the service has stored it.
bool OnlineNetMatchMaker::UpdateSessionProperty(const std::string& name, const NET::NetAttribute& value) {
  if (!m_matchMaker->IsHost() || !InSessionState(GetState())) return false;
  m_matchMaker->SetSessionAttribute(name.c_str(), value);
  return true;
}

bool OnlineNetMatchMaker::IsSessionRowRegistered() const {
  const auto* service = dynamic_cast<const NET::CRN_NetMatchMaker*>(m_matchMaker.get());
  // Only a host in session has a row to lose; a client, a match-maker of another type and any
  // state outside the session answer true.
  if (service == nullptr || !m_matchMaker->IsHost() || !InSessionState(GetState())) return true;
  return service->GetServiceSession()->GetState() == NET::CRN_Session::kReady;
}

void OnlineNetMatchMaker::OnLobbyDataRequested(NET::CNetPlayerBase& player, NET::BitStream& stream) {
  if (m_callback != nullptr) m_callback->OnJoinRequest(EntryOf(&player), stream);
}

void OnlineNetMatchMaker::OnMemberReady(NET::CNetPlayerBase& player) {
  LogMember("is in the match", player);
  if (m_callback != nullptr) m_callback->OnPlayerJoined(EntryOf(&player));
}

void OnlineNetMatchMaker::OnMemberAdded(NET::CNetPlayerBase& player) {
  LogMember("is known", player);
  if (m_callback != nullptr) m_callback->OnPlayerAdded(EntryOf(&player));
}

void OnlineNetMatchMaker::OnMemberRemoved(NET::CNetPlayerBase& player) {
  LogMember("left", player);
  if (m_callback != nullptr) m_callback->OnPlayerRemoved(EntryOf(&player));
  // Erased last because the callback receives a pointer to this entry; once it returns, that
  // pointer is no longer valid and must not have been kept.
  m_entries.erase(player.GetPlayerId());
}

void OnlineNetMatchMaker::LogMember(const char* what, const NET::CNetPlayerBase& player) const {
  std::string name;
  // Keeps printable ASCII and writes '?' for every other UTF-16 unit, so a character stored as a
  // surrogate pair shows as two.
  for (char16_t unit : player.GetNameView()) name.push_back(unit >= 0x20 && unit < 0x7F ? static_cast<char>(unit) : '?');
  BridgeLog().Info("player \"%s\" (%016llx) %s: %d player(s) in the match-maker's list", name.c_str(),
                   static_cast<unsigned long long>(player.GetPlayerId()), what, m_matchMaker->GetMemberCount());
}

// The number is passed on unchanged, so the network layer's states and the manager's kMM states
// must keep the same numbering.
void OnlineNetMatchMaker::OnStateChanged(int32_t state) {
  if (m_callback != nullptr) m_callback->OnStateChange(static_cast<KIV::uint32>(state));
}

void OnlineNetMatchMaker::OnError(uint32_t code, uint32_t detail) {
  if (m_callback != nullptr) m_callback->OnError(code, detail);
}

// A kick is reported as a session error, separate from the match-maker errors that OnError
// forwards.
void OnlineNetMatchMaker::OnKicked(uint32_t code, uint32_t detail) {
  if (m_callback != nullptr) m_callback->OnSessionError(code, detail);
}

}  // namespace ONLINE
