#include "flow/modes/TimeAttackMacroController.h"

#include "flow/macro/BaseRaceMacroController.h"
#include "flow/modes/GameModeSupport.h"
#include "gamedata/GameDataIds.h"
#include "kiv/core/LogContext.h"

const ClassID TimeAttackMacroController::s_ClassID("TimeAttackMacroController", &GameModeMacroController::s_ClassID);

namespace {

const KIV::LogContext& TimeAttackLog() {
  static const KIV::LogContext log("/GAME/MODES/TIME_ATTACK");
  return log;
}

}  // namespace

TimeAttackMacroController::TimeAttackMacroController(DynamicMetadataClass* context) : GameModeMacroController(context) {
  m_PlayerChoices.SetPlayerChoices(&m_Config.m_PlayerChoice);
  m_RaceOptions.SetRaceOptions(&m_Config.m_oRaceOptions);
  m_Weather.SetConditions(&m_Config.m_WeatherConditions);
  m_InRaceResults.SetCreator(std::make_unique<GameModes::InRaceCopyMaker<GameData::TimeAttackConfig>>(m_Config));
  m_pOptions = GameModes::ReadSavedOptions(context);
  m_Config.m_pOptions = m_pOptions;
  GameModes::ReadSavedPlayerChoice(context, m_Config.m_PlayerChoice);
  m_RaceOptions.SelectContext(GameDataIds::kTimeAttackContext, GameModes::ReadSavedRaceOptionsContexts(context));
  AddModule(&m_PlayerChoices);
  AddModule(&m_RaceOptions);
  AddModule(&m_InRaceResults);
  AddModule(&m_TimeAttackResults);
  AddModule(&m_Weather);
  m_PlayerChoices.SetGameMode(GameDataIds::kTimeAttack);
  if (auto* stats = FindModuleOf<IGameStatsModule>(this)) stats->SetStatsGameMode(GameDataIds::kTimeAttack);
  GameModes::MarkStatsGameMode("TimeAttack");
  TimeAttackLog().Info("time attack created");
}

TimeAttackMacroController::~TimeAttackMacroController() {
  GameModes::ClearStatsGameMode();
  if (GetCurrentInRaceResultsSlot() == &m_Config.m_pInRaceResults) SetCurrentInRaceResultsSlot(nullptr);
}

bool TimeAttackMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  if (GameModes::LabelIs(label, "START_TIME_ATTACK")) {
    StartGame();
    SendLabel("TimeAttackStarted");
    return false;
  }
  return GameModeMacroController::HandleMenuLabel(label, out);
}

void TimeAttackMacroController::StartGame() {
  const int code = m_Config.StartTimeAttack();
  TimeAttackLog().Info("time attack started (%d)", code);
}

void TimeAttackMacroController::ExitToRace(FSMText64& out) {
  GameModes::PrepareInRaceCopy(m_InRaceResults, &m_Config.m_Container);
  SetCurrentInRaceResultsSlot(&m_Config.m_pInRaceResults);
  out.Assign("EXIT_TO_TIME_ATTACK");
}

void TimeAttackMacroController::SendReturnLabel() {
  SetCurrentInRaceResultsSlot(nullptr);
  m_InRaceResults.DropWorkingCopy();
  if (GetLabelHandler() != nullptr && !m_szReturnLabel.IsEmpty()) SendLabel(m_szReturnLabel.c_str());
}

void TimeAttackMacroController::OnReturnFromRace(const char* label) {
  if (GameModes::LabelIs(label, "FromRace_Forced")) {
    m_Config.AbandonEvent();
    m_szReturnLabel.Assign("Exit_Race");
  } else if (GameModes::LabelIs(label, "FromRace_ForcedToMain")) {
    m_Config.AbandonEvent();
    m_szReturnLabel.Assign("ExitRace_ForcedToMain");
  } else {
    m_Config.RecordSession();
    m_szReturnLabel.Assign("GoToTimeAttackEnd");
  }
  GameModes::SetMenuResources(this, true);
}
