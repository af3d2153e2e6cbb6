#pragma once
// The lookups of the career tables and of the two career configuration records. Absent records
// give null, counts and indices 0, keys the null identifier.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace DB {

struct CareerCfgValues;
struct CareerMagazineCovers;
struct CareerPilotMagazineCovers;
struct CareerPilotPerformanceLevel;
struct CareerSeason;
struct CareerSocialGenericFan;
struct CareerTeam;
struct CareerTeamInterestLevel;
struct CareerTeamLevel;
struct CareerTeamManager;
struct CareerTextsContext;
struct CareerTextsFilterEvaluator;
struct CareerTextsParameter;
struct CareerTextsSender;
class CareerTextsNews;
struct CareerTextsVariant;
struct CareerTransferWindow;
struct TeamInterestContractsThresholds;

const CareerPilotPerformanceLevel* FindCareerPilotPerformanceLevel(const CObjectId& riderKey);
const CareerPilotPerformanceLevel* GetCareerPilotPerformanceLevelAt(KIV::uint32 index);
int GetCareerPilotPerformanceLevelCount();
const CareerSeason* FindCareerSeason(const CObjectId& key);
const CareerSeason* GetCareerSeasonAt(KIV::uint32 index);
int GetCareerSeasonCount();
const CareerSocialGenericFan* FindCareerSocialGenericFan(const CObjectId& key);
const CareerSocialGenericFan* GetCareerSocialGenericFanAt(KIV::uint32 index);
int GetCareerSocialGenericFanCount();
const CareerTeam* FindCareerTeam(const CObjectId& teamKey);
const CareerTeam* GetCareerTeamAt(KIV::uint32 index);
int GetCareerTeamCount();
const CareerTeamLevel* FindCareerTeamLevel(const CObjectId& key);
const CareerTeamLevel* GetCareerTeamLevelAt(KIV::uint32 index);
int GetCareerTeamLevelCount();
const CareerTextsContext* FindCareerTextsContext(const CObjectId& key);
const CareerTextsContext* GetCareerTextsContextAt(KIV::uint32 index);
int GetCareerTextsContextCount();
const CareerTextsFilterEvaluator* FindCareerTextsFilterEvaluator(const CObjectId& key);
const CareerTextsFilterEvaluator* GetCareerTextsFilterEvaluatorAt(KIV::uint32 index);
int GetCareerTextsFilterEvaluatorCount();
const CareerTextsParameter* FindCareerTextsParameter(const CObjectId& key);
const CareerTextsParameter* GetCareerTextsParameterAt(KIV::uint32 index);
int GetCareerTextsParameterCount();
const CareerTeamInterestLevel* FindCareerTeamInterestLevel(const CObjectId& key);
const CareerTeamInterestLevel* GetCareerTeamInterestLevelAt(KIV::uint32 index);
int GetCareerTeamInterestLevelCount();
int GetCareerTeamInterestLevelIndex(const CObjectId& key);

// The first news with the key.
const CareerTextsNews* FindCareerTextsNews(const CObjectId& key);
const CareerTextsNews* GetCareerTextsNewsAt(KIV::uint32 index);
int GetCareerTextsNewsCount();
const CareerMagazineCovers* FindCareerMagazineCover(const CObjectId& key);
const CareerPilotMagazineCovers* FindCareerPilotMagazineCover(const CObjectId& riderKey);
const CareerTeamManager* FindCareerTeamManager(const CObjectId& teamKey);
const CareerTextsSender* FindCareerTextsSender(const CObjectId& key);
const CareerTextsVariant* FindCareerTextsVariant(const CObjectId& key);
const CareerTransferWindow* FindCareerTransferWindow(const CObjectId& key);

const CareerCfgValues* GetCareerCfgValues();
const TeamInterestContractsThresholds* GetTeamInterestContractsThresholds();
// The firing threshold (the record's second identifier); the null identifier without a database.
const CObjectId& GetTeamInterestContractsThresholdsId();

// The feeds of the reputation level (levels compared unsigned): the last level's when the value
// is at or past it, otherwise the first level at or above the value; 0 when none qualifies.
KIV::int32 GetCareerGenericFeedsCount(KIV::uint32 value);
// The reward of the category for position + 1; a position without an entry takes the next one's,
// up to the largest number of opponents; 0 when the category or every entry is missing.
KIV::int32 GetChampionshipPositionReward(const CObjectId& categoryKey, KIV::int32 position);
KIV::int32 GetWeekendPositionReward(const CObjectId& categoryKey, KIV::int32 position);

const CObjectId& GetCareerSeasonIdAt(KIV::uint32 index);
const CObjectId& GetCareerTeamInterestLevelIdAt(KIV::uint32 index);
bool IsFirstCareerSeason(const CObjectId& key);
// The career team's level key.
const CObjectId& GetCareerTeamSecondId(const CObjectId& careerTeamKey);

}  // namespace DB
