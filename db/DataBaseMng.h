#pragma once
// DB::DataBaseMng: the static game database, one object behind a global pointer.
//
// The start-up work creates it (DB::CreateDataBase with "Data\\DB\\"), loads the package catalogue
// (DB::LoadDataContents), then every table (DB::Load) and the services (DB::InitServices), all under
// the base game's package "DEFAULT_CONTENT". Afterwards it is only read, through the DB:: lookups.
// A table file that is missing or does not parse leaves its table empty; a configuration file that
// is missing leaves its object at its defaults. A file that is there but does not parse is damaged:
// reported and counted, so that the start can stop on it.
#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"

class IDataContentList;

namespace dblib {
class UnlockableMng;
}

namespace GameData {
class SharedRecord;
}

namespace DB {

class AiDifficultyList;
class AudioKitList;
class AutoBrakesPresetList;
class BikeDamagePresetList;
class ButtonListGroup;
class CategoryList;
class ChampionshipList;
class ConditionActionContextList;
class ConditionActionList;
class OverprintConfigurationListGroup;
class UnlockableItemList;
class DataContentList;
class DisciplinaryFlagsIdList;
class GameEntityPilotList;
class GameEntityTeamList;
class GameEntityTrackList;
class GameEntityVehicleList;
class IdealSettingsList;
class PilotList;
class RosterList;
struct Globals;
class GameModeCategoryRosterList;
class GameModeList;
class IdealTrackTimesList;
class CareerTextsNewsList;
struct MyRQDefaults;
class ColorList;
class HelmetList;
class PersonalManagerList;
class PictureList;
class RiderFontList;
class RiderPortraitList;
class RidingStyleList;
class VideoList;
class XPLevelList;
class VoiceOverList;
class VoiceOverCategoryCodeList;
class VoiceOverSessionCodeList;
class VoiceOverTrackCodeList;
class VoiceOverWeatherCodeList;
class VoiceOverInstanceCounterList;
class VoiceOverNameResolverList;
class VoiceOverSequenceList;
class LoadingContextList;
class TechMeetingConversationList;
class TechMeetingConclusionList;
class CareerTeamLevelList;
class CareerTeamList;
class CareerTeamManagerList;
class CareerSeasonList;
class CareerTransferWindowList;
class CareerTeamInterestLevelList;
class CareerPositionRewardList;
class CareerSpOpponentRewardList;
class CareerTeamRewardList;
class CareerPilotPerformanceLevelList;
class CareerGenericFeedsCountLevelList;
class CareerMagazineCoversList;
class CareerPilotMagazineCoversList;
class CareerSocialGenericFanList;
class CareerTextsContextsList;
class CareerTextsFilterEvaluatorList;
class CareerTextsParameterList;
class CareerTextsSenderList;
class CareerTextsTargetList;
class CareerTextsVariantList;
struct CareerCfgValues;
struct TeamInterestContractsThresholds;
class IdealTrajectoryPresetList;
class NationList;
class OptionWeekendSessionSetList;
class PlayerTitleToReputationList;
class RiderOptionsPresetList;
class RosterForRaceMembersByCategoryList;
class SprintSeasonDivisionList;
class SimulationLevelList;
class TeamList;
class TechMeetingEntryPointList;
class TechnicalProblemPresetList;
class TrackList;
class VehicleList;
class VehiclesConstructorList;
class VehicleSettingPropertyList;
class WeatherConditionList;
class WeekendList;
class WeekendSessionList;
class WeekendSessionsSequenceList;
class WeekendSessionsCalendarList;
class TimePeriodList;
class WindDirectionList;
class RealEventList;
class UnlockableTypeList;
class OLLobbyModeList;
class OLMatchParamsConfigOptionTypeList;
class OLStageSelectionPolicyList;
class OLLeaderboardBindingList;
class OLMatchParamsConfigList;
class OnlineConfig;
class DefaultRaceOptionsContextList;
struct PositionPoints;
struct StaticValues;
struct WeatherSettings;

// The identifier of the base game's content package, "DEFAULT_CONTENT".
const CObjectId& DefaultContentId();

class DataBaseMng {
 public:
  DataBaseMng() = default;
  // Destroys every table with its records (the game never does; tests and tools do).
  ~DataBaseMng();
  DataBaseMng(const DataBaseMng&) = delete;
  DataBaseMng& operator=(const DataBaseMng&) = delete;

  // Makes every table and configuration object, empty and at their defaults.
  void CreateTables();
  void LoadDataContents();
  // Every other table, in the database's load order.
  void LoadTables();
  void InitServices();
  void LoadAchievements();
  // The online configuration's files (outside the database folder).
  void LoadOnlineConfig();
  void LoadGlobals(Globals* object, const char* fileName);
  void LoadStaticValues(StaticValues* object, const char* fileName);
  void LoadDefaultOptions(DefaultRaceOptionsContextList* object, const char* fileName);
  void LoadPositionPoints(PositionPoints* object, const char* fileName);
  // The career tables and the two career records (after the main tables).
  void LoadCareerTables();
  void LoadMyRQDefaults(MyRQDefaults* object, const char* fileName);
  void LoadCareerCfgValues(CareerCfgValues* object, const char* fileName);
  void LoadTeamInterestContractsThresholds(TeamInterestContractsThresholds* object, const char* fileName);

  // The table and configuration files that were there but did not read back (damaged), and the first.
  int GetDamagedFileCount() const { return m_iDamagedFiles; }
  const char* GetFirstDamagedFile() const { return m_FirstDamagedFile.c_str(); }

  void SetFolder(const char* folder) { m_Folder = folder != nullptr ? folder : ""; }
  const KIV::TString<char>& GetFolder() const { return m_Folder; }

  KIV::TString<char> m_Folder;
  KIV::TString<char> m_Path;
  GameData::SharedRecord* m_pSharedRecord = nullptr;

  // The tables, in the order of the load list.
  DataContentList* m_pDataContentList = nullptr;
  AiDifficultyList* m_pAiDifficultyList = nullptr;
  AudioKitList* m_pAudioKitList = nullptr;
  AutoBrakesPresetList* m_pAutoBrakesPresetList = nullptr;
  BikeDamagePresetList* m_pBikeDamagePresetList = nullptr;
  CategoryList* m_pCategoryList = nullptr;
  ChampionshipList* m_pChampionshipList = nullptr;
  DisciplinaryFlagsIdList* m_pDisciplinaryFlagsIdList = nullptr;
  IdealSettingsList* m_pIdealSettingsList = nullptr;
  PilotList* m_pPilotList = nullptr;
  RosterList* m_pRosterList = nullptr;
  GameEntityPilotList* m_pGameEntityPilotList = nullptr;
  GameEntityTrackList* m_pGameEntityTrackList = nullptr;
  GameEntityTeamList* m_pGameEntityTeamList = nullptr;
  GameEntityVehicleList* m_pGameEntityVehicleList = nullptr;
  ButtonListGroup* m_pButtonListGroup = nullptr;
  // The condition-action tables: cut-scene conditions, experience actions and their contexts, and the
  // overprint configurations.
  ConditionActionList* m_pCutSceneQueryConditionList = nullptr;
  ConditionActionList* m_pXPConditionActionList = nullptr;
  ConditionActionContextList* m_pConditionActionContextList = nullptr;
  OverprintConfigurationListGroup* m_pOverprintConfigurationListGroup = nullptr;
  // Helmets, pictures, videos, teams and riders to unlock, from five files.
  UnlockableItemList* m_pUnlockableItemList = nullptr;
  GameModeCategoryRosterList* m_pGameModeCategoryRosterList = nullptr;
  GameModeList* m_pGameModeList = nullptr;
  IdealTrackTimesList* m_pIdealTrackTimesList = nullptr;
  IdealTrajectoryPresetList* m_pIdealTrajectoryPresetList = nullptr;
  NationList* m_pNationList = nullptr;
  OptionWeekendSessionSetList* m_pOptionWeekendSessionSetList = nullptr;
  PlayerTitleToReputationList* m_pPlayerTitleToReputationList = nullptr;
  RiderOptionsPresetList* m_pRiderOptionsPresetList = nullptr;
  RosterForRaceMembersByCategoryList* m_pRosterForRaceMembersByCategoryList = nullptr;
  SprintSeasonDivisionList* m_pSprintSeasonDivisionList = nullptr;
  SimulationLevelList* m_pSimulationLevelList = nullptr;
  TeamList* m_pTeamList = nullptr;
  TechMeetingEntryPointList* m_pTechMeetingEntryPointList = nullptr;
  TechnicalProblemPresetList* m_pTechnicalProblemPresetList = nullptr;
  TrackList* m_pTrackList = nullptr;
  VehicleList* m_pVehicleList = nullptr;
  VehiclesConstructorList* m_pVehiclesConstructorList = nullptr;
  VehicleSettingPropertyList* m_pVehicleSettingPropertyList = nullptr;
  WeatherConditionList* m_pWeatherConditionList = nullptr;
  WeekendList* m_pWeekendList = nullptr;
  WeekendSessionList* m_pWeekendSessionList = nullptr;
  WeekendSessionsSequenceList* m_pWeekendSessionsSequenceList = nullptr;
  WeekendSessionsCalendarList* m_pWeekendSessionsCalendarList = nullptr;
  TimePeriodList* m_pTimePeriodList = nullptr;
  WindDirectionList* m_pWindDirectionList = nullptr;
  RealEventList* m_pRealEventList = nullptr;
  UnlockableTypeList* m_pUnlockableTypeList = nullptr;
  OLLobbyModeList* m_pOLLobbyModeList = nullptr;
  OLMatchParamsConfigOptionTypeList* m_pOLMatchParamsConfigOptionTypeList = nullptr;
  OLStageSelectionPolicyList* m_pOLStageSelectionPolicyList = nullptr;
  OLLeaderboardBindingList* m_pOLLeaderboardBindingList = nullptr;
  OLMatchParamsConfigList* m_pOLMatchParamsConfigList = nullptr;
  // The profile, voice-over, loading-context and tech-meeting tables.
  ColorList* m_pColorList = nullptr;
  HelmetList* m_pHelmetList = nullptr;
  PersonalManagerList* m_pPersonalManagerList = nullptr;
  PictureList* m_pPictureList = nullptr;
  RiderFontList* m_pRiderFontList = nullptr;
  RiderPortraitList* m_pRiderPortraitList = nullptr;
  RidingStyleList* m_pRidingStyleList = nullptr;
  VideoList* m_pVideoList = nullptr;
  XPLevelList* m_pXPLevelList = nullptr;
  VoiceOverList* m_pVoiceOverList = nullptr;
  VoiceOverCategoryCodeList* m_pVoiceOverCategoryCodeList = nullptr;
  VoiceOverSessionCodeList* m_pVoiceOverSessionCodeList = nullptr;
  VoiceOverTrackCodeList* m_pVoiceOverTrackCodeList = nullptr;
  VoiceOverWeatherCodeList* m_pVoiceOverWeatherCodeList = nullptr;
  VoiceOverInstanceCounterList* m_pVoiceOverInstanceCounterList = nullptr;
  VoiceOverNameResolverList* m_pVoiceOverNameResolverList = nullptr;
  VoiceOverSequenceList* m_pVoiceOverSequenceList = nullptr;
  LoadingContextList* m_pLoadingContextList = nullptr;
  TechMeetingConversationList* m_pTechMeetingConversationList = nullptr;
  TechMeetingConclusionList* m_pTechMeetingConclusionList = nullptr;
  // The career tables; the position rewards are two tables of one class.
  CareerPositionRewardList* m_pCareerChampionshipPositionRewardList = nullptr;
  CareerGenericFeedsCountLevelList* m_pCareerGenericFeedsCountLevelList = nullptr;
  CareerMagazineCoversList* m_pCareerMagazineCoversList = nullptr;
  CareerPilotMagazineCoversList* m_pCareerPilotMagazineCoversList = nullptr;
  CareerPilotPerformanceLevelList* m_pCareerPilotPerformanceLevelList = nullptr;
  CareerPositionRewardList* m_pCareerWeekendPositionRewardList = nullptr;
  CareerSeasonList* m_pCareerSeasonList = nullptr;
  CareerSocialGenericFanList* m_pCareerSocialGenericFanList = nullptr;
  CareerSpOpponentRewardList* m_pCareerSpOpponentRewardList = nullptr;
  CareerTeamInterestLevelList* m_pCareerTeamInterestLevelList = nullptr;
  CareerTeamLevelList* m_pCareerTeamLevelList = nullptr;
  CareerTeamList* m_pCareerTeamList = nullptr;
  CareerTeamManagerList* m_pCareerTeamManagerList = nullptr;
  CareerTeamRewardList* m_pCareerTeamRewardList = nullptr;
  CareerTextsContextsList* m_pCareerTextsContextsList = nullptr;
  CareerTextsFilterEvaluatorList* m_pCareerTextsFilterEvaluatorList = nullptr;
  CareerTextsNewsList* m_pCareerTextsNewsList = nullptr;
  CareerTextsParameterList* m_pCareerTextsParameterList = nullptr;
  CareerTextsSenderList* m_pCareerTextsSenderList = nullptr;
  CareerTextsTargetList* m_pCareerTextsTargetList = nullptr;
  CareerTextsVariantList* m_pCareerTextsVariantList = nullptr;
  CareerTransferWindowList* m_pCareerTransferWindowList = nullptr;
  CareerCfgValues* m_pCareerCfgValues = nullptr;
  MyRQDefaults* m_pMyRQDefaults = nullptr;
  TeamInterestContractsThresholds* m_pTeamInterestContractsThresholds = nullptr;

  // The single-record configuration objects.
  Globals* m_pGlobals = nullptr;
  StaticValues* m_pStaticValues = nullptr;
  DefaultRaceOptionsContextList* m_pDefaultOptions = nullptr;
  PositionPoints* m_pPositionPoints = nullptr;
  WeatherSettings* m_pRaceWeathers = nullptr;
  OnlineConfig* m_pOnlineConfig = nullptr;

  // The unlockable managers: achievements (loaded by InitServices) and the career news conditions.
  dblib::UnlockableMng* m_pAchievementsMng = nullptr;
  dblib::UnlockableMng* m_pCareerNewsConditionsMng = nullptr;

 private:
  // Folder + file name into the scratch path.
  const char* PathOf(const char* fileName);
  bool NoteUnreadFile(const char* path);
  int m_iDamagedFiles = 0;
  KIV::TString<char> m_FirstDamagedFile;
  template <class Table>
  void LoadTable(Table* table, const char* fileName);
  // Opens the file and hands its root to reader; false (object untouched) when it does not open.
  template <class Object>
  bool LoadObject(Object* object, const char* fileName);
  // The same for a path of the game's folder (not of the database folder).
  template <class Object>
  bool LoadObjectAt(Object* object, const char* path);
};

// The database, or null before DB::CreateDataBase.
DataBaseMng* GetDataBase();

// Creates the database (a previous one is destroyed first), its tables and objects, sets the folder,
// and makes the database the content loader's access to its lists.
DataBaseMng* CreateDataBase(const char* folder);
// Destroys the database and clears the global pointer (tests and tools).
void DestroyDataBase();
// Adds a named object (a content handler: "TextureLibrarySet", "GenericContentFile" ...) unless the
// identifier is present already; a null object is not registered.
void RegisterNamedObject(const CObjectId& name, IDataContentList* object);

// Each does nothing while there is no database.
void LoadDataContents();
void Load();
// The first table or configuration file of the database that is there but damaged (it did not read
// back); null when none is.
const char* FirstDamagedFile();
void InitServices();

}  // namespace DB
