#pragma once
// TimeAttackMacroController: the game mode of timed laps alone on a track. "START_TIME_ATTACK" starts
// the session ("TimeAttackStarted"); the race leaves with "EXIT_TO_TIME_ATTACK"; back from it the
// session is recorded ("GoToTimeAttackEnd"), or given up when the race was left by force ("Exit_Race",
// "ExitRace_ForcedToMain").
#include "flow/macro/GameModeMacroController.h"
#include "gamedata/options/GameModeConfigs.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/game/WeatherConditionsModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "modules/results/InRaceResultsModule.h"
#include "modules/services/ParticipantsModule.h"
#include "modules/results/TimeAttackResultsModule.h"

class TimeAttackMacroController : public GameModeMacroController {
 public:
  // "TimeAttackMacroController", parent GameModeMacroController.
  static const ClassID s_ClassID;

  explicit TimeAttackMacroController(DynamicMetadataClass* context);
  ~TimeAttackMacroController() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  void StartGame() override;
  void ExitToRace(FSMText64& out) override;
  void SendReturnLabel() override;
  void OnReturnFromRace(const char* label) override;

  GameData::TimeAttackConfig& GetConfig() { return m_Config; }
  DefaultPlayerChoicesModule& GetPlayerChoices() { return m_PlayerChoices; }
  DefaultRaceOptionsModule& GetRaceOptions() { return m_RaceOptions; }
  InRaceResultsModule& GetInRaceResults() { return m_InRaceResults; }
  TimeAttackResultsModule& GetTimeAttackResults() { return m_TimeAttackResults; }
  GameData::Options* GetOptions() const { return m_pOptions; }

 private:
  // What the choice leaves open is taken from the category: its first rider, the first track of its
  // championship and that track's weekend (until the selection pages choose them).
  void CompleteChoice();
  // The track's saved record becomes the best lap overall when no faster lap is held.
  void TakeStoredRecord();

  GameData::TimeAttackConfig m_Config;
  // The mode's modules, on the configuration's records. (Participants and weather take their places
  // after the in-race results and after the time-attack results as they join the game.)
  DefaultPlayerChoicesModule m_PlayerChoices;
  DefaultRaceOptionsModule m_RaceOptions;
  InRaceResultsModule m_InRaceResults;
  ParticipantsModule m_Participants;
  TimeAttackResultsModule m_TimeAttackResults;
  WeatherConditionsModule m_Weather;
  GameData::Options* m_pOptions = nullptr;
};
