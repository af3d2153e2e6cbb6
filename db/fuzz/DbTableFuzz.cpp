// libFuzzer target of the database tables: any bytes, taken as XML text or as a binary image, are
// read into every table (the root's children as records, and the root's first child as a named
// element) under two packages, then looked up and one package dropped; the cross-table questions
// are asked on what is left. Nothing may crash, hang or
// read out of bounds, whatever the records hold.
#include <cstddef>
#include <cstdint>

#include "db/DataBaseMng.h"
#include "db/CareerTables.h"
#include "db/CrossLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/KitRecords.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "db/ProfileTables.h"
#include "db/records/CareerNews.h"
#include "db/records/MyRQDefaults.h"
#include "db/Tables.h"
#include "db/fuzz/DbFuzzDocument.h"

namespace {

// The cross-table questions over what loaded, asked with the keys and numbers the records hold.
void DbFuzzCrossLookups(DB::DataBaseMng& database) {
  // Zero, one, minus one and both ends of the signed 32-bit range. The lowest value is written as
  // -2147483647 - 1 because 2147483648 does not fit an int, so negating that literal would not
  // give an int.
  const KIV::int32 positions[] = {0, 1, -1, 2147483647, -2147483647 - 1};
  // One array serves the roster loop and the season loop and is not cleared between calls here, so
  // a callee that wants it empty has to clear it itself.
  KIV::CGrowableArray<CObjectId> keys;
  for (int i = 0; i < database.m_pGameModeCategoryRosterList->CountRecords(); ++i) {
    const DB::GameModeCategoryRoster* record = database.m_pGameModeCategoryRosterList->GetAt(static_cast<KIV::uint32>(i));
    // The mode and category come from the record itself, so these lookups can find a match instead
    // of only taking the path for an unknown key.
    DB::FindRosterOfGameModeCategory(record->m_GameMode, record->m_Category);
    CollectTopPerformanceRiders(record->m_GameMode, record->m_Category, &keys);
    DB::GetCategoriesOfGameMode(record->m_GameMode, keys);
    DB::FindDefaultModeCategoryRoster(record->m_Category);
    // The hash serves as the number, which makes the value asked for follow the input.
    DB::FindCategoryByNumber(record->m_Category.GetHash());
  }
  for (int i = 0; i < database.m_pCareerTeamList->CountRecords(); ++i) {
    const CObjectId& team = database.m_pCareerTeamList->GetAt(static_cast<KIV::uint32>(i))->m_Team;
    // Every team is crossed with every reward record: 10 teams and 20 rewards make 200 passes and,
    // with five positions each, 1000 reward lookups. Anything slow added in here is multiplied the
    // same way.
    for (int j = 0; j < database.m_pCareerTeamRewardList->CountRecords(); ++j) {
      const CObjectId& category = database.m_pCareerTeamRewardList->GetAt(static_cast<KIV::uint32>(j))->m_Category;
      // The flag alternates with the record index, false for 0 and 2, true for 1 and 3, so both
      // values are asked once there are two reward records.
      for (KIV::int32 position : positions) DB::GetCareerTeamReward(category, team, (j & 1) != 0, position);
      // The same team fills both team arguments, so the two sides cannot differ in this call.
      DB::GetCareerSpOpponentReward(category, team, team, true);
    }
    // The cast turns the negative positions into large unsigned ones: -1 arrives as 4294967295 and
    // the lowest value as 2147483648.
    for (KIV::int32 position : positions) GetCareerTeamRequestedPoints(team, static_cast<KIV::uint32>(position));
    DB::GetTeamGameEntity(team);
  }
  for (int i = 0; i < database.m_pXPLevelList->CountRecords(); ++i) {
    const DB::XPLevel* level = database.m_pXPLevelList->GetAt(static_cast<KIV::uint32>(i));
    // A negative m_XP in the record wraps to a large unsigned number here, for example -5 to
    // 4294967291.
    DB::GetXPLevelForPoints(static_cast<KIV::uint32>(level->m_XP));
    DB::GetXPThresholdForLevel(level->m_Level);
  }
  for (int i = 0; i < database.m_pCareerSeasonList->CountRecords(); ++i) {
    const CObjectId& season = database.m_pCareerSeasonList->GetAt(static_cast<KIV::uint32>(i))->m_Key;
    DB::CollectCareerSeasonEvents(keys, season);
    // The event count is passed as the position. Counting from zero, a season with 3 events has
    // positions 0 to 2, so 3 asks for the one just past the end.
    DB::GetCareerSeasonItemId(season, static_cast<KIV::uint32>(DB::GetCareerSeasonEventCount(season)));
  }
  for (int i = 0; i < database.m_pGameEntityVehicleList->CountRecords(); ++i) {
    const CObjectId& vehicle = database.m_pGameEntityVehicleList->GetAt(static_cast<KIV::uint32>(i))->m_Key;
    DB::GetVehicleGameEntity(vehicle);
    DB::GetVehiclePhysicsProperties(vehicle);
  }
  for (int i = 0; i < database.m_pAiDifficultyList->CountRecords(); ++i) {
    DB::FindAiDifficultySettings(database.m_pAiDifficultyList->GetAt(static_cast<KIV::uint32>(i))->m_Value);
  }
  for (KIV::int32 position : positions) DB::FindPlayerTitleForReputation(static_cast<KIV::uint32>(position));
}

// Runs one input through a database that lives only for this call: create, load, look up, drop a
// package, ask the cross-table questions, destroy. The root stays the caller's and has to outlive
// the call.
void DbFuzzTables(CZL_XmlElement* root) {
  DB::DataBaseMng* created = DB::CreateDataBase("Data\\DB\\");
  if (created == nullptr) return;
  DB::DataBaseMng& database = *created;
  // The shared base type lets one loop drive tables with different record types. A table gets the
  // load, lookup and removal steps below only if it is listed here.
  DB::ContentListBase* tables[] = {
      database.m_pDataContentList,     database.m_pAiDifficultyList,     database.m_pAudioKitList,
      database.m_pAutoBrakesPresetList, database.m_pBikeDamagePresetList, database.m_pCategoryList,
      database.m_pChampionshipList,    database.m_pIdealSettingsList,    database.m_pPilotList,
      database.m_pRosterList,          database.m_pGameEntityPilotList,  database.m_pGameEntityTrackList,
      database.m_pGameEntityTeamList,  database.m_pGameEntityVehicleList, database.m_pButtonListGroup,
      database.m_pGameModeCategoryRosterList, database.m_pGameModeList, database.m_pIdealTrackTimesList,
      database.m_pIdealTrajectoryPresetList, database.m_pNationList, database.m_pOptionWeekendSessionSetList,
      database.m_pPlayerTitleToReputationList, database.m_pRiderOptionsPresetList,
      database.m_pRosterForRaceMembersByCategoryList, database.m_pSprintSeasonDivisionList,
      database.m_pSimulationLevelList, database.m_pTeamList, database.m_pTechMeetingEntryPointList,
      database.m_pTechnicalProblemPresetList, database.m_pTrackList, database.m_pVehicleList,
      database.m_pVehiclesConstructorList, database.m_pVehicleSettingPropertyList, database.m_pWeatherConditionList,
      database.m_pWeekendList, database.m_pWeekendSessionList, database.m_pWeekendSessionsSequenceList,
      database.m_pWeekendSessionsCalendarList, database.m_pTimePeriodList, database.m_pWindDirectionList, database.m_pRealEventList,
      database.m_pUnlockableTypeList, database.m_pOLLobbyModeList, database.m_pOLMatchParamsConfigOptionTypeList,
      database.m_pOLStageSelectionPolicyList, database.m_pOLLeaderboardBindingList, database.m_pOLMatchParamsConfigList,
      database.m_pCareerChampionshipPositionRewardList, database.m_pCareerGenericFeedsCountLevelList,
      database.m_pCareerMagazineCoversList, database.m_pCareerPilotMagazineCoversList,
      database.m_pCareerPilotPerformanceLevelList, database.m_pCareerSeasonList, database.m_pCareerSocialGenericFanList,
      database.m_pCareerSpOpponentRewardList, database.m_pCareerTeamInterestLevelList, database.m_pCareerTeamLevelList,
      database.m_pCareerTeamList, database.m_pCareerTeamManagerList, database.m_pCareerTeamRewardList,
      database.m_pCareerTextsContextsList, database.m_pCareerTextsFilterEvaluatorList,
      database.m_pCareerTextsParameterList, database.m_pCareerTextsSenderList, database.m_pCareerTextsTargetList,
      database.m_pCareerTextsVariantList, database.m_pCareerTransferWindowList, database.m_pColorList,
      database.m_pHelmetList, database.m_pPersonalManagerList, database.m_pPictureList, database.m_pRiderFontList,
      database.m_pRiderPortraitList, database.m_pRidingStyleList, database.m_pVideoList, database.m_pXPLevelList,
      database.m_pVoiceOverList, database.m_pVoiceOverCategoryCodeList, database.m_pVoiceOverSessionCodeList,
      database.m_pVoiceOverTrackCodeList, database.m_pVoiceOverWeatherCodeList, database.m_pVoiceOverInstanceCounterList,
      database.m_pVoiceOverNameResolverList, database.m_pVoiceOverSequenceList, database.m_pLoadingContextList,
      database.m_pTechMeetingConversationList, database.m_pTechMeetingConclusionList, database.m_pCareerTextsNewsList};
  // Two package names are needed so that removing the second leaves the records of the first for
  // the later steps.
  const CObjectId first("DEFAULT_CONTENT");
  const CObjectId second("DLC_FUZZ");
  // Null when the root has no children. The second package is then not loaded, and the removal
  // below runs for a package that this table was not given.
  CZL_XmlElement* nested = root->GetFirstChild();
  for (DB::ContentListBase* table : tables) {
    table->LoadElement(root, first);
    if (nested != nullptr) table->LoadElement(nested, second);
    const int count = table->CountRecords();
    // The bound is inclusive on purpose: with 3 records the indices are 0, 1, 2 and 3, and the
    // last asks for a record past the end, which the null test then skips.
    for (int i = 0; i <= count; ++i) {
      if (void* record = table->GetRecordPtrAt(static_cast<KIV::uint32>(i))) {
        // keyOf takes the untyped record and gives its key, so each record is searched for by its
        // own key. The result is not compared, because with repeated keys the search may stop at
        // another record.
        table->FindRecordPtr(table->GetFormat().keyOf(record));
      }
    }
    // This comes after the walk because that walk should see both packages. No record pointer is
    // kept beyond this point, so the removal leaves none dangling in this function.
    table->RemovePackage(second);
  }
  // This table is not in the array above, so it gets one load under the first package and no
  // lookup or removal.
  database.m_pDisciplinaryFlagsIdList->LoadElement(root, first);
  // These objects take the root directly, without a package name. They are filled before the
  // cross-table questions so that those run with the values in place.
  database.m_pGlobals->Read(root);
  database.m_pStaticValues->Read(root);
  database.m_pDefaultOptions->Read(root);
  database.m_pPositionPoints->Read(root);
  database.m_pCareerCfgValues->Read(root);
  database.m_pMyRQDefaults->Read(root);
  database.m_pTeamInterestContractsThresholds->Read(root);
  database.m_pRaceWeathers->Read(root);
  // The limit follows the package count: one package gives indices 0 to 7, none gives no pass at
  // all. Indices without a roster are skipped by the null test.
  for (KIV::uint32 i = 0; i < database.m_pRosterList->GetPackages().Count() * 8u; ++i) {
    // The roster's own count is one past its last member. For an empty roster this asks for index
    // 0.
    if (DB::IRoster* roster = database.m_pRosterList->GetAt(i)) roster->GetAt(roster->GetCount());
  }
  DbFuzzCrossLookups(database);
  // Has to come last, since the reference and every table pointer above belong to this database.
  // The next input then starts with a new one.
  DB::DestroyDataBase();
}

}  // namespace

// libFuzzer calls this again and again in one process, so whatever an input opens has to be
// released before returning, or it piles up across runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlDoc* doc = DbFuzzDocument(data, size);
  // Null leaves nothing to close. Past this test the document has a root, which DbFuzzTables
  // relies on when it asks for the first child.
  if (doc == nullptr) return 0;
  DbFuzzTables(doc->GetRoot());
  // Closing waits until the tables are done because the root they read from is part of the
  // document.
  CZL_XmlMng::GetInstance()->Close(doc);
  return 0;
}
