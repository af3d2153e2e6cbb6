#pragma once
// ChampionshipMacroController: the offline championship, a season of race weekends on the tracks of
// a category. Built as the quick race is; what differs is the season's progression after each race,
// the player's retirement from a weekend, and the race key of its sessions ("..._CHAMP").
//
// Labels of the menu machine:
//   "HEADERS_LOADED"              "GoToMissingSavedDLC" (a started season that can no longer be
//                                 resumed), "GoToNewOrLoadSelection" (a started season), else
//                                 "GoToNewChampionship"
//   "RESET_HEADERS"               the header's season is dropped; "GoToHeadersResetDone"
//   "CHAMPIONSHIP_LOADED"         the loaded season moves to its next session and goes to its race
//   "PRE_START_CHAMPIONSHIP"      the season starts; "SaveBeforeStartChamp"
//   "EXIT_TO_START_CHAMPIONSHIP", "EXIT_TO_RACE_CHAMPIONSHIP"   to the race of the current session
// After a race: "GoToNextSession", "GoToNextWeekend", "GoToEndChampionship", or
// "ExitRace_ForcedToMain" (the race was left for the main menu).
// Parameters: "IsLastWeekend", "IsGPLastRace", "IsFirstSessionLoadInChamp", "IsPlayerRetired".
// Its menus' save operations name the adapter "ChampionshipSlot". With the argument "Choose" (a slot
// to save in) or "Load" (a season to load) the operation's flow lets the player pick the slot on the
// slot page and the header takes the chosen one; without one the season is saved in the header's slot.
#include "flow/macro/GameModeMacroController.h"
#include "flow/modes/ChampionshipSlotConverter.h"
#include "gamedata/options/GameModeConfigs.h"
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
#include "savesystem/module/SaveSystemModule.h"

class ChampionshipMacroController : public GameModeMacroController {
 public:
  // "ChampionshipMacroController", parent GameModeMacroController.
  static const ClassID s_ClassID;

  explicit ChampionshipMacroController(DynamicMetadataClass* context);
  ~ChampionshipMacroController() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  // "RetiredFromWeekend": what is left of the weekend is decided without the player first.
  int PassAlongChain(const FSMText32Notification& name, bool towardsOlder) override;

  void StartGame() override;
  void ExitToRace(FSMText64& out) override;
  void SendReturnLabel() override;
  void OnReturnFromRace(const char* label) override;
  // Over the weekends played (between weekends and at the season's end): 1 when the last of them
  // decided the title, 2 when it was decided before it, -1 otherwise.
  int CheckChampionshipWon() override;

  GameData::ChampionshipConfig& GetConfig() { return m_Config; }
  DefaultPlayerChoicesModule& GetPlayerChoices() { return m_PlayerChoices; }
  DefaultRaceOptionsModule& GetRaceOptions() { return m_RaceOptions; }
  ResultsModule& GetResults() { return m_Results; }
  SaveGame::ChampSaveHeader& GetSaveHeader() { return m_SaveHeader; }
  GameData::Options* GetOptions() const { return m_pOptions; }
  bool IsRetired() const { return m_bRetired != 0; }

 private:
  void ReadSavedData(DynamicMetadataClass* context);
  void ChooseNewOrLoad();
  // What the choice leaves open comes from the category: its session sequence, the championship's
  // roster and its first rider, the championship and its weekends.
  void CompleteChoice();
  void BindSaves(bool bind);
  void UpdateLastWeekend();

  class SlotAdapter : public ISaveOperationAdapter {
   public:
    SlotAdapter(SaveGame::ChampSaveHeader& header, ChampionshipSlotConverter::SavedSeason& saved)
        : m_Header(header), m_Saved(saved) {}
    void Begin(const CObjectId& argumentId) override;
    const char* GetInstanceName() override { return nullptr; }
    // -1 while choosing: the flow's selection gives the slot.
    KIV::int32 GetSlot() override;
    void End() override;
    // The slot the last load was chosen from (-1 when none), taken once the load went through.
    KIV::int32 TakeLoadedSlot();

   private:
    enum EMode { kPlain, kChoose, kLoad };
    SaveGame::ChampSaveHeader& m_Header;
    ChampionshipSlotConverter::SavedSeason& m_Saved;
    EMode m_eMode = kPlain;
    KIV::int32 m_iLoadedSlot = -1;
  };
  // The shared header read with a load describes whichever slot was saved last: it is made to
  // describe the season loaded, in the slot it came from.
  void TakeLoadedSeason();

  GameData::ChampionshipConfig m_Config;
  KIV::uint8 m_bRetired = 0;
  SaveGame::ChampSaveHeader m_SaveHeader;
  // The mode's modules, in the order bike damage, player choices, weather, race options, in-race
  // results, participants, results, skip sessions.
  BikeDamageModule m_BikeDamage;
  DefaultPlayerChoicesModule m_PlayerChoices;
  WeatherConditionsModule m_Weather;
  DefaultRaceOptionsModule m_RaceOptions;
  InRaceResultsModule m_InRaceResults;
  ParticipantsModule m_Participants;
  ResultsModule m_Results;
  SkipSessionsModule m_SkipSessions{&m_Config.m_SkipToSessionCallback, &m_Config.m_SkipWeekendCallback};
  VoiceOverPlugin::TrackPreviewVoiceOverPlugin m_TrackPreviewPlugin;
  VoiceOverPlugin::CutSceneVoiceOverPlugin m_CutScenePlugin;
  GameData::Options* m_pOptions = nullptr;
  // The header as last read or written, for the slot page's rows.
  ChampionshipSlotConverter::SavedSeason m_SavedSeason;
  SlotAdapter m_SlotAdapter{m_SaveHeader, m_SavedSeason};
};
