/*
 * Plays a championship on the state machine of the base container, which calls the hooks here from
 * ApplyState. At the start each configured weekend gets a history row with its own seed and the
 * entrants. A starting weekend is then handed the riders and, where asked for, the simulation
 * flag; an ending one has its row merged into Results, the table sorted again and NextEvent moved
 * on. The configuration has to be in place before the start, because the rows are laid out from
 * its weekend count. The published results entry follows Results, so code that replaces or drops
 * Results must also renew or remove the entry.
 */
#include "gamedata/events/ChampionshipContainer.h"

#include <cstddef>

#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/Standings.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/results/EventHistory.h"
#include "gamedata/results/EventResult.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataRegistry.h"

namespace GameData {

const char* const kChampionshipResultsEntry = "GameLogic.Containers.Championship.Results";
const char* const kOfficialChampionshipEvent = "GameLogic/OfficialChampionshipFinished";

namespace {

// The first weekend on the chain from the championship down the sub-event in progress (or the one
// that ended where nothing is in progress).
const EventContainer* ChampionshipWeekendOf(const EventContainer* championship) {
  for (const EventContainer* c = championship; c != nullptr; c = c->GetActiveSubEvent()) {
    if (c->IsA(ContainerClass::WeekendContainer)) return c;
  }
  return nullptr;
}

// Does nothing when the registry or the node is not available. A node that was acquired is
// released again after firing, so the two calls must stay paired.
void RaiseOfficialChampionshipFinished() {
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry == nullptr) return;
  EventRegistry::EventNode* node = registry->AcquireNode(kOfficialChampionshipEvent, 0, false);
  if (node == nullptr) return;
  node->Fire(nullptr, nullptr);
  registry->ReleaseNode(node);
}

}  // namespace

// --- the configuration

const ClassID ChampionshipContainer::Config::s_ClassID("ChampionshipContainerConfig", &ContainerClass::EventConfig);

ChampionshipContainer::Config::Config() { Init(); }

ChampionshipContainer::Config::~Config() { m_vWeekends.Free(); }

// Fills every slot with the null id instead of leaving the array empty, so AddId and GetWeekendAt
// can index a slot without growing the array first.
void ChampionshipContainer::Config::Init() {
  m_vWeekends.Clear();
  for (int i = 0; i < kMaxWeekends; ++i) m_vWeekends.PushBack(CObjectId());
  m_uiWeekendCount = 0;
}

// The count doubles as the index of the next free slot: with 3 weekends stored, the new id goes to
// index 3 and the count becomes 4. Neither the null id nor a duplicate is refused here.
bool ChampionshipContainer::Config::AddId(const CObjectId& id) {
  if (m_uiWeekendCount >= static_cast<KIV::uint32>(m_vWeekends.Count())) return false;
  m_vWeekends[static_cast<int>(m_uiWeekendCount)] = id;
  ++m_uiWeekendCount;
  return true;
}

// Gives the first match, so a weekend entered twice is found at its earlier slot.
int ChampionshipContainer::Config::IndexOfId(const CObjectId& id) const {
  if (id.IsEmpty()) return -1;
  for (int i = 0; i < m_vWeekends.Count(); ++i) {
    if (m_vWeekends[i] == id) return i;
  }
  return -1;
}

// --- the container

ChampionshipContainer::ChampionshipContainer() : EventContainer(kMaxWeekends) {
  // The pool is registered under the class id that OnEventStarted passes to SetRow, with room for
  // the longest calendar.
  History.RegisterItemPool<WeekendHistoryItem>(ContainerClass::WeekendContainer.GetId(), kMaxWeekends);
}

ChampionshipContainer::~ChampionshipContainer() {
  // Results can still be tested here because the base destructor, whose Reset nulls it, runs
  // afterwards.
  if (Results != nullptr) KIV::MetadataRegistry::RemoveEntry(kChampionshipResultsEntry);
}

const ClassID& ChampionshipContainer::GetClassID() const { return ContainerClass::ChampionshipContainer; }

StandingsFunctor* ChampionshipContainer::GetResultFunction() { return &GetChampionshipStandingsFunctor(); }

// The old entry goes first, so null results simply leave nothing published. SetResults stores the
// new pointer before calling this, and the search begins at this container, so it finds that
// pointer at once. ApplyOptions calls this again with unchanged results, which just publishes them
// anew.
void ChampionshipContainer::OnResultsChanged(EventResult*) {
  KIV::MetadataRegistry::RemoveEntry(kChampionshipResultsEntry);
  if (EventResult* results = FindEventResult(this, ContainerClass::ChampionshipContainer)) {
    KIV::MetadataRegistry::AddEntry(kChampionshipResultsEntry, results, EventResult::GetMetadata(), nullptr);
  }
}

bool ChampionshipContainer::Reset() {
  // The base Reset nulls Results directly, without SetResults, so OnResultsChanged does not run
  // and the entry has to be removed here.
  KIV::MetadataRegistry::RemoveEntry(kChampionshipResultsEntry);
  return EventContainer::Reset();
}

bool ChampionshipContainer::IsCompleted() const {
  // CurrentEvent is an index and the count is one higher: a calendar of 5 weekends can complete
  // only at CurrentEvent 4. Both sides are widened to signed 64 bits, so that -1, before the first
  // weekend, compares as 0 and not as a huge unsigned number.
  if (m_pChampionshipConfig == nullptr || static_cast<KIV::int64>(m_pChampionshipConfig->m_uiWeekendCount) !=
                                              static_cast<KIV::int64>(CurrentEvent) + 1) {
    return false;
  }
  const EventContainer* weekend = ChampionshipWeekendOf(this);
  return weekend == nullptr || weekend->IsCompleted();
}

// Lays out one row per configured weekend, before any of them is played.
void ChampionshipContainer::OnEventStarted() {
  const KIV::uint32 count = GetWeekendCount();
  for (KIV::uint32 i = 0; i < count && i < static_cast<KIV::uint32>(kMaxWeekends); ++i) {
    EventHistoryItem* row = History.SetRow(static_cast<int>(i), ContainerClass::WeekendContainer.GetId());
    if (row == nullptr) continue;
    // Every row gets its own multiple of the championship seed: seed 7 gives 7, 14, 21 and so on.
    // The product is unsigned, so a large seed wraps round.
    row->RandomSeed = static_cast<KIV::int32>((i + 1u) * RandomSeed);
    if (Results == nullptr) continue;
    EventResult& rowResults = row->GetResults();
    // Enters the championship's participants in the row, so that the weekend starts with a
    // complete list of entrants.
    for (int p = 0; p < Results->GetUsedCount(); ++p) {
      if (const ItemResults* item = Results->GetItem(p)) rowResults.AddParticipantOf(*item);
    }
  }
  // Until this is set NextEvent is -1, and Advance would not start a weekend.
  NextEvent = 0;
}

void ChampionshipContainer::OnSubEventStarted() {
  // A slot that names no weekend (online, where a grand prix's slot is written once it is over)
  // leaves the choice's weekend, the session's track, as it is.
  if (m_pPlayerChoice != nullptr && m_pChampionshipConfig != nullptr && CurrentEvent >= 0 &&
      CurrentEvent < m_pChampionshipConfig->m_vWeekends.Count() &&
      !m_pChampionshipConfig->GetWeekendAt(CurrentEvent).IsEmpty()) {
    m_pPlayerChoice->SetWeekendId(m_pChampionshipConfig->GetWeekendAt(CurrentEvent));
  }
  EventContainer* weekend = FindActiveWeekend(this);
  if (weekend == nullptr) return;
  // Replaces the list that LinkSubEvent set a moment earlier. This hook runs after the linking, so
  // the championship's own riders win.
  weekend->SetEventParticipants(m_pEventParticipants);
  if (m_pEventConfig != nullptr && m_pEventConfig->EventSimulationRequired) {
    // The weekend gets a plain configuration carrying just the flag, not the championship's
    // calendar. It points into this container, so the container must outlive that use.
    m_oSubEventConfig.EventSimulationRequired = true;
    weekend->m_pEventConfig = &m_oSubEventConfig;
  }
}

// Runs while CurrentEvent still names the weekend that ended. Its points must be merged before the
// countback, which sorts the table by the rows up to that index, and NextEvent moves on last.
void ChampionshipContainer::OnSubEventEnded() {
  EventHistoryItem* row = History.GetItem(CurrentEvent);
  if (row != nullptr && Results != nullptr) Results->Merge(row->GetResults());
  HistoryItems items;
  GetHistoryItems(items);
  ChampionshipCountback(&items, CurrentEvent, Results);
  items.Free();
  NextEvent = CurrentEvent + 1;
}

// Order counts as well as content: the same weekends in another sequence do not match. The lengths
// are compared first, which keeps the index valid in both lists.
bool ChampionshipContainer::PlayedOfficialCalendar() const {
  if (m_pPlayerChoice == nullptr || m_pChampionshipConfig == nullptr) return false;
  const DB::Championship* official = DB::FindChampionshipOfCategory(m_pPlayerChoice->CategoryId);
  if (official == nullptr) return false;
  const KIV::uint32 count = m_pChampionshipConfig->m_uiWeekendCount;
  if (static_cast<KIV::uint32>(official->m_Weekends.Count()) != count) return false;
  for (KIV::uint32 i = 0; i < count; ++i) {
    const DB::WeekendConf* conf = official->m_Weekends[static_cast<int>(i)];
    if (conf == nullptr || conf->m_Key != m_pChampionshipConfig->GetWeekendAt(static_cast<int>(i))) return false;
  }
  return true;
}

void ChampionshipContainer::OnEventEnded() {
  HistoryItems items;
  GetHistoryItems(items);
  // The index is that of the last row, so a history of 5 rows is sorted up to row 4.
  ChampionshipCountback(&items, static_cast<int>(GetHistorySize()) - 1, Results);
  items.Free();
  // The ended weekend is released only on a later Update, so IsCompleted can still question it
  // here.
  if (IsCompleted() && PlayedOfficialCalendar()) RaiseOfficialChampionshipFinished();
}

// --- metadata

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ChampionshipContainer::Config::GetMetadata() {
  using T = Config;
  // An EventConfig to the save as in the code: the container points at it under both names.
  return DescribeClass<T, 2>({"GameData::ChampionshipContainer::Config", EventConfig::GetMetadata(),
                              CObjectId::ValueOfName("ChampionshipContainerConfig"), "ClassID"},
                             [](ClassProperties& p) {
    p.AddArray<CObjectId>("m_vWeekends", offsetof(T, m_vWeekends), sizeof(T::m_vWeekends));
    p.Add<GInt>("m_uiWeekendCount", offsetof(T, m_uiWeekendCount), sizeof(GInt));
  });
}

KIV::Metadata::Class* ChampionshipContainer::GetMetadata() {
  using T = ChampionshipContainer;
  return DescribeClass<T, 2, kNotCreatable>({"GameData::ChampionshipContainer", EventContainer::GetMetadata(),
                                             CObjectId::ValueOfName("ChampionshipContainer"), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.Add<Config*>("m_pChampionshipConfig", offsetof(T, m_pChampionshipConfig),
                                                             sizeof(void*));
                                              p.Add<EventConfig>("m_oSubEventConfig", offsetof(T, m_oSubEventConfig),
                                                                 sizeof(EventConfig));
                                            });
}

#pragma GCC diagnostic pop

// A const at namespace scope is local to its file unless declared extern first; without this line
// other files could not link to the table.
extern const KIV::Metadata::Class* const g_ChampionshipClasses[];
const KIV::Metadata::Class* const g_ChampionshipClasses[] = {
    ChampionshipContainer::Config::GetMetadata(), ChampionshipContainer::GetMetadata()};

}  // namespace GameData
