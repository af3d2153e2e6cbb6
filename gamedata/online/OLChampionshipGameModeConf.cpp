/*
 * Runs an online championship as a tree of pooled events: the championship at the root, a weekend
 * below it, then a qualifying or race session. PrepareNextEvent acquires the root and advances it
 * to the next session, OnEventFinished copies the results out and closes the levels that ended,
 * and EndEvent rewinds or, once the championship is over, clears up. The containers work on
 * results, options and choices owned here, which BindEventContainer must hand to a root before it
 * is advanced or read. WriteState and WriteResults fix the bit order that ReadState and
 * ReadResults follow.
 */
#include "gamedata/online/OLChampionshipGameModeConf.h"

#include <algorithm>

#include "career/stats/ZEPHStats.h"
#include "db/CrossLookups.h"
#include "gamedata/GameDataLog.h"
#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/events/TimedSessionContainers.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "net/BitStream.h"

namespace GameData {

const ClassID OLChampionshipGameModeConf::s_ClassID("OLChampionshipGameModeConf", &OLGameModeConf::s_ClassID);

namespace {

// The first container of the class from the root down the events in progress (or just ended).
EventContainer* FindInTree(EventContainer* root, const ClassID& classId) {
  // The root is tested too, so a root of the class is its own answer. A null root gives null.
  for (EventContainer* node = root; node != nullptr; node = node->GetActiveSubEvent()) {
    if (node->IsA(classId)) return node;
  }
  return nullptr;
}

// Results have no copy: the item kinds serialise the same way on both sides.
void CopyResult(const EventResult& from, EventResult& to) {
  NET::BitStream stream;
  from.Serialize(stream);
  // A failed write leaves the target as it was.
  if (stream.HasFailed()) return;
  stream.SetPosition(0);
  to.Deserialize(stream);
}

// The held pool and the scratch pool of the trial read register the same kinds, so both can build
// the same trees.
constexpr const ClassID* kTreeKinds[] = {&ContainerClass::OnlineQuickRaceContainer,
                                         &ContainerClass::OLUniqueQualifyingContainer, &ContainerClass::WeekendContainer,
                                         &ContainerClass::ChampionshipContainer};

// A joiner's standings and event tree are read into scratch copies first: a stream cut short or
// damaged midway would otherwise leave the held tree half overwritten or reset. The stream is put
// back where it was.
bool StandingsAndTreeRead(const NET::BitStream& stream, int resultItems) {
  const KIV::uint32 start = stream.GetPosition();
  EventPool pool;
  for (const ClassID* kind : kTreeKinds) pool.AddEventType(*kind, 1, 0);
  EventResult standings;
  standings.InitForChampionship(resultItems);
  EventContainer* root = pool.Acquire(ContainerClass::ChampionshipContainer);
  if (root == nullptr) return false;
  root->SetPool(&pool);
  root->SetResults(&standings);
  // The standings come before the tree, as WriteState puts them. The tree is not tried once the
  // standings have failed.
  standings.Deserialize(stream);
  if (!stream.HasFailed()) root->Deserialize(stream);
  const bool whole = !stream.HasFailed();
  // The root points at the local pool and standings, so it goes back before either leaves scope.
  pool.Release(root);
  stream.SetPosition(start);
  return whole;
}

}  // namespace

OLChampionshipGameModeConf::OLChampionshipGameModeConf() {
  // The session information works through pointers on the choice and the list held here, so both
  // must live as long as it does.
  m_oSessionInfo.PlayerChoice = &m_oPlayerChoice;
  m_oSessionInfo.Participants = GetParticipantsList();
  m_oSessionInfo.GameModeId = CObjectId("Online_Championship");
  m_oSessionInfo.SetCurrentRace(0);
  m_oSessionInfo.SetRaceCount(1);
  for (const ClassID* kind : kTreeKinds) m_oEventPool.AddEventType(*kind, 1, 0);
  m_oChampionshipResult.InitForChampionship(kResultItems);
  m_oQualifyingResult.InitUniqueQualifyingResults(kResultItems);
  m_oRaceResult.InitQuickRaceResults(kResultItems);
  // The sorters get their owner and results before the pool is given their addresses. The race
  // order also needs the qualifying result; the qualifying order does not.
  m_oRaceAIPrioritySorter.Bind(this, &m_oQualifyingResult);
  m_oQualifyAIPrioritySorter.Bind(this);
  InstallAIPrioritySorters(m_oEventPool, &m_oRaceAIPrioritySorter, &m_oQualifyAIPrioritySorter);
}

// The championship decides first, then qualifying, then the smaller id number: with both
// undecided, id 5 comes before id 9. The id keeps the outcome independent of the order in the
// list, and a rider never precedes himself, as a sort requires.
bool OLChampionshipGameModeConf::OL_RaceAIPrioritySorter::operator()(const Participant* a, const Participant* b) const {
  if (a == nullptr || b == nullptr) return false;
  EventContainer* root = m_pOwner != nullptr ? m_pOwner->GetEventContainer() : nullptr;
  Priority order = CompareChampionshipPriority(root, *a, *b, true);
  if (order == Priority::kUndecided) order = CompareQualifyingPriority(m_pQualifying, *a, *b);
  if (order == Priority::kUndecided) return a->GetId().GetId().ToUInt64() < b->GetId().GetId().ToUInt64();
  return order == Priority::kBefore;
}

// Like the race order but without the qualifying step, since that result is what this session
// produces.
bool OLChampionshipGameModeConf::OL_QualifyAIPrioritySorter::operator()(const Participant* a, const Participant* b) const {
  if (a == nullptr || b == nullptr) return false;
  EventContainer* root = m_pOwner != nullptr ? m_pOwner->GetEventContainer() : nullptr;
  const Priority order = CompareChampionshipPriority(root, *a, *b, false);
  if (order == Priority::kUndecided) return a->GetId().GetId().ToUInt64() < b->GetId().GetId().ToUInt64();
  return order == Priority::kBefore;
}

void OLChampionshipGameModeConf::Setup(const CObjectId& categoryId, const CObjectId& trackId, const CObjectId& sessionId,
                                       KIV::uint32 raceCount, KIV::int32 laps, KIV::int32 currentRace,
                                       const CObjectId& aiDifficultyId, const CObjectId& simulationLevelId, bool qualifying,
                                       bool collisions, const CObjectId& trackSelectionPolicyId, bool weather) {
  ApplySessionKind(qualifying);
  // Must precede the session's own SetRaceCount below, which takes the clamped member and not the
  // argument: a match asking for 30 races gives 22 in both places, and 0 gives 1.
  SetRaceCount(raceCount);
  m_oSessionInfo.m_pRaceOptions = m_pRaceOptions;
  m_oSessionInfo.SetMaxPlayers(kMaxRiders);
  m_oSessionInfo.SetCategoryId(categoryId);
  m_oSessionInfo.SetTrack(trackId);
  m_oSessionInfo.SetSessionId(sessionId);
  m_oSessionInfo.SetRaceCount(static_cast<KIV::int32>(m_uRaceCount));
  m_oSessionInfo.SetLapsCount(laps);
  m_oSessionInfo.SetCurrentRace(currentRace);
  m_oSessionInfo.SetAiDifficulty(aiDifficultyId);
  // An empty difficulty id is how a match asks for no AI riders.
  m_oSessionInfo.SetAiEnabled(!aiDifficultyId.IsEmpty());
  m_oSessionInfo.SimulationLevelId = simulationLevelId;
  m_oSessionInfo.SetQualifyingEnabled(qualifying);
  m_oSessionInfo.SetCollisionsEnabled(collisions);
  m_oSessionInfo.TrackSelectionPolicyId = trackSelectionPolicyId;
  FillWithAIRiders();
  // A weekend already running gets its weather even when the caller did not ask for it.
  if (IsWeekendRunning() || weather) m_oWeatherConditions.GenerateWeather(&m_oPlayerChoice, m_pRaceOptions);
}

void OLChampionshipGameModeConf::FillWithAIRiders() {
  FillWithAIRidersFrom(DB::FindDefaultModeCategoryRoster(m_oPlayerChoice.CategoryId));
}

void OLChampionshipGameModeConf::SortStartingGrid(KIV::CGrowableArray<ParticipantId>& ids) {
  const ParticipantsList* list = GetParticipantsList();
  // A stable sort: riders the order finds equal keep the event's order, the same on every machine.
  if (IsQuickRaceRunning() && m_oSessionInfo.IsQualifyingEnabled()) {
    // Only a race that follows qualifying uses the qualifying result. Qualifying itself, and a
    // race without it, fall to the championship standings below.
    std::stable_sort(ids.begin(), ids.end(), OL_RaceParticipantSorter(list, &m_oQualifyingResult));
  } else {
    std::stable_sort(ids.begin(), ids.end(), OL_InverseChampOrderSorter(list, &m_oChampionshipResult));
  }
}

OLChampionshipGameModeConf::~OLChampionshipGameModeConf() {
  if (m_pChampionshipContainer != nullptr) {
    // The callback and the pool are both members, destroyed after this body, so the listener is
    // taken off and the container given back while they still exist.
    m_pChampionshipContainer->MainStateListeners.RemoveListener(&m_oContainerCallback);
    m_oEventPool.Release(m_pChampionshipContainer);
  }
  m_pChampionshipContainer = nullptr;
}

void OLChampionshipGameModeConf::Activate() {
  m_oSessionInfo.StartSynchronization();
  // Does nothing before the first PrepareNextEvent, as there is no container yet; that call binds
  // the one it acquires.
  BindEventContainer();
}

bool OLChampionshipGameModeConf::IsChampionshipRunning() const {
  return IsEventRunning(m_pChampionshipContainer, ContainerClass::ChampionshipContainer);
}

void OLChampionshipGameModeConf::SetRaceCount(KIV::uint32 count) {
  // The count comes with the match: the championship holds 1 to 22 grands prix, and its weekend
  // list is read up to the count.
  count = std::clamp<KIV::uint32>(count, 1, ChampionshipContainer::kMaxWeekends);
  // Kept apart from the configuration because BindEventContainer clears the latter and restores
  // the count from here.
  m_uRaceCount = count;
  m_oChampionshipContainerConfig.m_uiWeekendCount = count;
}

void OLChampionshipGameModeConf::BindEventContainer() {
  EventContainer* root = m_pChampionshipContainer;
  if (root == nullptr) return;
  // The reset comes before the bindings, so it cannot undo any of them.
  root->Reset();
  root->SetPool(&m_oEventPool);
  root->SetOptions(m_pOptions);
  root->SetAllParticipantsList(GetParticipantsList());
  root->SetRaceOptions(m_pRaceOptions);
  root->SetResults(&m_oChampionshipResult);
  root->SetPlayerChoice(&m_oPlayerChoice);
  root->SetWeatherConditions(&m_oWeatherConditions);
  m_oChampionshipContainerConfig.Clear();
  m_oChampionshipContainerConfig.m_uiWeekendCount = m_uRaceCount;
  // The class test guards the cast, as the root is held as a plain EventContainer.
  if (root->IsA(ContainerClass::ChampionshipContainer)) {
    static_cast<ChampionshipContainer*>(root)->SetChampionshipConfig(&m_oChampionshipContainerConfig);
  }
  // Needs the configuration set above, since the weekend count is asked of the root.
  UpdateSessionRaceCounters();
  root->MainStateListeners.AddListener(&m_oContainerCallback);
}

void OLChampionshipGameModeConf::WeekendListing::OnNotify(const EventContainer::CallBackInfo& /*info*/) {
  const KIV::int32 index = m_Owner.GetCurrentChampionshipEventIndex();
  KIV::CGrowableArray<CObjectId>& weekends = m_Owner.m_oChampionshipContainerConfig.m_vWeekends;
  // The index is -1 without a championship, and may lie past a list shorter than the championship;
  // neither may reach the array.
  if (index < 0 || index >= weekends.Count()) return;
  weekends[index] = m_Owner.m_oPlayerChoice.WeekendId;
}

void OLChampionshipGameModeConf::UpdateSessionRaceCounters() {
  if (m_pChampionshipContainer == nullptr) return;
  m_oSessionInfo.SetRaceCount(static_cast<KIV::int32>(GetRootWeekendCount()));
  // Races are numbered from 1 for the session, so event index 3 is shown as race 4. A completed
  // championship goes back to 0.
  m_oSessionInfo.SetCurrentRace(m_pChampionshipContainer->IsCompleted() ? 0 : GetCurrentChampionshipEventIndex() + 1);
}

KIV::int32 OLChampionshipGameModeConf::GetCurrentChampionshipEventIndex() const {
  if (m_pChampionshipContainer == nullptr) return -1;
  // Callers rely on -1 for no container: WeekendListing ignores it and the race counter turns it
  // into 0.
  return m_pChampionshipContainer->GetCurrentEventIndex(ContainerClass::ChampionshipContainer);
}

KIV::uint32 OLChampionshipGameModeConf::GetRootWeekendCount() const {
  if (m_pChampionshipContainer == nullptr || !m_pChampionshipContainer->IsA(ContainerClass::ChampionshipContainer)) {
    return 0;
  }
  return static_cast<const ChampionshipContainer*>(m_pChampionshipContainer)->GetWeekendCount();
}

void OLChampionshipGameModeConf::PrepareNextEvent() {
  m_bRewindPending = false;
  // From here until EndEvent, RemovePlayer only marks a leaving player, so the session keeps its
  // participants.
  m_bInEvent = true;
  // A championship that is no longer running is given back here, and a fresh one is acquired and
  // bound just below.
  if (m_pChampionshipContainer != nullptr && !IsChampionshipRunning()) {
    m_oEventPool.Release(m_pChampionshipContainer);
    m_pChampionshipContainer = nullptr;
  }
  if (m_pChampionshipContainer == nullptr) {
    m_pChampionshipContainer = m_oEventPool.Acquire(ContainerClass::ChampionshipContainer);
    if (m_pChampionshipContainer == nullptr) return;
    BindEventContainer();
    m_pChampionshipContainer->Advance(m_pCurrentRaceEvent);
  }
  // With qualifying done, a single step leads on to the race.
  if (IsUniqueQualifyingCompleted()) {
    m_pChampionshipContainer->Advance(m_pCurrentRaceEvent);
  } else {
    // A result of 0 stops the descent at once. Anything else earns a second step, and only a 1
    // from that second step leads to the simulated session below.
    int reached = m_pChampionshipContainer->Advance(m_pCurrentRaceEvent);
    if (reached != 0) reached = m_pChampionshipContainer->Advance(m_pCurrentRaceEvent);
    if (reached == 1) {
      // A session to simulate: it runs to its end before the next one is reached.
      m_pChampionshipContainer->Update();
      m_pChampionshipContainer->Update();
      m_pChampionshipContainer->Advance(m_pCurrentRaceEvent);
    }
  }
  // The grid arrived before there was a race event to take it. It is applied after the steps
  // above, which are given m_pCurrentRaceEvent to fill.
  if (m_bGridPending) {
    m_bGridPending = false;
    ApplyGridOrder();
  }
}

void OLChampionshipGameModeConf::OnEventFinished(bool aborted) {
  EventContainer* root = m_pChampionshipContainer;
  if (root == nullptr) return;
  ZEPHStats::StatsContainer* container = ZEPHStats::FindStatsContainer();
  ZEPHStats::OnlineStats* stats = container != nullptr ? &container->m_oOnlineStats : nullptr;
  // Up to three updates follow each other, for the session, the weekend and the championship, and
  // a 2 means that the level has ended. After qualifying the second one is not 2 and the method
  // stops there; after the weekend's last session it goes on to the championship.
  root->Update();
  if (!aborted) {
    EventContainer* race = FindInTree(root, ContainerClass::BaseQuickRaceContainer);
    // Copied out because the container is pooled and its results do not outlast the session, while
    // WriteResults sends the copy.
    if (race != nullptr && race->Results != nullptr) CopyResult(*race->Results, m_oRaceResult);
    TakeLocalRaceRecord(race != nullptr ? race->Results : nullptr, m_oLocalRaceItem, stats);
  }
  EventContainer* qualifying = FindInTree(root, ContainerClass::OLUniqueQualifyingContainer);
  if (qualifying != nullptr && qualifying->Results != nullptr) {
    // Unlike the race's, this result is copied even after an abort; only the player's record is
    // left out.
    CopyResult(*qualifying->Results, m_oQualifyingResult);
    if (!aborted) TakeLocalQualifyingRecord(m_oQualifyingResult, m_oLocalQualifyingItem, stats);
  }
  if (root->Update() != 2) return;
  if (!aborted) {
    // The weekend must be found and recorded before the championship's update moves past it.
    EventContainer* weekend = FindInTree(root, ContainerClass::WeekendContainer);
    RecordGrandPrixEnd(weekend != nullptr ? weekend->Results : nullptr, m_oChampionshipResult, stats);
  }
  const int championship = root->Update();
  // Refreshed even after an abort, because the weekend has ended either way.
  UpdateSessionRaceCounters();
  if (championship != 2 || aborted) return;
  RecordChampionshipEnd(m_oChampionshipResult, stats);
}

void OLChampionshipGameModeConf::EndEvent() {
  const bool rewind = m_bRewindPending;
  m_bInEvent = false;
  if (rewind && m_pChampionshipContainer != nullptr) {
    // A race without qualifying goes two steps back, any other session one.
    if (IsQuickRaceRunning() && !m_oSessionInfo.IsQualifyingEnabled()) m_pChampionshipContainer->Rewind();
    m_pChampionshipContainer->Rewind();
  }
  if (IsChampionshipRunning()) return;
  // Reached only when the championship is over: the standings are emptied, and the players whom
  // RemovePlayer had merely marked now leave the list.
  for (int i = 0; i < m_oChampionshipResult.GetUsedCount(); ++i) {
    if (ItemResults* item = m_oChampionshipResult.GetItem(i)) item->Reset();
  }
  RemoveLeftParticipants();
}

void OLChampionshipGameModeConf::RemovePlayer(const ONLINE::PlayerDataRef& player) {
  if (!player) return;
  const ParticipantId id(player->Key);
  // Three cases: outside an event with no championship, the player is removed at once; between
  // sessions his custom rider is released and he is marked; during an event he is only marked.
  if (!m_bInEvent) {
    ReleaseRemoteCustomRider(id);
    if (!IsChampionshipRunning()) {
      OLRaceGameModeConf::RemovePlayer(player);
      return;
    }
  }
  // The standings keep him until the championship ends.
  if (ParticipantsList* list = GetParticipantsList()) {
    if (Participant* participant = list->FindParticipant(id)) {
      if (auto* info = participant->FindAddOn<OLParticipantInfoAddOn>()) info->HasLeft = 1;
    }
  }
}

void OLChampionshipGameModeConf::ApplyStartingGrid(const KIV::CGrowableArray<ParticipantFlagEntry>& keys) {
  // The keys are stored first, so a grid that comes too early waits for PrepareNextEvent, and a
  // later one replaces it.
  m_aPendingGridKeys = keys;
  if (m_pCurrentRaceEvent == nullptr) {
    m_bGridPending = true;
    return;
  }
  ApplyGridOrder();
}

void OLChampionshipGameModeConf::ApplyGridOrder() {
  m_aGridOrder.Clear();
  for (const ParticipantFlagEntry& entry : m_aPendingGridKeys) m_aGridOrder.PushBack(ParticipantId(entry.m_Key));
  if (m_pCurrentRaceEvent != nullptr) m_pCurrentRaceEvent->SetStartingOrder(m_aGridOrder);
}

void OLChampionshipGameModeConf::BuildGrid() {
  if (m_pCurrentRaceEvent == nullptr) return;
  m_aGridOrder.Clear();
  const ParticipantsList* list = GetParticipantsList();
  for (const SessionParticipant& entry : m_pCurrentRaceEvent->GetData().SessionParticipants) {
    const Participant* participant = list != nullptr ? list->FindParticipant(entry.m_Id) : nullptr;
    const auto* info = participant != nullptr ? participant->FindAddOn<OLParticipantInfoAddOn>() : nullptr;
    // Riders who left get no grid place. One without the add-on, such as a rider missing from the
    // list, keeps his.
    if (info != nullptr && info->HasLeft != 0) continue;
    m_aGridOrder.PushBack(entry.m_Id);
  }
  SortStartingGrid(m_aGridOrder);
  m_pCurrentRaceEvent->SetStartingOrder(m_aGridOrder);
}

void OLChampionshipGameModeConf::SetParticipantOrder(const KIV::CGrowableArray<ParticipantId>& order) {
  KIV::CGrowableArray<ParticipantFlagEntry> keys;
  // Goes through the key form so that a local order takes the same path as a received one,
  // including the wait for a race event.
  CollectParticipantFlags(order, keys);
  ApplyStartingGrid(keys);
}

void OLChampionshipGameModeConf::WriteResults(NET::BitStream& stream) const {
  if (!IsChampionshipRunning()) {
    stream.WriteBit(false);
    return;
  }
  stream.WriteBit(true);
  // The reader takes a set bit for a qualifying result: a running weekend alone would send the
  // qualifying's during the race too, and the race's result would never reach the clients.
  const bool qualifying = IsEventRunning(m_pChampionshipContainer, ContainerClass::OLUniqueQualifyingContainer);
  stream.WriteBit(qualifying);
  if (qualifying) {
    m_oQualifyingResult.Serialize(stream);
  } else {
    m_oRaceResult.Serialize(stream);
  }
}

bool OLChampionshipGameModeConf::ReadResults(const NET::BitStream& stream) {
  const bool running = stream.ReadBit();
  if (stream.HasFailed()) return false;
  // No championship on the sender's side is a valid message with nothing more to read, not an
  // error.
  if (!running) return true;
  const bool qualifying = stream.ReadBit();
  if (stream.HasFailed()) return false;
  EventContainer* target = nullptr;
  if (qualifying && IsUniqueQualifyingRunning()) {
    target = FindInTree(m_pChampionshipContainer, ContainerClass::OLUniqueQualifyingContainer);
  } else if (!qualifying && IsQuickRaceRunning()) {
    target = FindInTree(m_pChampionshipContainer, ContainerClass::BaseQuickRaceContainer);
  }
  // A result for a session that is not running here is passed over without failing, and its bits
  // stay unread in the stream.
  if (target == nullptr || target->Results == nullptr) return true;
  // Goes into the running session's own results; OnEventFinished later copies them to the members.
  target->Results->Deserialize(stream);
  return !stream.HasFailed();
}

KIV::uint64 OLChampionshipGameModeConf::GetCurrentStepId() const {
  if (IsEventRunning(m_pChampionshipContainer, ContainerClass::OLUniqueQualifyingContainer)) {
    return CObjectId("Online_Qualifying").ToUInt64();
  }
  if (IsEventRunning(m_pChampionshipContainer, ContainerClass::OnlineQuickRaceContainer)) {
    return CObjectId("Online_Race").ToUInt64();
  }
  // Zero stands for no session in progress, for example between qualifying and the race.
  return 0;
}

bool OLChampionshipGameModeConf::ReadQualifyingResults(const NET::BitStream& stream) {
  // Has no leading bits, unlike ReadResults, and fills the member that the race grid and the AI
  // order are sorted by.
  m_oQualifyingResult.Deserialize(stream);
  return !stream.HasFailed();
}

void OLChampionshipGameModeConf::WriteState(NET::BitStream& stream) const {
  WriteParticipants(stream);
  const bool attached = m_pChampionshipContainer != nullptr;
  stream.WriteBit(attached);
  if (!attached) return;
  // ReadState and its trial read depend on this order: participants, the attached bit, standings,
  // tree.
  m_oChampionshipResult.Serialize(stream);
  m_pChampionshipContainer->Serialize(stream);
}

bool OLChampionshipGameModeConf::ReadState(const NET::BitStream& stream) {
  // The players are taken over before the tree is tried, so they stay updated even when the tree
  // is then refused.
  if (!ReadPlayerDataList(stream)) return false;
  const bool attached = stream.ReadBit();
  if (stream.HasFailed()) return false;
  if (!attached) return true;
  if (!StandingsAndTreeRead(stream, kResultItems)) {
    GameDataLog().Warning("championship standings and event tree in the join stream do not read: the held ones are kept");
    // The trial read has put the stream back to where it began, so the failure is marked here for
    // the caller to see.
    stream.MarkFailed();
    return false;
  }
  if (m_pChampionshipContainer == nullptr) {
    m_pChampionshipContainer = m_oEventPool.Acquire(ContainerClass::ChampionshipContainer);
    if (m_pChampionshipContainer == nullptr) return false;
    // Binding resets the root and gives it its pool and results, so it has to happen before the
    // tree is read into it.
    BindEventContainer();
  }
  m_oChampionshipResult.Deserialize(stream);
  m_pChampionshipContainer->Deserialize(stream);
  if (stream.HasFailed()) return false;
  // The race number and count follow from the tree just read, so they are taken last.
  UpdateSessionRaceCounters();
  return true;
}

}  // namespace GameData
