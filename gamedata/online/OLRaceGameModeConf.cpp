/*
 * Shared groundwork for online race modes: it keeps the participants list in step with the
 * session, drives a pooled weekend event tree, orders riders and books the statistics of a
 * finished race. Participants carry their online state in two add-ons that the constructor
 * attaches; the player-record, fill and leave steps look them up again and skip a participant that
 * lacks them. Leavers travel as a count followed by brief records, so the writer and the reader
 * must keep the same layout. A weekend root is taken from the pool, bound to this configuration's
 * options and results, and only then advanced. The ordering functions work from participant flags,
 * result records and keys, and answer for one pair of riders at a time.
 */
#include "gamedata/online/OLRaceGameModeConf.h"

#include <algorithm>

#include "career/stats/ZEPHStats.h"
#include "db/CrossLookups.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/events/TimedSessionContainers.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/OLSessionInfo.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/events/EventRegistry.h"
#include "net/BitStream.h"

namespace GameData {

namespace {

// The smallest brief record: header (97 bits) and rider (64 bits), the name left out.
constexpr KIV::uint32 kMinBriefPlayerBits = 161;

// A participant without the information add-on counts as still present, so it is neither removed
// nor written to the list of leavers.
bool HasPlayerLeft(const Participant& participant) {
  const auto* info = participant.FindAddOn<OLParticipantInfoAddOn>();
  return info != nullptr && info->HasLeft != 0;
}

const CObjectId kSessionSetOnlineQualifyAndRace("SESSION_SET_ONLINE_QUALIFY_AND_RACE");
const CObjectId kSessionSetOnlineRace("SESSION_SET_ONLINE_RACE");

// "OL_AI_NAME" with the rider's surname; empty when the texts cannot give it.
void NameAIRider(ONLINE::PlayerData& record, const CObjectId& riderId) {
  // Each failed lookup leaves record.Name as it was, so a caller that needs a name must be ready
  // for an empty one in a new record.
  const DB::IPilot* rider = FindPilot(riderId);
  TextsManager* texts = TextLib::GetTextsManager();
  if (rider == nullptr || texts == nullptr || !texts->HasString("OL_AI_NAME", 0)) return;
  TextLib::TextEntry name = TextLib::TextEntry::FromKey("OL_AI_NAME", 0);
  name.SetParamEntry(TextLib::TextEntry::ParamName(u"name"), rider->GetSurname());
  const char16_t* built = texts->GetBuiltText(&name);
  // The built text is checked before it is stored, so the marker for an undefined text never
  // becomes a rider's name.
  if (built != nullptr && !TextLib::IsUndefinedText(built)) record.Name = built;
}

const UniqueQualifyingItemResults* QualifyingRecord(const EventResult* result, const ParticipantId& id) {
  // A null result gives a null record, so the callers need no test of their own. The class check
  // comes before the static_cast because a result can hold records of other classes, which count
  // here as no record.
  const ItemResults* item = result != nullptr ? result->FindParticipant(id) : nullptr;
  return item != nullptr && item->IsA(UniqueQualifyingItemResults::s_ClassID)
             ? static_cast<const UniqueQualifyingItemResults*>(item)
             : nullptr;
}

const ChampItemResults* ChampionshipRecord(const EventResult* result, const ParticipantId& id) {
  const ItemResults* item = result != nullptr ? result->FindParticipant(id) : nullptr;
  return item != nullptr && item->IsA(ChampItemResults::s_ClassID) ? static_cast<const ChampItemResults*>(item) : nullptr;
}

// A best lap of 0 means no lap counts: such a rider has a record but sorts behind those with a
// time above 0.
bool HasValidTime(const UniqueQualifyingItemResults& record) { return record.BestLapTime > 0.0f; }

}  // namespace

OLRaceGameModeConf::OLRaceGameModeConf() {
  // The add-ons have to be on the list before participants are filled in: FillWithAIRidersFrom and
  // ReadPlayerDataList store the player record through them.
  if (ParticipantsList* list = GetParticipantsList()) {
    list->AttachOLPlayerDataAddOns();
    list->AttachOLParticipantInfoAddOns();
  }
}

OLRaceGameModeConf::~OLRaceGameModeConf() {
  // The options are borrowed and outlive this object's use of them, so the online mark is taken
  // off each player here instead of being left behind for whatever uses the options next.
  if (m_pOptions != nullptr) {
    for (int i = 0; i < m_pOptions->GetPlayerCount(); ++i) {
      if (Options::PlayerOptions* player = m_pOptions->GetPlayerOptions(i)) player->m_bIsOnline = false;
    }
  }
  m_SharedReference.Reset();
}

void OLRaceGameModeConf::Activate() {
  if (OLSessionInfo* info = GetSessionInfo()) info->StartSynchronization();
}

void OLRaceGameModeConf::RemoveLeftParticipants() {
  ParticipantsList* list = GetParticipantsList();
  if (list == nullptr) return;
  int index = 0;
  // The index moves on when a participant stays or when its removal fails, so the loop ends in
  // both cases. With A, B (left), C (left), D, index 1 is visited three times: B goes, C goes,
  // then D stays.
  while (index < list->GetUsed()) {
    Participant* participant = list->GetParticipant(index);
    if (participant == nullptr) break;
    // Removing moves the freed participant to the end: the next one is then at the same index.
    if (HasPlayerLeft(*participant) && list->RemoveParticipant(participant->GetId())) continue;
    ++index;
  }
}

void OLRaceGameModeConf::WriteParticipants(NET::BitStream& stream) const {
  // The leavers are gathered before anything is written, because the count stands in front of the
  // records in the stream.
  KIV::CGrowableArray<const OLParticipantInfoAddOn*> left;
  if (const ParticipantsList* list = GetParticipantsList()) {
    for (int i = 0; i < list->GetUsed(); ++i) {
      const Participant* participant = list->GetParticipant(i);
      if (participant != nullptr && HasPlayerLeft(*participant)) {
        left.PushBack(participant->FindAddOn<OLParticipantInfoAddOn>());
      }
    }
  }
  // A record that a participant no longer holds cannot be written: it is not counted either.
  KIV::CGrowableArray<const ONLINE::PlayerData*> records;
  // The filter has to run before the count is written: a count larger than the number of records
  // that follow would make the reader take later data for a player record.
  for (const OLParticipantInfoAddOn* info : left) {
    if (info->GetPlayerData()) records.PushBack(info->GetPlayerData().Get());
  }
  stream.WriteRaw16(static_cast<KIV::uint16>(records.Count()));
  for (const ONLINE::PlayerData* record : records) record->SerializeBrief(stream);
}

// Reads what WriteParticipants writes. Participants made from earlier records stay in the list
// when a later record fails, so false does not mean that the list is unchanged.
bool OLRaceGameModeConf::ReadPlayerDataList(const NET::BitStream& stream) {
  const KIV::uint32 count = stream.ReadRaw16();
  if (stream.HasFailed()) return false;
  if (count == 0) return true;
  // The count is tested against the least space its records need before a record is made. With 480
  // bits left and a count of 3, 480 / 161 gives 2, which is below 3, and the read fails; 483 bits
  // would pass.
  if (stream.GetRemainingBits() / kMinBriefPlayerBits < count) {
    stream.MarkFailed();
    return false;
  }
  ParticipantsList* list = GetParticipantsList();
  for (KIV::uint32 i = 0; i < count; ++i) {
    ONLINE::PlayerDataRef record = ONLINE::MakePlayerData();
    if (!record) return false;
    record->DeserializeBrief(stream);
    if (stream.HasFailed()) return false;
    // Without a list the records are still read one by one, so the stream ends up behind the list
    // and whatever follows is read from the right place.
    if (list == nullptr) continue;
    const ParticipantId id(record->Key);
    // The key of the empty participant would make a participant that looks like a free slot.
    if (id == GetEmptyParticipant() || list->Contains(id)) continue;
    Participant* participant = list->AddParticipant(id);
    // A participant that cannot be added is passed over, not treated as a failure: the remaining
    // records still have to be taken from the stream.
    if (participant == nullptr) continue;
    participant->AddFlagBits(kFlagHuman | kFlagNotLocal);
    if (auto* data = participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()) data->SetPlayerData(record);
    if (auto* info = participant->FindAddOn<OLParticipantInfoAddOn>()) {
      // With this mark the new participant is one that RemoveLeftParticipants takes out again and
      // that WriteParticipants would list.
      info->HasLeft = 1;
      info->SetPlayerData(record);
    }
  }
  return true;
}

void OLRaceGameModeConf::CollectParticipantFlags(const KIV::CGrowableArray<ParticipantId>& ids,
                                                 KIV::CGrowableArray<ParticipantFlagEntry>& result) const {
  result.Clear();
  const ParticipantsList* list = GetParticipantsList();
  for (const ParticipantId& id : ids) {
    // An entry is added even for an id without a participant, with the flag left at 0, so entry i
    // always belongs to ids[i].
    ParticipantFlagEntry entry;
    entry.m_Key = id.GetKey();
    if (list != nullptr && list->Contains(id)) {
      const Participant* participant = list->FindParticipant(id);
      entry.m_Flag = participant != nullptr && participant->HasAllFlagBits(kFlagAI) ? 1 : 0;
    }
    result.PushBack(entry);
  }
}

void OLRaceGameModeConf::BindWeekendRoot(EventContainer* root, EventPool& pool, EventResult& results,
                                         OLPlayerChoice& choice) {
  // This comes before the test of root, so the session info gets the race options even when there
  // is no root to bind.
  if (OLSessionInfo* info = GetSessionInfo()) info->m_pRaceOptions = m_pRaceOptions;
  if (root == nullptr) return;
  // The reset comes ahead of the setters, so the pool, options and results are handed to a root
  // that has already been cleared. The root receives addresses of the caller's objects and of
  // m_oWeatherConditions, which must therefore stay alive while it uses them.
  root->Reset();
  root->SetPool(&pool);
  root->SetOptions(m_pOptions);
  root->SetAllParticipantsList(GetParticipantsList());
  root->SetRaceOptions(m_pRaceOptions);
  root->SetResults(&results);
  root->SetPlayerChoice(&choice);
  root->SetWeatherConditions(&m_oWeatherConditions);
}

bool OLRaceGameModeConf::AdvanceWeekendRoot(EventContainer*& root, EventPool& pool, EventResult& results,
                                            OLPlayerChoice& choice) {
  // A root that is no longer running is given back here and cleared, so the same call goes on to
  // take and bind a new weekend; the caller need not call twice.
  if (root != nullptr && !IsEventRunning(root, ContainerClass::WeekendContainer)) {
    root->Reset();
    pool.Release(root);
    root = nullptr;
  }
  if (root != nullptr) {
    // The result of Advance is not passed on: true means only that there is a weekend root, not
    // that another event was found.
    root->Advance(m_pCurrentRaceEvent);
    return true;
  }
  root = pool.Acquire(ContainerClass::WeekendContainer);
  if (root == nullptr) return false;
  BindWeekendRoot(root, pool, results, choice);
  // A new root is advanced twice, while one already running moves one step per call. Only the
  // answer of the second step is looked at: 1 leads into the simulated session below, any other
  // value leaves the root where it is.
  root->Advance(m_pCurrentRaceEvent);
  if (root->Advance(m_pCurrentRaceEvent) == 1) {
    // A session to simulate: it runs to its end before the next one is reached.
    root->Update();
    root->Update();
    root->Advance(m_pCurrentRaceEvent);
  }
  return true;
}

// The root is a reference to the caller's pointer. It is cleared before the pool is emptied, so
// the caller keeps no pointer to a container of the emptied pool, and AdvanceWeekendRoot would
// start with a new weekend.
void OLRaceGameModeConf::ReleaseWeekendRoot(EventContainer*& root, EventPool& pool) {
  if (root != nullptr) root->Reset();
  root = nullptr;
  pool.Clear();
}

// The session info and the race options must tell the same story about qualifying, so both are set
// from the one argument. Each is optional, and a missing one does not stop the other from being
// set.
void OLRaceGameModeConf::ApplySessionKind(bool qualifying) {
  if (OLSessionInfo* info = GetSessionInfo()) info->SetQualifyingEnabled(qualifying);
  if (m_pRaceOptions != nullptr) {
    m_pRaceOptions->SetWeekendSession(qualifying ? kSessionSetOnlineQualifyAndRace : kSessionSetOnlineRace);
  }
}

// Taking the riders as AI x, player 9, AI y, player 4 (numbers are keys), the result is player 4,
// player 9, AI x, AI y: the AI riders compare as equal and keep the order in which they came.
void OLRaceGameModeConf::SortStartingGrid(KIV::CGrowableArray<ParticipantId>& ids) {
  const ParticipantsList* list = GetParticipantsList();
  // A stable sort: riders the order finds equal keep their order, the same on every machine.
  std::stable_sort(ids.begin(), ids.end(),
                   [list](const ParticipantId& a, const ParticipantId& b) { return PlayersFirstGrid(list, a, b); });
}

// Works in three passes: collect the wanted riders, remove AI riders that are not among them, add
// those still missing. Removal comes before adding so that the old field's places are free for the
// new one.
void OLRaceGameModeConf::FillWithAIRidersFrom(const DB::IRoster* roster) {
  ParticipantsList* list = GetParticipantsList();
  const OLSessionInfo* info = GetSessionInfo();
  if (list == nullptr) return;
  // The riders the roster races, as an offline weekend draws them: its fixed entries, in order.
  KIV::CGrowableArray<CObjectId> riders;
  // With AI switched off, no session info or no roster, the collection stays empty. The later
  // passes then remove every AI rider they can and add none.
  if (info != nullptr && info->IsAiEnabled() && roster != nullptr) {
    for (KIV::uint32 i = 0; i < roster->GetCount() && riders.Count() < kMaxRiders; ++i) {
      const DB::IRosterItem* item = roster->GetAt(i);
      // Entries that are not fixed are passed over without using up one of the kMaxRiders places,
      // so a fixed entry far down the roster can still be chosen.
      if (item != nullptr && item->IsFixed()) riders.PushBack(item->GetId());
    }
  }
  // The rider id is turned into a participant id in the same way as when riders are added below,
  // so a rider kept from an earlier fill is recognised. At most twelve entries are compared, so a
  // plain search is enough.
  const auto named = [&riders](const ParticipantId& id) {
    for (const CObjectId& rider : riders) {
      if (ParticipantId(rider) == id) return true;
    }
    return false;
  };
  int index = 0;
  while (index < list->GetUsed()) {
    const Participant* participant = list->GetParticipant(index);
    if (participant == nullptr) break;
    // Removing moves the freed participant to the end: the next one is then at the same index.
    if (participant->HasAllFlagBits(kFlagAI) && !named(participant->GetId()) &&
        list->RemoveParticipant(participant->GetId())) {
      continue;
    }
    ++index;
  }
  for (const CObjectId& rider : riders) {
    const ParticipantId id(rider);
    // Riders that survived the removal pass are found here and keep their participant and record;
    // a rider named twice in the roster is added once.
    if (id == GetEmptyParticipant() || list->Contains(id)) continue;
    ONLINE::PlayerDataRef record = ONLINE::MakePlayerData();
    if (!record) break;
    Participant* participant = list->AddParticipant(id);
    if (participant == nullptr) break;  // the list is full
    participant->AddFlagBits(kFlagAI | kFlagNotLocal);
    record->NameOmitted = true;
    // RosterOrder later finds the rider's place in the roster through this id, so it must be the
    // roster's own id and not the participant key.
    record->PilotId = rider;
    NameAIRider(*record.Get(), rider);
    // The key has to match the participant's id, because a reader of the record rebuilds the id
    // from the key alone.
    record->Key = id.GetKey();
    // Both add-ons refer to the same record, so a change made through one is seen through the
    // other.
    if (auto* data = participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()) data->SetPlayerData(record);
    if (auto* participantInfo = participant->FindAddOn<OLParticipantInfoAddOn>()) {
      participantInfo->SetPlayerData(record);
      participantInfo->HasLeft = 0;
    }
  }
  riders.Free();
}

bool OLRaceGameModeConf::PlayersFirst(const Participant& a, const Participant& b) {
  const bool playerA = a.HasAllFlagBits(kFlagHuman);
  const bool playerB = b.HasAllFlagBits(kFlagHuman);
  if (playerA != playerB) return playerA;
  // At this point both are players or neither is. Two players go by the smaller key; for two AI
  // riders the answer is false in both directions, which a sort takes as equal.
  return playerA && a.GetId().GetKey() < b.GetId().GetKey();
}

bool OLRaceGameModeConf::PlayersFirstGrid(const ParticipantsList* list, const ParticipantId& a, const ParticipantId& b) {
  const Participant* first = list != nullptr ? list->FindParticipant(a) : nullptr;
  const Participant* second = list != nullptr ? list->FindParticipant(b) : nullptr;
  return first != nullptr && second != nullptr && PlayersFirst(*first, *second);
}

// Example: laps of 88.1 and 90.4, a record with 0 and a rider without a record sort in just that
// order. Where neither rider has a valid time the choice falls back to PlayersFirst.
bool OLRaceGameModeConf::QualifyingTimeGrid(const ParticipantsList* list, const EventResult* qualifying,
                                            const ParticipantId& a, const ParticipantId& b) {
  if (list == nullptr || qualifying == nullptr) return false;
  const Participant* first = list->FindParticipant(a);
  const Participant* second = list->FindParticipant(b);
  if (first == nullptr || second == nullptr) return false;
  const UniqueQualifyingItemResults* recordA = QualifyingRecord(qualifying, a);
  const UniqueQualifyingItemResults* recordB = QualifyingRecord(qualifying, b);
  if ((recordA != nullptr) != (recordB != nullptr)) return recordA != nullptr;
  if (recordA == nullptr) return PlayersFirst(*first, *second);
  const bool validA = HasValidTime(*recordA);
  const bool validB = HasValidTime(*recordB);
  if (validA != validB) return validA;
  if (!validA) return PlayersFirst(*first, *second);
  if (recordA->BestLapTime != recordB->BestLapTime) return recordA->BestLapTime < recordB->BestLapTime;
  // The key settles equal times, so two riders with the same lap do not depend on the order in
  // which they were passed in.
  return a.GetKey() < b.GetKey();
}

// Example: riders with 10 points, 25 points (key 3) and 25 points (key 8) start as 10, then key 8,
// then key 3. A rider without a record comes after all of them, even behind the points leader.
bool OLRaceGameModeConf::InverseChampionshipGrid(const ParticipantsList* list, const EventResult* championship,
                                                 const ParticipantId& a, const ParticipantId& b) {
  if (list == nullptr || championship == nullptr) return false;
  const Participant* first = list->FindParticipant(a);
  const Participant* second = list->FindParticipant(b);
  if (first == nullptr || second == nullptr) return false;
  const ChampItemResults* recordA = ChampionshipRecord(championship, a);
  const ChampItemResults* recordB = ChampionshipRecord(championship, b);
  if ((recordA != nullptr) != (recordB != nullptr)) return recordA != nullptr;
  if (recordA == nullptr) return PlayersFirst(*first, *second);
  if (recordA->ChampPoints != recordB->ChampPoints) return recordA->ChampPoints < recordB->ChampPoints;
  // The leader starts last: among equals the larger key starts further back too.
  return a.GetKey() > b.GetKey();
}

// Unlike the grid functions this one tells a missing decision apart from an order, so the caller
// can go on to another criterion on kUndecided.
OLRaceGameModeConf::Priority OLRaceGameModeConf::CompareChampionshipPriority(EventContainer* root, const Participant& a,
                                                                             const Participant& b, bool fewerPointsFirst) {
  const EventResult* standings = root != nullptr ? FindEventResult(root, ContainerClass::ChampionshipContainer) : nullptr;
  if (standings == nullptr) return Priority::kUndecided;
  const ChampItemResults* recordA = ChampionshipRecord(standings, a.GetId());
  const ChampItemResults* recordB = ChampionshipRecord(standings, b.GetId());
  if ((recordA != nullptr) != (recordB != nullptr)) return recordA != nullptr ? Priority::kBefore : Priority::kAfter;
  if (recordA == nullptr || recordA->ChampPoints == recordB->ChampPoints) return Priority::kUndecided;
  const bool fewerA = recordA->ChampPoints < recordB->ChampPoints;
  // Example: a has 40 points and b has 25, so fewerA is false. With fewerPointsFirst false the two
  // agree and a goes before; with it true they differ and a goes after.
  return fewerA == fewerPointsFirst ? Priority::kBefore : Priority::kAfter;
}

// Uses the same steps as QualifyingTimeGrid but without its fallbacks to players and keys: those
// cases come back as kEquivalent or kUndecided.
OLRaceGameModeConf::Priority OLRaceGameModeConf::CompareQualifyingPriority(const EventResult* qualifying,
                                                                           const Participant& a, const Participant& b) {
  if (qualifying == nullptr) return Priority::kUndecided;
  const UniqueQualifyingItemResults* recordA = QualifyingRecord(qualifying, a.GetId());
  const UniqueQualifyingItemResults* recordB = QualifyingRecord(qualifying, b.GetId());
  if ((recordA != nullptr) != (recordB != nullptr)) return recordA != nullptr ? Priority::kBefore : Priority::kAfter;
  if (recordA == nullptr) return Priority::kUndecided;
  const bool validA = HasValidTime(*recordA);
  const bool validB = HasValidTime(*recordB);
  if (validA != validB) return validA ? Priority::kBefore : Priority::kAfter;
  // Two riders who both failed to set a time are settled as equal here, whereas equal valid times
  // below are left undecided.
  if (!validA) return Priority::kEquivalent;
  if (recordA->BestLapTime == recordB->BestLapTime) return Priority::kUndecided;
  return recordA->BestLapTime < recordB->BestLapTime ? Priority::kBefore : Priority::kAfter;
}

bool OLRaceGameModeConf::RosterOrder(const OLPlayerChoice* choice, const Participant& a, const Participant& b) {
  if (choice == nullptr) return false;
  const DB::IRoster* roster = DB::FindDefaultModeCategoryRoster(choice->CategoryId);
  const auto* dataA = a.FindAddOn<ONLINE::OLPlayerDataAddOn>();
  const auto* dataB = b.FindAddOn<ONLINE::OLPlayerDataAddOn>();
  // Any missing piece gives false whichever way round the riders are passed, so a sort sees the
  // pair as equal. The tests stand before the comparison because it reads through both records.
  if (roster == nullptr || dataA == nullptr || dataB == nullptr || !dataA->GetPlayerData() || !dataB->GetPlayerData()) {
    return false;
  }
  return roster->IndexOf(dataA->GetPlayerData()->PilotId) < roster->IndexOf(dataB->GetPlayerData()->PilotId);
}

// This and the three tests below ask for the mode's root on each call and store nothing, so they
// follow a tree that is attached or replaced in between.
bool OLRaceGameModeConf::IsQuickRaceRunning() {
  return IsEventRunning(GetEventContainer(), ContainerClass::OnlineQuickRaceContainer);
}
bool OLRaceGameModeConf::IsUniqueQualifyingRunning() {
  return IsEventRunning(GetEventContainer(), ContainerClass::OLUniqueQualifyingContainer);
}
bool OLRaceGameModeConf::IsUniqueQualifyingCompleted() {
  return IsEventCompleted(GetEventContainer(), ContainerClass::OLUniqueQualifyingContainer);
}
bool OLRaceGameModeConf::IsWeekendRunning() {
  return IsEventRunning(GetEventContainer(), ContainerClass::WeekendContainer);
}

// The containers are only borrowed from the pool to set their comparator and go straight back. A
// class the pool cannot supply is skipped without affecting the other.
void OLRaceGameModeConf::InstallAIPrioritySorters(EventPool& pool, OL_ParticipantSorterFunc* race,
                                                  OL_ParticipantSorterFunc* qualifying) {
  if (EventContainer* container = pool.Acquire(ContainerClass::OnlineQuickRaceContainer)) {
    // The cast relies on the pool handing out a container of the class that was asked for.
    static_cast<OnlineQuickRaceContainer*>(container)->ParticipantSorter = race;
    pool.Release(container);
  }
  if (EventContainer* container = pool.Acquire(ContainerClass::OLUniqueQualifyingContainer)) {
    static_cast<OLUniqueQualifyingContainer*>(container)->ParticipantSorter = qualifying;
    pool.Release(container);
  }
}

// ---- the statistics of a finished race

namespace {

template <class T>
void GrowCapped(T& counter, KIV::int64 by, KIV::int64 cap) {
  // The sum is made in 64 bits, so a narrow counter cannot wrap before the cap is applied. With a
  // cap of 150000, a counter at 149998 that grows by 5 stops at 150000.
  const KIV::int64 grown = static_cast<KIV::int64>(counter) + by;
  // A counter already at or above its cap is left alone, not lowered to it.
  if (static_cast<KIV::int64>(counter) < cap) counter = static_cast<T>(grown < cap ? grown : cap);
}

void RaiseOnlineEvent(const char* path) {
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent(path, nullptr, nullptr);
}

}  // namespace

// Relies on the result being in finishing order, with its head at index 0. The test for the empty
// participant keeps a session without a local player from matching an entry that has no
// participant either.
bool OLRaceGameModeConf::IsLocalFirst(const EventResult* result) const {
  const ItemResults* first = result != nullptr && result->GetUsedCount() > 0 ? result->GetItem(0) : nullptr;
  return first != nullptr && !(GetLocalParticipantId() == GetEmptyParticipant()) &&
         first->GetParticipant() == GetLocalParticipantId();
}

void OLRaceGameModeConf::TakeLocalRaceRecord(const EventResult* race, QuickRaceItemResults& localItem,
                                             ZEPHStats::OnlineStats* stats) const {
  // The dynamic_cast turns a record of another class into null, which is then handled like a
  // missing one.
  const auto* record = race != nullptr ? dynamic_cast<const QuickRaceItemResults*>(race->FindParticipant(GetLocalParticipantId()))
                                       : nullptr;
  if (race != nullptr && stats != nullptr && (record == nullptr || !(record->BestLapTime > 0.0f))) {
    GrowCapped(stats->BestLaps, 1, 15000);
  }
  // The reset on a missing record or a refused copy keeps the data of an earlier race from showing
  // up as this one's.
  if (record == nullptr || !localItem.CopyFrom(*record)) localItem = QuickRaceItemResults();
}

void OLRaceGameModeConf::TakeLocalQualifyingRecord(const EventResult& qualifying, UniqueQualifyingItemResults& localItem,
                                                   ZEPHStats::OnlineStats* stats) const {
  const ItemResults* record = qualifying.FindParticipant(GetLocalParticipantId());
  if (record == nullptr || !localItem.CopyFrom(*record)) {
    // Returning here means that a pole is counted only when the local player's own record was
    // found and copied.
    localItem = UniqueQualifyingItemResults();
    return;
  }
  if (stats != nullptr && IsLocalFirst(&qualifying)) GrowCapped(stats->PolePositions, 1, 15000);
}

// The two results have different jobs: weekend decides the win, ranking decides who was beaten.
void OLRaceGameModeConf::RecordGrandPrixEnd(const EventResult* weekend, const EventResult& ranking,
                                            ZEPHStats::OnlineStats* stats) const {
  if (stats != nullptr) {
    if (IsLocalFirst(weekend)) GrowCapped(stats->RaceVictories, 1, 15000);
    GrowCapped(stats->EndedRaces, 1, 15000);
    // The players placed after him who are still in the session; AI riders count for nothing.
    const int local = ranking.IndexOfParticipant(GetLocalParticipantId());
    const ParticipantsList* list = GetParticipantsList();
    int defeated = 0;
    // The test of local matters when he is not in the ranking: the index is then negative, and a
    // start at local + 1 would count riders he was never placed ahead of. If he is at index 2 of 6
    // and an AI rider, a player who left and a present player follow, one is counted.
    for (int i = local + 1; local >= 0 && list != nullptr && i < ranking.GetUsedCount(); ++i) {
      const ItemResults* item = ranking.GetItem(i);
      const Participant* participant = item != nullptr ? list->FindParticipant(item->GetParticipant()) : nullptr;
      const auto* info = participant != nullptr ? participant->FindAddOn<BaseParticipantInfoAddOn>() : nullptr;
      if (info != nullptr && participant->HasAllFlagBits(kFlagHuman) && info->HasLeft == 0) ++defeated;
    }
    GrowCapped(stats->DefeatedPlayers, defeated, 150000);
  }
  // Raised even when stats is null, since the event does not depend on the counters; when they
  // exist they are already up to date at this point.
  RaiseOnlineEvent("Online/GranPrixComplete");
}

void OLRaceGameModeConf::RecordChampionshipEnd(const EventResult& standings, ZEPHStats::OnlineStats* stats) const {
  if (stats != nullptr) {
    // The title is judged from the head of the standings, so they must be in their final order
    // when this is called.
    if (IsLocalFirst(&standings)) GrowCapped(stats->ChampVictories, 1, 5000);
    GrowCapped(stats->EndedChamp, 1, 5000);
  }
  RaiseOnlineEvent("Online/ChampionshipComplete");
}

}  // namespace GameData
