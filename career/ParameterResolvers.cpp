#include "career/ParameterResolvers.h"

#include <cstdlib>
#include <cstring>

#include "career/CareerModuleInterfaces.h"
#include "career/CareerPlayerData.h"
#include "db/CareerLookups.h"
#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/KitRecords.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/modules/IModule.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

namespace TextNews {

namespace {

template <class T>
IParameterResolver* CreateResolver(const CObjectId& key) {
  return MemNew<T>(key);
}

const DB::PersonalManager* ProfileManager(const IMyZEProfile* profile) {
  return profile != nullptr ? DB::FindPersonalManager(profile->GetRiderManager()) : nullptr;
}

}  // namespace

// ---- the placeholder

const char* CareerParameterResolver::GetPlaceholder() const {
  const char* value = m_pProxy != nullptr ? m_pProxy->GetParameterValue(m_Id) : nullptr;
  return value != nullptr ? value : "";
}

TextLib::TextEntry::ParamName CareerParameterResolver::GetPlaceholderName() const {
  return TextLib::TextEntry::ParamName(KIV::TString<char16_t>::FromNarrow(GetPlaceholder()));
}

CObjectId CareerParameterResolver::GetCategory() const {
  const char* value = GetPlaceholder();
  if (std::strlen(value) <= 2) return CObjectId();
  if (value[2] == '1') return CObjectId("MX1");
  if (value[2] == '2') return CObjectId("MX2");
  return CObjectId();
}

KIV::int32 CareerParameterResolver::GetRace() const {
  const char* race = std::strstr(GetPlaceholder(), "_R");
  return race != nullptr ? static_cast<KIV::int32>(std::strtol(race + 2, nullptr, 10)) - 1 : 0;
}

KIV::int32 CareerParameterResolver::GetPosition() const {
  const char* value = GetPlaceholder();
  const size_t length = std::strlen(value);
  if (length < 2) return 0;
  const char digits[3] = {value[length - 2], value[length - 1], '\0'};
  return static_cast<KIV::int32>(std::strtol(digits, nullptr, 10)) - 1;
}

IMyZEProfile* CareerParameterResolver::FindProfile() const {
  IModule* found = m_pModuleHandler != nullptr ? m_pModuleHandler->FindModule(IMyZEProfile::s_ClassID) : nullptr;
  return found != nullptr && found->GetClassID().IsA(IMyZEProfile::s_ClassID) ? static_cast<IMyZEProfile*>(found)
                                                                              : nullptr;
}

ICareerSeasonInfoModule* CareerParameterResolver::FindSeason() const {
  return FindModuleOf<ICareerSeasonInfoModule>(m_pModuleHandler);
}

ICareerDynamicQueriesModule* CareerParameterResolver::FindQueries() const {
  return FindModuleOf<ICareerDynamicQueriesModule>(m_pModuleHandler);
}

CObjectId CareerParameterResolver::FindEventWeekend(KIV::int32 eventIndex) const {
  ICareerSeasonInfoModule* season = FindSeason();
  if (season == nullptr || eventIndex < 0) return CObjectId();
  return DB::GetCareerSeasonItemId(season->GetSeasonId(), static_cast<KIV::uint32>(eventIndex));
}

GameData::CareerSeasonEventInfo* CareerParameterResolver::FindEventInfo(KIV::int32 eventIndex) const {
  const CObjectId weekend = FindEventWeekend(eventIndex);
  ICareerSeasonInfoModule* season = FindSeason();
  return weekend.IsEmpty() || season == nullptr ? nullptr : season->FindEventInfo(weekend);
}

KIV::int32 CareerParameterResolver::FindLastEndedEvent(KIV::int32 eventIndex) const {
  ICareerDynamicQueriesModule* queries = FindQueries();
  if (queries == nullptr || eventIndex < 0) return -1;
  const KIV::int32 ended = queries->FindEndedEventIndex(eventIndex);
  return ended >= 0 ? ended : -1;
}

void CareerParameterResolver::SetNumber(TextLib::TextEntry& text, KIV::uint32 value) const {
  text.SetParamUInt(GetPlaceholderName(), value);
}

void CareerParameterResolver::SetText(TextLib::TextEntry& text, const TextLib::TextEntry& value) const {
  text.SetParamEntry(GetPlaceholderName(), value);
}

void CareerParameterResolver::SetText(TextLib::TextEntry& text, const char16_t* value) const {
  if (value == nullptr) return;
  TextLib::TextEntry literal;
  literal.SetLiteral(value);
  SetText(text, literal);
}

// ---- the player and his manager

void PlayerName::Resolve(KIV::int32 /*eventIndex*/, TextLib::TextEntry& text) {
  if (const IMyZEProfile* profile = FindProfile()) SetText(text, profile->GetRiderName());
}

void PlayerSurname::Resolve(KIV::int32 /*eventIndex*/, TextLib::TextEntry& text) {
  if (const IMyZEProfile* profile = FindProfile()) SetText(text, profile->GetRiderSurname());
}

void PersonalManagerName::Resolve(KIV::int32 /*eventIndex*/, TextLib::TextEntry& text) {
  if (const DB::PersonalManager* manager = ProfileManager(FindProfile())) SetText(text, manager->m_Name);
}

void PersonalManagerSurname::Resolve(KIV::int32 /*eventIndex*/, TextLib::TextEntry& text) {
  if (const DB::PersonalManager* manager = ProfileManager(FindProfile())) SetText(text, manager->m_Surname);
}

// ---- riders and teams

namespace {

const CObjectId& ResolverMX1() {
  static const CObjectId id("MX1");
  return id;
}

const DB::Track* ResolverTrackOfWeekend(const CObjectId& weekend) {
  return weekend.IsEmpty() ? nullptr : DB::FindTrack(DB::GetWeekendTrackId(weekend));
}

const DB::Nation* ResolverNationOfWeekend(const CObjectId& weekend) {
  const DB::Track* track = ResolverTrackOfWeekend(weekend);
  return track != nullptr ? DB::FindNation(track->m_Nation) : nullptr;
}

CObjectId ResolverTeamOfInfo(const GameData::CareerSeasonEventInfo* info) {
  return info != nullptr ? info->m_oTeamId : CObjectId();
}

void ResolverSetTeamText(const CareerParameterResolver& resolver, TextLib::TextEntry& text, const CObjectId& teamId,
                 RiderText kind);

// The best rider of the team by the career performance levels; the null id when none.
CObjectId ResolverBestRiderOfTeam(const CObjectId& teamId, bool withPlayer) {
  if (teamId.IsEmpty()) return CObjectId();
  KIV::CGrowableArray<CObjectId> riders;
  GameData::GetTeamPilotsByPerformance(teamId, &riders, withPlayer);
  return riders.Count() > 0 ? riders[0] : CObjectId();
}

// The player's history entry of L, and L itself.
const GameData::CareerSeasonEventInfo* ResolverLastInfo(const CareerParameterResolver& resolver, KIV::int32 eventIndex) {
  return resolver.FindEventInfo(resolver.FindLastEndedEvent(eventIndex));
}

void ResolverSetTeamText(const CareerParameterResolver& resolver, TextLib::TextEntry& text, const CObjectId& teamId,
                 RiderText kind) {
  if (teamId.IsEmpty()) return;
  switch (kind) {
    case RiderText::kTeam:
      if (const DB::Team* team = DB::FindTeam(teamId)) resolver.SetText(text, team->m_Name);
      break;
    case RiderText::kManufacturer:
      if (const DB::VehiclesConstructor* maker = GameData::FindTeamVehicleConstructor(teamId)) {
        resolver.SetText(text, maker->m_Name);
      }
      break;
    case RiderText::kTeamManagerSurname:
      if (const DB::CareerTeamManager* manager = DB::FindCareerTeamManager(teamId)) resolver.SetText(text, manager->m_Surname);
      break;
    default:
      break;
  }
}

}  // namespace

void SetRiderText(const CareerParameterResolver& resolver, TextLib::TextEntry& text, const CObjectId& riderId,
                  RiderText kind) {
  if (riderId.IsEmpty()) return;
  const DB::IPilot* rider = GameData::FindPilot(riderId);
  if (rider == nullptr) return;
  switch (kind) {
    case RiderText::kSurname:
      resolver.SetText(text, rider->GetSurname());
      break;
    case RiderText::kName:
      resolver.SetText(text, rider->GetCompleteName());
      break;
    case RiderText::kManufacturer:
      if (const DB::VehiclesConstructor* maker = GameData::FindPilotVehicleConstructor(riderId)) {
        resolver.SetText(text, maker->m_Name);
      }
      break;
    default:
      ResolverSetTeamText(resolver, text, rider->GetTeamId(), kind);
      break;
  }
}

// ---- tracks

void LastTrackName::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  if (const DB::Track* track = ResolverTrackOfWeekend(FindEventWeekend(FindLastEndedEvent(eventIndex)))) SetText(text, track->m_Name);
}

void NextTrackName::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  if (const DB::Track* track = ResolverTrackOfWeekend(FindEventWeekend(eventIndex))) SetText(text, track->m_Name);
}

void AtLastTrackName::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  if (const DB::Track* track = ResolverTrackOfWeekend(FindEventWeekend(FindLastEndedEvent(eventIndex)))) {
    SetText(text, track->m_PrepositionName);
  }
}

void AtNextTrackName::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  if (const DB::Track* track = ResolverTrackOfWeekend(FindEventWeekend(eventIndex))) SetText(text, track->m_PrepositionName);
}

void LastTrackNation::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  if (const DB::Nation* nation = ResolverNationOfWeekend(FindEventWeekend(FindLastEndedEvent(eventIndex)))) {
    SetText(text, nation->m_Name);
  }
}

void NextTrackNation::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  if (const DB::Nation* nation = ResolverNationOfWeekend(FindEventWeekend(eventIndex))) SetText(text, nation->m_Name);
}

// ---- the player's team and his events

void TeamManagerName::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  const CObjectId team = ResolverTeamOfInfo(FindEventInfo(eventIndex));
  if (team.IsEmpty()) return;
  if (const DB::CareerTeamManager* manager = DB::FindCareerTeamManager(team)) SetText(text, manager->m_Name);
}

void TeamManagerSurname::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  ResolverSetTeamText(*this, text, ResolverTeamOfInfo(FindEventInfo(eventIndex)), RiderText::kTeamManagerSurname);
}

void PlayerCurrentTeamName::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  ResolverSetTeamText(*this, text, ResolverTeamOfInfo(FindEventInfo(eventIndex)), RiderText::kTeam);
}

void PlayerLastRaceTeamName::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  ResolverSetTeamText(*this, text, ResolverTeamOfInfo(ResolverLastInfo(*this, eventIndex)), RiderText::kTeam);
}

void PlayerCurrentManufacturerName::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  ResolverSetTeamText(*this, text, ResolverTeamOfInfo(FindEventInfo(eventIndex)), RiderText::kManufacturer);
}

void PlayerLastRaceManufacturerName::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  ResolverSetTeamText(*this, text, ResolverTeamOfInfo(ResolverLastInfo(*this, eventIndex)), RiderText::kManufacturer);
}

void PlayerCurrentCategory::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  const CObjectId team = ResolverTeamOfInfo(FindEventInfo(eventIndex));
  if (team.IsEmpty()) return;
  if (const DB::Category* category = GameData::FindCategoryRecordOfTeam(team)) SetText(text, category->m_Name);
}

void PlayerLastGrandPrixPosition::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  const GameData::CareerSeasonEventInfo* info = ResolverLastInfo(*this, eventIndex);
  if (info == nullptr) return;
  // The bound position text of the ordinal rows: its number and suffix filled in now.
  TextLib::TextEntry ordinal;
  TextLib::TextEntry::SetOrdinal("NUMBER_SUFFIX", 4, u"pos", u"suffix", info->m_uiPlayerWeekendPos + 1, ordinal);
  if (TextsManager* manager = TextLib::GetTextsManager()) manager->BuildText(&ordinal);
  SetText(text, ordinal);
}

void LastGrandPrixPoints::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  if (const GameData::CareerSeasonEventInfo* info = ResolverLastInfo(*this, eventIndex)) SetNumber(text, info->GetEventPoints());
}

void PlayerTeamObjective::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  if (const GameData::CareerSeasonEventInfo* info = FindEventInfo(eventIndex)) SetNumber(text, info->m_uiTeamPointsObjective);
}

void SpecialOpponentObjective::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  const GameData::CareerSeasonEventInfo* info = FindEventInfo(eventIndex);
  if (info == nullptr || info->m_oActualSpecialOpponentId.IsEmpty()) return;
  SetText(text, TextLib::TextEntry::FromId(info->m_oActualSpecialOpponentId, 0));
}

// ---- Grand Prix and race places of the last ended event

namespace {

// The rider at a weekend place of L in the category; the null id past the bounds.
CObjectId ResolverWeekendRider(const CareerParameterResolver& resolver, const CObjectId& category, KIV::int32 eventIndex) {
  ICareerDynamicQueriesModule* queries = resolver.FindQueries();
  const KIV::int32 last = resolver.FindLastEndedEvent(eventIndex);
  const KIV::int32 position = resolver.GetPosition();
  if (queries == nullptr || category.IsEmpty() || last < 0 || position < 0) return CObjectId();
  return queries->GetWeekendRiderAt(category, position, last);
}

CObjectId ResolverRaceRider(const CareerParameterResolver& resolver) {
  ICareerDynamicQueriesModule* queries = resolver.FindQueries();
  const CObjectId category = resolver.GetCategory();
  const KIV::int32 race = resolver.GetRace();
  const KIV::int32 position = resolver.GetPosition();
  // A weekend races twice; another race number would read a quick race's session.
  if (queries == nullptr || category.IsEmpty() || race < 0 || race > 1 || position < 0) return CObjectId();
  return queries->GetSessionRiderAt(category, position, queries->GetRaceContainerId(race));
}

CObjectId ResolverStandingsRider(const CareerParameterResolver& resolver, const CObjectId& category, KIV::int32 eventIndex) {
  ICareerDynamicQueriesModule* queries = resolver.FindQueries();
  const KIV::int32 position = resolver.GetPosition();
  if (queries == nullptr || category.IsEmpty() || position < 0 || eventIndex < -1) return CObjectId();
  return queries->GetChampionshipRiderAt(category, position, eventIndex);
}

}  // namespace

void LastRacedGPRiderSurnameByPos::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  const CObjectId team = ResolverTeamOfInfo(ResolverLastInfo(*this, eventIndex));
  if (team.IsEmpty()) return;
  const CObjectId category = GameData::FindOfficialChampionshipCategoryOfTeam(team);
  SetRiderText(*this, text, ResolverWeekendRider(*this, category, eventIndex), RiderText::kSurname);
}

void LastGPRiderSurnameByPos::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverWeekendRider(*this, GetCategory(), eventIndex), RiderText::kSurname);
}

void LastGPRiderTeamByPos::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverWeekendRider(*this, GetCategory(), eventIndex), RiderText::kTeam);
}

void LastGPRiderManufacturerByPos::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverWeekendRider(*this, GetCategory(), eventIndex), RiderText::kManufacturer);
}

void LastRiderSurnameByPosAndRace::Resolve(KIV::int32 /*eventIndex*/, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverRaceRider(*this), RiderText::kSurname);
}

void LastRiderTeamByPosAndRace::Resolve(KIV::int32 /*eventIndex*/, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverRaceRider(*this), RiderText::kTeam);
}

void LastRiderManufacturerByPosAndRace::Resolve(KIV::int32 /*eventIndex*/, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverRaceRider(*this), RiderText::kManufacturer);
}

void LastRaceWinnerGPPoints::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  ICareerDynamicQueriesModule* queries = FindQueries();
  const CObjectId category = GetCategory();
  const KIV::int32 last = FindLastEndedEvent(eventIndex);
  if (queries == nullptr || category.IsEmpty() || last < 0) return;
  // An empty weekend has no winner whose points could be told.
  if (queries->GetWeekendRiderAt(category, 0, last).IsEmpty()) return;
  SetNumber(text, queries->GetWeekendPointsAt(category, 0, last));
}

// ---- the standings after E

void RiderSurnameByChampPos::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverStandingsRider(*this, GetCategory(), eventIndex), RiderText::kSurname);
}

void RiderTeamNameByChampPos::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverStandingsRider(*this, GetCategory(), eventIndex), RiderText::kTeam);
}

void RiderManufacturerByChampPos::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverStandingsRider(*this, GetCategory(), eventIndex), RiderText::kManufacturer);
}

void RiderPointsByChampPos::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  if (ResolverStandingsRider(*this, GetCategory(), eventIndex).IsEmpty()) return;
  SetNumber(text, FindQueries()->GetChampionshipPointsAt(GetCategory(), GetPosition(), eventIndex));
}

void RiderTeamManagerByChampPos::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverStandingsRider(*this, GetCategory(), eventIndex), RiderText::kTeamManagerSurname);
}

void RiderManagerSurnameByChampPos::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  if (ResolverLastInfo(*this, eventIndex) == nullptr) return;
  SetRiderText(*this, text, ResolverStandingsRider(*this, ResolverMX1(), eventIndex), RiderText::kTeamManagerSurname);
}

void PtsGapFromFirstInChamp::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  ICareerSeasonInfoModule* season = FindSeason();
  const KIV::int32 position = GetPosition();
  if (season == nullptr || position < 0 || eventIndex < -1) return;
  GameData::EventResult standings;
  standings.InitForChampionship(32);
  season->GetChampionshipResult(ResolverMX1(), standings, eventIndex);
  if (position + 1 >= standings.GetUsedCount()) return;
  const GameData::ChampItemResults* leader = standings.GetChampItem(0);
  const GameData::ChampItemResults* rider = standings.GetChampItem(position);
  if (leader == nullptr || rider == nullptr) return;
  // Nobody is ahead of the leader: a table not yet sorted gives no negative (wrapped) gap.
  SetNumber(text, leader->ChampPoints >= rider->ChampPoints ? leader->ChampPoints - rider->ChampPoints : 0u);
}

// ---- team mates

void CurrentTeamMateName::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverBestRiderOfTeam(ResolverTeamOfInfo(FindEventInfo(eventIndex)), false), RiderText::kName);
}

void CurrentTeamMateSurname::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  SetRiderText(*this, text, ResolverBestRiderOfTeam(ResolverTeamOfInfo(FindEventInfo(eventIndex)), false), RiderText::kSurname);
}

void InterestedTeamTopRiderName::Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) {
  ICareerDynamicQueriesModule* queries = FindQueries();
  if (queries == nullptr || eventIndex < -1) return;
  SetRiderText(*this, text, ResolverBestRiderOfTeam(queries->GetSpecialOpponentTeamOfEvent(eventIndex), true), RiderText::kSurname);
}

void InterestedTeamName::Resolve(KIV::int32, TextLib::TextEntry& text) {
  ICareerTeamsModule* teams = FindModuleOf<ICareerTeamsModule>(m_pModuleHandler);
  if (teams == nullptr) return;
  const KIV::CGrowableArray<CObjectId>& offers = teams->GetOffers();
  const KIV::int32 position = GetPosition();
  if (position < 0 || position >= static_cast<KIV::int32>(offers.Count())) return;
  ResolverSetTeamText(*this, text, offers[position], RiderText::kTeam);
}

// ---- the classes by name

const ParameterResolverClass* GetParameterResolverClasses(int& count) {
  static const ParameterResolverClass s_classes[] = {
      {"PlayerName", &CreateResolver<PlayerName>},
      {"PlayerSurname", &CreateResolver<PlayerSurname>},
      {"PersonalManagerName", &CreateResolver<PersonalManagerName>},
      {"PersonalManagerSurname", &CreateResolver<PersonalManagerSurname>},
      {"LastTrackName", &CreateResolver<LastTrackName>},
      {"NextTrackName", &CreateResolver<NextTrackName>},
      {"AtLastTrackName", &CreateResolver<AtLastTrackName>},
      {"AtNextTrackName", &CreateResolver<AtNextTrackName>},
      {"LastTrackNation", &CreateResolver<LastTrackNation>},
      {"NextTrackNation", &CreateResolver<NextTrackNation>},
      {"TeamManagerName", &CreateResolver<TeamManagerName>},
      {"TeamManagerSurname", &CreateResolver<TeamManagerSurname>},
      {"PlayerCurrentTeamName", &CreateResolver<PlayerCurrentTeamName>},
      {"PlayerLastRaceTeamName", &CreateResolver<PlayerLastRaceTeamName>},
      {"PlayerCurrentManufacturerName", &CreateResolver<PlayerCurrentManufacturerName>},
      {"PlayerLastRaceManufacturerName", &CreateResolver<PlayerLastRaceManufacturerName>},
      {"PlayerCurrentCategory", &CreateResolver<PlayerCurrentCategory>},
      {"PlayerLastGrandPrixPosition", &CreateResolver<PlayerLastGrandPrixPosition>},
      {"LastGrandPrixPoints", &CreateResolver<LastGrandPrixPoints>},
      {"PlayerTeamObjective", &CreateResolver<PlayerTeamObjective>},
      {"SpecialOpponentObjective", &CreateResolver<SpecialOpponentObjective>},
      {"LastRacedGPRiderSurnameByPos", &CreateResolver<LastRacedGPRiderSurnameByPos>},
      {"LastGPRiderSurnameByPos", &CreateResolver<LastGPRiderSurnameByPos>},
      {"LastGPRiderTeamByPos", &CreateResolver<LastGPRiderTeamByPos>},
      {"LastGPRiderManufacturerByPos", &CreateResolver<LastGPRiderManufacturerByPos>},
      {"LastRiderSurnameByPosAndRace", &CreateResolver<LastRiderSurnameByPosAndRace>},
      {"LastRiderTeamByPosAndRace", &CreateResolver<LastRiderTeamByPosAndRace>},
      {"LastRiderManufacturerByPosAndRace", &CreateResolver<LastRiderManufacturerByPosAndRace>},
      {"LastRaceWinnerGPPoints", &CreateResolver<LastRaceWinnerGPPoints>},
      {"RiderSurnameByChampPos", &CreateResolver<RiderSurnameByChampPos>},
      {"RiderTeamNameByChampPos", &CreateResolver<RiderTeamNameByChampPos>},
      {"RiderManufacturerByChampPos", &CreateResolver<RiderManufacturerByChampPos>},
      {"RiderPointsByChampPos", &CreateResolver<RiderPointsByChampPos>},
      {"RiderTeamManagerByChampPos", &CreateResolver<RiderTeamManagerByChampPos>},
      {"RiderManagerSurnameByChampPos", &CreateResolver<RiderManagerSurnameByChampPos>},
      {"PtsGapFromFirstInChamp", &CreateResolver<PtsGapFromFirstInChamp>},
      {"CurrentTeamMateName", &CreateResolver<CurrentTeamMateName>},
      {"CurrentTeamMateSurname", &CreateResolver<CurrentTeamMateSurname>},
      {"InterestedTeamTopRiderName", &CreateResolver<InterestedTeamTopRiderName>},
      {"InterestedTeamName", &CreateResolver<InterestedTeamName>},
  };
  count = static_cast<int>(sizeof(s_classes) / sizeof(s_classes[0]));
  return s_classes;
}

}  // namespace TextNews
