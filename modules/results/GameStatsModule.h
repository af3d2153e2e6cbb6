#pragma once
// Feeds the profile's statistics container and the race-statistics observer from the outcome of
// events (sessions, qualifying, weekends) and of career steps. The observer and the container belong
// to the main-menu configuration.
#include "modules/ModuleInterfaces.h"

class RaceStatsObserver;
namespace GameStats {
struct SingleTrackRecordStats;
struct StatsContainer;
struct TrackRecord;
}  // namespace GameStats

class GameStatsModule : public IGameStatsModule {
 public:
  static const ClassID s_ClassID;  // "GameStatsModule", parent "IGameStatsModule"

  GameStatsModule(RaceStatsObserver* observer, ZEPHStats::StatsContainer* container);
  const ClassID& GetClassID() const override { return s_ClassID; }

  bool IsCareerStepActive() const { return m_bActive; }

  ZEPHStats::TrackStats* GetSortedTrackStats(const char* trackName) override;
  void GetTrackStats(KIV::CGrowableArray<ZEPHStats::TrackStats*>& out) override;
  void SetContext(IPlayerChoices* choices, IInRaceResults* results, IParticipantsModule* participants,
                  IRaceOptionsModule* raceOptions) override;
  // The local player's place in the weekend, the session or the qualifying of the in-race results,
  // to the observer.
  void RecordWeekendResult() override;
  void RecordSession() override;
  ZEPHStats::StatsContainer* GetStatsContainer() override { return m_pContainer; }
  void BeginCareerStep(TextNews::CareerMetadataOwner* facts, ITextNewsManagerModule* news,
                       ICareerTeamsModule* teams) override;
  void EndCareerStep() override;
  void UpdateCareerStats() override;
  void RecordQualifying() override;
  bool MarkItemUnlocked(const CObjectId& itemId) override;
  void ForwardToObserver(int code, int value) override;
  void SetStatsGameMode(const CObjectId& gameMode) override;
  void AddTrackRecord(const char16_t* playerName) override;
  bool GetTrackRecordPosition(int& position) override;
  void OnWeekendEnd() override;
  void ReportSessionLaps() override;
  void OnRaceWon(const CObjectId& raceId, bool flag) override;

  // The ten best of a track.
  static constexpr int kTrackRecordCount = 10;
  // Orders the list by ascending time; a record moves only ahead of strictly greater times, so a
  // record put first stands before older records of equal time.
  static void SortTrackRecords(KIV::CGrowableArray<GameStats::TrackRecord>& records);

 private:
  const CObjectId& CurrentCategory();
  // The local player's 1-based place in the event's in-race result; 0 when absent.
  int PlayerPlace(const ClassID& eventId);
  // The running race's statistics (its track and candidate record) and that track's list; null
  // without either.
  GameStats::SingleTrackRecordStats* FindCurrentTrackRecords(GameStats::StatsContainer*& race);
  // The local player's participant (player 0's rider through the participants).
  bool IsLocalPlayer(const ParticipantId& participant);

  RaceStatsObserver* m_pObserver;
  ZEPHStats::StatsContainer* m_pContainer;
  bool m_bActive = false;
  IPlayerChoices* m_pChoices = nullptr;
  IInRaceResults* m_pResults = nullptr;
  IParticipantsModule* m_pParticipants = nullptr;
  IRaceOptionsModule* m_pRaceOptions = nullptr;
  TextNews::CareerMetadataOwner* m_pFacts = nullptr;
  ITextNewsManagerModule* m_pNews = nullptr;
  ICareerTeamsModule* m_pTeams = nullptr;
};
