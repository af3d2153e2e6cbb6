/*
 * Runs the offline modes: quick race, real events, championship and time attack. Each
 * configuration owns its player choice, participants, options and results, and lends them by
 * pointer to a tree of event containers that plays the sessions. Starting a game fills the
 * participants, links and seeds the root container, then advances it until a session is ready to
 * be played or none is left. Saving and loading need extra steps, because the riders, the starting
 * grid and the links between tree and configuration do not come back by themselves. The helpers at
 * the top are shared by the modes.
 */
#include "gamedata/options/GameModeConfigs.h"

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RiderRecords.h"
#include "db/records/WeekendRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/common/SavedMembers.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/results/ItemResults.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/MetadataRegistry.h"
#include "os/PerformanceCounter.h"

namespace GameData {

const char* const kQuickRaceConfigEntry = "GameData.QuickRaceConfig";

namespace {

// Eight bytes of participant id and four of position.
constexpr KIV::uint32 kGridSlotBytes = 12;

// Stores the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
// GetGridWord reverses it.
void PutGridWord(KIV::uint8* at, KIV::uint32 value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<KIV::uint8>(value >> (8 * i));
}
KIV::uint32 GetGridWord(const KIV::uint8* at) {
  KIV::uint32 value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<KIV::uint32>(at[i]) << (8 * i);
  return value;
}

ModeSeedClock g_modeSeedClock = nullptr;

bool ModeChoseRider(const PlayerChoice& choice, const CObjectId& riderId) {
  // The second bound keeps a NumPlayers above the number of local slots from reading past them.
  for (int i = 0; i < choice.NumPlayers && i < PlayerChoice::kLocalPlayers; ++i) {
    if (choice.GetPilotId(i) == riderId) return true;
  }
  return false;
}

// Adds the participant and puts the rider on its vehicle add-on, when it has one. The flag is 0x01
// for a local player and 0x02 for a computer rider. Null means the list gave no participant.
Participant* AddModeParticipant(ParticipantsList& list, const ParticipantId& id, const CObjectId& rider,
                                KIV::uint8 flag) {
  Participant* participant = list.AddParticipant(id);
  if (participant == nullptr) return nullptr;
  if (auto* info = static_cast<VehicleInfoAddOn*>(participant->FindAddOn(VehicleInfoAddOn::s_ClassID))) {
    info->gameobj = rider;
  }
  participant->AddFlagBits(flag);
  return participant;
}

// The local players whose rider the roster holds (or who ride the custom rider).
void AddModePlayers(ParticipantsList& list, const PlayerChoice& choice, const DB::IRoster* roster, int maxPlayers) {
  if (roster == nullptr) return;
  const CObjectId& custom = GameDataIds::kCustomPilot;
  for (int i = 0; i < choice.NumPlayers && i < maxPlayers; ++i) {
    const CObjectId rider = choice.GetPilotId(i);
    // A rider outside the roster is dropped without notice, so the player gets no participant. The
    // custom rider belongs to no roster and is let through.
    if (roster->Find(rider) == nullptr && rider != custom) continue;
    // A local player is listed under his player id, not his rider's id. RestoreModeRiders depends
    // on this to tell the two kinds apart after a load.
    AddModeParticipant(list, ParticipantId::ParticipantIdFromId(GetPlayerId(i)), rider, 0x01);
  }
}

// The roster's riders no local player chose, as computer-controlled riders, at most limit of them.
void AddModeRosterRiders(ParticipantsList& list, const PlayerChoice& choice, const DB::IRoster* roster,
                         KIV::uint32 limit) {
  if (roster == nullptr) return;
  KIV::uint32 added = 0;
  // The limit counts riders really added: empty entries, riders chosen by a player and refused
  // additions do not use it up. With limit 4 and the first entry chosen by a player, entries 1 to
  // 4 are added.
  for (KIV::uint32 a = 0; a < roster->GetCount() && added < limit; ++a) {
    const DB::IRosterItem* entry = roster->GetAt(a);
    if (entry == nullptr) continue;
    const CObjectId rider = entry->GetId();
    // Without this test a rider picked by a player would start twice, once under the player's id
    // and once under his own.
    if (ModeChoseRider(choice, rider)) continue;
    if (AddModeParticipant(list, ParticipantId::ParticipantIdFromId(rider), rider, 0x02) != nullptr) ++added;
  }
}

// The champion mark of every participant: the rider is last year's champion of the category, or
// (leaderMode) the participant leads the results.
void MarkModeChampion(ParticipantsList& list, const CObjectId& categoryId, const EventResult* leaderResults) {
  const DB::Category* category = DB::FindCategory(categoryId);
  if (category == nullptr) return;
  for (int i = 0; i < list.GetUsed(); ++i) {
    Participant* participant = list.GetParticipant(i);
    auto* info = participant != nullptr ? participant->FindAddOn<DefaultVehicleInfoAddOn>() : nullptr;
    if (info == nullptr) continue;
    // Index 0 is the first place in the results. The mark is written for true and for false, so a
    // former leader loses it on the next call.
    info->m_bChampion = leaderResults != nullptr ? leaderResults->IndexOfParticipant(participant->GetId()) == 0
                                                 : info->GetRiderId() == category->m_LastYearPilotChampion;
  }
}

// The rider each participant rides, after a load: the saved add-ons keep no rider (their metadata
// holds none, and a list read over an earlier one may have moved its participants), so a local
// player's comes from his choice and a computer rider's is his own id.
void RestoreModeRiders(ParticipantsList& list, const PlayerChoice& choice) {
  for (int i = 0; i < list.GetUsed(); ++i) {
    Participant* participant = list.GetParticipant(i);
    auto* info = participant != nullptr ? participant->FindAddOn<VehicleInfoAddOn>() : nullptr;
    if (info == nullptr) continue;
    // Starts from the computer rider's case, where participant id and rider id are the same. The
    // loop replaces it when the id is that of a local player.
    CObjectId rider = participant->GetId().GetId();
    for (int player = 0; player < PlayerChoice::kLocalPlayers; ++player) {
      if (participant->GetId().GetId() == GetPlayerId(player)) rider = choice.GetPilotId(player);
    }
    info->gameobj = rider;
  }
}

// After a load: the saved tree keeps no link to the configuration's participants (the list is a
// member of the configuration, not of the tree), so every container of the session chain gets it
// back; a session started later takes it from its parent.
void RelinkModeParticipants(EventContainer* root, ParticipantsList& list) {
  // Follows the event in progress from the root down to the innermost one. The depth bound ends
  // the walk even if the links formed a ring.
  for (int depth = 0; root != nullptr && depth < 64; ++depth, root = root->EventInProgress) {
    root->SetAllParticipantsList(&list);
  }
}

void SeedModeContainer(EventContainer& container) {
  container.SetRandomSeed(ModeSeedMicroseconds());
  // The hook gets the seed as the container holds it, after the setter has run.
  container.OnRandomSeedChanged(container.RandomSeed);
}

// A configuration's start of its next session (0 ready, 1 simulated, else none left) as an advance.
int AdvanceOfStart(int started) {
  // A start that returns -1, as it does without a container, also lands in the default and reads
  // as none left.
  switch (started) {
    case 0:
      return kAdvanceReady;
    case 1:
      return kAdvanceSkipped;
    default:
      return kAdvanceNoneLeft;
  }
}

}  // namespace

// --- the saved grid

void WriteGridToBuffer(const StartingGrid& grid, KIV::uint8* buffer, KIV::uint32 size) {
  if (buffer == nullptr || size < 4) return;
  // Whole slots that fit after the 4-byte count: 100 bytes give (100 - 4) / 12 = 8. A grid of 20
  // would then be cut to 8, and ReadGridFromBuffer turns it down because 8 is not 20.
  const KIV::uint32 room = (size - 4) / kGridSlotBytes;
  const KIV::uint32 count = static_cast<KIV::uint32>(grid.Count()) < room ? static_cast<KIV::uint32>(grid.Count()) : room;
  PutGridWord(buffer, count);
  for (KIV::uint32 i = 0; i < count; ++i) {
    const ParticipantStartingPos& slot = grid[static_cast<int>(i)];
    // Slot 2 starts at byte 4 + 2 * 12 = 28.
    KIV::uint8* at = buffer + 4 + i * kGridSlotBytes;
    const KIV::uint64 id = slot.Partecipant.ToUInt64();
    PutGridWord(at, static_cast<KIV::uint32>(id));
    PutGridWord(at + 4, static_cast<KIV::uint32>(id >> 32));
    // A negative position passes through the unsigned word and comes back unchanged, since the
    // reader casts it to a signed value again.
    PutGridWord(at + 8, static_cast<KIV::uint32>(slot.Pos));
  }
}

// The result has as many slots as the current grid in any case. They stay at their defaults unless
// the buffer holds exactly that many. The two grids must be different objects, because out is
// cleared before current is counted.
void ReadGridFromBuffer(const KIV::uint8* buffer, KIV::uint32 size, const StartingGrid& current, StartingGrid& out) {
  out.Clear();
  const KIV::uint32 count = static_cast<KIV::uint32>(current.Count());
  for (KIV::uint32 i = 0; i < count; ++i) out.PushBack(ParticipantStartingPos());
  if (buffer == nullptr || size < 4 || GetGridWord(buffer) != count) return;
  // Dividing the room instead of multiplying the count avoids an overflow with a huge count.
  if (count > (size - 4) / kGridSlotBytes) return;
  for (KIV::uint32 i = 0; i < count; ++i) {
    const KIV::uint8* at = buffer + 4 + i * kGridSlotBytes;
    const KIV::uint64 id = static_cast<KIV::uint64>(GetGridWord(at)) | static_cast<KIV::uint64>(GetGridWord(at + 4)) << 32;
    ParticipantStartingPos& slot = out[static_cast<int>(i)];
    if (slot.Partecipant.ToUInt64() != id) slot.Partecipant = CObjectId::FromUInt64(id);
    slot.Pos = static_cast<KIV::int32>(GetGridWord(at + 8));
  }
}

CObjectId FindLastWeekendOfTrack(const CObjectId& trackId) {
  CObjectId found;
  // The scan does not stop at the first match, so of several weekends on one track the last in the
  // table wins. Without a match the returned id is a default one.
  for (int i = 0; i < DB::GetWeekendCount(); ++i) {
    const DB::Weekend* weekend = DB::GetWeekendAt(static_cast<KIV::uint32>(i));
    if (weekend != nullptr && weekend->m_Track == trackId) found = weekend->m_Key;
  }
  return found;
}

// --- quick race

QuickRaceConfig::QuickRaceConfig() { Construct(true); }

// Used by the real events: the same set-up, but without tracking the starting grid.
QuickRaceConfig::QuickRaceConfig(RealEventsTag) { Construct(false); }

void QuickRaceConfig::Construct(bool trackGrid) {
  // The static makes the saved members get flagged once per run, at the first construction, and
  // not for each object.
  [[maybe_unused]] static const bool s_flagged = (FlagSavedMembers(QuickRaceConfig::GetMetadata()), true);
  m_SkipToSessionCallback.Bind(this, &QuickRaceConfig::SkipToSession);
  KIV::MetadataRegistry::AddEntry(kQuickRaceConfigEntry, this, GetMetadata(), nullptr);
  for (const ClassID* kind : {&ContainerClass::WeekendContainer, &ContainerClass::FreePracticeContainer,
                              &ContainerClass::UniqueQualifyingContainer, &ContainerClass::Race1Container,
                              &ContainerClass::Race2Container}) {
    m_oEventPool.AddEventType(*kind, 1, 0);
  }
  m_oWeekendResults.InitForWeekend(kMaxParticipants);
  // The pool owns the weekend and this pointer borrows it. It can be null, which is why the
  // methods below test it.
  m_pWeekendContainer = m_oEventPool.Acquire(ContainerClass::WeekendContainer);
  ParticipantsList_.AttachDefaultVehicleInfoAddOns();
  ParticipantsList_.AttachParticipantInfoAddOns();
  if (trackGrid) {
    m_PlayerChoice.SetStartingGridTracking(true);
    // Taken after tracking is switched on, so that the member starts from the grid the choice then
    // holds.
    StartingGridPos = m_PlayerChoice.GetStartingGrid();
  }
}

QuickRaceConfig::~QuickRaceConfig() {
  KIV::MetadataRegistryContext::Entry const* entry = KIV::MetadataRegistry::GetEntry(kQuickRaceConfigEntry);
  // The entry name is shared, and a newer configuration may have taken it over. Removing it
  // unchecked would unregister that other object.
  if (entry != nullptr && entry->m_pObject == this) KIV::MetadataRegistry::RemoveEntry(kQuickRaceConfigEntry);
  StartingGridPos.Free();
  // The record's copy borrows the weekend's shared records: it goes first.
  DestroyInRaceResults();
  m_oEventPool.Clear();
  // Clearing the pool ends the weekend's life, so the pointer must not outlive it.
  m_pWeekendContainer = nullptr;
}

bool QuickRaceConfig::IsChosenByPlayer(const CObjectId& riderId) const { return ModeChoseRider(m_PlayerChoice, riderId); }

void QuickRaceConfig::AddPlayerParticipants() {
  AddModePlayers(ParticipantsList_, m_PlayerChoice, DB::FindRoster(m_PlayerChoice.RosterId), PlayerChoice::kLocalPlayers);
}

void QuickRaceConfig::AddRosterParticipants() {
  const DB::IRoster* roster = DB::FindRoster(m_PlayerChoice.RosterId);
  if (roster == nullptr) return;
  // With two or more local players at most 4 computer riders join them; a single player meets the
  // whole roster.
  const KIV::uint32 limit = m_PlayerChoice.NumPlayers >= 2 ? 4u : roster->GetCount();
  AddModeRosterRiders(ParticipantsList_, m_PlayerChoice, roster, limit);
}

// Without results to lead, the mark goes to last year's champion of the category.
void QuickRaceConfig::MarkChampion() { MarkModeChampion(ParticipantsList_, m_PlayerChoice.CategoryId, nullptr); }

void QuickRaceConfig::SelectWeekendOfTrack(const CObjectId& trackId) {
  m_PlayerChoice.SetWeekendId(FindLastWeekendOfTrack(trackId));
}

int QuickRaceConfig::Start() {
  // Set even when there is no weekend to start and -1 is returned.
  IsStarted = true;
  if (m_pWeekendContainer == nullptr) return -1;
  RaceEvent* raceEvent = nullptr;
  return m_pWeekendContainer->Advance(raceEvent);
}

int QuickRaceConfig::Update() { return m_pWeekendContainer != nullptr ? m_pWeekendContainer->Update() : -1; }

// Fills the field, resets and relinks the weekend, then advances to the first session to be
// played. The links must be in place before the first Start, because advancing the weekend works
// on them.
void QuickRaceConfig::StartNew() {
  AddPlayerParticipants();
  AddRosterParticipants();
  if (m_pWeekendContainer == nullptr) return;
  m_pWeekendContainer->Reset();
  m_oWeekendResults.ResetItems();
  m_pWeekendContainer->SetPool(&m_oEventPool);
  m_pWeekendContainer->SetPlayerChoice(&m_PlayerChoice);
  m_pWeekendContainer->SetWeatherConditions(&m_WeatherConditions);
  m_pWeekendContainer->SetOptions(m_pOptions);
  m_pWeekendContainer->SetRaceOptions(&m_oRaceOptions);
  m_pWeekendContainer->SetAllParticipantsList(&ParticipantsList_);
  // The seed must be set before the roster is picked below, as the pick starts from it.
  SeedModeContainer(*m_pWeekendContainer);
  m_pWeekendContainer->SetResults(&m_oWeekendResults);
  if (m_PlayerChoice.NumPlayers == 1) {
    // A local copy, so the weekend keeps its own seed whatever the pick does to the value.
    KIV::int32 state = static_cast<KIV::int32>(m_pWeekendContainer->RandomSeed);
    PickRandomRaceRoster(m_PlayerChoice, state, CObjectId());
  }
  MarkChampion();
  int r = Start();
  // With 0 a session is already waiting. Any other result asks for one more start, and that second
  // result decides whether the loop runs.
  if (r == 0) return;
  r = Start();
  // Passes over simulated sessions. The first Update ends the session and the second returns 2
  // when the weekend is complete. Results 1, 1, 0 thus skip two sessions and stop with the third
  // ready.
  while (r == 1) {
    Update();
    if (Update() == 2) return;
    r = Start();
  }
}

void QuickRaceConfig::SkipToSession(CObjectId sessionId) {
  if (m_pWeekendContainer == nullptr || sessionId.IsEmpty()) return;
  // The cast relies on the constructor having acquired this container as the weekend kind.
  static_cast<WeekendContainer*>(m_pWeekendContainer)->SimulateSessionsBefore(sessionId);
}

int QuickRaceConfig::GetEventStatus() const {
  // A missing weekend counts as finished, so AdvanceEvent can use the pointer once this test has
  // passed.
  if (m_pWeekendContainer == nullptr || m_pWeekendContainer->CurrentState == FSM_END) return kEventFinished;
  return kEventRunning;
}

int QuickRaceConfig::AdvanceEvent() {
  if (GetEventStatus() == kEventFinished) return kAdvanceNoneLeft;
  // The session in progress ends (the weekend goes back to choosing), then the weekend tells whether
  // it is complete.
  m_pWeekendContainer->Update();
  if (m_pWeekendContainer->Update() == 2 || GetEventStatus() == kEventFinished) return kAdvanceNoneLeft;
  // Reached when the weekend still has sessions. A simulated one is reported as skipped, and the
  // caller decides whether to advance again.
  return AdvanceOfStart(Start());
}

void QuickRaceConfig::AbandonEvent() {
  if (m_pWeekendContainer != nullptr) m_pWeekendContainer->Terminate();
}

int QuickRaceConfig::GetSessionCapacity() const {
  return m_pWeekendContainer != nullptr ? m_pWeekendContainer->History.GetRowCount() : 0;
}

// The configuration owns the copy and keeps one at a time: a new call deletes the previous copy,
// so pointers from earlier calls become invalid.
InRaceResults* QuickRaceConfig::CreateInRaceResults() {
  DestroyInRaceResults();
  if (m_pWeekendContainer == nullptr) return nullptr;
  m_pInRaceResults = MemNew<InRaceResults>(*m_pWeekendContainer);
  return m_pInRaceResults;
}

void QuickRaceConfig::DestroyInRaceResults() {
  MemDelete(m_pInRaceResults);
  // Clearing the pointer keeps a later call, such as the destructor's, from deleting the same copy
  // twice.
  m_pInRaceResults = nullptr;
}

void QuickRaceConfig::HandOptionsToContainers() {
  if (m_pWeekendContainer == nullptr) return;
  // The participants are linked again before the options are applied, so the containers have their
  // list by then.
  RelinkModeParticipants(m_pWeekendContainer, ParticipantsList_);
  m_pWeekendContainer->ApplyOptions(&m_oRaceOptions, m_pOptions);
}

bool QuickRaceConfig::OnPreSave() {
  // The saved member does not follow the choice by itself; it is refreshed here just before it is
  // written.
  StartingGridPos = m_PlayerChoice.GetStartingGrid();
  return true;
}

void QuickRaceConfig::OnPostLoad() {
  // Reads the riders out of the player choice, so the choice must have been loaded by now.
  RestoreModeRiders(ParticipantsList_, m_PlayerChoice);
  HandOptionsToContainers();
  // The reverse of OnPreSave: the loaded member goes back into the choice, where the session looks
  // for the grid.
  m_PlayerChoice.SetStartingGrid(StartingGridPos);
}

// --- real events

RealEventsConfig::RealEventsConfig() : QuickRaceConfig(RealEventsTag{}) {
  [[maybe_unused]] static const bool s_flagged = (FlagSavedMembers(RealEventsConfig::GetMetadata()), true);
  // The base constructor has registered this object with the quick race's metadata. The entry is
  // given again under the same name, now with this class's own metadata.
  KIV::MetadataRegistry::AddEntry(kQuickRaceConfigEntry, this, GetMetadata(), nullptr);
}

RealEventsConfig::~RealEventsConfig() { m_FurtherArray.Free(); }

// --- championship

void ChampionshipConfig::EventConfigPath::ReleaseChild() {
  Position = -1;
  // Frees the chain in a loop, one node at a time. Each node is unhooked before it is deleted, so
  // its deletion cannot reach the next one: with B and C below this node, B is detached and
  // deleted, then C.
  while (Child != nullptr) {
    EventConfigPath* next = Child->Child;
    Child->Child = nullptr;
    delete Child;
    Child = next;
  }
}

ChampionshipConfig::ChampionshipConfig() {
  [[maybe_unused]] static const bool s_flagged = (FlagSavedMembers(ChampionshipConfig::GetMetadata()), true);
  m_SkipToSessionCallback.Bind(this, &ChampionshipConfig::SkipToSession);
  m_SkipWeekendCallback.Bind(this, &ChampionshipConfig::SkipWeekend);
  // The custom roster gets a fixed key, so it can be told from the database's rosters. Nothing is
  // set when the add-on has no roster at 0.
  if (DynamicRoster* roster = m_DynamicRosterAddon.GetRosterAt(0)) roster->m_Key = CObjectId("CUSTOM_ROSTER");
  // The save walks the pool in this order: each container comes before the sub-events whose results
  // live in its history (as in the quick race's pool), or the saved season would not read back.
  for (const ClassID* kind : {&ContainerClass::ChampionshipContainer, &ContainerClass::WeekendContainer,
                              &ContainerClass::FreePracticeContainer, &ContainerClass::UniqueQualifyingContainer,
                              &ContainerClass::Race1Container, &ContainerClass::Race2Container}) {
    m_oEventPool.AddEventType(*kind, 1, 0);
  }
  m_oChampResult.InitForChampionship(kMaxParticipants);
  // The cast holds because the pool is asked for exactly this kind. The season is acquired once
  // and reused by StartNew.
  m_pChampionshipContainer = static_cast<ChampionshipContainer*>(m_oEventPool.Acquire(ContainerClass::ChampionshipContainer));
  if (m_pChampionshipContainer != nullptr) {
    m_pChampionshipContainer->SetResults(&m_oChampResult);
    m_pChampionshipContainer->SetPool(&m_oEventPool);
    // Linked from the start, as a loaded season's is: the save reads the container's link to its
    // weekends into this configuration's own record.
    m_pChampionshipContainer->SetChampionshipConfig(&m_oChampionshipContainerConfig);
  }
  ParticipantsList_.AttachDefaultVehicleInfoAddOns();
  ParticipantsList_.AttachParticipantInfoAddOns();
  EnableStartingGridTracking();
}

ChampionshipConfig::~ChampionshipConfig() {
  // The record's copy borrows the season's shared records: it goes first.
  DestroyInRaceResults();
  // The season goes back while the pool still exists; clearing the pool comes last.
  if (m_pChampionshipContainer != nullptr) m_oEventPool.Release(m_pChampionshipContainer);
  m_pChampionshipContainer = nullptr;
  m_EventConfigPath.ReleaseChild();
  m_oEventPool.Clear();
}

bool ChampionshipConfig::IsChosenByPlayer(const CObjectId& riderId) const { return ModeChoseRider(m_PlayerChoice, riderId); }

void ChampionshipConfig::AddPlayerParticipants() {
  AddModePlayers(ParticipantsList_, m_PlayerChoice, DB::FindRoster(m_PlayerChoice.RosterId), PlayerChoice::kLocalPlayers);
}

void ChampionshipConfig::AddRosterParticipants() {
  const DB::IRoster* roster = DB::FindRoster(m_PlayerChoice.RosterId);
  if (roster != nullptr) AddModeRosterRiders(ParticipantsList_, m_PlayerChoice, roster, roster->GetCount());
}

void ChampionshipConfig::MarkChampion() {
  // A CurrentEvent of -1 means that no weekend has begun, and last year's champion is marked. From
  // the first weekend on the mark goes to the leader of the season's results.
  const bool started = m_pChampionshipContainer != nullptr && m_pChampionshipContainer->CurrentEvent != -1;
  MarkModeChampion(ParticipantsList_, m_PlayerChoice.CategoryId, started ? &m_oChampResult : nullptr);
}

void ChampionshipConfig::SelectWeekendOfTrack(const CObjectId& trackId) {
  m_PlayerChoice.SetWeekendId(FindLastWeekendOfTrack(trackId));
}

int ChampionshipConfig::GetCurrentEventIndex() const {
  return m_pChampionshipContainer != nullptr ? m_pChampionshipContainer->CurrentEvent : -1;
}

KIV::uint32 ChampionshipConfig::GetWeekendCount() const {
  return m_pChampionshipContainer != nullptr ? m_pChampionshipContainer->GetWeekendCount() : 0;
}

// Advances the season by one step. Between weekends it first picks a new roster and empties the
// grid; while a weekend runs it leaves both alone, so later sessions build on what earlier ones
// left.
int ChampionshipConfig::Start() {
  IsStarted = true;
  if (m_pChampionshipContainer == nullptr) return -1;
  bool weekendRunning = false;
  // Searches from the season down through the events in progress. A weekend that is idle or has
  // ended does not count as running.
  for (const EventContainer* c = m_pChampionshipContainer; c != nullptr && !weekendRunning; c = c->EventInProgress) {
    weekendRunning = c->IsA(ContainerClass::WeekendContainer) && c->CurrentState != FSM_IDLE && c->CurrentState != FSM_END;
  }
  if (!weekendRunning) {
    KIV::int32 state = static_cast<KIV::int32>(m_pChampionshipContainer->RandomSeed);
    PickRandomRaceRoster(m_PlayerChoice, state, CObjectId());
    // Without this the grid of the last weekend would carry over into the next one.
    m_PlayerChoice.ClearStartingGrid();
  }
  RaceEvent* raceEvent = nullptr;
  return m_pChampionshipContainer->Advance(raceEvent);
}

int ChampionshipConfig::Update() { return m_pChampionshipContainer != nullptr ? m_pChampionshipContainer->Update() : -1; }

void ChampionshipConfig::StartNew() {
  // The reset comes before the weekends, results and links are set up anew, so that nothing of an
  // earlier season remains in the container.
  if (m_pChampionshipContainer != nullptr) m_pChampionshipContainer->Reset();
  m_oChampionshipContainerConfig.Init();
  const CObjectId empty("Empty");
  for (const CObjectId& weekend : m_PlayerChoice.m_ChampionshipWeekends) {
    // Unused places in the player's calendar hold the id "Empty". They are left out, so the season
    // has as many weekends as were really chosen.
    if (weekend != empty) m_oChampionshipContainerConfig.AddId(weekend);
  }
  AddPlayerParticipants();
  AddRosterParticipants();
  // Emptied before the roster's riders are entered below, or the points of a former season would
  // remain beside them.
  m_oChampResult.ResetItems();
  IsStarted = true;
  KIV::CGrowableArray<CObjectId> chosen;
  for (int i = 0; i < m_PlayerChoice.NumPlayers && i < PlayerChoice::kLocalPlayers; ++i) {
    // The riders of the local players, handed to the results separately from the roster.
    chosen.PushBack(m_PlayerChoice.GetPilotId(i));
  }
  AddRosterRidersToResult(m_oChampResult, m_PlayerChoice.RosterId, chosen, false);
  chosen.Free();
  ChampionshipContainer* champ = m_pChampionshipContainer;
  if (champ == nullptr) return;
  champ->SetPool(&m_oEventPool);
  champ->SetResults(&m_oChampResult);
  champ->SetPlayerChoice(&m_PlayerChoice);
  champ->SetWeatherConditions(&m_WeatherConditions);
  champ->SetOptions(m_pOptions);
  champ->SetRaceOptions(&m_oRaceOptions);
  champ->SetAllParticipantsList(&ParticipantsList_);
  // Links the season to the weekend list built above; it must be filled before the first Start.
  champ->SetChampionshipConfig(&m_oChampionshipContainerConfig);
  // Start reads this seed for the roster pick, so it has to be set first.
  SeedModeContainer(*champ);
  MarkChampion();
  // The results of the first two steps are not looked at. The third tells whether a session is
  // ready (0) or was simulated (1), and the loop runs for the latter.
  Start();
  Start();
  int r = Start();
  while (r == 1) {
    // Up to three updates follow a simulated session. The first must return 2, or the loop gives
    // up. A 2 from the second asks for a third, and a 2 from that one ends the start altogether.
    if (Update() != 2) return;
    if (Update() != 2) {
      r = Start();
    } else {
      if (Update() == 2) return;
      // After two updates of 2 one more step is needed before the next session, so this start's
      // result is dropped and the following one decides.
      Start();
      r = Start();
    }
  }
}

void ChampionshipConfig::SkipToSession(CObjectId sessionId) {
  if (m_pChampionshipContainer == nullptr || sessionId.IsEmpty()) return;
  // Given the season's container, not a weekend: the helper takes the root of the tree.
  WeekendContainer::SkipToSession(m_pChampionshipContainer, sessionId);
}

void ChampionshipConfig::SkipWeekend() {
  if (m_pChampionshipContainer != nullptr) WeekendContainer::SimulateRemainingSessions(m_pChampionshipContainer);
}

int ChampionshipConfig::AdvanceEvent() {
  // Unlike the quick race, no Update is made here first: a single Start does the whole advance.
  return AdvanceOfStart(Start());
}

void ChampionshipConfig::AbandonEvent() {
  if (m_pChampionshipContainer != nullptr) m_pChampionshipContainer->Terminate();
}

int ChampionshipConfig::GetChampionshipState() const {
  return m_pChampionshipContainer != nullptr ? m_pChampionshipContainer->CurrentState : FSM_NONE;
}

bool ChampionshipConfig::IsLastRaceOfWeekend() const {
  // Without a season the answer is true.
  return m_pChampionshipContainer == nullptr || m_pChampionshipContainer->IsLastRace();
}

int ChampionshipConfig::GetSessionCapacity() const {
  // An upper bound, the same for every season: the largest number of weekends, each with its
  // sessions and one row more. It does not shrink with a short calendar.
  return ChampionshipContainer::kMaxWeekends * (WeekendContainer::kMaxSessions + 1);
}

InRaceResults* ChampionshipConfig::CreateInRaceResults() {
  DestroyInRaceResults();
  if (m_pChampionshipContainer == nullptr) return nullptr;
  m_pInRaceResults = MemNew<InRaceResults>(*m_pChampionshipContainer);
  return m_pInRaceResults;
}

void ChampionshipConfig::DestroyInRaceResults() {
  MemDelete(m_pInRaceResults);
  m_pInRaceResults = nullptr;
}

bool ChampionshipConfig::OnPreSave() {
  // The season keeps its grid as raw bytes in a fixed buffer, where the quick race saves a grid
  // member. A grid too long for the buffer is cut.
  WriteGridToBuffer(m_PlayerChoice.GetStartingGrid(), SafeBuffer, kSafeBufferSize);
  return true;
}

void ChampionshipConfig::OnPostLoad() {
  StartingGrid grid;
  // The choice's present grid gives the expected length, so it must be read before it is replaced.
  // If the lengths differ, default slots are set.
  ReadGridFromBuffer(SafeBuffer, kSafeBufferSize, m_PlayerChoice.GetStartingGrid(), grid);
  m_PlayerChoice.SetStartingGrid(grid);
  grid.Free();
  // The riders' bikes are not in the save: without them a loaded season's race has no field.
  RestoreModeRiders(ParticipantsList_, m_PlayerChoice);
  // Grid and riders are restored even without a season container; the links below need one.
  if (m_pChampionshipContainer == nullptr) return;
  RelinkModeParticipants(m_pChampionshipContainer, ParticipantsList_);
  m_pChampionshipContainer->ApplyOptions(&m_oRaceOptions, m_pOptions);
  // The season must point at this configuration's own weekend list after the load, as it did after
  // construction.
  m_pChampionshipContainer->SetChampionshipConfig(&m_oChampionshipContainerConfig);
}

// --- time attack

TimeAttackConfig::TimeAttackConfig() {
  // One row is enough, as one player at most takes part.
  m_Results.InitFor<TimeAttackItemResults>(1);
  ParticipantsList_.AttachDefaultVehicleInfoAddOns();
  ParticipantsList_.AttachParticipantInfoAddOns();
}

TimeAttackConfig::~TimeAttackConfig() {
  // The results copy is made from the container, so it goes before the container is reset.
  DestroyInRaceResults();
  m_Container.Reset();
}

InRaceResults* TimeAttackConfig::CreateInRaceResults() {
  DestroyInRaceResults();
  // The time-attack session has no creator of its kind: the copy's container is made here.
  m_pInRaceResults = MemNew<InRaceResults>(m_Container, MemNew<TimeAttackContainer>());
  return m_pInRaceResults;
}

void TimeAttackConfig::DestroyInRaceResults() {
  MemDelete(m_pInRaceResults);
  m_pInRaceResults = nullptr;
}

void TimeAttackConfig::AddPlayerParticipant() {
  const DB::IRoster* roster = DB::FindRoster(m_PlayerChoice.RosterId);
  // When the chosen roster cannot be found, the default one of the category stands in, so the
  // rider can still be checked against it.
  if (roster == nullptr) roster = DB::FindDefaultModeCategoryRoster(m_PlayerChoice.CategoryId);
  // The limit of 1 admits the first local player alone, even with NumPlayers at 2.
  AddModePlayers(ParticipantsList_, m_PlayerChoice, roster, 1);
}

void TimeAttackConfig::MarkChampion() { MarkModeChampion(ParticipantsList_, m_PlayerChoice.CategoryId, nullptr); }

void TimeAttackConfig::RecordSession() {
  // Updates the session once, and only from its main state; a call before the start or after the
  // end does nothing.
  if (m_Container.CurrentState == FSM_MAIN) m_Container.Update();
}

int TimeAttackConfig::StartTimeAttack() {
  AddPlayerParticipant();
  // Fixed ids stand for the weekend session, since this mode has no weekend to take them from.
  // They are set before the weather, which is generated from the choice and the race options.
  m_PlayerChoice.CurrentWeekendSessionId = CObjectId("TimeAttack");
  m_PlayerChoice.WeekendSessionSequenceId = CObjectId("TimeAttackSessionSeq");
  m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_TIME_ATTACK"));
  m_WeatherConditions.GenerateWeather(&m_PlayerChoice, &m_oRaceOptions);
  m_WeatherConditions.UpdateWeatherChangedFlag(0, m_PlayerChoice, &m_oRaceOptions);
  m_WeatherConditions.ApplySessionWeather(m_PlayerChoice);
  // Container and results are emptied before the links are set, so a second attempt starts afresh.
  m_Container.Reset();
  m_Results.ResetItems();
  m_Container.SetPlayerChoice(&m_PlayerChoice);
  m_Container.SetWeatherConditions(&m_WeatherConditions);
  m_Container.SetOptions(m_pOptions);
  m_Container.SetRaceOptions(&m_oRaceOptions);
  m_Container.SetAllParticipantsList(&ParticipantsList_);
  m_Container.SetRandomSeed(ModeSeedMicroseconds());
  m_Container.SetResults(&m_Results);
  MarkChampion();
  RaceEvent* raceEvent = nullptr;
  return m_Container.Advance(raceEvent);
}

// Installs another time source for the seeds; null returns to the performance counter.
void SetModeSeedClock(ModeSeedClock clock) { g_modeSeedClock = clock; }

// The performance counter in microseconds, kept as 32 bits (the installed clock when there is one).
KIV::uint32 ModeSeedMicroseconds() {
  if (g_modeSeedClock != nullptr) return static_cast<KIV::uint32>(static_cast<KIV::uint64>(g_modeSeedClock()));
  const int64_t frequency = os::QueryPerformanceFrequency();
  const int64_t counter = os::QueryPerformanceCounter();
  // A frequency of zero or less cannot be divided by, so the raw counter serves as the seed.
  if (frequency <= 0) return static_cast<KIV::uint32>(counter);
  // A counter of 50000000 at 10000000 ticks a second gives 5 seconds, and so a seed of 5000000.
  const double seconds = static_cast<double>(counter) / static_cast<double>(frequency);
  // Goes through 64 bits because converting a double too large for 32 bits directly is undefined.
  // The upper half is then cut off, so the value wraps after about 71 minutes: 5000 seconds give
  // 5000000000 - 4294967296 = 705032704.
  return static_cast<KIV::uint32>(static_cast<KIV::uint64>(static_cast<KIV::int64>(seconds * 1000000.0)));
}

}  // namespace GameData
