#pragma once
// The career facts the text-news filters and query conditions read, published as "Career.TextNews"
// by the career configuration that owns it. The text-news run resets and fills it after each weekend.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

namespace TextNews {

// The identifier a fact holds when it has none ("NotValidData"): conditions never see the null id.
const CObjectId& InvalidDataId();

class CareerMetadataOwner {
 public:
  CareerMetadataOwner() { Reset(); }

  // Every fact back to "nothing known"; the season-ended flag and the four first-win flags are kept.
  void Reset();
  // After a fill: every identifier fact still at the null id takes InvalidDataId().
  void HideNullIds();

  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 m_iPreviousAvailableEventIndex = -1;
  KIV::int32 m_iUnlockedTeamCount = 0;
  KIV::int32 m_iCurrentChampPosition = -1;
  KIV::int32 m_iFinalChampPosition = -1;
  KIV::uint32 m_uiLastRacedWeekendPoints = 0;
  bool m_bShortGapFromPrevious = false;
  bool m_bShortGapFromNext = false;
  CObjectId m_oLastRacedEventCategoryId;
  CObjectId m_oLastRacedEventTrackId;
  CObjectId m_oCurrentCategoryId;
  CObjectId m_oMX1ChampWinnerId;
  CObjectId m_oMX2ChampWinnerId;
  CObjectId m_oLastRacedWeekendId;
  CObjectId m_oCurrentWeekendId;
  bool m_bIsSeasonEnded = false;
  bool m_bIsMX1ChampMathWon = false;
  bool m_bIsMX2ChampMathWon = false;
  bool m_bLastMX1GPWonByPlayer = false;
  bool m_bLastMX2GPWonByPlayer = false;
  bool m_bIsDebutSeason = false;
  bool m_bRaceBeforeTransferWindow = false;
  bool m_bLastRacedEventRaceOneWon = false;
  bool m_bLastRacedEventRaceTwoWon = false;
  bool m_bMX1RaceOneWonByGPWinner = false;
  bool m_bMX1RaceTwoWonByGPWinner = false;
  bool m_bLastRacedEventRaceOneRetired = false;
  bool m_bLastRacedEventRaceTwoRetired = false;
  bool m_bChampionshipFight = false;
  bool m_bPlayerCanWinChamp = false;
  bool m_bIsChampAlreadyWon = false;
  bool m_bTutorialAvailable = true;
  bool m_bMX1FirstWinAlreadyReached = false;
  bool m_bMX2FirstWinAlreadyReached = false;
  bool m_bMX1FirstWinAlreadyReachedOld = false;
  bool m_bMX2FirstWinAlreadyReachedOld = false;
};

}  // namespace TextNews
