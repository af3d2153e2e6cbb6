#include "gamedata/online/OLQuickRaceGameModeConf.h"

#include <algorithm>
#include <vector>

#include "gamedata/GameDataIds.h"
#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "net/BitStream.h"

namespace GameData {

namespace {

bool HasLeft(const Participant& participant) {
  const auto* info = participant.FindAddOn<BaseParticipantInfoAddOn>();
  return info != nullptr && info->HasLeft != 0;
}

}  // namespace

EventContainer* FindOnlineContainer(EventContainer* root, const ClassID& kind) {
  for (EventContainer* at = root; at != nullptr;) {
    if (at->IsA(kind)) return at;
    if (at->EventEnded != nullptr && at->EventEnded->IsA(kind)) return at->EventEnded;
    at = at->EventInProgress;
  }
  return nullptr;
}

// --- the session module's side

void OLRaceModeAccess::UpdatePlayer(const ONLINE::PlayerDataRef& player) {
  if (!player) return;
  ParticipantsList* list = m_Owner.GetParticipantsList();
  if (list != nullptr && list->FindParticipant(ParticipantId(player->Key)) == nullptr) {
    m_Owner.AddPlayer(player);
  } else {
    m_Owner.UpdatePlayer(player);
  }
}

void OLRaceModeAccess::WriteState(NET::BitStream& stream) const {
  m_Owner.WriteParticipants(stream);
  EventContainer* root = m_Owner.GetEventContainer();
  stream.WriteBit(root != nullptr);
  // The joining peer has no tree to read into: only the players who left travel with the root's
  // presence, and the tree itself follows at the next race set-up.
}

bool OLRaceModeAccess::ReadState(const NET::BitStream& stream) {
  if (!m_Owner.ReadPlayerDataList(stream)) return false;
  stream.ReadBit();
  return !stream.HasFailed();
}

void OLRaceModeAccess::BuildGrid() {
  std::vector<ParticipantId> players;
  std::vector<ParticipantId> riders;
  ParticipantsList* list = m_Owner.GetParticipantsList();
  for (int i = 0; list != nullptr && i < list->GetUsed(); ++i) {
    const Participant* participant = list->GetParticipant(i);
    if (participant == nullptr || HasLeft(*participant)) continue;
    (participant->flags & OLGameModeConf::kFlagHuman ? players : riders).push_back(participant->GetId());
  }
  const auto byKey = [](const ParticipantId& a, const ParticipantId& b) { return a.GetKey() < b.GetKey(); };
  std::sort(players.begin(), players.end(), byKey);
  std::sort(riders.begin(), riders.end(), byKey);
  m_aGridKeys.Clear();
  for (const ParticipantId& id : players) m_aGridKeys.PushBack(id);
  for (const ParticipantId& id : riders) m_aGridKeys.PushBack(id);
}

void OLRaceModeAccess::SetParticipantOrder(const KIV::CGrowableArray<ParticipantId>& order) {
  m_aPendingGridKeys = order;
  m_aGridKeys = order;
  m_bGridPending = true;
}

bool OLRaceModeAccess::TakePendingGrid(KIV::CGrowableArray<ParticipantId>& order) {
  if (!m_bGridPending) return false;
  m_bGridPending = false;
  order = m_aPendingGridKeys;
  return true;
}

KIV::uint64 OLRaceModeAccess::GetCurrentStepId() const {
  OLSessionInfo* info = m_Owner.GetSessionInfo();
  return info != nullptr ? info->GetCurrentWeekendSessionId().ToUInt64() : 0;
}

void OLRaceModeAccess::WriteQualifyingResults(NET::BitStream& stream) const {
  EventContainer* qualifying = FindOnlineContainer(m_Owner.GetEventContainer(), ContainerClass::OLUniqueQualifyingContainer);
  const bool completed = qualifying != nullptr && qualifying->IsCompleted() && qualifying->Results != nullptr;
  stream.WriteBit(completed);
  if (completed) qualifying->Results->Serialize(stream);
}

bool OLRaceModeAccess::ReadQualifyingResults(const NET::BitStream& stream) {
  const bool present = stream.ReadBit();
  if (stream.HasFailed()) return false;
  if (!present || !m_Owner.IsUniqueQualifyingRunning()) return true;
  EventContainer* qualifying = FindOnlineContainer(m_Owner.GetEventContainer(), ContainerClass::OLUniqueQualifyingContainer);
  if (qualifying == nullptr || qualifying->Results == nullptr) return false;
  qualifying->Results->Deserialize(stream);
  return !stream.HasFailed();
}

void OLRaceModeAccess::WriteChampionshipResults(NET::BitStream& stream) const { stream.WriteBit(false); }

// --- the quick race

const ClassID OLQuickRaceGameModeConf::s_ClassID("OLQuickRaceGameModeConf", &OLGameModeConf::s_ClassID);

OLQuickRaceGameModeConf::OLQuickRaceGameModeConf() : m_Access(*this) {
  for (const ClassID* kind : {&ContainerClass::OnlineQuickRaceContainer, &ContainerClass::OLUniqueQualifyingContainer,
                              &ContainerClass::WeekendContainer}) {
    m_oEventPool.AddEventType(*kind, 1, 0);
  }
  m_oWeekendResult.InitForWeekend(kResultItems);
  m_oQualifyingResult.InitUniqueQualifyingResults(kResultItems);
  m_oSessionInfo.GameModeId = GameDataIds::kOnlineQuickRace;
  m_oSessionInfo.PlayerChoice = &m_oPlayerChoice;
  m_oSessionInfo.Participants = GetParticipantsList();
}

OLQuickRaceGameModeConf::~OLQuickRaceGameModeConf() { ReleaseWeekendRoot(m_pWeekendContainer, m_oEventPool); }

void OLQuickRaceGameModeConf::Activate() {
  m_oSessionInfo.StartSynchronization();
  BindEventContainer();
}

void OLQuickRaceGameModeConf::BindEventContainer() {
  BindWeekendRoot(m_pWeekendContainer, m_oEventPool, m_oWeekendResult, m_oPlayerChoice);
}

void OLQuickRaceGameModeConf::PrepareNextEvent() {
  m_bRewindPending = false;
  m_bInEvent = true;
  if (!AdvanceWeekendRoot(m_pWeekendContainer, m_oEventPool, m_oWeekendResult, m_oPlayerChoice)) return;
  // The host's order, already the grid the module hands out, stands for the event now prepared.
  KIV::CGrowableArray<ParticipantId> order;
  m_Access.TakePendingGrid(order);
}

void OLQuickRaceGameModeConf::OnEventFinished(bool aborted) {
  (void)aborted;
  m_bInEvent = false;
  if (m_pWeekendContainer == nullptr) return;
  m_pWeekendContainer->Update();
  EventContainer* qualifying = FindOnlineContainer(m_pWeekendContainer, ContainerClass::OLUniqueQualifyingContainer);
  if (qualifying != nullptr && qualifying->Results != nullptr) m_oQualifyingResult.Assign(*qualifying->Results);
}

void OLQuickRaceGameModeConf::MarkEventForRewind(KIV::int32 value, bool ignored) {
  (void)ignored;
  m_bRewindPending = value != 0;
}

void OLQuickRaceGameModeConf::RemovePlayer(const ONLINE::PlayerDataRef& player) {
  if (!player) return;
  if (!IsWeekendRunning()) {
    OLGameModeConf::RemovePlayer(player);
    return;
  }
  // Kept for the weekend's standings; his remote rider record stays bound for the results.
  ParticipantsList* list = GetParticipantsList();
  Participant* participant = list != nullptr ? list->FindParticipant(ParticipantId(player->Key)) : nullptr;
  if (participant == nullptr) return;
  if (auto* info = participant->FindAddOn<BaseParticipantInfoAddOn>()) info->HasLeft = 1;
}

void OLQuickRaceGameModeConf::EndEvent() {
  m_bInEvent = false;
  if (m_pWeekendContainer != nullptr && m_bRewindPending) m_pWeekendContainer->Rewind();
  m_bRewindPending = false;
}

}  // namespace GameData
