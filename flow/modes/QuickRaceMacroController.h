#pragma once
// QuickRaceMacroController: the game mode of single races and race weekends (also split screen, and
// the instant-action race of the main menu). It owns the mode's configuration (the weekend and its
// sessions), answers the labels of its menu machine, hands the race its session, and after every race
// moves the weekend on to its next session or its end.
//
// Labels of the menu machine:
//   "HEADERS_LOADED"     "GoToMissingSavedDLC" (a started weekend that can no longer be resumed),
//                        "GoToNewOrLoadSelection" (a started weekend), else "GoToNewWeekend"
//   "RESET_HEADERS"      the header's weekend is dropped; "GoToHeadersResetDone"
//   "WEEKEND_LOADED"     the loaded weekend moves to its next session and goes straight to its race
//   "START_WEEKEND"      "WeekendStarted"
//   "PRE_START_WEEKEND"  the weekend starts; "StartWeekendSave", or "StartWeekendNoSave" for a single race
// After a race: "GoToNextSession", "GoToWeekendEnd", "GoToWeekendEndGameProgOnly" (a single race),
// "Exit_Race" / "ExitRace_ForcedToMain" (the race was left by force).
#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/MessageDispatcher.h"
#include "flow/macro/GameModeMacroController.h"
#include "gamedata/options/GameModeConfigs.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/audio/VoiceOverPlugins.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/game/BikeDamageModule.h"
#include "modules/game/SkipSessionsModule.h"
#include "modules/game/WeatherConditionsModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "modules/results/InRaceResultsModule.h"
#include "modules/results/ResultsModule.h"
#include "modules/saves/SaveHeaders.h"
#include "modules/services/ParticipantsModule.h"

class QuickRaceMacroController : public GameModeMacroController {
 public:
  // "QuickRaceMacroController", parent GameModeMacroController.
  static const ClassID s_ClassID;

  explicit QuickRaceMacroController(DynamicMetadataClass* context);
  ~QuickRaceMacroController() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  // Keeps the handler and sets "IsQuickMode".
  void SetParameterHandler(IFSMParameterHandler* handler) override;
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  // The answer of the second-pad dialog.
  void Update(float elapsed) override;

  // The weekend starts; without a menu machine (instant action) the race follows at once.
  void StartGame() override;
  // Publishes the weekend for the race; out: the session's race transition, or
  // "EXIT_TO_RACE_SPLITSCREEN" for two players (once: split screen is then disarmed).
  void ExitToRace(FSMText64& out) override;
  void SendReturnLabel() override;
  void OnReturnFromRace(const char* label) override;

  // The second pad went (the pad event's argument is the pad index).
  void OnPadDisconnected(int pad);

  GameData::QuickRaceConfig& GetConfig() { return m_Config; }
  DefaultPlayerChoicesModule& GetPlayerChoices() { return m_PlayerChoices; }
  DefaultRaceOptionsModule& GetRaceOptions() { return m_RaceOptions; }
  InRaceResultsModule& GetInRaceResults() { return m_InRaceResults; }
  ResultsModule& GetResults() { return m_Results; }
  GameData::Options* GetOptions() const { return m_pOptions; }
  bool IsQuickMode() const { return m_bQuickMode != 0; }
  bool IsSplitScreenArmed() const { return m_bSplitScreenArmed != 0; }
  bool IsPadDialogOpen() const { return !m_DialogId.IsNone(); }
  AsyncMessageResponse& GetPadResponse() { return m_DialogResponse; }
  // The header the save screens show and the save system stores as the package's "Header".
  SaveGame::QuickRaceSaveHeader& GetSaveHeader() { return m_SaveHeader; }
  // The instant-action generator: x := x * 214013 + 2531011, value (x >> 16) & 0x7FFF.
  static KIV::uint32 NextRandom();
  static void SeedRandom(KIV::uint32 seed);

 private:
  // The saved-data record of the main menu: options, player choice, quick mode.
  void ReadSavedData(DynamicMetadataClass* context);
  // The instant-action race: first category, its roster's rider and a track of its championship.
  void PrepareInstantAction();
  void ChooseNewOrLoad();
  // What the choice leaves open is taken from the category: its session sequence, the mode's roster
  // and its first rider, the first track of its championship, the track's weekend.
  void CompleteChoice();
  // The session key of the current weekend session as the race transition; false without one.
  bool WriteSessionTransition(FSMText64& out) const;
  void BindSaves(bool bind);

  GameData::QuickRaceConfig m_Config;
  // The mode's modules, on the configuration's records, in the order bike damage, player choices,
  // weather, race options, in-race results, participants, results, skip sessions.
  BikeDamageModule m_BikeDamage;
  DefaultPlayerChoicesModule m_PlayerChoices;
  WeatherConditionsModule m_Weather;
  DefaultRaceOptionsModule m_RaceOptions;
  InRaceResultsModule m_InRaceResults;
  ParticipantsModule m_Participants;
  ResultsModule m_Results;
  SkipSessionsModule m_SkipSessions{&m_Config.m_SkipToSessionCallback, nullptr};
  GameData::Options* m_pOptions = nullptr;
  KIV::uint8 m_bQuickMode = 0;
  SaveGame::QuickRaceSaveHeader m_SaveHeader;
  // What the voice-over conditions read of this mode: the chosen track and session, the player's
  // place in the race.
  VoiceOverPlugin::TrackPreviewVoiceOverPlugin m_TrackPreviewPlugin;
  VoiceOverPlugin::CutSceneVoiceOverPlugin m_CutScenePlugin;
  AsyncMessageResponse m_DialogResponse;
  DialogRequestId m_DialogId;
  KIV::uint8 m_bSplitScreenArmed = 1;
  RegistryMethodHandler<QuickRaceMacroController, int> m_PadDisconnected;
};
