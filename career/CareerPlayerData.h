#pragma once
// The player's own career: the racing team, the reputation, the category changes and one history entry
// per event of the season.
#include "genericlib/CObjectId.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

namespace GameData {

// What the player did at one event of the season.
class CareerSeasonEventInfo {
 public:
  // Positions start at the race's largest number of opponents: nothing placed yet.
  CareerSeasonEventInfo();
  virtual ~CareerSeasonEventInfo() = default;
  CareerSeasonEventInfo(const CareerSeasonEventInfo&) = default;
  CareerSeasonEventInfo& operator=(const CareerSeasonEventInfo&) = default;

  // The championship points of each race (0 for a race the player retired from) and their sum.
  KIV::uint32 GetRace1Points() const;
  KIV::uint32 GetRace2Points() const;
  KIV::uint32 GetEventPoints() const { return GetRace1Points() + GetRace2Points(); }
  bool IsTeamObjectiveAchieved() const { return GetEventPoints() >= m_uiTeamPointsObjective; }
  bool IsSpecialOpponentBeaten() const { return m_uiPlayerWeekendPos < m_uiSpecialOpponentWeekendPos; }

  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_oWeekendId;
  CObjectId m_oTeamId;
  bool m_bIsEventEnded = false;
  bool m_bIsPlayerRetiredFromRace1 = false;
  bool m_bIsPlayerRetiredFromRace2 = false;
  KIV::uint32 m_uiReputationBeforeEvent = 0;
  KIV::uint32 m_uiPlayerWeekendPos;
  KIV::uint32 m_uiPlayerRace1Pos;
  KIV::uint32 m_uiPlayerRace2Pos;
  KIV::uint32 m_uiTeamPointsObjective = 0;
  CObjectId m_oSuggestedSpecialOpponentId;
  CObjectId m_oActualSpecialOpponentId;
  KIV::uint32 m_uiSpecialOpponentWeekendPos;
};

class CareerPlayerData {
 public:
  static constexpr int kHistorySize = 18;
  // The team a new career starts in.
  static const char* const kStartingTeam;  // "MX2_Riga_Motocross_Team"

  struct TeamChangedEventParams {
    static KIV::Metadata::Class* GetMetadata();
    CObjectId TeamId;
    CObjectId CategoryId;
  };
  struct CategoryChangedEventParams {
    static KIV::Metadata::Class* GetMetadata();
    CObjectId PrevCategoryId;
    CObjectId CurrentCategoryId;
  };

  CareerPlayerData();

  // The starting team and a reputation drawn from the career configuration values.
  void ResetForNewCareer();
  void ChangeTeam(const CObjectId& teamId);
  void StartSeason();
  // False when every history entry is in use.
  bool AddEventInfo(KIV::uint32 teamPointsObjective, const CObjectId& suggestedSpecialOpponent);
  // Only for the current weekend's entry, the last one in use; false otherwise.
  bool SetEventResult(KIV::uint32 race1Pos, KIV::uint32 race2Pos, KIV::uint32 weekendPos,
                      KIV::uint32 specialOpponentWeekendPos, bool retiredRace1, bool retiredRace2);
  CareerSeasonEventInfo* FindEventInfo(const CObjectId& weekendId);
  const CareerSeasonEventInfo* FindEventInfo(const CObjectId& weekendId) const;
  KIV::uint32 GetTeamPointsObjective() const;
  CObjectId GetActualSpecialOpponent() const;
  void SetActualSpecialOpponent(const CObjectId& riderId);
  KIV::uint32 GetAverageWeekendPosition() const;
  KIV::uint32 GetAverageEventPoints() const;

  // The career configuration's current weekend; without it no entry is the current one.
  void SetCurrentWeekendGetter(KIV::GRetFunctor<CObjectId>* getter) { m_pCurrentWeekendGetter = getter; }
  CObjectId GetCurrentWeekendId() const;

  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_oCurrentTeamId;
  KIV::uint32 m_uiCompletedSeasonCount = 0;
  KIV::uint32 m_uiCategoryChangesCount = 0;
  KIV::uint32 m_uiCategoryChangesCountInCurrentSeason = 0;
  KIV::uint32 m_uiCurrentReputation = 0;
  KIV::CGrowableArray<CareerSeasonEventInfo> m_aoEventInfoHistory;
  KIV::uint32 m_uiEventInfoItemsCount = 0;

 private:
  const CareerSeasonEventInfo* CurrentEventInfo() const;

  KIV::GRetFunctor<CObjectId>* m_pCurrentWeekendGetter = nullptr;
};

// The reputation a new career starts with: the larger of the minimum and the starting value plus a
// draw from r in [0, 1) over the random bounds (either order); never negative.
KIV::uint32 StartingReputation(KIV::int32 start, KIV::int32 randMin, KIV::int32 randMax, KIV::int32 minimum, float r);

}  // namespace GameData
