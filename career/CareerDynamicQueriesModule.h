#pragma once
// CareerDynamicQueriesModule: what the career flow, its screens, the text news and the voice-over ask
// about the running season (standings, weekend and session places, events left, whether a title is
// decided and what the player needs to clinch it, the player's history). It keeps nothing: every
// answer is read on demand through the season module (which prefers the live results of the
// player's running weekend) and, for riders, the participants module, both found through the
// module's handler.
#include "career/CareerModuleInterfaces.h"

class IParticipantsModule;

class CareerDynamicQueriesModule : public ICareerDynamicQueriesModule {
 public:
  static const ClassID s_ClassID;  // "CareerDynamicQueriesModule", parent "ICareerDynamicQueriesModule"
  // Every standings and weekend read is prepared for this many riders.
  static constexpr int kResultParticipants = 32;

  CareerDynamicQueriesModule() = default;
  const ClassID& GetClassID() const override { return s_ClassID; }

  bool IsDebutSeason() override;
  bool IsLastSeasonEvent() override;
  KIV::int32 GetLastEndedEventIndex() override;
  KIV::int32 GetLastEndedEventIndexWithResults() override;
  KIV::int32 FindEndedEventIndex(KIV::int32 eventIndex) override;
  KIV::uint32 GetRemainingEventCount(KIV::int32 eventIndex) override;
  const ClassID& GetRaceContainerId(int raceIndex) override;
  KIV::uint32 GetChampionshipPointsAt(const CObjectId& categoryId, int index, KIV::int32 eventIndex) override;
  KIV::uint32 GetWeekendPointsAt(const CObjectId& categoryId, int index, KIV::int32 eventIndex) override;
  CObjectId GetChampionshipRiderAt(const CObjectId& categoryId, int index, KIV::int32 eventIndex) override;
  CObjectId GetWeekendRiderAt(const CObjectId& categoryId, int index, KIV::int32 eventIndex) override;
  CObjectId GetSessionRiderAt(const CObjectId& categoryId, int index, const ClassID& sessionId) override;
  KIV::int32 GetChampionshipPosition(const ParticipantId& participant, const CObjectId& categoryId,
                                     KIV::int32 eventIndex) override;
  KIV::int32 GetWeekendPosition(const ParticipantId& participant, const CObjectId& categoryId,
                                KIV::int32 eventIndex) override;
  KIV::int32 GetSessionPosition(const ParticipantId& participant, const CObjectId& categoryId,
                                const ClassID& sessionId) override;
  float GetSessionTimeAt(const CObjectId& categoryId, int index, const ClassID& sessionId) override;
  bool FindWeekendItemOfRider(const CObjectId& categoryId, const CObjectId& riderId, KIV::int32 eventIndex) override;
  bool IsRiderRetiredInSession(const CObjectId& categoryId, const CObjectId& riderId, const ClassID& sessionId) override;
  bool FindChampionshipPositionOfRider(KIV::uint32& position, const CObjectId& riderId, const CObjectId& categoryId,
                                       KIV::int32 eventIndex) override;
  bool FindWeekendPositionOfRider(KIV::uint32& position, const CObjectId& riderId, const CObjectId& categoryId,
                                  KIV::int32 eventIndex) override;
  bool FindSessionPositionOfRider(KIV::uint32& position, const CObjectId& riderId, const CObjectId& categoryId,
                                  const ClassID& sessionId) override;
  bool IsChampionshipDecided(const CObjectId& categoryId, KIV::int32 eventIndex) override;
  bool CanStillWinChampionship(const ParticipantId& participant, const CObjectId& categoryId, KIV::uint32& points,
                               KIV::int32 eventIndex) override;
  bool CanRiderStillWinChampionship(const CObjectId& riderId, const CObjectId& categoryId, KIV::uint32& points,
                                    KIV::int32 eventIndex) override;
  bool CanStillWinChampionshipNow(const ParticipantId& participant, const CObjectId& categoryId,
                                  KIV::uint32& points) override;
  bool CanRiderStillWinChampionshipNow(const CObjectId& riderId, const CObjectId& categoryId,
                                       KIV::uint32& points) override;
  bool IsSpecialOpponent(const ParticipantId& participant) override;
  CObjectId GetSpecialOpponentOfEvent(KIV::int32 eventIndex) override;
  CObjectId GetSpecialOpponentTeamOfEvent(KIV::int32 eventIndex) override;
  CObjectId GetCategoryOfEvent(KIV::int32 eventIndex) override;
  CObjectId GetTeamOfEvent(KIV::int32 eventIndex) override;

 private:
  ICareerSeasonInfoModule* Season();
  IParticipantsModule* Participants();
  // The result read through the season module, prepared for its kind; false without the season
  // module.
  bool ReadStandings(ICareerSeasonInfoModule* season, const CObjectId& categoryId, KIV::int32 eventIndex,
                     GameData::EventResult& out);
  bool ReadWeekend(ICareerSeasonInfoModule* season, const CObjectId& categoryId, KIV::int32 eventIndex,
                   GameData::EventResult& out);
  bool ReadSession(ICareerSeasonInfoModule* season, const CObjectId& categoryId, const ClassID& sessionId,
                   GameData::EventResult& out);
  // The history entry of the event's weekend (-1: the current one); null when none.
  const GameData::CareerSeasonEventInfo* EventInfoOf(ICareerSeasonInfoModule* season, KIV::int32 eventIndex);
  // The first index of the result whose rider is the rider; -1 when none (or no rider).
  int IndexOfRider(IParticipantsModule* participants, const GameData::EventResult& result, const CObjectId& riderId);
};
