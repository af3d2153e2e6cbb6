/*
 * Holds the career facts that filters and conditions read, and describes them to the reflection
 * system under their member names. A run starts with Reset, which puts the facts of the previous
 * weekend back to neutral values, then fills in what it knows, then calls HideNullIds to replace
 * any null identifier the fill left behind. GetMetadata gives name, offset and size for each
 * described member, so readers reach the values in the record directly.
 */
#include "career/CareerMetadataOwner.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

namespace TextNews {

// The function-local static is built on the first call, so the identifier is ready even for a
// caller that runs during static initialisation, such as the constructor of a global owner.
const CObjectId& InvalidDataId() {
  static const CObjectId s_id("NotValidData");
  return s_id;
}

void CareerMetadataOwner::Reset() {
  // -1 stands for no event or position, because 0 is already the first event or the first place.
  m_iPreviousAvailableEventIndex = -1;
  m_iUnlockedTeamCount = 0;
  m_iCurrentChampPosition = -1;
  m_iFinalChampPosition = -1;
  m_uiLastRacedWeekendPoints = 0;
  m_bShortGapFromPrevious = false;
  m_bShortGapFromNext = false;
  // The same seven identifiers are listed in HideNullIds; a new identifier fact belongs in both
  // lists.
  for (CObjectId* id : {&m_oLastRacedEventCategoryId, &m_oLastRacedEventTrackId, &m_oCurrentCategoryId,
                        &m_oMX1ChampWinnerId, &m_oMX2ChampWinnerId, &m_oLastRacedWeekendId, &m_oCurrentWeekendId}) {
    *id = InvalidDataId();
  }
  m_bIsMX1ChampMathWon = false;
  m_bIsMX2ChampMathWon = false;
  m_bLastMX1GPWonByPlayer = false;
  m_bLastMX2GPWonByPlayer = false;
  m_bIsDebutSeason = false;
  m_bRaceBeforeTransferWindow = false;
  m_bLastRacedEventRaceOneWon = false;
  m_bLastRacedEventRaceTwoWon = false;
  m_bMX1RaceOneWonByGPWinner = false;
  m_bMX1RaceTwoWonByGPWinner = false;
  m_bLastRacedEventRaceOneRetired = false;
  m_bLastRacedEventRaceTwoRetired = false;
  m_bChampionshipFight = false;
  m_bPlayerCanWinChamp = false;
  m_bIsChampAlreadyWon = false;
  m_bTutorialAvailable = true;
}

void CareerMetadataOwner::HideNullIds() {
  for (CObjectId* id : {&m_oLastRacedEventCategoryId, &m_oLastRacedEventTrackId, &m_oCurrentCategoryId,
                        &m_oMX1ChampWinnerId, &m_oMX2ChampWinnerId, &m_oLastRacedWeekendId, &m_oCurrentWeekendId}) {
    // Reset has already stored InvalidDataId(), so a null here was written by the fill, for
    // example from a lookup that found nothing.
    if (*id == CObjectId()) *id = InvalidDataId();
  }
}

// The record is not standard-layout (CObjectId members); g++ gives its member offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

#define CMO_FIELD(Type, Member) p.Add<Type>(#Member, offsetof(R, Member), sizeof(R::Member))

KIV::Metadata::Class* CareerMetadataOwner::GetMetadata() {
  using R = CareerMetadataOwner;
  // The 35 equals the number of CMO_FIELD lines below; change both together. The macro turns the
  // member's name into the property's name, so renaming a member also renames what conditions must
  // ask for.
  return DescribeClass<R, 35, kNotCreatable>({"TextNews::CareerMetadataOwner"}, [](ClassProperties& p) {
    CMO_FIELD(GInt, m_iPreviousAvailableEventIndex);
    CMO_FIELD(GInt, m_iUnlockedTeamCount);
    CMO_FIELD(GInt, m_iCurrentChampPosition);
    CMO_FIELD(GInt, m_iFinalChampPosition);
    CMO_FIELD(GInt, m_uiLastRacedWeekendPoints);
    CMO_FIELD(GBool, m_bShortGapFromPrevious);
    CMO_FIELD(GBool, m_bShortGapFromNext);
    CMO_FIELD(CObjectId, m_oLastRacedEventCategoryId);
    CMO_FIELD(CObjectId, m_oLastRacedEventTrackId);
    CMO_FIELD(CObjectId, m_oCurrentCategoryId);
    CMO_FIELD(CObjectId, m_oMX1ChampWinnerId);
    CMO_FIELD(CObjectId, m_oMX2ChampWinnerId);
    CMO_FIELD(CObjectId, m_oLastRacedWeekendId);
    CMO_FIELD(CObjectId, m_oCurrentWeekendId);
    CMO_FIELD(GBool, m_bIsSeasonEnded);
    CMO_FIELD(GBool, m_bIsMX1ChampMathWon);
    CMO_FIELD(GBool, m_bIsMX2ChampMathWon);
    CMO_FIELD(GBool, m_bLastMX1GPWonByPlayer);
    CMO_FIELD(GBool, m_bLastMX2GPWonByPlayer);
    CMO_FIELD(GBool, m_bIsDebutSeason);
    CMO_FIELD(GBool, m_bRaceBeforeTransferWindow);
    CMO_FIELD(GBool, m_bLastRacedEventRaceOneWon);
    CMO_FIELD(GBool, m_bLastRacedEventRaceTwoWon);
    CMO_FIELD(GBool, m_bMX1RaceOneWonByGPWinner);
    CMO_FIELD(GBool, m_bMX1RaceTwoWonByGPWinner);
    CMO_FIELD(GBool, m_bLastRacedEventRaceOneRetired);
    CMO_FIELD(GBool, m_bLastRacedEventRaceTwoRetired);
    CMO_FIELD(GBool, m_bChampionshipFight);
    CMO_FIELD(GBool, m_bPlayerCanWinChamp);
    CMO_FIELD(GBool, m_bIsChampAlreadyWon);
    CMO_FIELD(GBool, m_bTutorialAvailable);
    CMO_FIELD(GBool, m_bMX1FirstWinAlreadyReached);
    CMO_FIELD(GBool, m_bMX2FirstWinAlreadyReached);
    CMO_FIELD(GBool, m_bMX1FirstWinAlreadyReachedOld);
    CMO_FIELD(GBool, m_bMX2FirstWinAlreadyReachedOld);
  });
}

#undef CMO_FIELD
#pragma GCC diagnostic pop

// Built before main, as every reflected class of the game.
extern const KIV::Metadata::Class* const g_CareerTextNewsClasses[];
// A const array at namespace scope would have internal linkage; the extern declaration above makes
// it visible to other translation units.
const KIV::Metadata::Class* const g_CareerTextNewsClasses[] = {CareerMetadataOwner::GetMetadata()};

}  // namespace TextNews
