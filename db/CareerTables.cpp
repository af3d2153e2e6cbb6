#include "db/CareerTables.h"

namespace DB {

namespace {

template <class R>
const CObjectId& CareerLeadingKey(const R& record) {
  return record.m_Key;
}
template <class R>
const CObjectId& CareerColumnKey(const R& record) {
  return record.GetId();
}

// Keyed by "Key", or by another column that the record's GetId() answers.
template <class R, void (*Reader)(R&, CZL_XmlElement*)>
TableFormat CareerFormat(const char16_t* tag, RepeatRule repeat = RepeatRule::kReplace) {
  if constexpr (requires(const R& r) { r.GetId(); }) {
    return MakeTableFormat<R, R, Reader, &CareerColumnKey<R>>(tag, repeat);
  } else {
    return MakeTableFormat<R, R, Reader, &CareerLeadingKey<R>>(tag, repeat);
  }
}

}  // namespace

#define DB_CAREER_TABLE(Table, Record, Tag, ...) \
  Table::Table() : ContentList(CareerFormat<Record, &Read##Record>(Tag __VA_OPT__(, ) __VA_ARGS__)) {}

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
