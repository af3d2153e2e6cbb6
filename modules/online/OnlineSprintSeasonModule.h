#pragma once
// OnlineSprintSeasonModule: the sprint season's standing for the season pages, and the record of a
// race's result into it (then the statistics go to the online storage). Owned by the sprint-season
// controller, which hands it the season's configuration.
#include "modules/ModuleInterfaces.h"

class OnlineSprintSeasonModule : public IOnlineSprintSeasonModule {
 public:
  static const ClassID s_ClassID;  // "IOnlineSprintSeasonModule", parent "IOnlineSprintSeasonModule"

  const ClassID& GetClassID() const override { return s_ClassID; }
  GameData::SprintSeasonState* GetSeasonData() const override;
  bool IsResultRecorded() const override { return m_bResultRecorded; }
  void SetResultRecorded(bool recorded) override { m_bResultRecorded = recorded; }
  // Once per race: the standing moves from the race's result, and the statistics are written.
  void RecordRaceResult() override;
  void SetController(OnlineGameModeMacroController* controller) override { m_pController = controller; }
  void SetupErrorContext() override;
  void CheckRacePenalty() override;
  bool HasPenalty() const override { return m_bPenalty; }
  void ClearPenalty() override { m_bPenalty = false; }
  // The controller leaves for a season race: its result is still to be recorded.
  void OnRaceEntered();
  // The race entered is settled without a result and without a penalty.
  void ForgetRace() { m_bRaceEntered = false; }

  void SetSeason(GameData::OLSprintSeasonGameModeConf* season) { m_pSeason = season; }
  GameData::OLSprintSeasonGameModeConf* GetSeason() const { return m_pSeason; }

 private:
  GameData::OLSprintSeasonGameModeConf* m_pSeason = nullptr;  // not owned
  bool m_bResultRecorded = false;
  bool m_bRaceEntered = false;
  bool m_bPenalty = false;
  OnlineGameModeMacroController* m_pController = nullptr;
};
