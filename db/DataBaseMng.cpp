/*
 * Creates, fills and destroys the single game database. CreateDataBase replaces an earlier
 * instance, publishes the new one, makes its empty tables and stores the folder; LoadDataContents
 * and Load then read the XML files, and InitServices adds the online configuration, the
 * achievements and the save serialisers. Table files get their path from PathOf, which writes to
 * the shared m_Path, and a file that cannot be read goes to NoteUnreadFile, which separates
 * damaged from missing. The free functions that load do nothing while no database exists.
 */
#include "db/DataBaseMng.h"
#include "db/save/ObjectIdSerializer.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/profile/PhantomDataSlots.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/stream/Serializable.h"

#include "db/ContentHandlers.h"
#include "db/DBLog.h"
#include "db/OnlineConfig.h"
#include "db/CareerTables.h"
#include "db/ProfileTables.h"
#include "db/records/CareerNews.h"
#include "db/records/MyRQDefaults.h"
#include "db/Tables.h"
#include "db/XmlColumns.h"
#include "db/conditions/ConditionActions.h"
#include "db/conditions/Unlockable.h"
#include "db/conditions/UnlockableItems.h"
#include "gamedata/SharedRecord.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

// The owning pointer to the one instance. CreateDataBase sets it and DestroyDataBase clears it;
// the lookups reach it through GetDataBase.
DataBaseMng* g_pDataBase = nullptr;

// Takes the member by reference so that it can fill it, and creates exactly the type the member is
// declared with. A member that is already set is kept, so a second CreateTables does not throw
// away loaded tables. This relies on the members starting out null.
template <class T>
void Make(T*& member) {
  if (member == nullptr) member = MemNew<T>();
}

// The member is set back to null after the delete, so code that runs later in the destructor finds
// an absent table and not a dangling pointer.
template <class T>
void Destroy(T*& member) {
  MemDelete(member);
  member = nullptr;
}

}  // namespace

// The identifier that LoadTable passes with each package. As a static inside the function it is
// built on the first call, so start-up code in another source file can use it whatever the order
// of initialisation. Callers share one object and may keep the reference.
const CObjectId& DefaultContentId() {
  static const CObjectId id("DEFAULT_CONTENT");
  return id;
}

// Start-up object: the identifier is hashed before main, not by its first reader.
[[maybe_unused]] static const CObjectId* const g_pDefaultContentIdAtStartup = &DefaultContentId();

// The tables are held through raw pointers, so a table added to CreateTables needs its line here
// too, or it leaks. When DestroyDataBase brings us here, GetDataBase already returns null, so a
// table's destructor cannot reach its neighbours that way.
DataBaseMng::~DataBaseMng() {
  Destroy(m_pDataContentList);
  Destroy(m_pAiDifficultyList);
  Destroy(m_pAudioKitList);
  Destroy(m_pAutoBrakesPresetList);
  Destroy(m_pBikeDamagePresetList);
  Destroy(m_pCategoryList);
  Destroy(m_pChampionshipList);
  Destroy(m_pDisciplinaryFlagsIdList);
  Destroy(m_pIdealSettingsList);
  Destroy(m_pPilotList);
  Destroy(m_pRosterList);
  Destroy(m_pGameEntityPilotList);
  Destroy(m_pGameEntityTrackList);
  Destroy(m_pGameEntityTeamList);
  Destroy(m_pGameEntityVehicleList);
  Destroy(m_pButtonListGroup);
  Destroy(m_pGameModeCategoryRosterList);
  Destroy(m_pGameModeList);
  Destroy(m_pIdealTrackTimesList);
  Destroy(m_pIdealTrajectoryPresetList);
  Destroy(m_pNationList);
  Destroy(m_pOptionWeekendSessionSetList);
  Destroy(m_pPlayerTitleToReputationList);
  Destroy(m_pRiderOptionsPresetList);
  Destroy(m_pRosterForRaceMembersByCategoryList);
  Destroy(m_pSprintSeasonDivisionList);
  Destroy(m_pSimulationLevelList);
  Destroy(m_pTeamList);
  Destroy(m_pTechMeetingEntryPointList);
  Destroy(m_pTechnicalProblemPresetList);
  Destroy(m_pTrackList);
  Destroy(m_pVehicleList);
  Destroy(m_pVehiclesConstructorList);
  Destroy(m_pVehicleSettingPropertyList);
  Destroy(m_pWeatherConditionList);
  Destroy(m_pWeekendList);
  Destroy(m_pWeekendSessionList);
  Destroy(m_pWeekendSessionsSequenceList);
  Destroy(m_pWeekendSessionsCalendarList);
  Destroy(m_pTimePeriodList);
  Destroy(m_pWindDirectionList);
  Destroy(m_pRealEventList);
  Destroy(m_pUnlockableTypeList);
  Destroy(m_pOLLobbyModeList);
  Destroy(m_pOLMatchParamsConfigOptionTypeList);
  Destroy(m_pOLStageSelectionPolicyList);
  Destroy(m_pOLLeaderboardBindingList);
  Destroy(m_pOLMatchParamsConfigList);
  Destroy(m_pColorList);
  Destroy(m_pHelmetList);
  Destroy(m_pPersonalManagerList);
  Destroy(m_pPictureList);
  Destroy(m_pRiderFontList);
  Destroy(m_pRiderPortraitList);
  Destroy(m_pRidingStyleList);
  Destroy(m_pVideoList);
  Destroy(m_pXPLevelList);
  Destroy(m_pVoiceOverList);
  Destroy(m_pVoiceOverCategoryCodeList);
  Destroy(m_pVoiceOverSessionCodeList);
  Destroy(m_pVoiceOverTrackCodeList);
  Destroy(m_pVoiceOverWeatherCodeList);
  Destroy(m_pVoiceOverInstanceCounterList);
  Destroy(m_pVoiceOverNameResolverList);
  Destroy(m_pVoiceOverSequenceList);
  Destroy(m_pLoadingContextList);
  Destroy(m_pTechMeetingConversationList);
  Destroy(m_pTechMeetingConclusionList);
  Destroy(m_pCareerChampionshipPositionRewardList);
  Destroy(m_pCareerGenericFeedsCountLevelList);
  Destroy(m_pCareerMagazineCoversList);
  Destroy(m_pCareerPilotMagazineCoversList);
  Destroy(m_pCareerPilotPerformanceLevelList);
  Destroy(m_pCareerWeekendPositionRewardList);
  Destroy(m_pCareerSeasonList);
  Destroy(m_pCareerSocialGenericFanList);
  Destroy(m_pCareerSpOpponentRewardList);
  Destroy(m_pCareerTeamInterestLevelList);
  Destroy(m_pCareerTeamLevelList);
  Destroy(m_pCareerTeamList);
  Destroy(m_pCareerTeamManagerList);
  Destroy(m_pCareerTeamRewardList);
  Destroy(m_pCareerTextsContextsList);
  Destroy(m_pCareerTextsFilterEvaluatorList);
  Destroy(m_pCareerTextsNewsList);
  Destroy(m_pCareerTextsParameterList);
  Destroy(m_pMyRQDefaults);
  Destroy(m_pCareerTextsSenderList);
  Destroy(m_pCareerTextsTargetList);
  Destroy(m_pCareerTextsVariantList);
  Destroy(m_pCareerTransferWindowList);
  Destroy(m_pCareerCfgValues);
  Destroy(m_pTeamInterestContractsThresholds);
  Destroy(m_pGlobals);
  Destroy(m_pCutSceneQueryConditionList);
  Destroy(m_pXPConditionActionList);
  Destroy(m_pConditionActionContextList);
  Destroy(m_pOverprintConfigurationListGroup);
  Destroy(m_pUnlockableItemList);
  Destroy(m_pAchievementsMng);
  Destroy(m_pCareerNewsConditionsMng);
  Destroy(m_pStaticValues);
  Destroy(m_pDefaultOptions);
  Destroy(m_pPositionPoints);
  Destroy(m_pRaceWeathers);
  Destroy(m_pOnlineConfig);
  // Made first in CreateTables and destroyed last here, so it exists for the whole life of the
  // other tables.
  Destroy(m_pSharedRecord);
}

// Makes the objects without reading any file. It has to run before the load functions: LoadTable
// and LoadObjectAt skip a null target without a log line, so a table left out here would stay
// absent with no message.
void DataBaseMng::CreateTables() {
  Make(m_pSharedRecord);
  Make(m_pDataContentList);
  Make(m_pAiDifficultyList);
  Make(m_pAudioKitList);
  Make(m_pAutoBrakesPresetList);
  Make(m_pBikeDamagePresetList);
  Make(m_pCategoryList);
  Make(m_pChampionshipList);
  Make(m_pDisciplinaryFlagsIdList);
  Make(m_pIdealSettingsList);
  Make(m_pPilotList);
  Make(m_pRosterList);
  Make(m_pGameEntityPilotList);
  Make(m_pGameEntityTrackList);
  Make(m_pGameEntityTeamList);
  Make(m_pGameEntityVehicleList);
  Make(m_pButtonListGroup);
  Make(m_pGameModeCategoryRosterList);
  Make(m_pGameModeList);
  Make(m_pIdealTrackTimesList);
  Make(m_pIdealTrajectoryPresetList);
  Make(m_pNationList);
  Make(m_pOptionWeekendSessionSetList);
  Make(m_pPlayerTitleToReputationList);
  Make(m_pRiderOptionsPresetList);
  Make(m_pRosterForRaceMembersByCategoryList);
  Make(m_pSprintSeasonDivisionList);
  Make(m_pSimulationLevelList);
  Make(m_pTeamList);
  Make(m_pTechMeetingEntryPointList);
  Make(m_pTechnicalProblemPresetList);
  Make(m_pTrackList);
  Make(m_pVehicleList);
  Make(m_pVehiclesConstructorList);
  Make(m_pVehicleSettingPropertyList);
  Make(m_pWeatherConditionList);
  Make(m_pWeekendList);
  Make(m_pWeekendSessionList);
  Make(m_pWeekendSessionsSequenceList);
  Make(m_pWeekendSessionsCalendarList);
  Make(m_pTimePeriodList);
  Make(m_pWindDirectionList);
  Make(m_pRealEventList);
  Make(m_pUnlockableTypeList);
  Make(m_pOLLobbyModeList);
  Make(m_pOLMatchParamsConfigOptionTypeList);
  Make(m_pOLStageSelectionPolicyList);
  Make(m_pOLLeaderboardBindingList);
  Make(m_pOLMatchParamsConfigList);
  Make(m_pColorList);
  Make(m_pHelmetList);
  Make(m_pPersonalManagerList);
  Make(m_pPictureList);
  Make(m_pRiderFontList);
  Make(m_pRiderPortraitList);
  Make(m_pRidingStyleList);
  Make(m_pVideoList);
  Make(m_pXPLevelList);
  Make(m_pVoiceOverList);
  Make(m_pVoiceOverCategoryCodeList);
  Make(m_pVoiceOverSessionCodeList);
  Make(m_pVoiceOverTrackCodeList);
  Make(m_pVoiceOverWeatherCodeList);
  Make(m_pVoiceOverInstanceCounterList);
  Make(m_pVoiceOverNameResolverList);
  Make(m_pVoiceOverSequenceList);
  Make(m_pLoadingContextList);
  Make(m_pTechMeetingConversationList);
  Make(m_pTechMeetingConclusionList);
  Make(m_pCareerChampionshipPositionRewardList);
  Make(m_pCareerGenericFeedsCountLevelList);
  Make(m_pCareerMagazineCoversList);
  Make(m_pCareerPilotMagazineCoversList);
  Make(m_pCareerPilotPerformanceLevelList);
  Make(m_pCareerWeekendPositionRewardList);
  Make(m_pCareerSeasonList);
  Make(m_pCareerSocialGenericFanList);
  Make(m_pCareerSpOpponentRewardList);
  Make(m_pCareerTeamInterestLevelList);
  Make(m_pCareerTeamLevelList);
  Make(m_pCareerTeamList);
  Make(m_pCareerTeamManagerList);
  Make(m_pCareerTeamRewardList);
  Make(m_pCareerTextsContextsList);
  Make(m_pCareerTextsFilterEvaluatorList);
  Make(m_pCareerTextsNewsList);
  Make(m_pCareerTextsParameterList);
  Make(m_pMyRQDefaults);
  Make(m_pCareerTextsSenderList);
  Make(m_pCareerTextsTargetList);
  Make(m_pCareerTextsVariantList);
  Make(m_pCareerTransferWindowList);
  Make(m_pCareerCfgValues);
  Make(m_pTeamInterestContractsThresholds);
  Make(m_pGlobals);
  Make(m_pCutSceneQueryConditionList);
  Make(m_pXPConditionActionList);
  Make(m_pConditionActionContextList);
  Make(m_pOverprintConfigurationListGroup);
  Make(m_pUnlockableItemList);
  Make(m_pAchievementsMng);
  Make(m_pCareerNewsConditionsMng);
  Make(m_pStaticValues);
  Make(m_pDefaultOptions);
  Make(m_pPositionPoints);
  Make(m_pRaceWeathers);
  Make(m_pOnlineConfig);
}

// Joins the folder and the file name in m_Path and returns a pointer into it. The next call
// overwrites that text, so use the result before asking for another path and do not hold two at
// once. No separator is added: with the folder "Data\DB\" the name "DB_Teams.xml" gives
// "Data\DB\DB_Teams.xml", so the folder must end with its backslash.
const char* DataBaseMng::PathOf(const char* fileName) {
  m_Path = m_Folder;
  m_Path.Append(fileName);
  return m_Path.c_str();
}

// A file that was not read: when it is there (as text or as its binary image) it is damaged, which
// is reported and counted; a missing one is only noted.
bool DataBaseMng::NoteUnreadFile(const char* path) {
  // False means that the file is absent and nothing was counted; the caller then writes its own
  // note. True means that the error is already logged, so the caller stays silent.
  if (!DocumentFileExists(path)) return false;
  DatabaseLog().Error("\"%s\" is damaged: the file is there but does not read back as a document", path);
  // The old count is compared before it goes up, so the path is recorded for the first damaged
  // file alone. After three damaged files the count is 3 and the path is still that of the first.
  if (m_iDamagedFiles++ == 0) m_FirstDamagedFile = path;
  return true;
}

// Reads one file of the database folder into a table as a package of the default content. The same
// table may be passed again with another file, as LoadTables does for the unlockable items and the
// button lists.
template <class Table>
void DataBaseMng::LoadTable(Table* table, const char* fileName) {
  if (table == nullptr) return;
  // A missing table file leaves the table empty; loading goes on with the next one.
  if (!table->LoadPackage(PathOf(fileName), DefaultContentId(), nullptr) && !NoteUnreadFile(m_Path.c_str())) {
    // Reached only for a file that is absent, since NoteUnreadFile returns true for a damaged one.
    // m_Path still holds the name that PathOf built for this load.
    DatabaseLog().Info("%s: not read", m_Path.c_str());
  }
}

// For files that describe one object and not a list of records. The name is relative to the
// database folder; LoadObjectAt takes a complete path.
template <class Object>
bool DataBaseMng::LoadObject(Object* object, const char* fileName) {
  return LoadObjectAt(object, PathOf(fileName));
}

// Uses the path as given, without the database folder. On false the object has not been touched,
// so it keeps the values it was constructed with.
template <class Object>
bool DataBaseMng::LoadObjectAt(Object* object, const char* path) {
  if (object == nullptr) return false;
  CZL_XmlElement* root = nullptr;
  CZL_XmlDoc* document = OpenXmlDocument(path, &root);
  if (document == nullptr) {
    // When the call comes from LoadObject, the path points into m_Path, so nothing in this
    // function may call PathOf before the last use of the path.
    if (!NoteUnreadFile(path)) DatabaseLog().Info("%s: not read, the defaults stay", path);
    return false;
  }
  // The root element belongs to the open document, so Read must be done with it before the
  // document is closed on the next line.
  object->Read(root);
  CloseXmlDocument(document);
  return true;
}

// LoadTables does not read this file, so a full database needs this call as well as Load.
void DataBaseMng::LoadDataContents() { LoadTable(m_pDataContentList, "DB_DataContents.xml"); }

// This and the similar wrappers below drop the result of LoadObject. A file that fails shows up in
// the log and, when damaged, in the damage count, but the caller is not told.
void DataBaseMng::LoadGlobals(Globals* object, const char* fileName) { LoadObject(object, fileName); }
void DataBaseMng::LoadStaticValues(StaticValues* object, const char* fileName) { LoadObject(object, fileName); }
void DataBaseMng::LoadDefaultOptions(DefaultRaceOptionsContextList* object, const char* fileName) {
  LoadObject(object, fileName);
}
void DataBaseMng::LoadPositionPoints(PositionPoints* object, const char* fileName) { LoadObject(object, fileName); }

void DataBaseMng::LoadCareerCfgValues(CareerCfgValues* object, const char* fileName) { LoadObject(object, fileName); }
void DataBaseMng::LoadTeamInterestContractsThresholds(TeamInterestContractsThresholds* object, const char* fileName) {
  LoadObject(object, fileName);
}

void DataBaseMng::LoadMyRQDefaults(MyRQDefaults* object, const char* fileName) { LoadObject(object, fileName); }

// The last group of tables that LoadTables reads, from the Career subfolder. The subfolder is part
// of each name, because PathOf only puts the database folder in front. Each line stands alone: a
// missing file leaves its own table empty and the next is still read.
void DataBaseMng::LoadCareerTables() {
  LoadTable(m_pCareerChampionshipPositionRewardList, "Career\\DB_CareerChampionshipPositionRewards.xml");
  LoadTable(m_pCareerGenericFeedsCountLevelList, "Career\\DB_CareerGenericFeedsCountLevels.xml");
  LoadTable(m_pCareerMagazineCoversList, "Career\\DB_CareerMagazineCovers.xml");
  LoadTable(m_pCareerPilotMagazineCoversList, "Career\\DB_CareerPilotMagazineCovers.xml");
  LoadTable(m_pCareerPilotPerformanceLevelList, "Career\\DB_CareerPilotPerformanceLevels.xml");
  LoadTable(m_pCareerWeekendPositionRewardList, "Career\\DB_CareerWeekendPositionRewards.xml");
  LoadTable(m_pCareerSeasonList, "Career\\DB_CareerSeasons.xml");
  LoadTable(m_pCareerSocialGenericFanList, "Career\\DB_CareerSocialGenericFans.xml");
  LoadTable(m_pCareerSpOpponentRewardList, "Career\\DB_CareerSpOpponentRewards.xml");
  LoadTable(m_pCareerTeamInterestLevelList, "Career\\DB_CareerTeamInterestLevels.xml");
  LoadTable(m_pCareerTeamLevelList, "Career\\DB_CareerTeamLevels.xml");
  LoadTable(m_pCareerTeamList, "Career\\DB_CareerTeams.xml");
  LoadTable(m_pCareerTeamManagerList, "Career\\DB_CareerTeamManagers.xml");
  LoadTable(m_pCareerTeamRewardList, "Career\\DB_CareerTeamRewards.xml");
  LoadTable(m_pCareerTextsContextsList, "Career\\DB_CareerTextsContexts.xml");
  LoadTable(m_pCareerTextsFilterEvaluatorList, "Career\\DB_CareerTextsFilterEvaluators.xml");
  LoadTable(m_pCareerTextsNewsList, "Career\\DB_CareerTextsNews.xml");
  LoadTable(m_pCareerTextsParameterList, "Career\\DB_CareerTextsParameters.xml");
  LoadTable(m_pCareerTextsSenderList, "Career\\DB_CareerTextsSenders.xml");
  LoadTable(m_pCareerTextsTargetList, "Career\\DB_CareerTextsTargets.xml");
  LoadTable(m_pCareerTextsVariantList, "Career\\DB_CareerTextsVariants.xml");
  LoadTable(m_pCareerTransferWindowList, "Career\\DB_CareerTransferWindows.xml");
  // These last two are single objects, so without their files they keep their constructed values,
  // where a table would be empty.
  LoadCareerCfgValues(m_pCareerCfgValues, "Career\\DB_CareerCfgValues.xml");
  LoadTeamInterestContractsThresholds(m_pTeamInterestContractsThresholds,
                                      "Career\\DB_CareerTeamInterestContractsThresholds.xml");
}

// Expects CreateTables and the folder to be in place. It returns nothing and does not stop at a
// file that fails, so ask FirstDamagedFile afterwards whether a damaged file was met.
void DataBaseMng::LoadTables() {
  LoadTable(m_pAiDifficultyList, "DB_AiDifficulties.xml");
  LoadTable(m_pAudioKitList, "DB_AudioKits.xml");
  LoadTable(m_pAutoBrakesPresetList, "DB_AutoBrakesPresets.xml");
  LoadTable(m_pBikeDamagePresetList, "DB_BikeDamagePresets.xml");
  LoadTable(m_pCategoryList, "DB_Categories.xml");
  LoadTable(m_pChampionshipList, "DB_Championships.xml");
  LoadTable(m_pCutSceneQueryConditionList, "DB_CutSceneQueryCondition.xml");
  LoadTable(m_pDisciplinaryFlagsIdList, "DB_DisciplinaryFlagsIds.xml");
  LoadTable(m_pGameModeCategoryRosterList, "DB_GameModeCategoryRosters.xml");
  LoadTable(m_pGameModeList, "DB_GameModes.xml");
  LoadTable(m_pIdealSettingsList, "DB_IdealSettings.xml");
  LoadTable(m_pIdealTrackTimesList, "DB_IdealTracksTimes.xml");
  LoadTable(m_pIdealTrajectoryPresetList, "DB_IdealTrajectoryPresets.xml");
  LoadTable(m_pLoadingContextList, "DB_LoadingContext.xml");
  LoadTable(m_pNationList, "DB_Nations.xml");
  LoadTable(m_pOptionWeekendSessionSetList, "DB_OptionWeekendSessionSets.xml");
  LoadTable(m_pPilotList, "DB_Pilots.xml");
  LoadTable(m_pPlayerTitleToReputationList, "DB_PlayerTitleToReputations.xml");
  LoadTable(m_pRiderOptionsPresetList, "DB_RiderOptionsPresets.xml");
  LoadTable(m_pRosterForRaceMembersByCategoryList, "DB_RosterForRaceMembersByCategory.xml");
  LoadTable(m_pSprintSeasonDivisionList, "DB_SprintSeasonDivisions.xml");
  LoadTable(m_pRosterList, "DB_Rosters.xml");
  LoadTable(m_pSimulationLevelList, "DB_SimulationLevels.xml");
  LoadTable(m_pTeamList, "DB_Teams.xml");
  LoadTable(m_pTechMeetingConclusionList, "DB_TechMeetingConclusions.xml");
  LoadTable(m_pTechMeetingConversationList, "DB_TechMeetingConversations.xml");
  LoadTable(m_pTechMeetingEntryPointList, "DB_TechMeetingEntryPoints.xml");
  LoadTable(m_pTechnicalProblemPresetList, "DB_TechnicalProblemPresets.xml");
  LoadTable(m_pTrackList, "DB_Tracks.xml");
  LoadTable(m_pVehicleList, "DB_Vehicles.xml");
  LoadTable(m_pVehiclesConstructorList, "DB_VehiclesConstructors.xml");
  LoadTable(m_pVehicleSettingPropertyList, "DB_VehicleSettingProperties.xml");
  LoadTable(m_pVoiceOverList, "DB_VoiceOver.xml");
  LoadTable(m_pVoiceOverCategoryCodeList, "DB_VoiceOverCategoryCodes.xml");
  LoadTable(m_pVoiceOverInstanceCounterList, "DB_VoiceOverInstancesCounters.xml");
  LoadTable(m_pVoiceOverNameResolverList, "DB_VoiceOverNameResolvers.xml");
  LoadTable(m_pVoiceOverSessionCodeList, "DB_VoiceOverWeekendSessionCodes.xml");
  LoadTable(m_pVoiceOverSequenceList, "DB_VoiceOverSequences.xml");
  LoadTable(m_pVoiceOverTrackCodeList, "DB_VoiceOverTrackCodes.xml");
  LoadTable(m_pVoiceOverWeatherCodeList, "DB_VoiceOverWeatherCodes.xml");
  LoadTable(m_pWeatherConditionList, "DB_WeatherConditions.xml");
  LoadTable(m_pWeekendList, "DB_Weekends.xml");
  LoadTable(m_pWeekendSessionList, "DB_WeekendSessions.xml");
  LoadTable(m_pWeekendSessionsSequenceList, "DB_WeekendSessionsSequences.xml");
  LoadTable(m_pWeekendSessionsCalendarList, "DB_WeekendSessionsCalendars.xml");
  LoadTable(m_pTimePeriodList, "DB_TimePeriod.xml");
  LoadTable(m_pWindDirectionList, "DB_WindDirection.xml");
  LoadTable(m_pRealEventList, "DB_RealEvents.xml");
  LoadStaticValues(m_pStaticValues, "DB_StaticValues.xml");
  // The race member limit and the loading tips served by the lookups come from this object. If the
  // file cannot be read, the object keeps its defaults and the lookups still answer from them.
  LoadGlobals(m_pGlobals, "DB_Globals.xml");
  LoadDefaultOptions(m_pDefaultOptions, "DB_DefaultOptions.xml");
  LoadPositionPoints(m_pPositionPoints, "DB_PositionPoints.xml");
  // The race weathers are a file of the race folder, not of the database.
  LoadObjectAt(m_pRaceWeathers, "Data/Race/Weathers.xml");
  LoadTable(m_pGameEntityPilotList, "DB_GameEntityPilots.xml");
  LoadTable(m_pGameEntityTrackList, "DB_GameEntityTracks.xml");
  LoadTable(m_pGameEntityTeamList, "DB_GameEntityTeams.xml");
  LoadTable(m_pGameEntityVehicleList, "DB_GameEntityVehicles.xml");
  LoadTable(m_pXPLevelList, "MyZE\\DB_XPLevels.xml");
  LoadMyRQDefaults(m_pMyRQDefaults, "MyZE\\DB_MyRQDefaults.xml");
  LoadTable(m_pXPConditionActionList, "MyZE\\DB_XPConditionActions.xml");
  LoadTable(m_pConditionActionContextList, "MyZE\\DB_XPConditionActionContexts.xml");
  // Five files share one table, so a search in m_pUnlockableItemList covers helmets, pictures,
  // videos, teams and pilots alike. When one file is missing, the loop still reads the others.
  for (const char* file : {"MyZE\\DB_UnlockableHelmets.xml", "MyZE\\DB_UnlockablePictures.xml",
                           "MyZE\\DB_UnlockableVideos.xml", "MyZE\\DB_UnlockableTeams.xml",
                           "MyZE\\DB_UnlockablePilots.xml"}) {
    LoadTable(m_pUnlockableItemList, file);
  }
  LoadTable(m_pUnlockableTypeList, "MyZE\\DB_UnlockableTypes.xml");
  LoadTable(m_pHelmetList, "MyZE\\DB_Helmets.xml");
  LoadTable(m_pPictureList, "MyZE\\DB_Pictures.xml");
  LoadTable(m_pVideoList, "MyZE\\DB_Videos.xml");
  LoadTable(m_pRiderPortraitList, "MyZE\\DB_Portraits.xml");
  LoadTable(m_pRiderFontList, "MyZE\\DB_Fonts.xml");
  LoadTable(m_pColorList, "MyZE\\DB_Colors.xml");
  LoadTable(m_pRidingStyleList, "MyZE\\DB_RidingStyles.xml");
  LoadTable(m_pPersonalManagerList, "MyZE\\DB_PersonalManagers.xml");
  LoadTable(m_pOLLobbyModeList, "DB_OLLobbyModes.xml");
  LoadTable(m_pOLMatchParamsConfigList, "DB_OLMatchParamsConfig.xml");
  LoadTable(m_pOLMatchParamsConfigOptionTypeList, "DB_OLMatchParamsConfigOptionTypes.xml");
  LoadTable(m_pOLStageSelectionPolicyList, "DB_OLStageSelectionPolicies.xml");
  LoadTable(m_pOLLeaderboardBindingList, "DB_OLLeaderboardBindings.xml");
  // The platform's button lists replace the common ones of the same key, in place.
  LoadTable(m_pButtonListGroup, "DB_ButtonLists.xml");
  // Must stay after the common file. For a key that both files hold, the list read last is the one
  // that remains, so the reverse order would bring the common list back over the platform's.
  LoadTable(m_pButtonListGroup, "DB_ButtonListsPlatform.xml");
  LoadTable(m_pOverprintConfigurationListGroup, "DB_OverprintConfigurationList.xml");
  LoadCareerTables();
  // The path is written out in full because this load does not pass through PathOf; a different
  // database folder does not move it. The manager is used without a null test, so CreateTables
  // must have run.
  m_pCareerNewsConditionsMng->LoadFile("Data\\DB\\Career\\DB_CareerTextNewsQueryConditions.xml");
}

// Runs apart from the table loading: Load reads neither the online configuration nor the
// achievements, so a start-up that needs them must call this too. The achievements manager has to
// exist by then, which CreateTables takes care of.
void DataBaseMng::InitServices() {
  LoadOnlineConfig();
  LoadAchievements();
  // Identifiers are saved as their 64-bit value; records of the save base serialise themselves.
  if (SaveSystem::SerializerRegistry* registry = SaveSystem::SaveSystemLayer::GetInstance()->GetSerializerRegistry()) {
    // Without a registry these four registrations are skipped, but the configuration and the
    // achievements above have been loaded by then. A further type that needs its own serialiser is
    // added to this group.
    ObjectIdSerializer::Register(*registry);
    SaveSystem::Serializable::RegisterSerializer(*registry);
    GameData::PhantomDataSlots::RegisterSerializer(*registry);
    GameData::XPEarned::RegisterSerializer(*registry);
  }
}

// No path is passed, so the configuration object decides itself where it reads from and m_Folder
// plays no part at this point.
void DataBaseMng::LoadOnlineConfig() {
  if (m_pOnlineConfig != nullptr) m_pOnlineConfig->Load();
}

// Another complete path, independent of m_Folder, as for the career news conditions.
void DataBaseMng::LoadAchievements() { m_pAchievementsMng->LoadFile("Data\\DB\\DB_Achievements.xml"); }

// Null before CreateDataBase and again from the moment DestroyDataBase begins, so callers test the
// result or make sure that the database exists.
DataBaseMng* GetDataBase() { return g_pDataBase; }

// The old database goes before the new one is allocated, so pointers into it are dead after this
// call whatever the outcome. If the allocation fails, the result is null and there is no database
// at all. On success the tables exist but are empty, and the caller goes on with LoadDataContents
// and Load.
DataBaseMng* CreateDataBase(const char* folder) {
  DestroyDataBase();
  DataBaseMng* database = MemNew<DataBaseMng>();
  if (database == nullptr) {
    DatabaseLog().Error("out of memory for the game database");
    return nullptr;
  }
  // Published before the tables are made, so a table's constructor can already reach the database
  // through GetDataBase. The tables that come later in CreateTables are not there yet at that
  // point.
  g_pDataBase = database;
  database->CreateTables();
  // Setting the folder last is early enough, because CreateTables reads no files; it must be set
  // before the first load.
  database->SetFolder(folder);
  return database;
}

// Does nothing when there is no database, so it may be called twice, and CreateDataBase can call
// it without a test.
void DestroyDataBase() {
  if (g_pDataBase == nullptr) return;
  DataBaseMng* database = g_pDataBase;
  // Cleared before the delete, so code that runs during the destruction gets null from GetDataBase
  // and not a half-destroyed database.
  g_pDataBase = nullptr;
  MemDelete(database);
}

// Passes the pair straight to ContentHandlers and does not look at g_pDataBase.
void RegisterNamedObject(const CObjectId& name, IDataContentList* object) { ContentHandlers::Register(name, object); }

void LoadDataContents() {
  if (g_pDataBase != nullptr) g_pDataBase->LoadDataContents();
}

// Without a database this returns with no message, as LoadDataContents and InitServices do, so a
// missing CreateDataBase shows up only later, as lookups that find nothing.
void Load() {
  if (g_pDataBase != nullptr) g_pDataBase->LoadTables();
}

// The count is tested first, so the result is null and not an empty path when nothing was damaged.
// Missing files are not counted: if two files are absent and none is damaged, the result is still
// null, so null does not prove that the set of files was complete.
const char* FirstDamagedFile() {
  return g_pDataBase != nullptr && g_pDataBase->GetDamagedFileCount() > 0 ? g_pDataBase->GetFirstDamagedFile() : nullptr;
}

// Call this after CreateDataBase; the member function does the work on the tables made there.
void InitServices() {
  if (g_pDataBase != nullptr) g_pDataBase->InitServices();
}

}  // namespace DB
