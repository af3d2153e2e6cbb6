/*
 * Runs an online quick race as a tree of event containers taken from a pool, and lets the session
 * module steer it through an access object. Setup stores the match settings and adds AI riders,
 * Activate binds the tree, PrepareNextEvent advances it and applies a waiting grid, and
 * OnEventFinished updates it and copies the results out. The qualifying result is shared state:
 * OnEventFinished stores it, and the race grid and AI priority read it, so it has to be stored
 * before the race is prepared.
 */
#include "gamedata/online/OLQuickRaceGameModeConf.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "career/stats/ZEPHStats.h"
#include "db/CrossLookups.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/events/TimedSessionContainers.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "net/BitStream.h"

namespace GameData {

namespace {

// A participant without the information add-on counts as still present.
bool HasLeft(const Participant& participant) {
  const auto* info = participant.FindAddOn<BaseParticipantInfoAddOn>();
  return info != nullptr && info->HasLeft != 0;
}

}  // namespace

EventContainer* FindOnlineContainer(EventContainer* root, const ClassID& kind) {
  for (EventContainer* at = root; at != nullptr;) {
    // Each level tests the node, then its ended child, then goes down the chain in progress. A
    // finished qualifying is therefore still found while the race runs beside it, but the children
    // of an ended child are not searched.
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
  // Joining needs a list to look into; without one the call goes on as a plain update.
  if (list != nullptr && list->FindParticipant(ParticipantId(player->Key)) == nullptr) {
    m_Owner.AddPlayer(player);
  } else {
    m_Owner.UpdatePlayer(player);
  }
}

void OLRaceModeAccess::WriteState(NET::BitStream& stream) const {
  // The order must match ReadState: the players first, then the single bit for the root.
  m_Owner.WriteParticipants(stream);
  EventContainer* root = m_Owner.GetEventContainer();
  stream.WriteBit(root != nullptr);
  // The joining peer has no tree to read into: only the players who left travel with the root's
  // presence, and the tree itself follows at the next race set-up.
}

bool OLRaceModeAccess::ReadState(const NET::BitStream& stream) {
  if (!m_Owner.ReadPlayerDataList(stream)) return false;
  // The root's presence bit is read only to use it up; its value changes nothing here.
  stream.ReadBit();
  return !stream.HasFailed();
}

void OLRaceModeAccess::BuildGrid() {
  m_aGridKeys.Clear();
  ParticipantsList* list = m_Owner.GetParticipantsList();
  RaceEvent* race = m_Owner.m_pCurrentRaceEvent;
  // Without a list nobody stays, so the grid comes out empty.
  const auto stays = [list](const ParticipantId& id) {
    const Participant* participant = list != nullptr ? list->FindParticipant(id) : nullptr;
    return participant != nullptr && !HasLeft(*participant);
  };
  if (race != nullptr) {
    for (const SessionParticipant& entry : race->GetData().SessionParticipants) {
      if (stays(entry.m_Id)) m_aGridKeys.PushBack(entry.m_Id);
    }
  } else {
    // Before the event exists its riders are not chosen yet: the whole field in key order.
    std::vector<ParticipantId> field;
    for (int i = 0; list != nullptr && i < list->GetUsed(); ++i) {
      const Participant* participant = list->GetParticipant(i);
      if (participant != nullptr && !HasLeft(*participant)) field.push_back(participant->GetId());
    }
    // The final sort is stable, so this order decides its ties. Keys 7, 3, 5 become 3, 5, 7
    // whatever order the riders joined in, and riders who tie later keep that order.
    std::sort(field.begin(), field.end(),
              [](const ParticipantId& a, const ParticipantId& b) { return a.GetKey() < b.GetKey(); });
    for (const ParticipantId& id : field) m_aGridKeys.PushBack(id);
  }
  // Sorted in place, so the event receives the same order that GetParticipantList hands out.
  m_Owner.SortStartingGrid(m_aGridKeys);
  if (race != nullptr) race->SetStartingOrder(m_aGridKeys);
}

void OLRaceModeAccess::SetParticipantOrder(const KIV::CGrowableArray<ParticipantId>& order) {
  // The order is stored before the event is looked for, so one that arrives between events is
  // kept. A second order arriving before the next event replaces the first.
  m_aPendingGridKeys = order;
  m_aGridKeys = order;
  m_bGridPending = true;
  if (m_Owner.m_pCurrentRaceEvent != nullptr) ApplyPendingGrid();
}

void OLRaceModeAccess::ApplyPendingGrid() {
  KIV::CGrowableArray<ParticipantId> order;
  // Call this once an event is current: taking the order clears its mark, even when no event is
  // there to receive it.
  if (!TakePendingGrid(order)) return;
  if (m_Owner.m_pCurrentRaceEvent != nullptr) m_Owner.m_pCurrentRaceEvent->SetStartingOrder(order);
}

bool OLRaceModeAccess::TakePendingGrid(KIV::CGrowableArray<ParticipantId>& order) {
  if (!m_bGridPending) return false;
  // Only the mark is cleared; the keys stay readable through GetPendingGridKeys.
  m_bGridPending = false;
  order = m_aPendingGridKeys;
  return true;
}

KIV::uint64 OLRaceModeAccess::GetCurrentStepId() const {
  OLSessionInfo* info = m_Owner.GetSessionInfo();
  // Without session info the step id is 0.
  return info != nullptr ? info->GetCurrentWeekendSessionId().ToUInt64() : 0;
}

void OLRaceModeAccess::WriteQualifyingResults(NET::BitStream& stream) const {
  EventContainer* qualifying = FindOnlineContainer(m_Owner.GetEventContainer(), ContainerClass::OLUniqueQualifyingContainer);
  const bool completed = qualifying != nullptr && qualifying->IsCompleted() && qualifying->Results != nullptr;
  // The bit tells the reader whether results follow, so it has to agree exactly with the condition
  // for serializing them.
  stream.WriteBit(completed);
  if (completed) qualifying->Results->Serialize(stream);
}

bool OLRaceModeAccess::ReadQualifyingResults(const NET::BitStream& stream) {
  const bool present = stream.ReadBit();
  if (stream.HasFailed()) return false;
  // A peer that is not in its qualifying ignores results that were sent and still reports success;
  // their bits stay unread in the stream.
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
  // Both sorters hold plain pointers to this configuration, and the race one also to its
  // qualifying result, so none of them may be used after it is destroyed.
  m_oRaceAIPrioritySorter.Bind(this, &m_oQualifyingResult);
  m_oQualifyAIPrioritySorter.Bind(this);
  InstallAIPrioritySorters(m_oEventPool, &m_oRaceAIPrioritySorter, &m_oQualifyAIPrioritySorter);
}

bool OLQuickRaceGameModeConf::OL_RaceAIPrioritySorter::operator()(const Participant* a, const Participant* b) const {
  // A null on either side gives false both ways round, so a sort sees the two as equal.
  if (a == nullptr || b == nullptr) return false;
  const Priority order = CompareQualifyingPriority(m_pQualifying, *a, *b);
  // Qualifying decides first; only a pair it leaves undecided falls back to the roster's order.
  if (order == Priority::kUndecided) return RosterOrder(m_pOwner != nullptr ? m_pOwner->GetPlayerChoice() : nullptr, *a, *b);
  return order == Priority::kBefore;
}

bool OLQuickRaceGameModeConf::OL_QualifyAIPrioritySorter::operator()(const Participant* a, const Participant* b) const {
  return a != nullptr && b != nullptr && RosterOrder(m_pOwner != nullptr ? m_pOwner->GetPlayerChoice() : nullptr, *a, *b);
}

void OLQuickRaceGameModeConf::Setup(const CObjectId& categoryId, const CObjectId& trackId, const CObjectId& sessionId,
                                    KIV::int32 laps, const CObjectId& aiDifficultyId, const CObjectId& simulationLevelId,
                                    bool qualifying, bool collisions, const CObjectId& trackSelectionPolicyId) {
  ApplySessionKind(qualifying);
  m_oSessionInfo.m_pRaceOptions = m_pRaceOptions;
  m_oSessionInfo.SetMaxPlayers(kMaxRiders);
  m_oSessionInfo.SetCategoryId(categoryId);
  m_oSessionInfo.SetTrack(trackId);
  m_oSessionInfo.SetSessionId(sessionId);
  m_oSessionInfo.SetLapsCount(laps);
  m_oSessionInfo.SetAiDifficulty(aiDifficultyId);
  // An empty difficulty id is how a match without AI riders is requested.
  m_oSessionInfo.SetAiEnabled(!aiDifficultyId.IsEmpty());
  m_oSessionInfo.SimulationLevelId = simulationLevelId;
  m_oSessionInfo.SetQualifyingEnabled(qualifying);
  m_oSessionInfo.SetCollisionsEnabled(collisions);
  m_oSessionInfo.TrackSelectionPolicyId = trackSelectionPolicyId;
  // The roster is looked up by the player choice's category, so the settings above have to be in
  // place first.
  FillWithAIRiders();
}

void OLQuickRaceGameModeConf::FillWithAIRiders() {
  FillWithAIRidersFrom(DB::FindDefaultModeCategoryRoster(m_oPlayerChoice.CategoryId));
}

void OLQuickRaceGameModeConf::SortStartingGrid(KIV::CGrowableArray<ParticipantId>& ids) {
  const ParticipantsList* list = GetParticipantsList();
  // A stable sort: riders the order finds equal keep their order, the same on every machine.
  if (IsQuickRaceRunning() && m_oSessionInfo.IsQualifyingEnabled()) {
    std::stable_sort(ids.begin(), ids.end(), OL_RaceParticipantSorter(list, &m_oQualifyingResult));
  } else {
    std::stable_sort(ids.begin(), ids.end(), OL_QualifyParticipantSorter(list));
  }
}

// The root came from the pool, so it is released here, while the pool member still exists; members
// are destroyed after this body.
OLQuickRaceGameModeConf::~OLQuickRaceGameModeConf() { ReleaseWeekendRoot(m_pWeekendContainer, m_oEventPool); }

void OLQuickRaceGameModeConf::Activate() {
  m_oSessionInfo.StartSynchronization();
  BindEventContainer();
}

void OLQuickRaceGameModeConf::BindEventContainer() {
  BindWeekendRoot(m_pWeekendContainer, m_oEventPool, m_oWeekendResult, m_oPlayerChoice);
}

void OLQuickRaceGameModeConf::PrepareNextEvent() {
  // A rewind asked for during an earlier event must not carry over into this one.
  m_bRewindPending = false;
  m_bInEvent = true;
  // When the advance fails, a waiting grid stays pending for the next attempt.
  if (!AdvanceWeekendRoot(m_pWeekendContainer, m_oEventPool, m_oWeekendResult, m_oPlayerChoice)) return;
  m_Access.ApplyPendingGrid();
}

void OLQuickRaceGameModeConf::OnEventFinished(bool aborted) {
  m_bInEvent = false;
  if (m_pWeekendContainer == nullptr) return;
  ZEPHStats::StatsContainer* container = ZEPHStats::FindStatsContainer();
  ZEPHStats::OnlineStats* stats = container != nullptr ? &container->m_oOnlineStats : nullptr;
  // The tree is brought up to date before its results are read below.
  m_pWeekendContainer->Update();
  // A race given up, or one without the player's line, leaves an empty line (no best lap to offer).
  m_oLocalRaceItem = QuickRaceItemResults();
  if (!aborted) {
    EventContainer* race = FindOnlineContainer(m_pWeekendContainer, ContainerClass::BaseQuickRaceContainer);
    TakeLocalRaceRecord(race != nullptr ? race->Results : nullptr, m_oLocalRaceItem, stats);
  }
  EventContainer* qualifying = FindOnlineContainer(m_pWeekendContainer, ContainerClass::OLUniqueQualifyingContainer);
  if (qualifying != nullptr && qualifying->Results != nullptr) {
    // The result is copied after an aborted event too, because the race grid and AI priority read
    // this member; only the local player's record is skipped.
    m_oQualifyingResult.Assign(*qualifying->Results);
    if (!aborted) TakeLocalQualifyingRecord(m_oQualifyingResult, m_oLocalQualifyingItem, stats);
  }
  // This second update comes after the results are copied. It stands left of the ||, so it also
  // runs for an aborted event, but the end of the weekend is recorded only when it returns 2 and
  // nothing was aborted.
  if (m_pWeekendContainer->Update() != 2 || aborted) return;
  EventContainer* weekend = FindOnlineContainer(m_pWeekendContainer, ContainerClass::WeekendContainer);
  RecordGrandPrixEnd(weekend != nullptr ? weekend->Results : nullptr, m_oWeekendResult, stats);
}

bool OLQuickRaceGameModeConf::GetLocalBestTime(float& seconds) const {
  // A best lap that is zero, negative, infinite or NaN counts as no time, and seconds is then left
  // unchanged. The empty line OnEventFinished stores for an aborted race relies on this.
  if (!std::isfinite(m_oLocalRaceItem.BestLapTime) || !(m_oLocalRaceItem.BestLapTime > 0.0f)) {
    return false;
  }
  seconds = m_oLocalRaceItem.BestLapTime;
  return true;
}

void OLQuickRaceGameModeConf::MarkEventForRewind(KIV::int32 value, bool ignored) {
  (void)ignored;
  // Nothing is rewound yet: EndEvent acts on the mark, and a later call with 0 withdraws it.
  m_bRewindPending = value != 0;
}

void OLQuickRaceGameModeConf::RemovePlayer(const ONLINE::PlayerDataRef& player) {
  if (!player) return;
  // Outside a weekend no results refer to the player, so he is removed outright.
  if (!IsWeekendRunning()) {
    OLGameModeConf::RemovePlayer(player);
    return;
  }
  // Kept for the weekend's standings; his remote rider record stays bound for the results.
  ParticipantsList* list = GetParticipantsList();
  Participant* participant = list != nullptr ? list->FindParticipant(ParticipantId(player->Key)) : nullptr;
  if (participant == nullptr) return;
  // From here on BuildGrid skips him, while his id can still be found in the list.
  if (auto* info = participant->FindAddOn<BaseParticipantInfoAddOn>()) info->HasLeft = 1;
}

void OLQuickRaceGameModeConf::EndEvent() {
  m_bInEvent = false;
  if (m_pWeekendContainer != nullptr && m_bRewindPending) m_pWeekendContainer->Rewind();
  // Cleared whether or not a rewind took place, so one request rewinds at most once.
  m_bRewindPending = false;
}

}  // namespace GameData
