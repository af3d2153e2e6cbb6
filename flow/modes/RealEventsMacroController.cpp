#include "flow/modes/RealEventsMacroController.h"

#include "db/RaceLookups.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/modes/GameModeSupport.h"
#include "gamedata/GameDataIds.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"

const ClassID RealEventsMacroController::s_ClassID("RealEventsMacroController", &GameModeMacroController::s_ClassID);

namespace {

const KIV::LogContext& RealEventsLog() {
  static const KIV::LogContext log("/GAME/MODES/REAL_EVENTS");
  return log;
}

}  // namespace

RealEventsMacroController::RealEventsMacroController(DynamicMetadataClass* context) : GameModeMacroController(context) {
  m_PlayerChoices.SetPlayerChoices(&m_Config.m_PlayerChoice);
  m_Weather.SetConditions(&m_Config.m_WeatherConditions);
  m_RaceOptions.SetRaceOptions(&m_Config.m_oRaceOptions);
  m_InRaceResults.SetCreator(std::make_unique<GameModes::InRaceCopyMaker<GameData::QuickRaceConfig>>(m_Config));
  m_InRaceResults.SetNameId(CObjectId("RealEventsContainer"));
  m_pOptions = GameModes::ReadSavedOptions(context);
  m_Config.m_pOptions = m_pOptions;
  GameModes::ReadSavedPlayerChoice(context, m_Config.m_PlayerChoice);
  m_RaceOptions.SelectContext(GameDataIds::kRealEventsContext, GameModes::ReadSavedRaceOptionsContexts(context));
  AddModule(&m_PlayerChoices);
  AddModule(&m_Weather);
  AddModule(&m_RaceOptions);
  AddModule(&m_InRaceResults);
  m_Participants.SetParticipantsList(&m_Config.ParticipantsList_);
  AddModule(&m_Participants);
  AddModule(&m_SkipSessions);
  AddModule(&m_RealEvents);
  m_PlayerChoices.SetGameMode(GameDataIds::kRealEvents);
  // (The sound provider takes mode 0 here once it exists.)
  if (auto* stats = FindModuleOf<IGameStatsModule>(this)) stats->SetStatsGameMode(GameDataIds::kRealEvents);
  GameModes::MarkStatsGameMode("RealEvents");
  RealEventsLog().Info("real events created");
}

RealEventsMacroController::~RealEventsMacroController() {
  GameModes::ClearStatsGameMode();
  if (GetCurrentInRaceResultsSlot() == &m_Config.m_pInRaceResults) SetCurrentInRaceResultsSlot(nullptr);
}

bool RealEventsMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  using GameModes::LabelIs;
  if (LabelIs(label, "HEADERS_LOADED")) {
    if (auto* headers = FindModuleOf<ISaveHeaderModule>(this)) headers->SetLoadable(false);
    SendLabel("SAVE_GoToNewWeek");
    return false;
  }
  if (LabelIs(label, "RESET_HEADERS")) {
    SendLabel("SAVE_HeadersResetDone");
    return false;
  }
  if (LabelIs(label, "LOADED_WEEK")) {
    SendLabel("SAVE_GoToLoadedWeek");
    return false;
  }
  if (LabelIs(label, "START_WEEKEND")) {
    StartGame();
    return false;
  }
  if (LabelIs(label, "PRE_START_WEEKEND")) {
    if (GetLabelHandler() != nullptr) {
      const bool single = m_Config.m_oRaceOptions.WeekendSession == GameDataIds::kSessionSetSingleRace;
      const char* next = single ? "StartWeekendNoSave" : "StartWeekendSave";
      out.Assign(next);
      SendLabel(next);
    }
    return false;
  }
  if (LabelIs(label, "EXIT_TO_LOAD_WEEKEND")) {
    out.Clear();
    ExitToRace(out);
    return !out.IsEmpty();
  }
  if (LabelIs(label, "EXIT_TO_RACE")) {
    out.Clear();
    ExitToRace(out);
    if (out.IsEmpty()) {
      // Nothing to race: the menus would wait on their way to the race for ever; the mode is left.
      RealEventsLog().Error("the event has no session to race: back to the main menu");
      SendLabel("Exit_Race");
      return false;
    }
    return true;
  }
  return GameModeMacroController::HandleMenuLabel(label, out);
}

void RealEventsMacroController::StartGame() {
  if (GetLabelHandler() != nullptr) {
    SendLabel("WeekendStarted");
    return;
  }
  FSMText64 scratch;
  ExitToRace(scratch);
}

void RealEventsMacroController::ExitToRace(FSMText64& out) {
  GameModes::PrepareInRaceCopy(m_InRaceResults, m_Config.m_pWeekendContainer);
  SetCurrentInRaceResultsSlot(&m_Config.m_pInRaceResults);
  m_InRaceResults.SetNameId(m_Config.m_PlayerChoice.CurrentWeekendSessionId);
  const char* transition = DB::GetExitToRaceTransition(m_Config.m_PlayerChoice.CurrentWeekendSessionId);
  if (transition == nullptr || transition[0] == '\0') return;
  out.Assign(transition);
  GameModes::MarkStatsInRace();
}

void RealEventsMacroController::SendReturnLabel() {
  SetCurrentInRaceResultsSlot(nullptr);
  m_InRaceResults.DropWorkingCopy();
  if (GetLabelHandler() != nullptr && !m_szReturnLabel.IsEmpty()) SendLabel(m_szReturnLabel.c_str());
}

void RealEventsMacroController::OnReturnFromRace(const char* label) {
  if (GameModes::LabelIs(label, "FromRace_Forced")) {
    m_szReturnLabel.Assign("Exit_Race");
  } else if (GameModes::LabelIs(label, "FromRace_ForcedToMain")) {
    m_szReturnLabel.Assign("ExitRace_ForcedToMain");
  } else {
    m_szReturnLabel.Assign("GoToWeekendEnd");
    GameModes::SetMenuResources(this, true);
  }
}
