/*
 * Runs the match flow between the menus, the match-maker and the current session. Requests turn
 * match data into search and create formats and pass them to the match-maker, which answers
 * through callbacks: state changes build, drive or drop the session, and error codes are mapped to
 * the manager's own. Observers hear of the outcome through Notify. m_MatchData holds the wanted
 * match until a session is reached, then is applied to that session and reset. Update has to be
 * called regularly, because it drives the match-maker, the session and the reporting of statistics
 * writes.
 */
#include "online/OnlineManagerBase.h"

#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "net/CRN_NetStatsManager.h"
#include "net/StatsWriteSet.h"
#include "online/BaseMatchToSessionConverter.h"
#include "online/OnlineProfileAccess.h"
#include "online/OnlineSessionAccess.h"
#include "online/SearchManagerBase.h"
#include "online/SessionTemplate.h"
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

namespace {

const KIV::LogContext& ManagerLog() {
  static const KIV::LogContext log("/GAME/ONLINE/MANAGER");
  return log;
}

// The manager whose session answers the game data's host question.
OnlineManagerBase* g_hostManager = nullptr;

// The host query is a plain function without arguments, so it reaches the session through
// g_hostManager. With no manager or no session the answer is false.
bool CurrentSessionIsHost() {
  OnlineSessionBase* session = g_hostManager != nullptr ? g_hostManager->GetSession() : nullptr;
  return session != nullptr && session->IsHost();
}

}  // namespace

// Records that fail to load do not stop construction. The result is kept in m_RecordsRead, and
// requests that need a match description are refused later through CanDescribeMatches.
OnlineManagerBase::OnlineManagerBase(IOnlineMatchMakerAccess* matchMaker, KIV::int32 callbackA, KIV::int32 callbackB)
    : m_pMatchMaker(matchMaker) {
  m_RecordsRead = MatchData::LoadRecords();
  if (!m_RecordsRead) ManagerLog().Error("%s refused: no match is created or searched for", MatchData::kOnlineFile);
  m_MatchData.ResetToDefaults();
  if (m_pMatchMaker != nullptr) {
    // The state is taken before the callback is installed, so the first OnMatchMakerState compares
    // against where the match-maker really stood.
    m_LastState = m_pMatchMaker->GetState();
    m_pMatchMaker->SetCallback(this, callbackA, callbackB);
  }
  m_CreateFormat.m_Flag = true;
  m_StatsHelper.AddObserver(this);
  // The manager constructed last takes over the host query and is the one GetCurrent returns.
  g_hostManager = this;
  SetHostQuery(&CurrentSessionIsHost);
}

OnlineManagerBase* OnlineManagerBase::GetCurrent() { return g_hostManager; }

OnlineManagerBase::~OnlineManagerBase() {
  // The statistics manager was given the address of this member. While a write is pending it must
  // forget that address, or the completion would be written into a destroyed object.
  if (m_StatsWriteSlot == kStatsWritePending) m_StatsHelper.GetStatsManager().ForgetCompletionSlot(&m_StatsWriteSlot);
  // If a newer manager has taken the query over, it belongs to that one and stays installed.
  if (g_hostManager == this) {
    SetHostQuery(nullptr);
    g_hostManager = nullptr;
  }
  // The session's destructor still reaches the match-maker through its owner.
  if (m_pSession != nullptr) {
    m_pSession->OnBeforeDrop();
    m_pSession->Notify(ONLINE::kNoteClosed, 0);
    m_pSession.reset();
  }
  m_StatsHelper.RemoveObserver(this);
  // The callback is cleared before the match-maker is released, so its own teardown cannot call
  // into a manager that is being destroyed.
  if (m_pMatchMaker != nullptr) m_pMatchMaker->SetCallback(nullptr, 0, 0);
  m_pMatchMaker.reset();
}

// ---------------------------------------------------------------------------------------------------
// Requests

void OnlineManagerBase::SetMatchData(const MatchData& match) {
  m_MatchData.Assign(match);
  // The create format is derived from the match data, so it is rebuilt with each change; otherwise
  // CreateSession would use the previous match.
  PrepareCreateFormat();
}

bool OnlineManagerBase::CanDescribeMatches() const {
  // Peers read each other's descriptions by the shape of the same file: a damaged one is not sent.
  if (!m_RecordsRead) ManagerLog().Warning("%s was refused: no match is described", MatchData::kOnlineFile);
  return m_RecordsRead;
}

// Uses the create format as last prepared, so SetMatchData has to run first. A refused records
// file or a missing match-maker gives false.
bool OnlineManagerBase::CreateSession() {
  return CanDescribeMatches() && m_pMatchMaker != nullptr && m_pMatchMaker->CreateSession(m_CreateFormat);
}

bool OnlineManagerBase::QuickMatch() {
  // The copy keeps the argument separate from m_MatchData. The overload assigns its argument to
  // m_MatchData, which would otherwise be assigned to itself.
  MatchData current;
  current.Assign(m_MatchData);
  return QuickMatch(0, nullptr, current);
}

bool OnlineManagerBase::QuickMatch(KIV::int32 parameter, SessionOrder order, const MatchData& match) {
  (void)parameter;
  if (!CanDescribeMatches()) return false;
  // One description serves for both the search and the create format here. It is replaced before
  // the converter and match-maker are checked, so a false return from that check still leaves the
  // new match data in place.
  SetMatchData(match);
  BaseMatchToSessionConverter* converter = m_pSearchManager != nullptr ? m_pSearchManager->GetConverter() : nullptr;
  if (converter == nullptr || m_pMatchMaker == nullptr) {
    ManagerLog().Warning("quick match without %s: nothing started",
                         m_pMatchMaker == nullptr ? "a match-maker" : "a match converter");
    return false;
  }
  converter->MatchToQueryFormat(m_pMatchMaker.get(), m_MatchData, m_SearchFormat);
  m_pMatchMaker->SetPeerOption(GetSearchPeerOption());
  return m_pMatchMaker->QuickJoin(m_SearchFormat, order, m_CreateFormat);
}

bool OnlineManagerBase::QuickMatch(SessionOrder order, const MatchData& search, const MatchData& create) {
  if (!CanDescribeMatches()) return false;
  // The create format and the description a created session carries.
  SetMatchData(create);
  BaseMatchToSessionConverter* converter = m_pSearchManager != nullptr ? m_pSearchManager->GetConverter() : nullptr;
  if (converter == nullptr || m_pMatchMaker == nullptr) {
    ManagerLog().Warning("quick match without %s: nothing started",
                         m_pMatchMaker == nullptr ? "a match-maker" : "a match converter");
    return false;
  }
  // The query comes from the search description directly, while m_MatchData keeps the create one.
  // The two may therefore differ, for instance a wide search with a narrow match to create.
  converter->MatchToQueryFormat(m_pMatchMaker.get(), search, m_SearchFormat);
  m_pMatchMaker->SetPeerOption(GetSearchPeerOption());
  return m_pMatchMaker->QuickJoin(m_SearchFormat, order, m_CreateFormat);
}

// Searches with the match data last set and leaves the create format alone. The search manager is
// passed along to the match-maker, and a true result means just that the search was started.
bool OnlineManagerBase::SearchMatches(KIV::int32 parameter, SessionOrder order) {
  if (!CanDescribeMatches()) return false;
  BaseMatchToSessionConverter* converter = m_pSearchManager != nullptr ? m_pSearchManager->GetConverter() : nullptr;
  if (converter == nullptr || m_pMatchMaker == nullptr) {
    ManagerLog().Warning("search without %s: nothing started",
                         m_pMatchMaker == nullptr ? "a match-maker" : "a match converter");
    return false;
  }
  converter->MatchToQueryFormat(m_pMatchMaker.get(), m_MatchData, m_SearchFormat);
  m_pMatchMaker->SetPeerOption(GetSearchPeerOption());
  return m_pMatchMaker->Search(m_SearchFormat, parameter, m_pSearchManager, order);
}

bool OnlineManagerBase::SearchWithParameters(KIV::int32 a, KIV::int32 b, KIV::uint8 byte, SessionOrder order) {
  // Clearing first keeps properties of an earlier query out of this one. The three values go in
  // directly, with no match description or converter, so the records check is not needed.
  m_SearchFormat.Clear();
  m_SearchFormat.m_ParameterA = a;
  m_SearchFormat.m_ParameterB = b;
  m_SearchFormat.m_ParameterByte = byte;
  if (m_pMatchMaker == nullptr) return false;
  m_pMatchMaker->SetPeerOption(GetSearchPeerOption());
  return m_pMatchMaker->Search(m_SearchFormat, 0, m_pSearchManager, order);
}

void OnlineManagerBase::Leave() {
  // The state is read once, before any notification, so the decisions below rest on the state at
  // the time of the call even if an observer changes it.
  const KIV::uint32 state = m_pMatchMaker != nullptr ? m_pMatchMaker->GetState() : kMMIdle;
  if (state != kMMIdle) Notify(kNoteLeavingBusy, 0);
  if (m_pSession != nullptr) m_pSession->ResetLobby();
  const bool quickJoining = state == kMMQuickJoining || state == kMMQuickJoinCreating;
  // A quick join that has no session yet is not told to leave, whereas a plain search is. With
  // kMMQuickJoining and no session, Leave is skipped, yet kNoteLeft still goes out below.
  if (m_pMatchMaker != nullptr && !(quickJoining && m_pSession == nullptr)) m_pMatchMaker->Leave();
  Notify(kNoteLeft, 0);
}

// Without a profile the match-maker gets user 0. The returned error is unset on every path.
OnlineManagerBase::Error OnlineManagerBase::SetLoginUser(KIV::int32 level) {
  m_LoginLevel = level;
  if (m_pMatchMaker != nullptr) m_pMatchMaker->SetUser(m_pProfile != nullptr ? m_pProfile->GetCurrentUser() : 0);
  return Error{};
}

void OnlineManagerBase::Reset() {
  if (m_pMatchMaker != nullptr) m_pMatchMaker->Reset();
  // Errors are cleared while the session still exists, so its stored error goes too, and observers
  // told of the closing in DropSession find none left.
  ClearErrors();
  m_Activity = kIdle;
  m_EntryKind = kEntryNone;
  m_LoginLevel = kNotLoggedIn;
  DropSession();
  DropSearchResults();
}

void OnlineManagerBase::OnMatchPropertyChanged(const NamedXmlDataRegistry::Element& element) {
  BaseMatchToSessionConverter* converter = m_pSearchManager != nullptr ? m_pSearchManager->GetConverter() : nullptr;
  if (converter != nullptr && m_pMatchMaker != nullptr) converter->ElementToProperty(m_pMatchMaker.get(), element);
}

bool OnlineManagerBase::StaysOnline() { return m_pProfile != nullptr && m_pProfile->StaysOnline(); }

KIV::uint8 OnlineManagerBase::GetCreateOption(int index) const {
  return index >= 0 && index < 3 ? m_CreateFormat.m_Options[index] : 0;
}

// Valid indexes are 0 to 2; others are ignored. Options 1 and 2 are mirrored in members numbered
// from one: SetCreateOption(1, 5) sets both m_Options[1] and m_Option2 to 5. Index 0 has no mirror
// here.
void OnlineManagerBase::SetCreateOption(int index, KIV::uint8 value) {
  if (index < 0 || index >= 3) return;
  m_CreateFormat.m_Options[index] = value;
  if (index == 1) m_Option2 = value;
  if (index == 2) m_Option3 = value;
}

bool OnlineManagerBase::HasQuickJoinSession() const {
  return m_pMatchMaker != nullptr && m_pMatchMaker->GetQuickJoinSession() != nullptr;
}

bool OnlineManagerBase::GetPendingSessionMatch(MatchData& match) {
  const FoundSession* found = m_pMatchMaker != nullptr ? m_pMatchMaker->GetQuickJoinSession() : nullptr;
  BaseMatchToSessionConverter* converter = m_pSearchManager != nullptr ? m_pSearchManager->GetConverter() : nullptr;
  if (found == nullptr || converter == nullptr) return false;
  // The conversion works on a copy that starts from the caller's data, so a session that cannot be
  // read leaves the caller's match unchanged.
  MatchData read;
  read.Assign(match);
  if (!converter->FoundSessionToMatch(*found, read)) {
    ManagerLog().Warning("the session the quick match found does not describe a match: refused");
    return false;
  }
  match.Assign(read);
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Errors

void OnlineManagerBase::RecordError(KIV::int32 code, KIV::int32 detail) {
  // Storing comes before notifying, so an observer that calls GetError from its callback already
  // finds the error.
  StoreError(code, detail);
  Notify(code, detail);
}

// Sorts an error into one of three places. Match-making errors keep the first: after details 5 and
// 7, 5 remains. General errors keep the last. An ended session is recorded in the session alone
// and is lost without one, while a connection error is stored in both the session and the general
// slot.
void OnlineManagerBase::StoreError(KIV::int32 code, KIV::int32 detail) {
  if (code == kErrorMatchMaking) {
    if (!m_FirstError.IsSet()) m_FirstError = Error{code, detail};
  } else if (code == kSessionErrorEnded) {
    if (m_pSession != nullptr) m_pSession->StoreError(code, detail);
  } else if (code == kSessionErrorConnection) {
    if (m_pSession != nullptr) m_pSession->StoreError(code, detail);
    m_GeneralError = Error{code, detail};
  } else {
    m_GeneralError = Error{code, detail};
  }
}

// Match-making errors outrank general ones, and the session's own comes last. An unset error means
// that none of the three places holds one.
OnlineManagerBase::Error OnlineManagerBase::GetError() const {
  if (m_FirstError.IsSet()) return m_FirstError;
  if (m_GeneralError.IsSet()) return m_GeneralError;
  Error session;
  if (m_pSession != nullptr && m_pSession->GetError(session.code, session.detail)) return session;
  return Error{};
}

// The error is copied before clearing. Clearing also discards lower-ranked errors that were not
// returned, so a second call finds nothing unless something new was stored.
OnlineManagerBase::Error OnlineManagerBase::TakeError() {
  const Error error = GetError();
  ClearErrors();
  return error;
}

bool OnlineManagerBase::HasAnyError() const {
  Error session;
  return m_GeneralError.IsSet() || (m_pSession != nullptr && m_pSession->GetError(session.code, session.detail));
}

// Besides the three error places this sets the activity to idle, which TakeError therefore does as
// well.
void OnlineManagerBase::ClearErrors() {
  m_Activity = kIdle;
  if (m_pSession != nullptr) m_pSession->StoreError(kSessionErrorNone, 0);
  m_GeneralError = Error{};
  m_FirstError = Error{};
}

// ---------------------------------------------------------------------------------------------------
// Match-maker events

bool OnlineManagerBase::OnJoinRequest(const SessionPlayerEntry* player, NET::BitStream& welcome) {
  // Without a session there is no snapshot to write, and the request is answered with false.
  return m_pSession != nullptr && m_pSession->WriteJoinSnapshot(player, welcome);
}

// Like the player events below, this goes straight to the session and is dropped when there is
// none.
void OnlineManagerBase::OnPlayerJoined(const SessionPlayerEntry* player) {
  if (m_pSession != nullptr) m_pSession->OnPlayerJoined(player);
}

void OnlineManagerBase::OnPlayerRemoved(const SessionPlayerEntry* player) {
  if (m_pSession != nullptr) m_pSession->OnPlayerRemoved(player);
}

void OnlineManagerBase::OnPlayerLost(const SessionPlayerEntry* player) {
  if (m_pSession != nullptr) m_pSession->OnPlayerLost(player);
}

void OnlineManagerBase::OnPlayerAdded(const SessionPlayerEntry* player) {
  if (m_pSession != nullptr) m_pSession->OnPlayerAdded(player);
}

void OnlineManagerBase::OnSessionNotice13() {
  if (m_pSession != nullptr) m_pSession->OnSessionNotice13();
}

// Passes the raw code and reason to the session, unlike OnMatchMakerError, which translates them
// and records the result here.
void OnlineManagerBase::OnSessionError(KIV::uint32 code, KIV::uint32 reason) {
  if (m_pSession != nullptr) m_pSession->OnMatchMakerError(code, reason);
}

void OnlineManagerBase::OnOnlineStatus(bool online) {
  // The stored status is 1 for online and 2 for offline, while the notification carries 1 or 0; do
  // not mix the two.
  m_OnlineStatus = online ? 1 : 2;
  Notify(kNoteOnlineStatus, online ? 1 : 0);
}

void OnlineManagerBase::OnSessionNotice14Ex(KIV::int32 value) {
  if (m_pSession != nullptr) m_pSession->OnSessionNotice14Ex(value);
}

void OnlineManagerBase::OnSessionNotice14() {
  if (m_pSession != nullptr) m_pSession->OnSessionNotice14();
}

void OnlineManagerBase::OnMatchMakerState(KIV::uint32 state) {
  // The old state is kept locally and the member updated at once. The handlers below can call back
  // into the match-maker, and a nested state change must see the current state as its predecessor.
  const KIV::uint32 previous = m_LastState;
  m_LastState = state;
  switch (state) {
    case kMMIdle:
      m_Activity = kIdle;
      DropSession();
      break;
    case kMMSearching: m_Activity = kSearching; break;
    case kMMJoining:
    case kMMQuickJoining: m_Activity = kJoining; break;
    case kMMCreating: m_Activity = kCreating; break;
    case kMMQuickJoinCreating:
      Notify(kNoteQuickJoining, 0);
      m_Activity = kCreating;
      break;
    case kMMInSession:
    case kMMInSession2:
      if (previous == kMMQuickJoining) Notify(kNoteQuickMatchFound, 0);
      // Arriving from creating or joining means a new session has to be built. From other states,
      // such as kMMEnded, an existing session is just told that it is joined again; after a
      // requested leave nothing happens.
      if (previous == kMMCreating || previous == kMMJoining || previous == kMMQuickJoining ||
          previous == kMMQuickJoinCreating) {
        OnSessionReached(previous);
      } else if (previous != kMMLeaveRequested && m_pSession != nullptr) {
        m_pSession->OnMatchMakerJoined();
      }
      break;
    case kMMReset:
      DropSearchResults();
      if (m_pSession != nullptr) m_pSession->OnMatchMakerReset();
      break;
    case kMMStartSent:
      DropSearchResults();
      if (m_pSession != nullptr) m_pSession->OnGameStarting();
      break;
    case kMMInGame:
      if (m_pSession != nullptr) m_pSession->OnGameStarted();
      break;
    case kMMEnded:
      if (m_pSession != nullptr) m_pSession->OnGameEnded();
      break;
    case kMMLeaving: m_Activity = kLeaving; break;
    // A failure ends the activity without touching the session or recording an error; those come
    // from the other callbacks.
    case kMMFailed: m_Activity = kIdle; break;
    default: break;
  }
}

void OnlineManagerBase::OnSessionReached(KIV::uint32 previousState) {
  // A joined match is described by its host, so the local data is replaced first. A created match
  // keeps what SetMatchData stored. With no welcome stream, or an empty one, the defaults plus the
  // create record stand.
  if (previousState == kMMJoining || previousState == kMMQuickJoining) {
    m_MatchData.ResetToDefaults();
    m_MatchData.ApplyCreateRecord();
    const NET::BitStream* welcome = m_pMatchMaker != nullptr ? m_pMatchMaker->GetWelcomeStream() : nullptr;
    if (welcome != nullptr && welcome->GetLength() > 0) {
      const KIV::uint32 start = welcome->GetPosition();
      // The match-maker's message byte and the match data's id.
      welcome->ReadUInt8();
      welcome->ReadUInt8();
      MatchData hosts;
      hosts.Assign(m_MatchData);
      // Reading goes into a copy, so a broken stream cannot leave m_MatchData half filled. If the
      // two leading bytes already failed, Read is not attempted.
      const bool read = !welcome->HasFailed() && hosts.Read(*welcome);
      // The position is restored so that a later reader of the same stream starts where this one
      // did.
      welcome->SetPosition(start);
      if (!read) {
        // A client cannot follow a host whose match it cannot read: it leaves before building anything.
        ManagerLog().Error("match data in the host's welcome stream (%u bytes) does not read: refused, leaving",
                           welcome->GetByteLength());
        // The log line above is the last use of the stream, which is given up here.
        m_pMatchMaker->ReleaseWelcomeStream();
        m_MatchData.ResetToDefaults();
        // The error is recorded before leaving, so observers learn the cause ahead of any state
        // change that the leave brings.
        RecordError(kSessionErrorConnection, 16);
        m_Activity = kIdle;
        m_pMatchMaker->Leave();
        return;
      }
      m_MatchData.Assign(hosts);
    }
  }
  // The new session is built before the old one is dropped. If building fails, the match is left
  // and no new session is installed.
  OnlineSessionBase* built = BuildSession();
  if (built == nullptr) {
    ManagerLog().Error("no session could be built for the match reached: leaving");
    RecordError(kErrorMatchMaking, 0);
    m_Activity = kIdle;
    if (m_pMatchMaker != nullptr) m_pMatchMaker->Leave();
    return;
  }
  DropSession();
  m_pSession.reset(built);
  // The session takes the match data here, which has to happen before m_MatchData is reset further
  // down. The template then works from the session's own data.
  m_pSession->ApplyMatchResult(&m_MatchData);
  m_pSession->OnJoinResult();
  if (m_pTemplate != nullptr) m_pTemplate->ConfigureFromMatch(*m_pSession, m_pSession->GetMatchData());
  Notify(kNoteSessionBuilt, 0);
  m_MatchData.ResetToDefaults();
  DropSearchResults();
  if (m_pSession->IsHost()) {
    Notify(kNoteHosting, 0);
  } else {
    Notify(kNoteJoinedAsClient, 0);
    // A client acknowledges the join after its session is installed, configured and announced, so
    // that it is ready for what the host sends next.
    if (m_pMatchMaker != nullptr) m_pMatchMaker->SendJoinAck();
  }
  m_Activity = kIdle;
}

// Maps the match-maker's code and reason to an error and detail. For example, code 0x8200003 with
// reason 24 becomes kErrorMatchMaking with detail 20, which StoreError keeps unless an earlier
// match-making error is set. Code 0x8300001 records nothing, but still ends the activity.
void OnlineManagerBase::OnMatchMakerError(KIV::uint32 code, KIV::uint32 reason) {
  Error error;
  switch (code) {
    case 0x8100003u: error = {kErrorMatchMaking, reason == 16 ? 3 : 0}; break;
    case 0x8100006u:
      DropSearchResults();
      error = {kErrorMatchMaking, 5};
      break;
    case 0x8200000u:
      switch (reason) {
        case 2: error = {kSessionErrorRejected, 13}; break;
        case 3: error = {kSessionErrorRejected, 14}; break;
        case 6: error = {kErrorSession, 1}; break;
        case 7: error = {kErrorSession, 2}; break;
        case 9: error = {kErrorSession, 11}; break;
        case 19: error = {kErrorSession, 12}; break;
        case 11: error = {kErrorSession, 15}; break;
        default: error = {kErrorSession, 0}; break;
      }
      break;
    case 0x8200001u: error = {kErrorSession, 0}; break;
    case 0x8200002u: error = {kErrorMatchMaking, 7}; break;
    case 0x8200003u:
      switch (reason) {
        case 2: error = {kSessionErrorRejected, 13}; break;
        case 22: error = {kErrorMatchMaking, 21}; break;
        case 23:
        case 24: error = {kErrorMatchMaking, 20}; break;
        default: error = {kSessionErrorRejected, 16}; break;
      }
      break;
    case 0x8200004u: error = {kErrorMatchMaking, reason == 22 ? 21 : 20}; break;
    case 0x8300001u: break;
    default: error = {kErrorMatchMaking, 0}; break;
  }
  if (error.IsSet()) RecordError(error.code, error.detail);
  m_Activity = kIdle;
}

void OnlineManagerBase::DropSession() {
  if (m_pSession == nullptr) return;
  // The session stays reachable through both calls, so observers can still query it while letting
  // go. The match-maker is told after the session is gone. With no session the whole method does
  // nothing.
  m_pSession->OnBeforeDrop();
  // Whoever waits on the session (a state leaving the match, the lobby pages) lets go of it here.
  m_pSession->Notify(ONLINE::kNoteClosed, 0);
  m_pSession.reset();
  if (m_pMatchMaker != nullptr) m_pMatchMaker->OnSessionDropped();
}

void OnlineManagerBase::DropSearchResults() {
  if (m_pSearchManager != nullptr) m_pSearchManager->DropResults();
}

void OnlineManagerBase::Update(float seconds) {
  // The match-maker goes first because its callbacks may create or drop the session; the session
  // is therefore tested after that call.
  if (m_pMatchMaker != nullptr) m_pMatchMaker->Update(seconds);
  if (m_pSession != nullptr) m_pSession->Update(seconds);
  m_StatsHelper.GetStatsManager().Update();
  // Runs after the statistics manager's update, so a write that completes there is reported in the
  // same pass.
  StepStatsWrite();
  PostUpdate(seconds);
}

void OnlineManagerBase::WriteStats(const NET::StatsWriteSet& request) {
  // An empty request counts as a success and is reported at once, without using the completion
  // slot.
  if (request.m_rows.Count() == 0) {
    OnOnlineStatus(true);
    return;
  }
  // The slot is marked pending before the write starts, since it may be filled during the call
  // itself. The step below then reports such an immediate result without waiting for Update.
  m_StatsWriteSlot = kStatsWritePending;
  m_StatsHelper.GetStatsManager().WriteStats(&request, &m_StatsWriteSlot);
  StepStatsWrite();
}

void OnlineManagerBase::StepStatsWrite() {
  if (m_StatsWriteSlot == kStatsWritePending || m_StatsWriteSlot == kStatsWriteIdle) return;
  const bool written = m_StatsWriteSlot == 0;
  // The slot is freed before the report, so a result is reported once, and an observer that starts
  // another write from the notification does not have its pending mark overwritten. A slot value
  // of 0 is success; other finished values report offline.
  m_StatsWriteSlot = kStatsWriteIdle;
  OnOnlineStatus(written);
}

}  // namespace ONLINE
