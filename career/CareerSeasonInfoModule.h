#pragma once
// CareerSeasonInfoModule: the one way in to the career's season and the player's career data for the
// engine, the screens and the text news. It owns nothing: the career record holds both parts and the
// career's controller binds them. Of its own it picks the team's points objective and the special
// opponent when an event starts, books the event's results at its end, and answers the player's
// running weekend from the live results module rather than the stored season.
#include "career/CareerModuleInterfaces.h"

namespace GameData {
class CareerPlayerData;
class CareerSeason;
}  // namespace GameData

class CareerSeasonInfoModule : public ICareerSeasonInfoModule {
 public:
  static const ClassID s_ClassID;  // "CareerSeasonInfoModule", parent "ICareerSeasonInfoModule"
  static constexpr const char* kReputationChangedEvent = "GameLogic/Career/ReputationChanged";
  // The player's rider in session results.
  static constexpr const char* kPlayerRider = "CUSTOM_PILOT";

  CareerSeasonInfoModule() = default;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void Bind(GameData::CareerPlayerData* playerData, GameData::CareerSeason* season) {
    m_pPlayerData = playerData;
    m_pSeason = season;
  }

  CObjectId GetSeasonId() override;
  CObjectId GetCurrentEventWeekendId() override;
  KIV::int32 GetCurrentEventIndex() override;
  bool IsEventInCategoryChampionship(const CObjectId& categoryId, KIV::int32 eventIndex) override;
  bool IsSeasonEnded() override;
  bool IsEventEnded(const CObjectId& weekendId) override;
  CObjectId GetCurrentTeamId() override;
  void SetCurrentTeam(const CObjectId& teamId) override;
  KIV::uint32 GetTeamPointsObjective() override;
  CObjectId GetActualSpecialOpponentId() override;
  void SetActualSpecialOpponentId(const CObjectId& riderId) override;
  KIV::uint32 GetCompletedSeasonCount() override;
  CObjectId GetCurrentCategoryId() override;
  KIV::uint32 GetCategoryChangesCountInCurrentSeason() override;
  KIV::uint32 GetReputation() override;
  void SetReputation(KIV::uint32 value) override;
  KIV::uint32 GetAverageWeekendPosition() override;
  KIV::uint32 GetAverageEventPoints() override;
  bool AddCurrentEventInfo() override;
  void CompleteCurrentEventInfo(bool countSpecialOpponent) override;
  GameData::CareerSeasonEventInfo* FindEventInfo(const CObjectId& weekendId) override;
  void GetSessionResult(const CObjectId& categoryId, const ClassID& sessionId, GameData::EventResult& out) override;
  void GetWeekendResult(const CObjectId& categoryId, GameData::EventResult& out, KIV::int32 eventIndex) override;
  void GetChampionshipResult(const CObjectId& categoryId, GameData::EventResult& out, KIV::int32 eventIndex) override;
  GameData::EventContainer::EventParticipants* GetChampionshipParticipants(const CObjectId& categoryId) override;
  bool GetCurrentTransferWindow(CObjectId& windowId) override;
  bool IsTransferWindowEvent(KIV::int32 eventIndex) override;

  // The objective of the current team's level for an average of event points: the largest requested
  // points of the pairs whose average is at most it, else the last pair's; 0 for an unknown team or
  // level or an empty list.
  static KIV::uint32 TeamLevelObjective(const CObjectId& teamId, KIV::uint32 averagePoints);

 private:
  // The results module answers for the player's category while it holds the running weekend (or
  // the session asked for).
  bool LiveResultFor(const CObjectId& categoryId, const ClassID& containerId);
  bool IsLiveEvent(KIV::int32 eventIndex);

  GameData::CareerPlayerData* m_pPlayerData = nullptr;
  GameData::CareerSeason* m_pSeason = nullptr;
};
