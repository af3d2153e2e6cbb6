/*
 * Reads the career tables of the database by key, by index or as a whole, and keeps no state of
 * its own but an empty id. The macros generate the plain lookups by passing a DataBaseMng member
 * to the shared helpers, and the functions after them read a single field or work out a value from
 * the records. A record that is not found is a null pointer here, and the functions that read a
 * field of it answer with 0, false or the empty id instead.
 */
#include "db/CareerLookups.h"

#include "db/CareerTables.h"
#include "db/DBLookups.h"
#include "db/LookupSupport.h"
#include "db/records/CareerNews.h"

namespace DB {

using namespace lookup;

namespace {

// Functions returning an id by reference need an object that outlives the call, and this shared
// static serves them when there is no record. A caller cannot tell it from an empty id stored in a
// record.
const CObjectId& CareerNullId() {
  static const CObjectId id;
  return id;
}

// The member pointer picks the table, so championships and weekends share one path. An unknown
// category, an empty reward list or a position with no item gives 0, the same as an item whose
// reward is 0.
KIV::int32 PositionReward(CareerPositionRewardList* DataBaseMng::*member, const CObjectId& categoryKey,
                          KIV::int32 position) {
  const CareerPositionReward* reward = Find(member, categoryKey);
  if (reward == nullptr || reward->m_CareerPositionToRewardItems.m_Entries.Count() == 0) return 0;
  const CareerPositionToRewardItem* item = FindEntryFromPosition(
      reward->m_CareerPositionToRewardItems.m_Entries, position,
      [](const CareerPositionToRewardItem& entry) { return entry.m_Position; });
  return item != nullptr ? item->m_Reward : 0;
}

}  // namespace

// The member is passed beside the name because the two do not always match: CareerTextsContext
// lives in m_pCareerTextsContextsList. Name must be the record type itself, as it is also the
// return type.
#define DB_CAREER_FIND(Name, Member) \
  const Name* Find##Name(const CObjectId& key) { return Find(&DataBaseMng::Member, key); }
#define DB_CAREER_AT_COUNT(Name, Member)                                                         \
  const Name* Get##Name##At(KIV::uint32 index) { return At(&DataBaseMng::Member, index); } \
  int Get##Name##Count() { return Count(&DataBaseMng::Member); }

DB_CAREER_FIND(CareerPilotPerformanceLevel, m_pCareerPilotPerformanceLevelList)
DB_CAREER_AT_COUNT(CareerPilotPerformanceLevel, m_pCareerPilotPerformanceLevelList)
DB_CAREER_FIND(CareerSeason, m_pCareerSeasonList)
DB_CAREER_AT_COUNT(CareerSeason, m_pCareerSeasonList)
DB_CAREER_FIND(CareerSocialGenericFan, m_pCareerSocialGenericFanList)
DB_CAREER_AT_COUNT(CareerSocialGenericFan, m_pCareerSocialGenericFanList)
DB_CAREER_FIND(CareerTeam, m_pCareerTeamList)
DB_CAREER_AT_COUNT(CareerTeam, m_pCareerTeamList)
DB_CAREER_FIND(CareerTeamLevel, m_pCareerTeamLevelList)
DB_CAREER_AT_COUNT(CareerTeamLevel, m_pCareerTeamLevelList)
DB_CAREER_FIND(CareerTextsContext, m_pCareerTextsContextsList)
DB_CAREER_AT_COUNT(CareerTextsContext, m_pCareerTextsContextsList)
DB_CAREER_FIND(CareerTextsFilterEvaluator, m_pCareerTextsFilterEvaluatorList)
DB_CAREER_AT_COUNT(CareerTextsFilterEvaluator, m_pCareerTextsFilterEvaluatorList)
DB_CAREER_FIND(CareerTextsParameter, m_pCareerTextsParameterList)
DB_CAREER_AT_COUNT(CareerTextsParameter, m_pCareerTextsParameterList)
DB_CAREER_FIND(CareerTeamInterestLevel, m_pCareerTeamInterestLevelList)
DB_CAREER_AT_COUNT(CareerTeamInterestLevel, m_pCareerTeamInterestLevelList)
DB_CAREER_FIND(CareerTeamManager, m_pCareerTeamManagerList)
DB_CAREER_FIND(CareerTextsSender, m_pCareerTextsSenderList)
DB_CAREER_FIND(CareerTextsVariant, m_pCareerTextsVariantList)
DB_CAREER_FIND(CareerTransferWindow, m_pCareerTransferWindowList)

#undef DB_CAREER_FIND
#undef DB_CAREER_AT_COUNT

int GetCareerTeamInterestLevelIndex(const CObjectId& key) {
  return IndexOf(&DataBaseMng::m_pCareerTeamInterestLevelList, key);
}
const CareerTextsNews* FindCareerTextsNews(const CObjectId& key) {
  const CareerTextsNewsList* news = TableOf(&DataBaseMng::m_pCareerTextsNewsList);
  return news != nullptr ? news->FindById(key) : nullptr;
}
const CareerTextsNews* GetCareerTextsNewsAt(KIV::uint32 index) { return At(&DataBaseMng::m_pCareerTextsNewsList, index); }
int GetCareerTextsNewsCount() { return Count(&DataBaseMng::m_pCareerTextsNewsList); }

const CareerMagazineCovers* FindCareerMagazineCover(const CObjectId& key) {
  return Find(&DataBaseMng::m_pCareerMagazineCoversList, key);
}
const CareerPilotMagazineCovers* FindCareerPilotMagazineCover(const CObjectId& riderKey) {
  return Find(&DataBaseMng::m_pCareerPilotMagazineCoversList, riderKey);
}

const CareerCfgValues* GetCareerCfgValues() { return TableOf(&DataBaseMng::m_pCareerCfgValues); }
const TeamInterestContractsThresholds* GetTeamInterestContractsThresholds() {
  return TableOf(&DataBaseMng::m_pTeamInterestContractsThresholds);
}
const CObjectId& GetTeamInterestContractsThresholdsId() {
  const TeamInterestContractsThresholds* thresholds = GetTeamInterestContractsThresholds();
  return thresholds != nullptr ? thresholds->m_FiringThreshold : CareerNullId();
}

KIV::int32 GetCareerGenericFeedsCount(KIV::uint32 value) {
  const CareerGenericFeedsCountLevelList* table = TableOf(&DataBaseMng::m_pCareerGenericFeedsCountLevelList);
  const int count = table != nullptr ? table->CountRecords() : 0;
  if (count == 0) return 0;
  const CareerGenericFeedsCountLevel* last = table->GetAt(static_cast<KIV::uint32>(count - 1));
  // The levels must be stored in ascending order. A value at or above the last level takes the
  // last count; otherwise the first level not below the value is used, so it rounds up. With
  // levels 10, 20 and 30, a value of 15 takes the count of 20, 5 that of 10, and 35 that of 30.
  if (static_cast<KIV::uint32>(last->m_ReputationLevel) <= value) return last->m_FeedsCount;
  for (int i = 0; i < count; ++i) {
    const CareerGenericFeedsCountLevel* level = table->GetAt(static_cast<KIV::uint32>(i));
    if (static_cast<KIV::uint32>(level->m_ReputationLevel) >= value) return level->m_FeedsCount;
  }
  // Not reached with a filled table: the last level is above the value here, so the loop stops
  // there at the latest.
  return 0;
}

KIV::int32 GetChampionshipPositionReward(const CObjectId& categoryKey, KIV::int32 position) {
  return PositionReward(&DataBaseMng::m_pCareerChampionshipPositionRewardList, categoryKey, position);
}
KIV::int32 GetWeekendPositionReward(const CObjectId& categoryKey, KIV::int32 position) {
  return PositionReward(&DataBaseMng::m_pCareerWeekendPositionRewardList, categoryKey, position);
}

const CObjectId& GetCareerSeasonIdAt(KIV::uint32 index) {
  const CareerSeason* season = GetCareerSeasonAt(index);
  return season != nullptr ? season->m_Key : CareerNullId();
}
const CObjectId& GetCareerTeamInterestLevelIdAt(KIV::uint32 index) {
  const CareerTeamInterestLevel* level = GetCareerTeamInterestLevelAt(index);
  return level != nullptr ? level->m_Key : CareerNullId();
}
bool IsFirstCareerSeason(const CObjectId& key) {
  const CareerSeason* first = GetCareerSeasonAt(0);
  // First means row 0 of the table. An empty table gives false whatever the key.
  return first != nullptr && first->m_Key == key;
}
const CObjectId& GetCareerTeamSecondId(const CObjectId& careerTeamKey) {
  const CareerTeam* team = FindCareerTeam(careerTeamKey);
  return team != nullptr ? team->m_TeamLevel : CareerNullId();
}

}  // namespace DB
