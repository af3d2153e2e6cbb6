/*
 * Gives each table its own class on top of ContentList, which supplies the loading and lookup they
 * have in common. A macro writes the classes that add nothing but a constructor; PilotList is
 * spelled out because it adds two lookups. The constructors are defined in Tables.cpp, where each
 * passes its base the format of its records, so a table declared here needs a constructor there
 * before code that creates it can link.
 */
#pragma once
// The table classes of the game database, each a content-package table of one record type.
#include "db/ContentList.h"
#include "db/records/KitRecords.h"
#include "db/records/OnlineRecords.h"
#include "db/records/OptionRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/WeekendRecords.h"
#include "db/records/RiderRecords.h"

namespace DB {

// One content-package table class per record type (also used by the career tables).
#define DB_DECLARE_TABLE(Table, Stored) \
  class Table : public ContentList<Stored> { \
   public: \
    Table(); \
  }

DB_DECLARE_TABLE(DataContentList, DataContent);
DB_DECLARE_TABLE(AiDifficultyList, AiDifficulty);
DB_DECLARE_TABLE(AudioKitList, AudioKit);
DB_DECLARE_TABLE(AutoBrakesPresetList, AutoBrakesPreset);
DB_DECLARE_TABLE(BikeDamagePresetList, BikeDamagePreset);
DB_DECLARE_TABLE(CategoryList, Category);
DB_DECLARE_TABLE(ChampionshipList, Championship);
DB_DECLARE_TABLE(IdealSettingsList, IIdealSettings);
DB_DECLARE_TABLE(RosterList, IRoster);
// The pilot, track and team tables hold the same record type but are separate classes, so a
// function that asks for one of them cannot be handed another. All three still convert to
// ContentList<GameEntity>.
DB_DECLARE_TABLE(GameEntityPilotList, GameEntity);
DB_DECLARE_TABLE(GameEntityTrackList, GameEntity);
DB_DECLARE_TABLE(GameEntityTeamList, GameEntity);
DB_DECLARE_TABLE(GameEntityVehicleList, GameEntityVehicle);
DB_DECLARE_TABLE(ButtonListGroup, ButtonList);

// The race, vehicle and online tables.
DB_DECLARE_TABLE(GameModeCategoryRosterList, GameModeCategoryRoster);
DB_DECLARE_TABLE(GameModeList, GameMode);
DB_DECLARE_TABLE(IdealTrackTimesList, IdealTrackTimes);
// SwitchPreset is the record of TechnicalProblemPresetList too, so a change to that type reaches
// both tables.
DB_DECLARE_TABLE(IdealTrajectoryPresetList, SwitchPreset);
DB_DECLARE_TABLE(NationList, Nation);
DB_DECLARE_TABLE(OptionWeekendSessionSetList, OptionWeekendSessionSet);
DB_DECLARE_TABLE(PlayerTitleToReputationList, PlayerTitleToReputation);
DB_DECLARE_TABLE(RiderOptionsPresetList, RiderOptionsPreset);
DB_DECLARE_TABLE(RosterForRaceMembersByCategoryList, RosterForRaceMembersByCategory);
DB_DECLARE_TABLE(SprintSeasonDivisionList, SprintSeasonDivision);
DB_DECLARE_TABLE(SimulationLevelList, SimulationLevel);
DB_DECLARE_TABLE(TeamList, Team);
DB_DECLARE_TABLE(TechMeetingEntryPointList, TechMeetingEntryPoint);
DB_DECLARE_TABLE(TechnicalProblemPresetList, SwitchPreset);
DB_DECLARE_TABLE(TrackList, Track);
DB_DECLARE_TABLE(VehicleList, Vehicle);
DB_DECLARE_TABLE(VehiclesConstructorList, VehiclesConstructor);
DB_DECLARE_TABLE(VehicleSettingPropertyList, NamedDescribed);
DB_DECLARE_TABLE(WeatherConditionList, WeatherCondition);
DB_DECLARE_TABLE(WeekendList, Weekend);
DB_DECLARE_TABLE(WeekendSessionList, WeekendSession);
DB_DECLARE_TABLE(WeekendSessionsSequenceList, WeekendSessionsSequence);
DB_DECLARE_TABLE(WeekendSessionsCalendarList, WeekendSessionsCalendar);
DB_DECLARE_TABLE(TimePeriodList, TimePeriod);
DB_DECLARE_TABLE(WindDirectionList, WindDirection);
DB_DECLARE_TABLE(RealEventList, RealEvent);
DB_DECLARE_TABLE(UnlockableTypeList, UnlockableType);
DB_DECLARE_TABLE(OLLobbyModeList, NamedDescribed);
DB_DECLARE_TABLE(OLMatchParamsConfigOptionTypeList, OLMatchParamsConfigOptionType);
DB_DECLARE_TABLE(OLStageSelectionPolicyList, NamedDescribed);
DB_DECLARE_TABLE(OLLeaderboardBindingList, OLLeaderboardBinding);
DB_DECLARE_TABLE(OLMatchParamsConfigList, OLMatchParamsConfig);


// FindByXLastId depends on the stored type being IPilot, because its predicate casts each untyped
// record back to that type. If the stored type changes, the cast must change with it; the compiler
// will not notice a mismatch.
class PilotList : public ContentList<IPilot> {
 public:
  PilotList();
  // The global index of the first rider with the key; 0 when none.
  int GetIndexById(const CObjectId& key) const { return GetRecordIndex(key); }
  // The first rider whose external identifier is value; null when none.
  IPilot* FindByXLastId(KIV::int32 value) const;
};

}  // namespace DB
