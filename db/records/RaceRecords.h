#pragma once
// The records of the race tables: tracks, game modes, weekend sessions and their sets, sequences
// and calendars, time periods, weather conditions, race rosters by category and ideal track times,
// with the nations, teams, vehicles, presets and online records of the same family. Each record's
// first member is its key; records without a key of their own answer the column that stands for
// it through GetId().
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "db/records/SubLists.h"

class CZL_XmlElement;

namespace DB {

// Owned sub-records of a record, destroyed with it.
template <class T>
struct OwnedList {
  OwnedList() = default;
  ~OwnedList() { DeleteEntries(m_Entries); }
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;
  KIV::CGrowableArray<T*> m_Entries;
};

// The ideal set-up of a track for one track condition ("TrackIdealSettings").
struct TrackIdealSettings {
  CObjectId m_Key;  // the track condition
  CObjectId m_IdealSettings;
};

struct Track {
  CObjectId m_Key;
  bool m_Available = true;
  KIV::int32 m_XLastId = -1;
  KIV::TString<char> m_OnlineServiceName;
  CObjectId m_Nation;
  OwnedList<TrackIdealSettings> m_IdealSettings;
  bool m_FirstCornerToLeft = false;
  TextLib::TextEntry m_Name;
  TextLib::TextEntry m_PrepositionName;
  TextLib::TextEntry m_ShortName;
  TextLib::TextEntry m_Terrain;
  KIV::TString<char> m_Icon;
  KIV::TString<char> m_PictureSmall;
  KIV::TString<char> m_Picture;
  KIV::TString<char> m_PictureBig;
  KIV::TString<char> m_TimeAttackPicture;
  KIV::TString<char> m_NationPicture;
  KIV::TString<char> m_TimeAttackMovieName;
  KIV::int32 m_LengthMt = -1;
  KIV::TString<char> m_MapPicture;
  KIV::TString<char> m_MapFile;
  float m_Rotation = 0.0f;
  CObjectId m_LoadingContext;
  KIV::TString<char> m_IntroVideo;
};

struct GameMode {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  KIV::CGrowableArray<CObjectId> m_RaceSessionSets;  // repeats kept, in document order
};

struct OptionWeekendSessionSetItem {
  CObjectId m_Key;  // the weekend session
  bool m_GateSelRequired = false;
  bool m_EndRaceCutSceneRequired = false;
};

struct OptionWeekendSessionSet {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  OwnedList<OptionWeekendSessionSetItem> m_Items;
};

struct WeekendSessionParticipantsFilter {
  CObjectId m_Key;  // the previous weekend session
  KIV::int32 m_FromParticipantIndex = 1;
  KIV::int32 m_ToParticipantIndex = 30;
};

struct WeekendSessionConf {
  CObjectId m_Key;  // the weekend session
  OwnedList<WeekendSessionParticipantsFilter> m_Filters;
  bool m_SkipEnabled = false;
};

struct WeekendSessionsSequence {
  CObjectId m_Key;
  OwnedList<WeekendSessionConf> m_Sessions;
};

struct WeekendSessionsTimePeriod {
  CObjectId m_TimePeriod;
  CObjectId m_WeekendSession;
};

struct WeekendSessionsCalendar {
  CObjectId m_Key;  // a child element, not an attribute
  OwnedList<WeekendSessionsTimePeriod> m_Periods;
};

struct RosterForRaceMembers {
  CObjectId m_Key;  // the roster
  bool m_CheckOnTeam = true;
};

struct RosterForRaceMembersByCategory {
  CObjectId m_Key;  // the category
  OwnedList<RosterForRaceMembers> m_Entries;
};

struct IdealTrackTimesSectorConf {
  KIV::int32 m_Sector = -1;
  float m_Time = -1.0f;  // the element's text
};
// One time list: the sector times of a track condition, in file order.
struct IdealTrackTimesTrackConditionConf {
  CObjectId m_Key;  // the track condition
  OwnedList<IdealTrackTimesSectorConf> m_Sectors;

  int GetCount() const { return m_Sectors.m_Entries.Count(); }
  // Null when index is out of range.
  const IdealTrackTimesSectorConf* GetAt(int index) const;
};
struct IdealTrackTimesCategoryConf {
  CObjectId m_Key;  // the category
  OwnedList<IdealTrackTimesTrackConditionConf> m_Conditions;

  // The first time list of that track condition, or null.
  const IdealTrackTimesTrackConditionConf* FindTimes(const CObjectId& trackCondition) const;
  const IdealTrackTimesTrackConditionConf* GetDryTimes() const;  // "Dry"
  const IdealTrackTimesTrackConditionConf* GetWetTimes() const;  // "Wet"
};
struct IdealTrackTimes {
  CObjectId m_Key;  // the track
  OwnedList<IdealTrackTimesCategoryConf> m_Categories;

  // The first entry of the category, or null.
  const IdealTrackTimesCategoryConf* FindCategory(const CObjectId& categoryKey) const;
};

struct WeekendSession {
  CObjectId m_Key;
  bool m_IsARaceSession = false;
  TextLib::TextEntry m_Name;
  TextLib::TextEntry m_NameToSkip;
  float m_TimeOutSec = 7200.0f;
  KIV::int32 m_SpectatorsPerc = 100;
  CObjectId m_EventContainer;
  KIV::TString<char> m_ExitToRaceTransition;
  KIV::TString<char> m_SessionInfoTransition;
};

struct TimePeriod {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
};

struct WeatherCondition {
  CObjectId m_Key;
  CObjectId m_RaceWeather;
  CObjectId m_TrackCondition;
  TextLib::TextEntry m_Name;
  KIV::TString<char> m_WeatherIcon;
};

struct WindDirection {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  KIV::TString<char> m_Icon;
  KIV::int32 m_Degree = -1;
};

struct Nation {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  TextLib::TextEntry m_ShortName;
  KIV::TString<char> m_BigImage;
};

struct Team {
  CObjectId m_Key;
  KIV::int32 m_XLastId = -1;
  KIV::int32 m_Reliability = -1;
  KIV::int32 m_Performance = -1;
  TextLib::TextEntry m_Name;
  TextLib::TextEntry m_ShortName;
  KIV::TString<char> m_Logo;
  KIV::TString<char> m_VehicleImage;
  KIV::TString<char> m_TeamBike;
  KIV::TString<char> m_BikeSmall;
};

struct Vehicle {
  CObjectId m_Key;
  KIV::int32 m_XLastId = -1;
  TextLib::TextEntry m_Name;
  CObjectId m_VehiclesConstructor;
  CObjectId m_BoxSettings;
  KIV::TString<char> m_ConstructorBike;
  CObjectId m_Gauge;
};

struct VehiclesConstructor {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  KIV::TString<char> m_Manufacturer;
  KIV::TString<char> m_ManufacturerSmall;
};

// The vehicle setting properties, lobby modes and stage-selection policies share this layout.
struct NamedDescribed {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  TextLib::TextEntry m_Description;
};

// No key of its own: the game mode stands for it (append storage).
struct GameModeCategoryRoster {
  const CObjectId& GetId() const { return m_GameMode; }
  CObjectId m_GameMode;
  CObjectId m_Category;
  CObjectId m_Roster;
};

// The ideal-trajectory and technical-problem presets: key, text and two switches.
struct SwitchPreset {
  CObjectId m_Key;
  TextLib::TextEntry m_Text;
  bool m_Enabled = false;
  bool m_Second = false;  // "CurveOnly_Val" or "AIOnly_Val"
};

struct SimulationLevel {
  CObjectId m_Key;
  TextLib::TextEntry m_Text;
};

struct PresetOption {
  CObjectId m_Preset;
  bool m_Locked = false;
};
struct SwitchOption {
  bool m_Value = false;
  bool m_Locked = false;
};
struct NumberOption {
  KIV::int32 m_Value = -1;
  bool m_Locked = false;
};

// Keyed by its simulation level.
struct RiderOptionsPreset {
  const CObjectId& GetId() const { return m_SimulationLevel; }
  CObjectId m_SimulationLevel;
  TextLib::TextEntry m_PresetDesc;
  PresetOption m_AutoBrakes;
  SwitchOption m_JointBrakes;
  SwitchOption m_SteeringHelp;
  SwitchOption m_RiderWeight;
  PresetOption m_IdealTrajectory;
  SwitchOption m_Transmission;
  NumberOption m_Rewinds;
};

struct PlayerTitleToReputation {
  CObjectId m_Key;
  KIV::int32 m_ReputationLevel = -1;
  TextLib::TextEntry m_Title;
};

struct SprintSeasonDivision {
  CObjectId m_Key;
  CObjectId m_Category;
  CObjectId m_AiDifficulty;
  KIV::int32 m_DemotionPoints = -1;
  KIV::int32 m_PromotionPoints = -1;
  KIV::int32 m_NumRaces = -1;
};

struct OLLeaderboardBinding {
  CObjectId m_Key;
  CObjectId m_Track;
  CObjectId m_Category;
  KIV::int32 m_XlastId = -1;
  KIV::int32 m_PSNId = -1;
  KIV::int32 m_RakNetId = -1;
};

struct OLMatchParamsConfigOptionType {
  CObjectId m_Key;
  KIV::TString<char> m_MatchParamName;
  TextLib::TextEntry m_Name;
};

// Keyed by its entry-point type.
struct TechMeetingEntryPoint {
  const CObjectId& GetId() const { return m_EntryPointType; }
  CObjectId m_EntryPointType;
  CObjectId m_Conversation;
};

struct UnlockableType {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  KIV::TString<char> m_Icon;
};

// A scenario weekend of the real events: who the player rides, where, and the three targets
// (gold, silver, bronze) of its kind.
struct RealEvent {
  enum Kind : KIV::int32 { kTime = 0, kOpponent = 1, kPosition = 2 };
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  CObjectId m_Category;
  CObjectId m_Track;
  CObjectId m_SessionSet;
  CObjectId m_Pilot;
  CObjectId m_Opponent;
  CObjectId m_Weather;
  CObjectId m_Series;
  KIV::int32 m_Kind = -1;
  float m_Targets[3] = {0.0f, 0.0f, 0.0f};
  KIV::int32 m_Laps = 0;
  KIV::int32 m_AiDifficulty = 1;
};

void ReadTrack(Track& record, CZL_XmlElement* element);
void ReadGameMode(GameMode& record, CZL_XmlElement* element);
void ReadOptionWeekendSessionSet(OptionWeekendSessionSet& record, CZL_XmlElement* element);
void ReadWeekendSessionsSequence(WeekendSessionsSequence& record, CZL_XmlElement* element);
void ReadWeekendSessionsCalendar(WeekendSessionsCalendar& record, CZL_XmlElement* element);
void ReadRosterForRaceMembersByCategory(RosterForRaceMembersByCategory& record, CZL_XmlElement* element);
void ReadIdealTrackTimes(IdealTrackTimes& record, CZL_XmlElement* element);
void ReadWeekendSession(WeekendSession& record, CZL_XmlElement* element);
void ReadTimePeriod(TimePeriod& record, CZL_XmlElement* element);
void ReadWeatherCondition(WeatherCondition& record, CZL_XmlElement* element);
void ReadWindDirection(WindDirection& record, CZL_XmlElement* element);
void ReadRealEvent(RealEvent& record, CZL_XmlElement* element);
void ReadNation(Nation& record, CZL_XmlElement* element);
void ReadTeam(Team& record, CZL_XmlElement* element);
void ReadVehicle(Vehicle& record, CZL_XmlElement* element);
void ReadVehiclesConstructor(VehiclesConstructor& record, CZL_XmlElement* element);
void ReadVehicleSettingProperty(NamedDescribed& record, CZL_XmlElement* element);
void ReadLobbyModeOrPolicy(NamedDescribed& record, CZL_XmlElement* element);
void ReadGameModeCategoryRoster(GameModeCategoryRoster& record, CZL_XmlElement* element);
void ReadIdealTrajectoryPreset(SwitchPreset& record, CZL_XmlElement* element);
void ReadTechnicalProblemPreset(SwitchPreset& record, CZL_XmlElement* element);
void ReadSimulationLevel(SimulationLevel& record, CZL_XmlElement* element);
void ReadRiderOptionsPreset(RiderOptionsPreset& record, CZL_XmlElement* element);
void ReadPlayerTitleToReputation(PlayerTitleToReputation& record, CZL_XmlElement* element);
void ReadSprintSeasonDivision(SprintSeasonDivision& record, CZL_XmlElement* element);
void ReadOLLeaderboardBinding(OLLeaderboardBinding& record, CZL_XmlElement* element);
void ReadOLMatchParamsConfigOptionType(OLMatchParamsConfigOptionType& record, CZL_XmlElement* element);
void ReadTechMeetingEntryPoint(TechMeetingEntryPoint& record, CZL_XmlElement* element);
void ReadUnlockableType(UnlockableType& record, CZL_XmlElement* element);

}  // namespace DB
