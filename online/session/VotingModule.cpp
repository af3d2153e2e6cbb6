#include "online/session/VotingModule.h"

#include <algorithm>
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "online/Stopwatch.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "online/session/SessionMessages.h"
#include "online/session/TimerClockModule.h"

namespace ONLINE {

namespace {

const KIV::LogContext& VoteLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  return log;
}

CObjectId ClockId(KIV::uint32 votingId, const char* suffix) {
  const std::string name = "VOTING_SESSION_" + std::to_string(votingId) + suffix;
  return CObjectId::FromUInt64(KIV::Hash64(name.c_str()));
}

template <class Record>
bool Send(OnlineSessionBase* session, const Record& record, KIV::uint64 to) {
  NET::BitStream stream;
  if (!WriteMessage(record, stream)) return false;
  return to == 0 ? session->SendToAll(stream) : session->SendToPlayer(to, stream);
}

ITimerClockModule* Clocks(OnlineSessionBase* session) {
  return session != nullptr ? session->Find<ITimerClockModule>() : nullptr;
}

unsigned long long VoteHex(KIV::uint64 id) { return static_cast<unsigned long long>(id); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// VotingStage

VotingStage::VotingStage(VotingModule* module, OnlineSessionBase* session, KIV::uint32 votingId)
    : m_pModule(module),
      m_VotingId(votingId),
      m_pAnnounceClock(std::make_unique<SynchronizableTimerClock>(ClockId(votingId, "_COUNTDOWN_COUNTER"))),
      m_pVotingClock(std::make_unique<SynchronizableTimerClock>(ClockId(votingId, "_COUNTER"))),
      m_pSession(session) {
  if (ITimerClockModule* clocks = Clocks(m_pSession)) {
    clocks->AddSyncClock(m_pAnnounceClock.get());
    clocks->AddSyncClock(m_pVotingClock.get());
  }
}

VotingStage::~VotingStage() {
  if (ITimerClockModule* clocks = Clocks(m_pSession)) {
    clocks->RemoveSyncClock(m_pAnnounceClock.get());
    clocks->RemoveSyncClock(m_pVotingClock.get());
  }
}

void VotingStage::Note(int kind) {
  if (m_pSession != nullptr) m_pSession->Notify(kNoteVoting, kind);
}

void VotingStage::SetOptions(const std::vector<KIV::uint32>& options) {
  // A message carries at most 255 options, and an index must fit a byte beside the "none" value.
  m_Options.assign(options.begin(), options.begin() + std::min<size_t>(options.size(), kNoVote));
  m_Counts.assign(m_Options.size(), 0);
  m_Votes.clear();
  m_HostVote = kNoVote;
  m_LocalVote = kNoVote;
}

void VotingStage::SetTimes(KIV::uint32 announceMs, KIV::uint32 votingMs) {
  m_AnnounceTime = announceMs;
  m_VotingTime = votingMs;
  m_pAnnounceClock->SetDuration(announceMs);
  m_pVotingClock->SetDuration(votingMs);
  m_State = kOptionsSet;
}

void VotingStage::Announce(KIV::uint64 to) {
  MsgVotingAnnounce message;
  message.m_VotingId = m_VotingId;
  message.m_AnnounceTime = m_AnnounceTime;
  message.m_ClockElapsed = static_cast<KIV::uint32>(std::max(0, m_pAnnounceClock->GetElapsed()));
  Send(m_pSession, message, to);
  if (!m_pAnnounceClock->IsRunning()) m_pAnnounceClock->SetRunning(true);
  m_State = kAnnounced;
  if (to == 0) Note(VotingModule::kAnnounced);
}

void VotingStage::StartVoting() {
  m_Eligible.clear();
  if (ISessionMatchMakerAccess* matchMaker = m_pSession->GetMatchMaker()) {
    std::vector<SessionPlayerEntry*> players;
    matchMaker->GetPlayers(players);
    for (const SessionPlayerEntry* player : players) {
      if (player != nullptr) m_Eligible.push_back(player->m_Id);
    }
  }
  for (KIV::uint64 excluded : m_Excluded) RemoveEligible(excluded);
  if (m_pSession->IsHost()) {
    MsgVotingStart message;
    message.m_VotingId = m_VotingId;
    message.m_VotingTime = m_VotingTime;
    message.m_Options = m_Options;
    Send(m_pSession, message, 0);
    VoteLog().Info("voting %u: open to %zu voter(s) on %zu option(s)", m_VotingId, m_Eligible.size(), m_Options.size());
    Note(VotingModule::kOpened);
    m_pVotingClock->SetRunning(true);
  }
  m_State = kVoting;
}

void VotingStage::Update() {
  if (!m_pSession->IsHost()) return;
  if (m_State == kAnnounced) {
    if (m_pAnnounceClock->GetRemaining() > 0) return;
    StartVoting();
  } else if (m_State == kVoting) {
    if (m_pVotingClock->GetRemaining() > 0 && !m_Eligible.empty()) return;
    Tally();
  }
}

void VotingStage::Tally() {
  KIV::uint8 winner = 0;
  if (m_Votes.size() == 1) {
    winner = m_Votes.begin()->second;
  } else if (!m_Votes.empty()) {
    const KIV::uint32 best = *std::max_element(m_Counts.begin(), m_Counts.end());
    std::vector<KIV::uint8> tied;
    for (size_t i = 0; i < m_Counts.size(); ++i) {
      if (m_Counts[i] == best) tied.push_back(static_cast<KIV::uint8>(i));
    }
    winner = tied[m_pModule->Draw() % tied.size()];
  } else if (!m_Options.empty()) {
    winner = static_cast<KIV::uint8>(m_pModule->Draw() % m_Options.size());
  }
  Finish(winner);
}

void VotingStage::Finish(KIV::uint8 winner) {
  m_State = kFinished;
  m_Winner = winner;
  m_Reserved = 0;
  MsgVotingResults message;
  message.m_VotingId = m_VotingId;
  message.m_WinningIndex = winner;
  Send(m_pSession, message, 0);
  VoteLog().Info("voting %u: option %u wins with %zu vote(s) cast", m_VotingId, static_cast<unsigned>(winner), m_Votes.size());
  Note(VotingModule::kResults);
}

bool VotingStage::IsEligible(KIV::uint64 id) const {
  return std::find(m_Eligible.begin(), m_Eligible.end(), id) != m_Eligible.end();
}

void VotingStage::RemoveEligible(KIV::uint64 id) {
  m_Eligible.erase(std::remove(m_Eligible.begin(), m_Eligible.end(), id), m_Eligible.end());
}

void VotingStage::RemoveVote(KIV::uint64 voter) {
  auto at = m_Votes.find(voter);
  if (at == m_Votes.end()) return;
  if (at->second < m_Counts.size() && m_Counts[at->second] > 0) --m_Counts[at->second];
  m_Votes.erase(at);
  if (voter == m_pSession->GetHostId()) m_HostVote = kNoVote;
  if (voter == m_pSession->GetLocalPeerId()) m_LocalVote = kNoVote;
}

void VotingStage::RecordVote(KIV::uint64 voter, KIV::uint8 index) {
  RemoveVote(voter);
  ++m_Counts[index];
  m_Votes[voter] = index;
  if (voter == m_pSession->GetHostId()) m_HostVote = index;
  if (voter == m_pSession->GetLocalPeerId()) m_LocalVote = index;
}

bool VotingStage::CastLocalVote(KIV::uint32 index) {
  const KIV::uint64 local = m_pSession->GetLocalPeerId();
  if (m_State != kVoting || !IsEligible(local) || index >= m_Options.size()) {
    VoteLog().Warning("voting %u: local vote for option %u (state %u, %zu options) not taken", m_VotingId, index,
                      m_State, m_Options.size());
    return false;
  }
  if (m_VoteChange == 0) RemoveEligible(local);
  RecordVote(local, static_cast<KIV::uint8>(index));
  MsgVotingCast message;
  message.m_VoterId = local;
  message.m_VotingId = m_VotingId;
  message.m_OptionIndex = index;
  Send(m_pSession, message, m_pSession->IsHost() ? 0 : m_pSession->GetHostId());
  Note(VotingModule::kCounted);
  return true;
}

bool VotingStage::OnCast(const MsgVotingCast& message, KIV::uint64 sender) {
  if (message.m_VoterId == m_pSession->GetLocalPeerId()) return true;
  if (message.m_OptionIndex >= m_Options.size() || message.m_VotingId != m_VotingId) {
    VoteLog().Warning("voting %u: vote of %016llx for option %u of %zu: refused", m_VotingId, VoteHex(message.m_VoterId),
                      message.m_OptionIndex, m_Options.size());
    return false;
  }
  if (m_pSession->IsHost()) {
    // A peer votes for itself only; the voter must still be on the list of those who may vote.
    if (sender != message.m_VoterId || !IsEligible(message.m_VoterId) || m_State != kVoting) {
      VoteLog().Warning("voting %u: vote of %016llx sent by %016llx, not an open voter: refused", m_VotingId,
                        VoteHex(message.m_VoterId), VoteHex(sender));
      return false;
    }
    if (m_VoteChange == 0) RemoveEligible(message.m_VoterId);
    RecordVote(message.m_VoterId, static_cast<KIV::uint8>(message.m_OptionIndex));
    Send(m_pSession, message, 0);
  } else {
    RecordVote(message.m_VoterId, static_cast<KIV::uint8>(message.m_OptionIndex));
  }
  Note(VotingModule::kCounted);
  return true;
}

KIV::uint8 VotingStage::GetWinner() const {
  if (m_State == kFinished) return m_Winner;
  if (m_State != kVoting) return 0;
  if (!m_pSession->IsHost()) return kNoVote;
  KIV::uint8 leader = kNoVote;
  KIV::uint32 best = 0;
  for (size_t i = 0; i < m_Counts.size(); ++i) {
    const auto index = static_cast<KIV::uint8>(i);
    if (m_Counts[i] > best || (m_Counts[i] == best && best > 0 && index == m_HostVote)) {
      best = m_Counts[i];
      leader = index;
    }
  }
  return leader;
}

KIV::uint32 VotingStage::GetRemainingTime() const {
  if (m_State == kAnnounced) return m_pAnnounceClock->GetRemaining();
  if (m_State == kVoting || m_State == kJoinedLate) return m_pVotingClock->GetRemaining();
  return 0;
}

void VotingStage::SendSpectatorState(KIV::uint64 to) {
  MsgVotingAnnounceSpectator message;
  message.m_VotingId = m_VotingId;
  message.m_VotingTime = m_VotingTime;
  message.m_ClockElapsed = static_cast<KIV::uint32>(std::max(0, m_pVotingClock->GetElapsed()));
  message.m_Options = m_Options;
  message.m_Counts = m_Counts;
  message.m_HostVote = m_HostVote;
  for (const auto& [voter, index] : m_Votes) {
    if (message.m_Votes.size() == kNoVote) break;
    message.m_Votes.push_back({voter, index});
  }
  Send(m_pSession, message, to);
}

void VotingStage::OnPlayerAdded(KIV::uint64 id) {
  if (!m_pSession->IsHost()) return;
  if (m_State == kAnnounced) {
    Announce(id);
  } else if (m_State == kVoting && m_LateJoinUpdate != 0) {
    SendSpectatorState(id);
  }
}

void VotingStage::OnPlayerLeft(KIV::uint64 id) {
  if (m_State != kVoting && m_State != kJoinedLate) return;
  RemoveEligible(id);
  RemoveVote(id);
}

bool VotingStage::OnAnnounce(const MsgVotingAnnounce& message) {
  m_AnnounceTime = message.m_AnnounceTime;
  // The duration counts from the clock's elapsed time: set before the host's elapsed time, so that
  // a late joiner's countdown ends with the host's.
  m_pAnnounceClock->SetDuration(message.m_AnnounceTime);
  m_pAnnounceClock->SetElapsed(static_cast<KIV::int32>(std::min<KIV::uint32>(message.m_ClockElapsed, 0x7fffffff)));
  m_pAnnounceClock->SetRunning(true);
  m_State = kAnnounced;
  Note(VotingModule::kAnnounced);
  return true;
}

bool VotingStage::OnStart(const MsgVotingStart& message) {
  SetOptions(message.m_Options);
  StartVoting();
  Note(VotingModule::kOpened);
  m_VotingTime = message.m_VotingTime;
  m_pVotingClock->SetDuration(message.m_VotingTime);
  m_pVotingClock->SetRunning(true);
  return true;
}

bool VotingStage::OnResults(const MsgVotingResults& message) {
  const auto winner = static_cast<KIV::uint8>(message.m_WinningIndex & 0xff);
  if (!m_Options.empty() && winner >= m_Options.size()) {
    VoteLog().Warning("voting %u: result option %u of %zu: refused", m_VotingId, winner, m_Options.size());
    return false;
  }
  m_State = kFinished;
  m_Winner = winner;
  m_Reserved = 0;
  VoteLog().Info("voting %u: the host's result is option %u", m_VotingId, static_cast<unsigned>(winner));
  Note(VotingModule::kResults);
  return true;
}

bool VotingStage::OnSpectatorState(const MsgVotingAnnounceSpectator& message) {
  SetOptions(message.m_Options);
  for (size_t i = 0; i < m_Counts.size() && i < message.m_Counts.size(); ++i) m_Counts[i] = message.m_Counts[i];
  m_HostVote = message.m_HostVote < m_Options.size() ? message.m_HostVote : kNoVote;
  for (const auto& vote : message.m_Votes) {
    if (vote.m_OptionIndex < m_Options.size()) m_Votes[vote.m_VoterId] = vote.m_OptionIndex;
  }
  m_State = kJoinedLate;
  Note(VotingModule::kLateJoinState);
  m_VotingTime = message.m_VotingTime;
  m_pVotingClock->SetDuration(message.m_VotingTime);
  m_pVotingClock->SetElapsed(static_cast<KIV::int32>(std::min<KIV::uint32>(message.m_ClockElapsed, 0x7fffffff)));
  m_pVotingClock->SetRunning(true);
  return true;
}

// ---------------------------------------------------------------------------------------------
// VotingModule

const ClassID IVotingModule::s_ClassID("IVotingModule", &ISessionModule::s_ClassID);
const ClassID VotingModule::s_ClassID("VotingModule", &IVotingModule::s_ClassID);

VotingModule::VotingModule(OnlineSessionBase* session) : IVotingModule(session) {
  RegisterMessage(kMsgVotingAnnounce,
                  new NET::MsgExecutor<VotingModule, MsgVotingAnnounce>(this, &VotingModule::OnAnnounceMessage));
  RegisterMessage(kMsgVotingStart,
                  new NET::MsgExecutor<VotingModule, MsgVotingStart>(this, &VotingModule::OnStartMessage));
  RegisterMessage(kMsgVotingCast, new NET::MsgExecutor<VotingModule, MsgVotingCast>(this, &VotingModule::OnCastMessage));
  RegisterMessage(kMsgVotingResults,
                  new NET::MsgExecutor<VotingModule, MsgVotingResults>(this, &VotingModule::OnResultsMessage));
  RegisterMessage(kMsgVotingAnnounceSpectator, new NET::MsgExecutor<VotingModule, MsgVotingAnnounceSpectator>(
                                                   this, &VotingModule::OnSpectatorMessage));
}

VotingModule::~VotingModule() {
  ClearStages();
  Detach();
  m_Results.clear();
}

void VotingModule::Detach() {
  if (m_pObserved != nullptr) m_pObserved->RemoveObserver(this);
  m_pObserved = nullptr;
}

void VotingModule::AttachToSession() {
  Detach();
  if (m_pSession == nullptr) return;
  m_pSession->AddObserver(this);
  m_pObserved = m_pSession;
}

void VotingModule::ClearStages() {
  for (VotingStage* stage : m_Stages) delete stage;
  m_Stages.clear();
}

VotingStage* VotingModule::FindStage(KIV::uint32 votingId) const {
  for (VotingStage* stage : m_Stages) {
    if (stage != nullptr && stage->GetVotingId() == votingId) return stage;
  }
  return nullptr;
}

VotingStage* VotingModule::Recreate(KIV::uint32 votingId) {
  for (VotingStage*& stage : m_Stages) {
    if (stage != nullptr && stage->GetVotingId() == votingId) {
      delete stage;
      stage = nullptr;
    }
  }
  m_Stages.erase(std::remove(m_Stages.begin(), m_Stages.end(), nullptr), m_Stages.end());
  auto* stage = new VotingStage(this, m_pSession, votingId);
  m_Stages.push_back(stage);
  return stage;
}

void VotingModule::CreateStage(KIV::uint32 votingId) {
  if (m_pSession == nullptr || !m_pSession->IsHost()) return;
  Recreate(votingId);
  m_LastVotingId = votingId;
}

void VotingModule::SetStageOptions(KIV::uint32 votingId, const std::vector<KIV::uint32>& options,
                                   KIV::uint32 announceMs, KIV::uint32 votingMs) {
  VotingStage* stage = FindStage(votingId);
  if (stage == nullptr || !m_pSession->IsHost()) return;
  stage->SetOptions(options);
  stage->SetTimes(announceMs, votingMs);
}

void VotingModule::AnnounceStage(KIV::uint32 votingId) {
  VotingStage* stage = FindStage(votingId);
  if (stage != nullptr && m_pSession->IsHost()) stage->Announce(0);
}

void VotingModule::SetLateJoinUpdate(KIV::uint32 votingId, bool on) {
  if (VotingStage* stage = FindStage(votingId)) stage->SetLateJoinUpdate(on);
}

bool VotingModule::CastVote(KIV::uint32 votingId, KIV::uint32 optionIndex) {
  VotingStage* stage = FindStage(votingId);
  return stage != nullptr && stage->CastLocalVote(optionIndex);
}

KIV::uint32 VotingModule::GetOptionCount(KIV::uint32 votingId) const {
  const VotingStage* stage = FindStage(votingId);
  return stage != nullptr ? static_cast<KIV::uint32>(stage->GetOptions().size()) : 0;
}

KIV::uint32 VotingModule::GetOption(KIV::uint32 votingId, KIV::uint32 index) const {
  const VotingStage* stage = FindStage(votingId);
  return stage != nullptr && index < stage->GetOptions().size() ? stage->GetOptions()[index] : 0;
}

KIV::uint32 VotingModule::GetVoteCount(KIV::uint32 votingId, KIV::uint32 index) const {
  const VotingStage* stage = FindStage(votingId);
  return stage != nullptr && index < stage->GetCounts().size() ? stage->GetCounts()[index] : 0;
}

KIV::uint8 VotingModule::GetLocalVote(KIV::uint32 votingId) const {
  const VotingStage* stage = FindStage(votingId);
  return stage != nullptr ? stage->GetLocalVote() : 0;
}

KIV::uint32 VotingModule::GetWinningOption(KIV::uint32 votingId) const {
  const VotingStage* stage = FindStage(votingId);
  if (stage == nullptr || stage->GetOptions().empty()) return 0;
  const KIV::uint8 winner = stage->GetWinner();
  if (winner == VotingStage::kNoVote || winner >= stage->GetOptions().size()) return stage->GetOptions()[0];
  return stage->GetOptions()[winner];
}

KIV::uint32 VotingModule::GetRemainingTime(KIV::uint32 votingId) const {
  const VotingStage* stage = FindStage(votingId);
  return stage != nullptr ? stage->GetRemainingTime() : 0;
}

KIV::uint32 VotingModule::GetResultOptionCount(KIV::uint32 votingId) const {
  if (const VotingStage* stage = FindStage(votingId)) return static_cast<KIV::uint32>(stage->GetOptions().size());
  auto at = m_Results.find(votingId);
  return at != m_Results.end() ? static_cast<KIV::uint32>(at->second.m_Options.size()) : 0;
}

KIV::uint32 VotingModule::GetResultOption(KIV::uint32 votingId, KIV::uint32 index) const {
  if (FindStage(votingId) != nullptr) return GetOption(votingId, index);
  auto at = m_Results.find(votingId);
  if (at == m_Results.end() || index >= at->second.m_Options.size()) return 0;
  return at->second.m_Options[index];
}

KIV::uint8 VotingModule::GetResultWinner(KIV::uint32 votingId) const {
  auto at = m_Results.find(votingId);
  return at != m_Results.end() ? at->second.m_Winner : 0;
}

void VotingModule::ArchiveStage(const VotingStage& stage) {
  if (m_Results.size() >= kMaxResults && m_Results.count(stage.GetVotingId()) == 0) {
    m_Results.erase(m_ResultOrder.front());
    m_ResultOrder.erase(m_ResultOrder.begin());
  }
  if (m_Results.count(stage.GetVotingId()) == 0) m_ResultOrder.push_back(stage.GetVotingId());
  Result& result = m_Results[stage.GetVotingId()];
  result.m_Winner = stage.GetWinner();
  result.m_Options = stage.GetOptions();
}

void VotingModule::Update(float seconds) {
  (void)seconds;
  for (VotingStage*& stage : m_Stages) {
    if (stage != nullptr && stage->GetState() == VotingStage::kFinished) {
      ArchiveStage(*stage);
      delete stage;
      stage = nullptr;
    }
  }
  m_Stages.erase(std::remove(m_Stages.begin(), m_Stages.end(), nullptr), m_Stages.end());
  // By index: a stage's update may send, and a loopback delivery may add a stage.
  for (size_t i = 0; i < m_Stages.size(); ++i) {
    if (m_Stages[i] != nullptr) m_Stages[i]->Update();
  }
}

void VotingModule::OnNotifyPointer(IObject* source, int code, const void* value) {
  if (source != m_pObserved || value == nullptr) return;
  const KIV::uint64 id = *static_cast<const KIV::uint64*>(value);
  if (code == kNotePlayerAdded) {
    for (VotingStage* stage : m_Stages) {
      if (stage != nullptr) stage->OnPlayerAdded(id);
    }
  } else if (code == kNotePlayerLost) {
    for (VotingStage* stage : m_Stages) {
      if (stage != nullptr) stage->OnPlayerLeft(id);
    }
  }
}

KIV::uint32 VotingModule::Draw() {
  if (m_FixedSeed == 0) {
    const KIV::int64 frequency = std::max<KIV::int64>(1, Stopwatch::Frequency());
    m_Seed = static_cast<KIV::uint32>(static_cast<KIV::uint64>(Stopwatch::Counter()) * 1000000ull /
                                      static_cast<KIV::uint64>(frequency));
  }
  auto state = static_cast<int32_t>(m_Seed);
  const int32_t drawn = Ran0Random::NextInt(state);
  // A fixed seed goes on from the drawn state, so that successive draws differ.
  if (m_FixedSeed != 0) m_Seed = static_cast<KIV::uint32>(state);
  return static_cast<KIV::uint32>(drawn) & 0x7fffffffu;
}

bool VotingModule::FromHost(KIV::uint64 sender, const char* what) const {
  if (m_pSession == nullptr || m_pSession->IsHost() || sender == 0 || sender != m_pSession->GetHostId()) {
    VoteLog().Warning("%s from %016llx, which does not host the session: refused", what, VoteHex(sender));
    return false;
  }
  return true;
}

bool VotingModule::RoomFor(KIV::uint32 votingId, const char* what) const {
  if (FindStage(votingId) != nullptr || m_Stages.size() < kMaxStages) return true;
  VoteLog().Warning("%s of voting %u refused: %zu votings run already", what, votingId, m_Stages.size());
  return false;
}

bool VotingModule::OnAnnounceMessage(const MsgVotingAnnounce& message, KIV::uint64 sender) {
  if (!FromHost(sender, "voting announcement") || !RoomFor(message.m_VotingId, "announcement")) return false;
  return Recreate(message.m_VotingId)->OnAnnounce(message);
}

bool VotingModule::OnStartMessage(const MsgVotingStart& message, KIV::uint64 sender) {
  if (!FromHost(sender, "voting start")) return false;
  VotingStage* stage = FindStage(message.m_VotingId);
  if (stage == nullptr) {
    VoteLog().Warning("voting start of %u, which was not announced: ignored", message.m_VotingId);
    return false;
  }
  return stage->OnStart(message);
}

bool VotingModule::OnCastMessage(const MsgVotingCast& message, KIV::uint64 sender) {
  if (m_pSession == nullptr) return false;
  if (!m_pSession->IsHost() && !FromHost(sender, "vote")) return false;
  VotingStage* stage = FindStage(message.m_VotingId);
  if (stage == nullptr) {
    VoteLog().Warning("vote of %016llx for voting %u, which does not run: refused", VoteHex(message.m_VoterId),
                      message.m_VotingId);
    return false;
  }
  return stage->OnCast(message, sender);
}

bool VotingModule::OnResultsMessage(const MsgVotingResults& message, KIV::uint64 sender) {
  if (!FromHost(sender, "voting result")) return false;
  VotingStage* stage = FindStage(message.m_VotingId);
  if (stage == nullptr) {
    VoteLog().Warning("result of voting %u, which does not run: ignored", message.m_VotingId);
    return false;
  }
  return stage->OnResults(message);
}

bool VotingModule::OnSpectatorMessage(const MsgVotingAnnounceSpectator& message, KIV::uint64 sender) {
  if (!FromHost(sender, "voting state") || !RoomFor(message.m_VotingId, "late joiner's state")) return false;
  return Recreate(message.m_VotingId)->OnSpectatorState(message);
}

}  // namespace ONLINE
