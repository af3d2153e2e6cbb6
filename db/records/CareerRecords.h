#pragma once
// The records of the career tables ("Data\DB\Career\"): team levels, career teams and their
// managers, seasons, transfer windows, interest levels, the rewards, rider performance levels,
// generic feeds, magazine covers, social fans and the tables of the career news texts; and the two
// single-record files (reputation values, interest thresholds).
#include "db/ContentList.h"
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "db/records/RaceRecords.h"

class CZL_XmlElement;

namespace DB {

struct RequestedPointsByAveragePoints {
  KIV::int32 m_AveragePoints = -1;
  KIV::int32 m_RequestedPoints = -1;
};
struct CareerTeamLevel {
  CObjectId m_Key;
  OwnedList<RequestedPointsByAveragePoints> m_RequestedPointsByAveragePoints;
};

struct TeamInterestConvTable {
  CObjectId m_InterestLevel;
  KIV::int32 m_MinReputation = -1;
  KIV::int32 m_MinDefeatedSpecOppDelta = -30;
};
// Keyed by its team.
struct CareerTeam {
  const CObjectId& GetId() const { return m_Team; }
  CObjectId m_Team;
  CObjectId m_TeamLevel;
  OwnedList<TeamInterestConvTable> m_TeamInterestConvTable;
  TextLib::TextEntry m_TeamOfferText;
  KIV::int32 m_BestPosition = -1;
};

// Keyed by its team, read from a child element.
struct CareerTeamManager {
  const CObjectId& GetId() const { return m_Team; }
  CObjectId m_Team;
  TextLib::TextEntry m_Name;
  TextLib::TextEntry m_Surname;
  KIV::TString<char> m_Picture;
};

struct CareerEvent {
  CObjectId m_Weekend;
  CObjectId m_TransferWindow;
};
struct CareerSeason {
  CObjectId m_Key;
  OwnedList<CareerEvent> m_CareerEventsList;  // the season's events in order
};

struct CareerTransferOfferRule {
  KIV::int32 m_Amount = 1;
  CObjectId m_CategoryFilter;
  CObjectId m_TeamFilter;
  CObjectId m_TeamInterestFilter;
};
struct CareerTransferWindow {
  CObjectId m_Key;
  KIV::int32 m_MaxTeamOffers = 3;
  OwnedList<CareerTransferOfferRule> m_CareerTransferOfferRule;
  bool m_CategoryChangeCheck = false;
  TextLib::TextEntry m_Presentation;
};

struct CareerTeamInterestLevel {
  CObjectId m_Key;
  TextLib::TextEntry m_InterestLevel;
};

struct CareerPositionToRewardItem {
  KIV::int32 m_Position = -1;
  KIV::int32 m_Reward = -1;
};
// Keyed by its category.
struct CareerPositionReward {
  const CObjectId& GetId() const { return m_Category; }
  CObjectId m_Category;
  OwnedList<CareerPositionToRewardItem> m_CareerPositionToRewardItems;
};

// Kept in file order: several may share their keys.
struct CareerSpOpponentReward {
  const CObjectId& GetId() const { return m_Category; }
  CObjectId m_Category;
  CObjectId m_PlayerTeamLevel;
  CObjectId m_SpOpponentTeamLevel;
  KIV::int32 m_ObjectiveAchieved = -1;
  KIV::int32 m_ObjectiveFailed = -1;
};

struct CareerTeamRewardByPos {
  KIV::int32 m_Position = -1;
  KIV::int32 m_ObjectiveAchieved = -1;
  KIV::int32 m_ObjectiveFailed = -1;
};
struct CareerTeamReward {
  const CObjectId& GetId() const { return m_Category; }
  CObjectId m_Category;
  CObjectId m_PlayerTeamLevel;
  OwnedList<CareerTeamRewardByPos> m_CareerTeamRewardByPos;
};

// Keyed by its rider, read from a child element.
struct CareerPilotPerformanceLevel {
  const CObjectId& GetId() const { return m_Pilot; }
  CObjectId m_Pilot;
  float m_Performance = -1.0f;
};

// Keyed by its reputation level (a number, compared as its identifier's value).
struct CareerGenericFeedsCountLevel {
  const CObjectId& GetId() const { return m_LevelId; }
  KIV::int32 m_ReputationLevel = 0;
  KIV::int32 m_FeedsCount = 0;
  CObjectId m_LevelId;  // the level's key: equal levels replace each other
};

// The pictures of one track, keyed by the track.
struct CareerPilotTrackImage {
  const CObjectId& GetId() const { return m_Track; }
  CObjectId m_Track;
  KIV::CGrowableArray<KIV::TString<char>> m_Images;
};
// The covers' own table of track pictures: always in the package "DEFAULT_PACKAGE_ID".
class CareerPilotTrackImageList : public ContentList<CareerPilotTrackImage> {
 public:
  CareerPilotTrackImageList();
};
struct CareerMagazineCovers {
  CObjectId m_Key;
  CareerPilotTrackImageList m_PilotTrackImages;
};

// Keyed by its rider.
struct CareerPilotMagazineCovers {
  const CObjectId& GetId() const { return m_Pilot; }
  CObjectId m_Pilot;
  CObjectId m_MagazineCovers;
};

struct CareerSocialGenericFan {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  KIV::TString<char> m_Picture;
};

struct CareerTextsContext {
  CObjectId m_Key;
  KIV::CGrowableArray<CObjectId> m_Senders;
  KIV::CGrowableArray<CObjectId> m_Targets;
};

struct CareerTextsFilterEvaluator {
  CObjectId m_Key;
  CObjectId m_Type;
};

struct CareerTextsParameter {
  CObjectId m_Key;
  KIV::TString<char> m_Value;
  CObjectId m_Resolver;
};

// Its key is a child element "Key".
struct CareerTextsSender {
  CObjectId m_Key;
  KIV::CGrowableArray<CObjectId> m_TextVariants;
};

struct CareerTextsTarget {
  CObjectId m_Key;
};

struct CareerTextsVariant {
  CObjectId m_Key;
  TextLib::TextEntry m_Text;
  KIV::CGrowableArray<CObjectId> m_Parameters;
};

// "Career\DB_CareerCfgValues.xml": the reputation values of the career.
struct CareerCfgValues {
  void Read(CZL_XmlElement* root);

  KIV::int32 m_StartingReputation = 0;
  KIV::int32 m_StartingReputationRandMin = 0;
  KIV::int32 m_StartingReputationRandMax = 0;
  KIV::int32 m_MinReputation = 0;
  KIV::int32 m_MaxReputation = 9999999;
  KIV::int32 m_ChampRewReputationRandMin = 0;
  KIV::int32 m_ChampRewReputationRandMax = 0;
  KIV::int32 m_PosRewReputationRandMin = 0;
  KIV::int32 m_PosRewReputationRandMax = 0;
  KIV::int32 m_SpOppRewReputationRandMin = 0;
  KIV::int32 m_SpOppRewReputationRandMax = 0;
  KIV::int32 m_TeamRewReputationRandMin = 0;
  KIV::int32 m_TeamRewReputationRandMax = 0;
};

// "Career\DB_CareerTeamInterestContractsThresholds.xml": the interest levels at which a team hires
// and fires.
struct TeamInterestContractsThresholds {
  void Read(CZL_XmlElement* root);

  CObjectId m_HiringThreshold;
  CObjectId m_FiringThreshold;
};

void ReadCareerTeamLevel(CareerTeamLevel& record, CZL_XmlElement* element);
void ReadCareerTeam(CareerTeam& record, CZL_XmlElement* element);
void ReadCareerTeamManager(CareerTeamManager& record, CZL_XmlElement* element);
void ReadCareerSeason(CareerSeason& record, CZL_XmlElement* element);
void ReadCareerTransferWindow(CareerTransferWindow& record, CZL_XmlElement* element);
void ReadCareerTeamInterestLevel(CareerTeamInterestLevel& record, CZL_XmlElement* element);
void ReadCareerPositionReward(CareerPositionReward& record, CZL_XmlElement* element);
void ReadCareerSpOpponentReward(CareerSpOpponentReward& record, CZL_XmlElement* element);
void ReadCareerTeamReward(CareerTeamReward& record, CZL_XmlElement* element);
void ReadCareerPilotPerformanceLevel(CareerPilotPerformanceLevel& record, CZL_XmlElement* element);
void ReadCareerGenericFeedsCountLevel(CareerGenericFeedsCountLevel& record, CZL_XmlElement* element);
void ReadCareerMagazineCovers(CareerMagazineCovers& record, CZL_XmlElement* element);
void ReadCareerPilotMagazineCovers(CareerPilotMagazineCovers& record, CZL_XmlElement* element);
void ReadCareerSocialGenericFan(CareerSocialGenericFan& record, CZL_XmlElement* element);
void ReadCareerTextsContext(CareerTextsContext& record, CZL_XmlElement* element);
void ReadCareerTextsFilterEvaluator(CareerTextsFilterEvaluator& record, CZL_XmlElement* element);
void ReadCareerTextsParameter(CareerTextsParameter& record, CZL_XmlElement* element);
void ReadCareerTextsSender(CareerTextsSender& record, CZL_XmlElement* element);
void ReadCareerTextsTarget(CareerTextsTarget& record, CZL_XmlElement* element);
void ReadCareerTextsVariant(CareerTextsVariant& record, CZL_XmlElement* element);

}  // namespace DB
