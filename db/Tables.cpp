/*
 * Binds every table class to the XML tag, reader and key accessor of its records. Small templates
 * pick the key accessor and the reader at compile time, and each constructor passes the resulting
 * TableFormat to its ContentList base and does nothing else. The stored type and the concrete type
 * can differ, which lets a table hold its records behind an interface. One search is defined here
 * as well: it goes through the pilots by a number instead of by key.
 */
#include "db/Tables.h"

namespace DB {

namespace {

template <class T>
const CObjectId& LeadingKey(const T& record) {
  return record.m_Key;
}
// Serves interfaces and plain records alike. GetId() has to return a reference into the record,
// since a GetId() returning by value would leave the caller with a dangling reference.
template <class T>
const CObjectId& InterfaceKey(const T& record) {
  return record.GetId();
}

// Adapts a record's own Read to the reader signature of the table format.
template <class R>
void ReadThroughInterface(R& record, CZL_XmlElement* element) {
  record.Read(element);
}

// Reader is a template argument, so a reader written for another record type does not compile. A
// table that passes no repeat gets kReplace.
template <class R, void (*Reader)(R&, CZL_XmlElement*)>
TableFormat PlainFormat(const char16_t* tag, RepeatRule repeat = RepeatRule::kReplace) {
  return MakeTableFormat<R, R, Reader, &LeadingKey<R>>(tag, repeat);
}

template <class I, class R>
TableFormat InterfaceFormat(const char16_t* tag) {
  return MakeTableFormat<I, R, &ReadThroughInterface<R>, &InterfaceKey<I>>(tag, RepeatRule::kReplace);
}

// A table of plain records keyed by another column, which their GetId() answers.
template <class R, void (*Reader)(R&, CZL_XmlElement*)>
TableFormat ColumnFormat(const char16_t* tag, RepeatRule repeat = RepeatRule::kReplace) {
  return MakeTableFormat<R, R, Reader, &InterfaceKey<R>>(tag, repeat);
}

// record must have started out as an IPilot*: a cast from void* applies no base-class offset, so
// the address of a Pilot could lead to the wrong subobject. value must point to a KIV::int32.
bool HasXLastId(const void* record, const void* value) {
  return static_cast<const IPilot*>(record)->GetXLastId() == *static_cast<const KIV::int32*>(value);
}

}  // namespace

// The catalogue has no key of its own to merge on: every entry is kept.
DataContentList::DataContentList() : ContentList(PlainFormat<DataContent, &ReadDataContent>(u"DataContent", RepeatRule::kAppend)) {}
// The type TableFormat does not name the record type, so the compiler cannot compare the first
// template argument here with the Stored type in the header. Keep the two equal by hand in each
// table: here both are AiDifficulty.
AiDifficultyList::AiDifficultyList() : ContentList(PlainFormat<AiDifficulty, &ReadAiDifficulty>(u"AiDifficulty")) {}
AudioKitList::AudioKitList() : ContentList(PlainFormat<AudioKit, &ReadAudioKit>(u"AudioKit")) {}
AutoBrakesPresetList::AutoBrakesPresetList()
    : ContentList(PlainFormat<AutoBrakesPreset, &ReadAutoBrakesPreset>(u"AutoBrakesPreset")) {}
BikeDamagePresetList::BikeDamagePresetList()
    : ContentList(PlainFormat<BikeDamagePreset, &ReadBikeDamagePreset>(u"BikeDamagePreset")) {}
CategoryList::CategoryList() : ContentList(PlainFormat<Category, &ReadCategory>(u"Category")) {}
ChampionshipList::ChampionshipList() : ContentList(PlainFormat<Championship, &ReadChampionship>(u"Championship")) {}
IdealSettingsList::IdealSettingsList() : ContentList(InterfaceFormat<IIdealSettings, IdealSettings>(u"IdealSettings")) {}
RosterList::RosterList() : ContentList(InterfaceFormat<IRoster, Roster>(u"Roster")) {}
PilotList::PilotList() : ContentList(InterfaceFormat<IPilot, Pilot>(u"Pilot")) {}
// The pilot, track and team tables share GameEntity and differ in tag and reader. Their readers
// have the same signature, so swapping two of them would still compile.
GameEntityPilotList::GameEntityPilotList()
    : ContentList(PlainFormat<GameEntity, &ReadGameEntityPilot>(u"GameEntityPilot")) {}
GameEntityTrackList::GameEntityTrackList()
    : ContentList(PlainFormat<GameEntity, &ReadGameEntityTrack>(u"GameEntityTrack")) {}
GameEntityTeamList::GameEntityTeamList() : ContentList(PlainFormat<GameEntity, &ReadGameEntityTeam>(u"GameEntityTeam")) {}
GameEntityVehicleList::GameEntityVehicleList()
    : ContentList(PlainFormat<GameEntityVehicle, &ReadGameEntityVehicle>(u"GameEntityVehicle")) {}
ButtonListGroup::ButtonListGroup() : ContentList(PlainFormat<ButtonList, &ReadButtonList>(u"ButtonList")) {}

// The category rosters have no key of their own: every record is kept.
GameModeCategoryRosterList::GameModeCategoryRosterList()
    : ContentList(ColumnFormat<GameModeCategoryRoster, &ReadGameModeCategoryRoster>(
          u"GameModeCategoryRoster", RepeatRule::kAppend)) {}
GameModeList::GameModeList() : ContentList(PlainFormat<GameMode, &ReadGameMode>(u"GameMode")) {}
IdealTrackTimesList::IdealTrackTimesList()
    : ContentList(PlainFormat<IdealTrackTimes, &ReadIdealTrackTimes>(u"IdealTrackTimes")) {}
IdealTrajectoryPresetList::IdealTrajectoryPresetList()
    : ContentList(PlainFormat<SwitchPreset, &ReadIdealTrajectoryPreset>(u"IdealTrajectoryPreset")) {}
NationList::NationList() : ContentList(PlainFormat<Nation, &ReadNation>(u"Nation")) {}
OptionWeekendSessionSetList::OptionWeekendSessionSetList()
    : ContentList(PlainFormat<OptionWeekendSessionSet, &ReadOptionWeekendSessionSet>(u"OptionWeekendSessionSet")) {}
PlayerTitleToReputationList::PlayerTitleToReputationList()
    : ContentList(PlainFormat<PlayerTitleToReputation, &ReadPlayerTitleToReputation>(u"PlayerTitleToReputation")) {}
RiderOptionsPresetList::RiderOptionsPresetList()
    : ContentList(ColumnFormat<RiderOptionsPreset, &ReadRiderOptionsPreset>(
          u"RiderOptionsPreset")) {}
RosterForRaceMembersByCategoryList::RosterForRaceMembersByCategoryList()
    : ContentList(PlainFormat<RosterForRaceMembersByCategory, &ReadRosterForRaceMembersByCategory>(
          u"RosterForRaceMembersByCategory")) {}
SprintSeasonDivisionList::SprintSeasonDivisionList()
    : ContentList(PlainFormat<SprintSeasonDivision, &ReadSprintSeasonDivision>(u"SprintSeasonDivision")) {}
SimulationLevelList::SimulationLevelList()
    : ContentList(PlainFormat<SimulationLevel, &ReadSimulationLevel>(u"SimulationLevel")) {}
TeamList::TeamList() : ContentList(PlainFormat<Team, &ReadTeam>(u"Team")) {}
// The key comes from GetId(), as for the category rosters and the rider options, but kReplace
// applies here and not the rosters' kAppend.
TechMeetingEntryPointList::TechMeetingEntryPointList()
    : ContentList(ColumnFormat<TechMeetingEntryPoint, &ReadTechMeetingEntryPoint>(
          u"TechMeetingEntryPoint")) {}
TechnicalProblemPresetList::TechnicalProblemPresetList()
    : ContentList(PlainFormat<SwitchPreset, &ReadTechnicalProblemPreset>(u"TechnicalProblemPreset")) {}
TrackList::TrackList() : ContentList(PlainFormat<Track, &ReadTrack>(u"Track")) {}
VehicleList::VehicleList() : ContentList(PlainFormat<Vehicle, &ReadVehicle>(u"Vehicle")) {}
VehiclesConstructorList::VehiclesConstructorList()
    : ContentList(PlainFormat<VehiclesConstructor, &ReadVehiclesConstructor>(u"VehiclesConstructor")) {}
// NamedDescribed is also the record of the lobby modes and the stage selection policies. Those two
// share one reader, while this table has its own.
VehicleSettingPropertyList::VehicleSettingPropertyList()
    : ContentList(PlainFormat<NamedDescribed, &ReadVehicleSettingProperty>(u"VehicleSettingProperty")) {}
WeatherConditionList::WeatherConditionList()
    : ContentList(PlainFormat<WeatherCondition, &ReadWeatherCondition>(u"WeatherCondition")) {}
WeekendList::WeekendList() : ContentList(PlainFormat<Weekend, &ReadWeekend>(u"Weekend")) {}
WeekendSessionList::WeekendSessionList()
    : ContentList(PlainFormat<WeekendSession, &ReadWeekendSession>(u"WeekendSession")) {}
WeekendSessionsSequenceList::WeekendSessionsSequenceList()
    : ContentList(PlainFormat<WeekendSessionsSequence, &ReadWeekendSessionsSequence>(u"WeekendSessionsSequence")) {}
WeekendSessionsCalendarList::WeekendSessionsCalendarList()
    : ContentList(PlainFormat<WeekendSessionsCalendar, &ReadWeekendSessionsCalendar>(u"WeekendSessionsCalendar")) {}
TimePeriodList::TimePeriodList() : ContentList(PlainFormat<TimePeriod, &ReadTimePeriod>(u"TimePeriod")) {}
WindDirectionList::WindDirectionList()
    : ContentList(PlainFormat<WindDirection, &ReadWindDirection>(u"WindDirection")) {}
RealEventList::RealEventList() : ContentList(PlainFormat<RealEvent, &ReadRealEvent>(u"RealEvent")) {}
// The tag is a short u"Type", unlike the class name. Record tags are compared exactly, case
// included, so it must be spelled as in the table file.
UnlockableTypeList::UnlockableTypeList() : ContentList(PlainFormat<UnlockableType, &ReadUnlockableType>(u"Type")) {}
OLLobbyModeList::OLLobbyModeList() : ContentList(PlainFormat<NamedDescribed, &ReadLobbyModeOrPolicy>(u"LobbyMode")) {}
OLMatchParamsConfigOptionTypeList::OLMatchParamsConfigOptionTypeList()
    : ContentList(PlainFormat<OLMatchParamsConfigOptionType, &ReadOLMatchParamsConfigOptionType>(u"OptionType")) {}
OLStageSelectionPolicyList::OLStageSelectionPolicyList()
    : ContentList(PlainFormat<NamedDescribed, &ReadLobbyModeOrPolicy>(u"Policy")) {}
OLLeaderboardBindingList::OLLeaderboardBindingList()
    : ContentList(PlainFormat<OLLeaderboardBinding, &ReadOLLeaderboardBinding>(u"OLLeaderboardBinding")) {}
// Combines the record's own Read with the m_Key accessor. The tag has Param in the singular,
// unlike the class name.
OLMatchParamsConfigList::OLMatchParamsConfigList()
    : ContentList(PlainFormat<OLMatchParamsConfig, &ReadThroughInterface<OLMatchParamsConfig>>(u"MatchParamConfig")) {}

// value is a parameter, so its address stays valid for the whole search. The cast is the
// counterpart of the one in HasXLastId.
IPilot* PilotList::FindByXLastId(KIV::int32 value) const { return static_cast<IPilot*>(FindRecordIf(&HasXLastId, &value)); }

}  // namespace DB
