/*
 * Declares the table classes of the career records; their constructors in CareerTables.cpp attach
 * the XML tag, reader and repeat rule, so a new table needs a line in both places.
 */
#pragma once
// The career tables of the game database, each a content-package table of one record type.
#include "db/Tables.h"
#include "db/records/CareerRecords.h"

namespace DB {

DB_DECLARE_TABLE(CareerTeamLevelList, CareerTeamLevel);
DB_DECLARE_TABLE(CareerTeamList, CareerTeam);
DB_DECLARE_TABLE(CareerTeamManagerList, CareerTeamManager);
DB_DECLARE_TABLE(CareerSeasonList, CareerSeason);
DB_DECLARE_TABLE(CareerTransferWindowList, CareerTransferWindow);
DB_DECLARE_TABLE(CareerTeamInterestLevelList, CareerTeamInterestLevel);
// Two instances: the championship and the weekend position rewards.
DB_DECLARE_TABLE(CareerPositionRewardList, CareerPositionReward);
// Built with the append rule, so records with equal keys are all kept; GetCareerSpOpponentReward
// tells them apart by category and the two team levels.
DB_DECLARE_TABLE(CareerSpOpponentRewardList, CareerSpOpponentReward);
// Also an append table: GetCareerTeamReward goes on to the next matching record when one has no
// entry for the position.
DB_DECLARE_TABLE(CareerTeamRewardList, CareerTeamReward);
DB_DECLARE_TABLE(CareerPilotPerformanceLevelList, CareerPilotPerformanceLevel);
DB_DECLARE_TABLE(CareerGenericFeedsCountLevelList, CareerGenericFeedsCountLevel);
DB_DECLARE_TABLE(CareerMagazineCoversList, CareerMagazineCovers);
DB_DECLARE_TABLE(CareerPilotMagazineCoversList, CareerPilotMagazineCovers);
DB_DECLARE_TABLE(CareerSocialGenericFanList, CareerSocialGenericFan);
DB_DECLARE_TABLE(CareerTextsContextsList, CareerTextsContext);
DB_DECLARE_TABLE(CareerTextsFilterEvaluatorList, CareerTextsFilterEvaluator);
DB_DECLARE_TABLE(CareerTextsParameterList, CareerTextsParameter);
DB_DECLARE_TABLE(CareerTextsSenderList, CareerTextsSender);
DB_DECLARE_TABLE(CareerTextsTargetList, CareerTextsTarget);
DB_DECLARE_TABLE(CareerTextsVariantList, CareerTextsVariant);

}  // namespace DB
