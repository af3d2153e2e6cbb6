/*
 * Runs a career season as one championship per category over a shared calendar of events.
 * StartSeason archives the old standings and builds the championships' weekend lists, and
 * AdvanceEvent moves the shared event index. StartPlayerEvent then drives the player's category
 * towards a session, while PlayOtherCategoriesEvent simulates the weekends of the others. Calendar
 * indices differ from a championship's own indices, and IndexOfEventInChampionship translates
 * between them. The containers come from the season's own pool and work on objects borrowed
 * through Link.
 */
#include "career/CareerSeason.h"

#include <cstddef>

#include "db/CareerLookups.h"
#include "db/CrossLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/GameDataLog.h"
#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/common/PilotLookups.h"
#include "genericlib/math/Ran0Random.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Enum.h"

namespace GameData {

namespace {

const char* const kCategoryChangedEvent = "GameLogic/Career/PlayerCategoryChanged";

// The career game mode's identifier in the game-mode category roster table.
const CObjectId& CareerModeId() {
  // Built on the first call, so it is ready whenever a season is constructed, even during
  // start-up.
  static const CObjectId s_id("Career");
  return s_id;
}

// A container that never finishes must not hold the game: no event has more steps than this.
constexpr int kMaxEventSteps = 256;

}  // namespace

CareerSeason::CareerChampionshipData::CareerChampionshipData() {
  // Both tables are set up for the same number of participants, because StartSeason copies the
  // first into the second.
  m_oCareerChampResults.InitForChampionship(kChampionshipParticipants);
  m_oPrevSeasonCareerChampResults.InitForChampionship(kChampionshipParticipants);
}

CareerSeason::CareerSeason() : m_iRandomSeed(static_cast<KIV::int32>(ModeSeedMicroseconds())) {
  // The container types are registered before the championships are added below, since
  // AddChampionship acquires a ChampionshipContainer from this pool.
  m_oEventPool.AddEventType(ContainerClass::FreePracticeContainer, 1, 0);
  m_oEventPool.AddEventType(ContainerClass::UniqueQualifyingContainer, 1, 0);
  m_oEventPool.AddEventType(ContainerClass::Race1Container, 1, 0);
  m_oEventPool.AddEventType(ContainerClass::Race2Container, 2, 0);
  m_oEventPool.AddEventType(ContainerClass::WeekendContainer, 2, 0);
  m_oEventPool.AddEventType(ContainerClass::ChampionshipContainer, 2, 0);
  KIV::CGrowableArray<DB::CategoryRoster> categories;
  DB::GetCategoryRostersOfGameMode(CareerModeId(), categories);
  // Categories beyond kChampionshipCount get no championship. AddChampionship itself skips
  // duplicates and categories the database does not know.
  for (int i = 0; i < categories.Count() && i < kChampionshipCount; ++i) AddChampionship(categories[i].m_Category);
  categories.Free();
  // From here on a category change raised by the player's career reaches OnPlayerCategoryChanged,
  // which moves the player between participant lists.
  m_CategoryChangedHandler.Subscribe(kCategoryChangedEvent, CareerPlayerData::CategoryChangedEventParams::GetMetadata());
  m_CategoryChangedHandler.Bind(this, &CareerSeason::OnPlayerCategoryChanged);
}

CareerSeason::~CareerSeason() {
  // Containers go back while the pool and the entries they point into still exist; clearing the
  // pool first would leave nothing to release them to.
  for (CareerChampionshipData& entry : m_aoCareerChampionshipDataList) {
    if (entry.m_pChampionshipContainer != nullptr) m_oEventPool.Release(entry.m_pChampionshipContainer);
    entry.m_pChampionshipContainer = nullptr;
  }
  m_oEventPool.Clear();
}

// Stores borrowed pointers, which the destructor does not free, so the objects must outlive their
// use here. The session slot is a pointer to the caller's own pointer, which lets the containers
// write a session into it. Containers acquired by the constructor were linked before these objects
// were known, so they are linked again here.
void CareerSeason::Link(Options* options, ParticipantsList* participants, PlayerChoice* playerChoice,
                        RaceOptions* raceOptions, RaceEvent** sessionSlot, KIV::GRetFunctor<CObjectId>* playerCategory,
                        KIV::GRetFunctor<CObjectId>* specialOpponent) {
  m_pOptions = options;
  m_pParticipants = participants;
  m_pPlayerChoices = playerChoice;
  m_pRaceOptions = raceOptions;
  m_pSessionSlot = sessionSlot;
  m_pPlayerCategory = playerCategory;
  m_pSpecialOpponent = specialOpponent;
  for (CareerChampionshipData& entry : m_aoCareerChampionshipDataList) LinkContainer(entry);
}

// Connects a container with the results, participants and configuration of its own entry and with
// the objects shared by all categories. The container is given addresses inside the entry, so an
// entry must not move in memory while its container is in use.
void CareerSeason::LinkContainer(CareerChampionshipData& entry) {
  ChampionshipContainer* champ = entry.m_pChampionshipContainer;
  if (champ == nullptr) return;
  champ->SetPool(&m_oEventPool);
  champ->SetResults(&entry.m_oCareerChampResults);
  champ->SetPlayerChoice(m_pPlayerChoices);
  champ->SetWeatherConditions(&m_oWeatherConditions);
  champ->SetOptions(m_pOptions);
  champ->SetRaceOptions(m_pRaceOptions);
  champ->SetAllParticipantsList(m_pParticipants);
  champ->SetEventParticipants(&entry.m_oEventParticipants);
  champ->SetChampionshipConfig(&entry.m_oChampionshipContainerConfig);
}

CObjectId CareerSeason::GetEventWeekendId(KIV::int32 eventIndex) const {
  // Covers the time before the first event, when the current index is -1: the caller gets an empty
  // id instead of a lookup with a huge unsigned index.
  if (eventIndex < 0) return CObjectId();
  return DB::GetCareerSeasonItemId(m_oCareerSeasonId, static_cast<KIV::uint32>(eventIndex));
}

const CareerSeason::CareerChampionshipData* CareerSeason::FindChampionshipData(const CObjectId& categoryId) const {
  // An empty category id marks a free slot, so searching for one must not return that slot as a
  // championship.
  if (categoryId.IsEmpty()) return nullptr;
  for (const CareerChampionshipData& entry : m_aoCareerChampionshipDataList) {
    if (entry.m_oCategoryId == categoryId) return &entry;
  }
  return nullptr;
}

CareerSeason::CareerChampionshipData* CareerSeason::FindChampionshipData(const CObjectId& categoryId) {
  // Shares the search of the const overload; casting const away is valid because this object is
  // not const here.
  return const_cast<CareerChampionshipData*>(static_cast<const CareerSeason*>(this)->FindChampionshipData(categoryId));
}

void CareerSeason::AddChampionship(const CObjectId& categoryId) {
  // Repeated calls for one category therefore do not use up a second slot. When no slot is free,
  // the loop below ends without adding anything.
  if (FindChampionshipData(categoryId) != nullptr || DB::FindCategory(categoryId) == nullptr) return;
  for (CareerChampionshipData& entry : m_aoCareerChampionshipDataList) {
    if (!entry.m_oCategoryId.IsEmpty()) continue;
    entry.m_oCategoryId = categoryId;
    entry.m_pChampionshipContainer =
        static_cast<ChampionshipContainer*>(m_oEventPool.Acquire(ContainerClass::ChampionshipContainer));
    LinkContainer(entry);
    return;
  }
}

// Translates a calendar index into an index in the championship's own list, or a negative value
// when it does not take part. With a calendar of A, B, C, D and a championship of A, C, D, event 2
// is C and gives 1, while event 1 is B and is not found.
int CareerSeason::IndexOfEventInChampionship(const CareerChampionshipData* entry, KIV::int32 eventIndex) const {
  if (entry == nullptr || entry->m_pChampionshipContainer == nullptr) return -1;
  const CObjectId weekend = GetEventWeekendId(eventIndex);
  if (weekend.IsEmpty()) return -1;
  return entry->m_oChampionshipContainerConfig.IndexOfId(weekend);
}

bool CareerSeason::IsEventInChampionship(const CObjectId& categoryId, KIV::int32 eventIndex) const {
  return IndexOfEventInChampionship(FindChampionshipData(categoryId), eventIndex) >= 0;
}

bool CareerSeason::IsCurrentEventInChampionship(const CareerChampionshipData* entry) const {
  return IndexOfEventInChampionship(entry, m_iCurrentCareerEventIndex) >= 0;
}

bool CareerSeason::IsTransferWindowEvent(KIV::int32 eventIndex) const {
  // Rejected before the cast below, which would turn -1 into 4294967295.
  if (eventIndex < 0) return false;
  for (const TransferWindowsEventIndex& window : m_aoTransferWindowsEventIndexList) {
    if (window.m_uiCareerEventIndex == static_cast<KIV::uint32>(eventIndex)) return true;
  }
  return false;
}

// Moves to the next calendar event or ends the season. With 12 events the first call goes from -1
// to 0; a call at 10 moves to 11, and the next one sets eEnded but leaves the index at 11, so the
// last event stays the current one. An unknown season changes nothing.
CareerSeason::EState CareerSeason::AdvanceEvent() {
  if (DB::FindCareerSeason(m_oCareerSeasonId) == nullptr) return m_eState;
  const KIV::int32 count = DB::GetCareerSeasonEventCount(m_oCareerSeasonId);
  if (m_iCurrentCareerEventIndex < count - 1) {
    ++m_iCurrentCareerEventIndex;
    return m_eState;
  }
  m_eState = eEnded;
  return m_eState;
}

// Keeps the calendar events that also belong to the category's championship. The calendar is the
// outer loop, so weekends are added in calendar order, whatever order the database lists them in.
void CareerSeason::BuildChampionshipConfig(CareerChampionshipData& entry) {
  entry.m_oChampionshipContainerConfig.Init();
  if (DB::FindCareerSeason(m_oCareerSeasonId) == nullptr) return;
  KIV::CGrowableArray<CObjectId> championshipWeekends;
  DB::GetChampionshipEntryIds(championshipWeekends, DB::GetCategoryChampionshipId(entry.m_oCategoryId));
  const KIV::int32 count = DB::GetCareerSeasonEventCount(m_oCareerSeasonId);
  for (KIV::int32 i = 0; i < count; ++i) {
    const CObjectId weekend = GetEventWeekendId(i);
    for (const CObjectId& id : championshipWeekends) {
      if (id == weekend && !weekend.IsEmpty()) {
        entry.m_oChampionshipContainerConfig.AddId(weekend);
        // Stops at the first match, so a weekend listed twice in the championship is added once
        // for its calendar event.
        break;
      }
    }
  }
  championshipWeekends.Free();
}

void CareerSeason::StartSeason(const CObjectId& seasonId) {
  // Set first, because BuildChampionshipConfig below reads the calendar through this member.
  m_oCareerSeasonId = seasonId;
  // No event is current yet; the first AdvanceEvent selects event 0.
  m_iCurrentCareerEventIndex = -1;
  m_aoTransferWindowsEventIndexList.Clear();
  if (const DB::CareerSeason* record = DB::FindCareerSeason(seasonId)) {
    const auto& events = record->m_CareerEventsList.m_Entries;
    for (int i = 0; i < events.Count(); ++i) {
      if (events[i] == nullptr || events[i]->m_TransferWindow.IsEmpty()) continue;
      // The index stored is the position in the full calendar, the same numbering as
      // m_iCurrentCareerEventIndex, which is what IsTransferWindowEvent compares against.
      m_aoTransferWindowsEventIndexList.PushBack({events[i]->m_TransferWindow, static_cast<KIV::uint32>(i)});
    }
  }
  for (CareerChampionshipData& entry : m_aoCareerChampionshipDataList) {
    if (entry.m_oCategoryId.IsEmpty()) continue;
    // The finished standings have to be copied before the next line resets them, or the previous
    // season's table would be lost.
    entry.m_oPrevSeasonCareerChampResults.Assign(entry.m_oCareerChampResults);
    entry.m_oCareerChampResults.ResetItems();
    if (entry.m_pChampionshipContainer != nullptr) entry.m_pChampionshipContainer->Reset();
    BuildChampionshipConfig(entry);
  }
  // Runs after the resets, so the containers are linked again and receive the current options
  // before the season counts as in progress.
  PrepareContainers();
  m_eState = eInProgress;
}

// Writes the category and its game-mode roster into the player choice shared by all championships,
// so it has to be called again before another category runs. If no roster is found, RosterId keeps
// its last value.
void CareerSeason::SetUpEntryRoster(const CareerChampionshipData& entry) {
  if (m_pPlayerChoices == nullptr) return;
  m_pPlayerChoices->SetCategoryId(entry.m_oCategoryId);
  if (const DB::IRoster* roster = DB::FindRosterOfGameModeCategory(CareerModeId(), entry.m_oCategoryId)) {
    m_pPlayerChoices->RosterId = roster->GetId();
  }
}

// Brings the player's championship forward until it reports something other than -1 or 1, and
// returns that code. The result stays -1 when the player's category has no part in the current
// event, and is 2 when an update in the loop reports 2.
KIV::int32 CareerSeason::StartPlayerEvent() {
  KIV::int32 result = -1;
  RaceEvent* unused = nullptr;
  // Refers to the caller's session pointer, or to a local one that is dropped when no slot was
  // linked, so Advance can be called the same way in both cases.
  RaceEvent*& slot = m_pSessionSlot != nullptr ? *m_pSessionSlot : unused;
  const CObjectId playerCategory = PlayerCategory();
  for (CareerChampionshipData& entry : m_aoCareerChampionshipDataList) {
    ChampionshipContainer* champ = entry.m_pChampionshipContainer;
    if (champ == nullptr || entry.m_oCategoryId.IsEmpty() || entry.m_oCategoryId != playerCategory) continue;
    if (!IsCurrentEventInChampionship(&entry)) continue;
    if (m_pPlayerChoices != nullptr) m_pPlayerChoices->SetCategoryId(entry.m_oCategoryId);
    // The player's weekend is not simulated. PlayOtherCategoriesEvent sets this flag and the
    // weather flag below the opposite way.
    entry.m_oChampionshipContainerConfig.EventSimulationRequired = false;
    m_oWeatherConditions.Generate = true;
    KIV::int32 r = -1;
    // The roster is chosen only when no weekend is running. Later calls in the same weekend skip
    // this, so the field does not change between its sessions.
    if (!IsEventRunning(champ, ContainerClass::WeekendContainer)) {
      SetUpEntryRoster(entry);
      if (m_pPlayerChoices != nullptr) {
        const CObjectId opponent = m_pSpecialOpponent != nullptr ? m_pSpecialOpponent->Call() : CObjectId();
        PickRandomRaceRoster(*m_pPlayerChoices, m_iRandomSeed, opponent);
      }
      r = champ->Advance(slot);
    }
    // A call that has just started the weekend may advance a second time here, before the loop;
    // one made while a race event runs goes straight on with its r of -1.
    if (!IsEventRunning(champ, ContainerClass::RaceEventContainer)) r = champ->Advance(slot);
    int step = 0;
    // The codes -1 and 1 keep the loop going, and the step limit bounds it if the container keeps
    // returning them.
    for (; (r == -1 || r == 1) && step < kMaxEventSteps; ++step) {
      champ->Update();
      // Each step updates twice and looks at the second answer. On 2 it updates once more and
      // stops without another Advance, the same closing update that PlayOtherCategoriesEvent
      // makes.
      if (champ->Update() == 2) {
        champ->Update();
        r = 2;
      } else {
        r = champ->Advance(slot);
      }
    }
    if (step == kMaxEventSteps) {
      GameDataLog().Warning("career: the player's championship did not reach a session in %d steps", kMaxEventSteps);
    }
    result = r;
  }
  return result;
}

// Simulates the current event for the categories the player is not in. They run one after another
// through the same player choice and weather objects, so the settings are written anew for each
// entry before its container advances.
void CareerSeason::PlayOtherCategoriesEvent() {
  RaceEvent* unused = nullptr;
  RaceEvent*& slot = m_pSessionSlot != nullptr ? *m_pSessionSlot : unused;
  const CObjectId playerCategory = PlayerCategory();
  for (CareerChampionshipData& entry : m_aoCareerChampionshipDataList) {
    ChampionshipContainer* champ = entry.m_pChampionshipContainer;
    if (champ == nullptr || entry.m_oCategoryId.IsEmpty() || entry.m_oCategoryId == playerCategory) continue;
    if (!IsCurrentEventInChampionship(&entry)) continue;
    // Gives the entry its game-mode roster first; this remains in use when the category has no
    // race-member rosters or the chosen entry is null.
    SetUpEntryRoster(entry);
    if (m_pPlayerChoices != nullptr) {
      // A roster at random among the category's race-member rosters.
      const DB::RosterForRaceMembersByCategory* rosters = DB::FindRosterForRaceMembersByCategory(entry.m_oCategoryId);
      const int count = rosters != nullptr ? rosters->m_Entries.m_Entries.Count() : 0;
      if (count > 0) {
        const int index = RandomIndex(m_iRandomSeed, count);
        if (const DB::RosterForRaceMembers* chosen = rosters->m_Entries.m_Entries[index]) {
          m_pPlayerChoices->RosterId = chosen->m_Key;
        }
      }
    }
    // Has to be set before the first Advance, as the container reads its settings through the
    // configuration linked to this entry.
    entry.m_oChampionshipContainerConfig.EventSimulationRequired = true;
    m_oWeatherConditions.Generate = false;
    champ->Advance(slot);
    bool finished = false;
    // Unlike the player's loop, this ignores what Advance returns and ends only when the second
    // update of a step gives 2, or at the step limit.
    for (int step = 0; step < kMaxEventSteps && !finished; ++step) {
      champ->Advance(slot);
      champ->Update();
      finished = champ->Update() == 2;
    }
    if (finished) {
      champ->Update();
    } else {
      GameDataLog().Warning("career: the championship of another category did not finish its weekend in %d steps",
                            kMaxEventSteps);
    }
  }
}

void CareerSeason::PrepareContainers() {
  for (CareerChampionshipData& entry : m_aoCareerChampionshipDataList) {
    ChampionshipContainer* champ = entry.m_pChampionshipContainer;
    if (champ == nullptr) continue;
    LinkContainer(entry);
    // Comes after linking, so the options are applied to a container that already points at its
    // own entry.
    champ->ApplyOptions(m_pRaceOptions, m_pOptions);
  }
}

ChampionshipContainer* CareerSeason::GetChampionshipContainer(const CObjectId& categoryId) {
  CareerChampionshipData* entry = FindChampionshipData(categoryId);
  return entry != nullptr ? entry->m_pChampionshipContainer : nullptr;
}

EventContainer::EventParticipants* CareerSeason::GetChampionshipParticipants(const CObjectId& categoryId) {
  CareerChampionshipData* entry = FindChampionshipData(categoryId);
  return entry != nullptr ? &entry->m_oEventParticipants : nullptr;
}

bool CareerSeason::AddChampionshipParticipant(const CObjectId& categoryId, const ParticipantId& participant) {
  EventContainer::EventParticipants* participants = GetChampionshipParticipants(categoryId);
  // An unknown category gives false without touching any list; otherwise the answer is that of
  // Add.
  return participants != nullptr && participants->Add(participant);
}

bool CareerSeason::RemoveChampionshipParticipant(const CObjectId& categoryId, const ParticipantId& participant) {
  EventContainer::EventParticipants* participants = GetChampionshipParticipants(categoryId);
  return participants != nullptr && participants->Remove(participant);
}

void CareerSeason::SetChampionshipResults(const CObjectId& categoryId, EventResult* results) {
  // Redirects the container only. CopyStandings with -1 still reads the entry's own table, and the
  // next LinkContainer points the container back to that table.
  if (ChampionshipContainer* champ = GetChampionshipContainer(categoryId)) champ->SetResults(results);
}

int CareerSeason::ChampionshipIndexAtOrBefore(const CareerChampionshipData* entry, KIV::int32 eventIndex) const {
  // Walks back through the calendar to the last event the championship took part in. If it rides
  // events 0, 2 and 3, event 1 gives its entry 0 and event 4 gives its entry 2. A negative index
  // skips the loop and gives -1.
  for (KIV::int32 i = eventIndex; i >= 0; --i) {
    const int index = IndexOfEventInChampionship(entry, i);
    if (index >= 0) return index;
  }
  return -1;
}

bool CareerSeason::CopyWeekendResult(const CObjectId& categoryId, KIV::int32 eventIndex, EventResult& out) const {
  const CareerChampionshipData* entry = FindChampionshipData(categoryId);
  if (entry == nullptr || entry->m_pChampionshipContainer == nullptr) return false;
  // CurrentEvent already counts in the championship's own list and needs no translation, unlike a
  // calendar index.
  const int index = eventIndex == -1 ? entry->m_pChampionshipContainer->CurrentEvent
                                     : ChampionshipIndexAtOrBefore(entry, eventIndex);
  if (index < 0) return false;
  entry->m_pChampionshipContainer->GetHistoryResult(ContainerClass::ChampionshipContainer, out, index);
  return true;
}

// Copies the live table for -1; for a calendar event it has the container compute the standings at
// that event. A category that sat the event out answers with its last event before it, and false
// means it had none yet.
bool CareerSeason::CopyStandings(const CObjectId& categoryId, KIV::int32 eventIndex, EventResult& out) const {
  const CareerChampionshipData* entry = FindChampionshipData(categoryId);
  if (entry == nullptr) return false;
  if (eventIndex == -1) return out.Assign(entry->m_oCareerChampResults);
  if (entry->m_pChampionshipContainer == nullptr) return false;
  const int index = ChampionshipIndexAtOrBefore(entry, eventIndex);
  if (index < 0) return false;
  entry->m_pChampionshipContainer->ComputeEventResult(ContainerClass::ChampionshipContainer, out, index);
  return true;
}

bool CareerSeason::CopyPrevSeasonStandings(const CObjectId& categoryId, EventResult& out) const {
  const CareerChampionshipData* entry = FindChampionshipData(categoryId);
  // Filled by StartSeason, so it holds the standings as they were when the current season began.
  return entry != nullptr && out.Assign(entry->m_oPrevSeasonCareerChampResults);
}

bool CareerSeason::CopySessionResult(const CObjectId& categoryId, const ClassID& sessionClass, EventResult& out) const {
  const CareerChampionshipData* entry = FindChampionshipData(categoryId);
  if (entry == nullptr || entry->m_pChampionshipContainer == nullptr) return false;
  // The weekend keeps each session's result in its history, also after later sessions ran.
  EventContainer* weekend = entry->m_pChampionshipContainer;
  while (weekend != nullptr && !weekend->IsA(ContainerClass::WeekendContainer)) weekend = weekend->GetActiveSubEvent();
  // The walk down the active sub-events ends in null when no weekend is running, and then there is
  // no session history to read.
  if (weekend == nullptr) return false;
  weekend->GetSubEventResult(ContainerClass::WeekendContainer, sessionClass.GetId(), out, 0);
  return true;
}

void CareerSeason::OnPlayerCategoryChanged(CareerPlayerData::CategoryChangedEventParams& params) {
  const ParticipantId player = ParticipantId::ParticipantIdFromId(GetPlayerId(0));
  // The previous category may be empty or have no championship, for instance when there was none;
  // the removal then does nothing and the player is still added to the new one.
  RemoveChampionshipParticipant(params.PrevCategoryId, player);
  AddChampionshipParticipant(params.CurrentCategoryId, player);
}

// The unnamed argument only selects this overload by its type. A new state needs an entry in
// kItems and a higher count in the constructor call.
const KIV::Metadata::Enum* GetEnumMetadata(CareerSeason::EState) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"eNone", CareerSeason::eNone}, {"eInProgress", CareerSeason::eInProgress}, {"eEnded", CareerSeason::eEnded}};
  static const KIV::Metadata::Enum s_enum("GameData::CareerSeason::EState", kItems, 3);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Takes the property name from the member's own name, so renaming a member renames its property
// too. It relies on a local alias R and a parameter p where it is used.
#define CS_FIELD(Type, Member) p.Add<Type>(#Member, offsetof(R, Member), sizeof(R::Member))

KIV::Metadata::Class* CareerSeason::CareerChampionshipData::GetMetadata() {
  using R = CareerChampionshipData;
  // The 6 matches the six fields listed below and has to change with them.
  return DescribeClass<R, 6, kNotCreatable>({"GameData::CareerSeason::CareerChampionshipData"}, [](ClassProperties& p) {
    CS_FIELD(CObjectId, m_oCategoryId);
    CS_FIELD(ChampionshipContainer*, m_pChampionshipContainer);
    CS_FIELD(ChampionshipContainer::Config, m_oChampionshipContainerConfig);
    CS_FIELD(EventResult, m_oCareerChampResults);
    CS_FIELD(EventResult, m_oPrevSeasonCareerChampResults);
    CS_FIELD(EventContainer::EventParticipants, m_oEventParticipants);
  });
}

KIV::Metadata::Class* CareerSeason::TransferWindowsEventIndex::GetMetadata() {
  using R = TransferWindowsEventIndex;
  return DescribeClass<R, 2>({"GameData::CareerSeason::TransferWindowsEventIndex"}, [](ClassProperties& p) {
    CS_FIELD(CObjectId, m_oCareerTransferWindowId);
    CS_FIELD(GInt, m_uiCareerEventIndex);
  });
}

KIV::Metadata::Class* CareerSeason::GetMetadata() {
  using R = CareerSeason;
  return DescribeClass<R, 11, kNotCreatable>({"GameData::CareerSeason"}, [](ClassProperties& p) {
    // The fixed array is described as a single property of array type, while the growable list of
    // transfer windows goes through AddArray with its element type.
    CS_FIELD(CareerChampionshipData[kChampionshipCount], m_aoCareerChampionshipDataList);
    CS_FIELD(CObjectId, m_oCareerSeasonId);
    CS_FIELD(GInt, m_iCurrentCareerEventIndex);
    p.AddEnum<EState>("m_eState", offsetof(R, m_eState), sizeof(EState));
    p.AddArray<TransferWindowsEventIndex>("m_aoTransferWindowsEventIndexList",
                                          offsetof(R, m_aoTransferWindowsEventIndexList),
                                          sizeof(R::m_aoTransferWindowsEventIndexList));
    CS_FIELD(GInt, m_iRandomSeed);
    CS_FIELD(EventPool, m_oEventPool);
    // Of the pointers stored by Link, only the options, player choices and race options are
    // described; the participants, the session slot and the two functors are left out.
    CS_FIELD(Options*, m_pOptions);
    CS_FIELD(PlayerChoice*, m_pPlayerChoices);
    CS_FIELD(RaceOptions*, m_pRaceOptions);
    CS_FIELD(WeatherConditions, m_oWeatherConditions);
  });
}

#undef CS_FIELD
#pragma GCC diagnostic pop

}  // namespace GameData
