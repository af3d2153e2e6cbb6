#pragma once
// RealEventsMacroController: the game mode of scenario weekends taken from real events. Its menu
// machine loads or starts the event week ("HEADERS_LOADED" "SAVE_GoToNewWeek", "LOADED_WEEK"
// "SAVE_GoToLoadedWeek", "RESET_HEADERS" "SAVE_HeadersResetDone"), starts the weekend
// ("START_WEEKEND": "WeekendStarted"), chooses whether to save ("PRE_START_WEEKEND") and leaves for
// the race ("EXIT_TO_RACE", "EXIT_TO_LOAD_WEEKEND"). Back from a race the event ends ("GoToWeekendEnd").
// Its events are the database's real events ("DB_RealEvents.xml"), read into the module's table when
// the mode starts; the one the player takes sets the weekend's rider, track, sessions and weather.
#include <vector>

#include "flow/macro/GameModeMacroController.h"
#include "gamedata/options/GameModeConfigs.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/game/RealEventsModule.h"
#include "modules/game/SkipSessionsModule.h"
#include "modules/game/WeatherConditionsModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "modules/results/InRaceResultsModule.h"
#include "modules/services/ParticipantsModule.h"

class RealEventsMacroController : public GameModeMacroController {
 public:
  // "RealEventsMacroController", parent GameModeMacroController.
  static const ClassID s_ClassID;

  explicit RealEventsMacroController(DynamicMetadataClass* context);
  ~RealEventsMacroController() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  void StartGame() override;
  void ExitToRace(FSMText64& out) override;
  void SendReturnLabel() override;
  void OnReturnFromRace(const char* label) override;

  GameData::RealEventsConfig& GetConfig() { return m_Config; }
  DefaultPlayerChoicesModule& GetPlayerChoices() { return m_PlayerChoices; }
  DefaultRaceOptionsModule& GetRaceOptions() { return m_RaceOptions; }
  InRaceResultsModule& GetInRaceResults() { return m_InRaceResults; }
  GameData::Options* GetOptions() const { return m_pOptions; }
  RealEventsModule& GetRealEvents() { return m_RealEvents; }
  // The database's events as table records; an event naming what the database lacks is left out
  // (and said). Returns the count listed.
  int PrepareEvents();
  // The chosen event's rider, track, sessions, laps and weather into the configuration; false (and
  // nothing changed) without a chosen event.
  bool ApplySelectedEvent();

 private:
  GameData::RealEventsConfig m_Config;
  // The mode's modules, on the configuration's records. (Weather, participants, skip sessions and the
  // real events take their places in the order player choices, weather, race options, in-race
  // results, participants, skip sessions, real events as they join the game.)
  DefaultPlayerChoicesModule m_PlayerChoices;
  DefaultRaceOptionsModule m_RaceOptions;
  InRaceResultsModule m_InRaceResults;
  ParticipantsModule m_Participants;
  WeatherConditionsModule m_Weather;
  SkipSessionsModule m_SkipSessions{&m_Config.m_SkipToSessionCallback, nullptr};
  RealEventsModule m_RealEvents;
  // The module's table: the count, then the records (words, so that the records are aligned).
  std::vector<KIV::uint64> m_EventTable;
  bool m_bEventApplied = false;
  GameData::Options* m_pOptions = nullptr;
};
