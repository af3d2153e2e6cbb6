/*
 * Gives the career tables their constructors, which hand the base ContentList a format made from a
 * record type, its reader function, an XML tag and, for some tables, a repeat rule. After
 * construction the shared code in ContentList does the loading, storing and searching, so the
 * choices here decide which elements become records and what happens to a repeated key. The macro
 * serves this list alone and is undefined after it.
 */
#include "db/CareerTables.h"

#include "db/RecordFormat.h"

namespace DB {

// Read##Record pastes the reader's name from the record type, so CareerTeam needs a
// ReadCareerTeam. __VA_OPT__ adds the comma only when a rule follows the tag; without one the call
// takes RecordFormat's own default.
#define DB_CAREER_TABLE(Table, Record, Tag, ...) \
  Table::Table() : ContentList(RecordFormat<Record, &Read##Record>(Tag __VA_OPT__(, ) __VA_ARGS__)) {}

DB_CAREER_TABLE(CareerTeamLevelList, CareerTeamLevel, u"CareerTeamLevel")
DB_CAREER_TABLE(CareerTeamList, CareerTeam, u"CareerTeam")
DB_CAREER_TABLE(CareerTeamManagerList, CareerTeamManager, u"CareerTeamManager")
DB_CAREER_TABLE(CareerSeasonList, CareerSeason, u"CareerSeason")
DB_CAREER_TABLE(CareerTransferWindowList, CareerTransferWindow, u"CareerTransferWindow")
DB_CAREER_TABLE(CareerTeamInterestLevelList, CareerTeamInterestLevel, u"CareerTeamInterestLevel")
DB_CAREER_TABLE(CareerPositionRewardList, CareerPositionReward, u"CareerPositionReward")
DB_CAREER_TABLE(CareerSpOpponentRewardList, CareerSpOpponentReward, u"CareerSpOpponentReward", RepeatRule::kAppend)
DB_CAREER_TABLE(CareerTeamRewardList, CareerTeamReward, u"CareerTeamReward", RepeatRule::kAppend)
DB_CAREER_TABLE(CareerPilotPerformanceLevelList, CareerPilotPerformanceLevel, u"CareerPilotPerformanceLevel")
DB_CAREER_TABLE(CareerGenericFeedsCountLevelList, CareerGenericFeedsCountLevel, u"CareerGenericFeedsCountLevel")
DB_CAREER_TABLE(CareerMagazineCoversList, CareerMagazineCovers, u"CareerMagazineCovers")
DB_CAREER_TABLE(CareerPilotMagazineCoversList, CareerPilotMagazineCovers, u"CareerPilotMagazineCovers")
DB_CAREER_TABLE(CareerSocialGenericFanList, CareerSocialGenericFan, u"CareerSocialGenericFan")
DB_CAREER_TABLE(CareerTextsContextsList, CareerTextsContext, u"CareerTextsContext", RepeatRule::kAppend)
DB_CAREER_TABLE(CareerTextsFilterEvaluatorList, CareerTextsFilterEvaluator, u"CareerTextsFilterEvaluator")
DB_CAREER_TABLE(CareerTextsParameterList, CareerTextsParameter, u"CareerTextsParameter", RepeatRule::kAppend)
DB_CAREER_TABLE(CareerTextsSenderList, CareerTextsSender, u"CareerTextsSender", RepeatRule::kAppend)
DB_CAREER_TABLE(CareerTextsTargetList, CareerTextsTarget, u"CareerTextsTarget", RepeatRule::kAppend)
DB_CAREER_TABLE(CareerTextsVariantList, CareerTextsVariant, u"CareerTextsVariant", RepeatRule::kAppend)

#undef DB_CAREER_TABLE

}  // namespace DB
