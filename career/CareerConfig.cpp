/*
 * Ties the parts of a running career together: player data, season, participants, starting grid,
 * mails and news share one object, which publishes itself in the metadata registry while it lives.
 * The team in the player data is the root of most decisions, since the player's category, his
 * championship and his rider's vehicle are derived from it. A save packs the first-win flags, the
 * mail read marks and the starting grid into one byte buffer that is reflected as a field. A load
 * unpacks that buffer first, then rebuilds the links between the parts and the riders on the
 * bikes. The functions at the end describe the classes for reflection.
 */
#include "career/CareerConfig.h"

#include <cstddef>
#include <cstring>

#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/common/SavedMembers.h"
#include "db/CareerLookups.h"
#include "db/CrossLookups.h"
#include "modules/ModuleInterfaces.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/GameDataLog.h"
#include "kiv/core/LogContext.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "genericlib/MemoryHelpers.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/MetadataRegistry.h"

namespace GameData {

const char* const kCareerDataEntry = "Career.Data";
const char* const kCareerTextNewsEntry = "Career.TextNews";

namespace {

constexpr char kFirstWinsTag[] = "CareerFirstWins";
constexpr char kMailsReadTag[] = "CareerMailsRead";
constexpr KIV::uint32 kTagSize = 15;
// Writer and reader step over both tags with the one kTagSize, so the two texts must stay equally
// long. The subtracted 1 is the terminating zero, which is not written to the buffer.
static_assert(sizeof(kFirstWinsTag) - 1 == kTagSize && sizeof(kMailsReadTag) - 1 == kTagSize);
constexpr KIV::uint32 kPairBytes = 12;

// Assembles the word byte by byte, lowest byte first, so the result depends neither on the
// alignment of the address nor on the byte order of the machine. The bytes 5, 1, 0, 0 give 5 + 256
// = 261. Four readable bytes are the caller's duty.
KIV::uint32 GetWord(const KIV::uint8* at) {
  return static_cast<KIV::uint32>(at[0]) | static_cast<KIV::uint32>(at[1]) << 8 | static_cast<KIV::uint32>(at[2]) << 16 |
         static_cast<KIV::uint32>(at[3]) << 24;
}

// Removes the entry only while it still points to the given object. An entry of the same name that
// belongs to another object stays registered.
void RemoveOwnEntry(const char* name, const void* object) {
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(name);
  if (entry != nullptr && entry->m_pObject == object) KIV::MetadataRegistry::RemoveEntry(name);
}

}  // namespace

CareerConfig::CareerConfig() {
  // The static local makes the flagging run once per process, with the first config built, however
  // many follow.
  [[maybe_unused]] static const bool s_flagged = (FlagSavedMembers(CareerConfig::GetMetadata()), true);
  // The getters and callbacks hold this object's address, and LinkParts passes the addresses of
  // three of them on, so they are bound before it runs.
  m_PlayerCategoryGetter.Bind(this, &CareerConfig::GetPlayerCategory);
  m_SpecialOpponentGetter.Bind(this, &CareerConfig::GetActualSpecialOpponent);
  m_CurrentWeekendGetter.Bind(this, &CareerConfig::GetCurrentEventWeekendId);
  m_SkipToSessionCallback.Bind(this, &CareerConfig::SkipToSession);
  m_SkipAllSessionsCallback.Bind(this, &CareerConfig::SkipAllSessions);
  m_CreateInRaceResultsCallback.Bind(this, &CareerConfig::CreateInRaceResults);
  // The later steps that put riders on bikes look up DefaultVehicleInfoAddOn on each participant
  // and pass over those without it, so the add-ons are attached here, before this class adds any
  // participant.
  m_oParticipantsList.AttachDefaultVehicleInfoAddOns();
  m_oParticipantsList.AttachParticipantInfoAddOns();
  const KIV::int32 seed = static_cast<KIV::int32>(ModeSeedMicroseconds());
  m_oCareerMagazineData.m_iSeed = seed;
  m_oCareerMagazineData.m_iSeedCopy = seed;
  LinkParts();
  // The registry gets plain pointers into this object, which is why the destructor has to take
  // both entries out again.
  KIV::MetadataRegistry::AddEntry(kCareerDataEntry, this, GetMetadata(), nullptr);
  KIV::MetadataRegistry::AddEntry(kCareerTextNewsEntry, &m_oTextNews, TextNews::CareerMetadataOwner::GetMetadata(),
                                  nullptr);
}

CareerConfig::~CareerConfig() {
  // Both entries go: a reader that finds "Career.Data" after the career is gone would read freed memory.
  RemoveOwnEntry(kCareerTextNewsEntry, &m_oTextNews);
  RemoveOwnEntry(kCareerDataEntry, this);
}

// Hands the season and the player data pointers to their sibling members and to the bound getters.
// It runs again after a load, before a new season and when the options change, because m_pOptions
// may then differ from the one passed before.
void CareerConfig::LinkParts() {
  m_oCareerSeason.Link(m_pOptions, &m_oParticipantsList, &m_oPlayerChoices, &m_oRaceOptions, &m_pSessionSlot,
                       &m_PlayerCategoryGetter, &m_SpecialOpponentGetter);
  m_oCareerPlayerData.SetCurrentWeekendGetter(&m_CurrentWeekendGetter);
}

// Layout: first-win tag, two flag bytes, mail tag, one byte per mail, then the grid. With 40 mails
// the header takes 15 + 2 + 15 + 40 = 72 bytes and the grid starts at byte 72. ReadSafeBuffer
// depends on this exact order.
void CareerConfig::WriteSafeBuffer(KIV::uint8* buffer, KIV::uint32 size) const {
  if (buffer == nullptr) return;
  // Clearing first means that a buffer too small for the header is left all zero. The reader finds
  // no tag and a grid count of 0 in it and so changes nothing.
  std::memset(buffer, 0, size);
  const KIV::uint32 mails = static_cast<KIV::uint32>(m_oCareerMailsData.m_aoMails.Count());
  const KIV::uint32 header = kTagSize + 2 + kTagSize + mails;
  if (size < header) return;
  KIV::uint8* at = buffer;
  std::memcpy(at, kFirstWinsTag, kTagSize);
  at[kTagSize] = m_oTextNews.m_bMX1FirstWinAlreadyReached ? 1 : 0;
  at[kTagSize + 1] = m_oTextNews.m_bMX2FirstWinAlreadyReached ? 1 : 0;
  at += kTagSize + 2;
  std::memcpy(at, kMailsReadTag, kTagSize);
  at += kTagSize;
  for (const CareerMailsData::Mail& mail : m_oCareerMailsData.m_aoMails) *at++ = mail.m_bRead ? 1 : 0;
  // The size check above keeps this unsigned subtraction from wrapping. The grid gets whatever the
  // header leaves, which may be 0 bytes.
  WriteGridToBuffer(m_oPlayerChoices.GetStartingGrid(), at, size - header);
}

// Each part is optional: a missing tag leaves its values untouched and pos where it was, so the
// next part is looked for at the same place. Throughout, pos never exceeds size, which keeps the
// unsigned differences size - pos from wrapping.
void CareerConfig::ReadSafeBuffer(const KIV::uint8* buffer, KIV::uint32 size) {
  if (buffer == nullptr) return;
  KIV::uint32 pos = 0;
  if (size >= kTagSize + 2 && std::memcmp(buffer, kFirstWinsTag, kTagSize) == 0) {
    m_oTextNews.m_bMX1FirstWinAlreadyReached = buffer[kTagSize] != 0;
    m_oTextNews.m_bMX2FirstWinAlreadyReached = buffer[kTagSize + 1] != 0;
    pos = kTagSize + 2;
  }
  if (size - pos >= kTagSize && std::memcmp(buffer + pos, kMailsReadTag, kTagSize) == 0) {
    pos += kTagSize;
    // The count of mails is not stored. One byte is consumed per mail now in the list, so the grid
    // is found at the right offset only if the list is as long as it was at the save.
    for (CareerMailsData::Mail& mail : m_oCareerMailsData.m_aoMails) {
      if (pos >= size) break;
      mail.m_bRead = buffer[pos++] != 0;
    }
  }
  if (size - pos < 4) return;
  const KIV::uint32 stored = GetWord(buffer + pos);
  const StartingGrid& current = m_oPlayerChoices.GetStartingGrid();
  // The stored pairs are applied only to a current grid with the same number of entries. A count
  // of 0 also stands for a buffer without a grid.
  if (stored == 0 || stored != static_cast<KIV::uint32>(current.Count())) return;
  // A count the rest of the buffer cannot hold is damage, not a grid: the pairs stay as they are.
  if (stored > (size - pos - 4) / kPairBytes) return;
  // The stored pairs are read into a separate grid with the current one as reference, and the
  // player's choices change only through the SetStartingGrid call that follows.
  StartingGrid grid;
  ReadGridFromBuffer(buffer + pos, size - pos, current, grid);
  m_oPlayerChoices.SetStartingGrid(grid);
  grid.Free();
}

bool CareerConfig::OnPreSave() {
  // The buffer is itself a reflected field, so it must be filled before the fields are written
  // out. Otherwise the save would carry the bytes of the previous packing.
  WriteSafeBuffer(m_auiSafeBuffer, kSafeBufferSize);
  return true;
}

// The order matters: the buffer is unpacked before the other steps, the parts are linked before
// the season prepares its containers, and the participant links come last because they walk those
// containers.
void CareerConfig::OnPostLoad() {
  ReadSafeBuffer(m_auiSafeBuffer, kSafeBufferSize);
  m_oPlayerChoices.SetCategoryId(GetPlayerCategory());
  m_oCareerTeamsData.AddAllCareerTeams();
  RefreshProfileRider();
  LinkParts();
  m_oCareerSeason.PrepareContainers();
  RestoreParticipantLinks();
}

void CareerConfig::RestoreParticipantLinks() {
  // The riders on the participants' bikes are not in the save: a loaded career's race would have no
  // field. The player rides the profile's rider, every other participant his own.
  const ParticipantId player = ParticipantId::ParticipantIdFromId(GetPlayerId(0));
  for (int i = 0; i < m_oParticipantsList.GetUsed(); ++i) {
    Participant* participant = m_oParticipantsList.GetParticipant(i);
    auto* info = participant != nullptr ? participant->FindAddOn<DefaultVehicleInfoAddOn>() : nullptr;
    if (info == nullptr) continue;
    if (participant->GetId() == player) {
      // Without a profile the player's vehicle info keeps the rider it had.
      if (m_pMyZEProfileData != nullptr) info->gameobj = m_pMyZEProfileData->GetCustomPilot().GetId();
    } else {
      info->gameobj = participant->GetId().GetId();
    }
  }
  // Nor is the list linked from the sessions the save left running; those started later take it
  // from their parent.
  for (CareerSeason::CareerChampionshipData& entry : m_oCareerSeason.m_aoCareerChampionshipDataList) {
    EventContainer* container = entry.m_pChampionshipContainer;
    // Follows the chain of running events from the championship downwards. The limit of 64 levels
    // ends the walk even if the chain should lead back to itself.
    for (int depth = 0; container != nullptr && depth < 64; ++depth, container = container->EventInProgress) {
      container->SetAllParticipantsList(&m_oParticipantsList);
    }
  }
}

void CareerConfig::StartCareer(bool reset) {
  // The reset comes first because the category and the rider's vehicle set below are both read
  // from the current team in the player data.
  if (reset) m_oCareerPlayerData.ResetForNewCareer();
  m_oPlayerChoices.SetCategoryId(GetPlayerCategory());
  RefreshProfileRider();
  FillChampionshipParticipants();
}

// Adds the player before the roster riders, so he has the first claim on a place. Ids already in
// the list are skipped, which makes a repeated call harmless to the list. When it is full, each
// further id logs a warning and the loop goes on.
void CareerConfig::AddCareerParticipants() {
  const auto add = [this](const ParticipantId& id) {
    if (m_oParticipantsList.FindParticipant(id) == nullptr && m_oParticipantsList.AddParticipant(id) == nullptr) {
      GameDataLog().Warning("career: the participants list is full");
    }
  };
  add(ParticipantId::ParticipantIdFromId(GetPlayerId(0)));
  KIV::CGrowableArray<DB::CategoryRoster> categories;
  DB::GetCategoryRostersOfGameMode(CObjectId("Career"), categories);
  for (const DB::CategoryRoster& pair : categories) {
    const DB::IRoster* roster = DB::FindRosterOfGameModeCategory(CObjectId("Career"), pair.m_Category);
    for (KIV::uint32 i = 0; roster != nullptr && i < roster->GetCount(); ++i) {
      if (const DB::IRosterItem* item = roster->GetAt(i)) add(ParticipantId::ParticipantIdFromId(item->GetId()));
    }
  }
  categories.Free();
}

// Enters only riders who are already in the participants list, so AddCareerParticipants has to run
// before it. Others are passed over silently.
void CareerConfig::FillChampionshipParticipants() {
  KIV::CGrowableArray<DB::CategoryRoster> categories;
  DB::GetCategoryRostersOfGameMode(CObjectId("Career"), categories);
  for (const DB::CategoryRoster& pair : categories) {
    const DB::IRoster* roster = DB::FindRosterOfGameModeCategory(CObjectId("Career"), pair.m_Category);
    if (roster == nullptr) continue;
    for (KIV::uint32 i = 0; i < roster->GetCount(); ++i) {
      const DB::IRosterItem* item = roster->GetAt(i);
      if (item == nullptr) continue;
      const ParticipantId id = ParticipantId::ParticipantIdFromId(item->GetId());
      Participant* participant = m_oParticipantsList.FindParticipant(id);
      if (participant == nullptr) continue;
      if (auto* info = participant->FindAddOn<DefaultVehicleInfoAddOn>()) info->gameobj = item->GetId();
      participant->AddFlagBits(0x02);
      m_oCareerSeason.AddChampionshipParticipant(pair.m_Category, id);
    }
  }
  categories.Free();
  // Without a profile the function ends here: the roster riders are entered, but the player gets
  // neither his flag bit nor a place in his championship.
  if (m_pMyZEProfileData == nullptr) return;
  const ParticipantId player = ParticipantId::ParticipantIdFromId(GetPlayerId(0));
  Participant* participant = m_oParticipantsList.FindParticipant(player);
  if (participant == nullptr) return;
  if (auto* info = participant->FindAddOn<DefaultVehicleInfoAddOn>()) {
    info->gameobj = m_pMyZEProfileData->GetCustomPilot().GetId();
  }
  // The player is marked with bit 0x01, while the roster riders above get 0x02. He joins the
  // championship of his current team's category.
  participant->AddFlagBits(0x01);
  m_oCareerSeason.AddChampionshipParticipant(GetPlayerCategory(), player);
}

// Picks the source of the champion mark by how far the career is. At event index 3 the current
// standings decide; at index 0 with a season count of 2 the previous season's results do; at index
// 0 with a count of 1 or 0 the category's database record does.
void CareerConfig::MarkChampionshipLeader() {
  const CObjectId category = GetPlayerCategory();
  CareerSeason::CareerChampionshipData* entry = m_oCareerSeason.FindChampionshipData(category);
  const DB::Category* record = DB::FindCategory(category);
  if (entry == nullptr || record == nullptr) return;
  const EventResult& standings = entry->m_oCareerChampResults;
  const EventResult& previous = entry->m_oPrevSeasonCareerChampResults;
  const bool afterFirstEvent = m_oCareerSeason.m_iCurrentCareerEventIndex > 0;
  const bool lastSeasonKnown = m_oCareerPlayerData.m_uiCompletedSeasonCount > 1;
  const EventContainer::EventParticipants& members = entry->m_oEventParticipants;
  for (KIV::uint32 i = 0; i < members.Size; ++i) {
    Participant* participant = m_oParticipantsList.FindParticipant(members.GetAt(i));
    auto* info = participant != nullptr ? participant->FindAddOn<DefaultVehicleInfoAddOn>() : nullptr;
    if (info == nullptr) continue;
    if (afterFirstEvent) {
      // Index 0 is first place. The comparison is stored for every member that has the add-on, so
      // the former leader loses the mark in the same pass.
      info->m_bChampion = standings.IndexOfParticipant(participant->GetId()) == 0;
    } else if (lastSeasonKnown) {
      info->m_bChampion = previous.IndexOfParticipant(participant->GetId()) == 0;
    } else {
      // The database names a rider, not a participant, so the comparison uses the rider id held by
      // the vehicle info.
      info->m_bChampion = info->GetRiderId() == record->m_LastYearPilotChampion;
    }
  }
}

KIV::int32 CareerConfig::StartPlayerSession() {
  // The marks are refreshed before the event starts, so it begins with the present leader marked.
  MarkChampionshipLeader();
  return m_oCareerSeason.StartPlayerEvent();
}

void CareerConfig::SkipToSession(CObjectId sessionId) {
  ChampionshipContainer* champ = m_oCareerSeason.GetChampionshipContainer(GetPlayerCategory());
  if (champ == nullptr || sessionId.IsEmpty()) return;
  WeekendContainer::SkipToSession(champ, sessionId);
}

void CareerConfig::SkipAllSessions() {
  ChampionshipContainer* champ = m_oCareerSeason.GetChampionshipContainer(GetPlayerCategory());
  if (champ != nullptr) WeekendContainer::SimulateRemainingSessions(champ);
}

// When the player's category has no championship container, the function returns without writing,
// so the caller's pointer keeps its old value and should be set to null beforehand. The new object
// is handed over through out; no pointer to it is kept here.
void CareerConfig::CreateInRaceResults(InRaceResults** out) {
  ChampionshipContainer* champ = m_oCareerSeason.GetChampionshipContainer(GetPlayerCategory());
  if (champ == nullptr || out == nullptr) return;
  *out = MemNew<InRaceResults>(*champ);
}

// Copies the current team and that team's vehicle into the profile's rider, then puts the rider in
// slot 0 if there is a profile module. These are copies of derived values, so a change of team
// needs another call.
void CareerConfig::RefreshProfileRider() {
  if (m_pMyZEProfileData == nullptr) return;
  DynamicPilot& rider = m_pMyZEProfileData->GetCustomPilot();
  rider.SetTeamKey(m_oCareerPlayerData.m_oCurrentTeamId);
  rider.SetVehicleId(GetTeamVehicleId(m_oCareerPlayerData.m_oCurrentTeamId));
  if (m_pProfileModule != nullptr) m_pProfileModule->SetSlotId(0, rider.GetId());
}

void CareerConfig::NewSeasonReset() {
  m_oCareerPlayerData.StartSeason();
  m_oCareerTeamsData.ClearSpecialOpponentRecords();
}

bool CareerConfig::PrepareNewSeason() {
  LinkParts();
  const int count = DB::GetCareerSeasonCount();
  // This check also protects the next line: with a count of 0 the cast of -1 would turn last into
  // the largest unsigned value.
  if (count <= 0) return false;
  const KIV::uint32 last = static_cast<KIV::uint32>(count - 1);
  const KIV::uint32 completed = m_oCareerPlayerData.m_uiCompletedSeasonCount;
  // Past the last defined season the last one repeats. With 3 seasons last is 2, so 0, 1 and 2
  // completed seasons select that index, and 5 completed seasons select index 2 again.
  m_oCareerSeason.StartSeason(DB::GetCareerSeasonIdAt(completed < last ? completed : last));
  return true;
}

void CareerConfig::SetOptions(Options* options) {
  m_pOptions = options;
  LinkParts();
}

CareerSeason::EState CareerConfig::AdvanceSeason() {
  // Only a season in progress moves on. In any other state the call has no effect and reports that
  // state, so repeated calls are allowed.
  if (m_oCareerSeason.m_eState != CareerSeason::eInProgress) return m_oCareerSeason.m_eState;
  return m_oCareerSeason.AdvanceEvent();
}

// Worked out from the current team on each call and not stored here, so the answer follows a team
// change at once. The category kept in the player choices is a copy that has to be set separately.
CObjectId CareerConfig::GetPlayerCategory() const {
  return FindOfficialChampionshipCategoryOfTeam(m_oCareerPlayerData.m_oCurrentTeamId);
}

// Null when the season has no entry for the player's category; the two queries below treat that as
// false.
const CareerSeason::CareerChampionshipData* CareerConfig::PlayerChampionship() const {
  return m_oCareerSeason.FindChampionshipData(GetPlayerCategory());
}

bool CareerConfig::IsPlayerEventInChampionship() const {
  const CareerSeason::CareerChampionshipData* entry = PlayerChampionship();
  return entry != nullptr && m_oCareerSeason.IsCurrentEventInChampionship(entry);
}

bool CareerConfig::IsPlayerWeekendRunning() const {
  const CareerSeason::CareerChampionshipData* entry = PlayerChampionship();
  if (entry == nullptr || entry->m_pChampionshipContainer == nullptr) return false;
  return IsEventRunning(entry->m_pChampionshipContainer, ContainerClass::WeekendContainer);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Expects R and p in the surrounding scope. The property takes the member's own name, so renaming
// a member also renames it in the reflected data.
#define CC_FIELD(Type, Member) p.Add<Type>(#Member, offsetof(R, Member), sizeof(R::Member))

KIV::Metadata::Class* CareerFSMParameter::GetMetadata() {
  using R = CareerFSMParameter;
  return DescribeClass<R, 1>({"GameData::CareerFSMParameter"}, [](ClassProperties& p) { CC_FIELD(GBool, m_bGoToMagazine); });
}

KIV::Metadata::Class* CareerSaveCheckpointData::GetMetadata() {
  using R = CareerSaveCheckpointData;
  return DescribeClass<R, 1>({"GameData::CareerSaveCheckpointData"},
                             [](ClassProperties& p) { CC_FIELD(GChar[kNameSize], m_szCheckpointName); });
}

KIV::Metadata::Class* CareerMagazineData::GetMetadata() {
  using R = CareerMagazineData;
  return DescribeClass<R, 1>({"GameData::CareerMagazineData"}, [](ClassProperties& p) { CC_FIELD(GInt, m_iSeed); });
}

KIV::Metadata::Class* CareerMailsData::GetMetadata() {
  using R = CareerMailsData;
  return DescribeClass<R, 1>({"GameData::CareerMailsData"}, [](ClassProperties& p) { CC_FIELD(GInt, m_iSeed); });
}

KIV::Metadata::Class* CareerSocialNetworkData::GetMetadata() {
  using R = CareerSocialNetworkData;
  return DescribeClass<R, 1>({"GameData::CareerSocialNetworkData"}, [](ClassProperties& p) { CC_FIELD(GInt, m_iSeed); });
}

KIV::Metadata::Class* CareerConfig::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using R = CareerConfig;
  // The strings are the names under which reflection finds the save and load hooks, so they are
  // part of the contract along with the methods themselves.
  static KIV::Metadata::ActionImpl<R> s_postLoad("OnPostLoad", &R::OnPostLoad);
  static KIV::Metadata::ActionImpl<R> s_preSave("OnPreSave", &R::OnPreSave);
  static const KIV::Metadata::Action* const s_list[] = {&s_postLoad, &s_preSave};
  static KIV::Metadata::ActionContainer<R> s_actions(s_list, 2);
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "GameData::CareerConfig", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  // The array size, the 15 passed to ClassProperties and the number of fields listed below belong
  // together; a new field needs both numbers raised.
  static KIV::Metadata::Property s_properties[15];
  // Only the first call fills the table; later calls return the same finished class object. The
  // getters, callbacks and session slot are not listed, which is one reason OnPostLoad links the
  // parts anew.
  if (build.First()) {
    ClassProperties p(s_properties, 15, "GameData::CareerConfig");
    CC_FIELD(PlayerChoice, m_oPlayerChoices);
    CC_FIELD(Options*, m_pOptions);
    CC_FIELD(RaceOptions, m_oRaceOptions);
    CC_FIELD(ParticipantsList, m_oParticipantsList);
    CC_FIELD(CareerSeason, m_oCareerSeason);
    CC_FIELD(MyZEProfileData*, m_pMyZEProfileData);
    CC_FIELD(CareerPlayerData, m_oCareerPlayerData);
    CC_FIELD(CareerTeamsData, m_oCareerTeamsData);
    CC_FIELD(CareerSaveCheckpointData, m_oCareerSaveCheckpointData);
    CC_FIELD(GBool, m_bStarted);
    CC_FIELD(CareerFSMParameter, m_oFSMParameters);
    CC_FIELD(GUInt8[kSafeBufferSize], m_auiSafeBuffer);
    CC_FIELD(CareerMagazineData, m_oCareerMagazineData);
    CC_FIELD(CareerMailsData, m_oCareerMailsData);
    CC_FIELD(CareerSocialNetworkData, m_oCareerSocialNetworkData);
    s_class.SetProperties(s_properties, p.Count());
  }
  return &s_class;
}

#undef CC_FIELD
#pragma GCC diagnostic pop

// Built before main, as every reflected class of the game data.
extern const KIV::Metadata::Class* const g_CareerClasses[];
// A const array at namespace scope would be local to this file; the extern declaration above gives
// it external linkage. Its initialisers call each GetMetadata, and that builds the classes.
const KIV::Metadata::Class* const g_CareerClasses[] = {
    CareerSeasonEventInfo::GetMetadata(),
    CareerPlayerData::TeamChangedEventParams::GetMetadata(),
    CareerPlayerData::CategoryChangedEventParams::GetMetadata(),
    CareerPlayerData::GetMetadata(),
    CareerTeamState::GetMetadata(),
    CareerTeamsData::GetMetadata(),
    CareerSeason::CareerChampionshipData::GetMetadata(),
    CareerSeason::TransferWindowsEventIndex::GetMetadata(),
    CareerSeason::GetMetadata(),
    CareerFSMParameter::GetMetadata(),
    CareerSaveCheckpointData::GetMetadata(),
    CareerMagazineData::GetMetadata(),
    CareerMailsData::GetMetadata(),
    CareerSocialNetworkData::GetMetadata(),
    CareerConfig::GetMetadata(),
};

}  // namespace GameData
