#include "app/director/GameStageLog.h"

#include <cstring>

#include "kiv/core/LogContext.h"

namespace {

const KIV::LogContext& GameStageLogContext() {
  static const KIV::LogContext log("/GAME/STAGE");
  return log;
}

struct StageOfState {
  const char* fsm;  // null: any menu machine
  const char* state;
  const char* stage;
};

// The menu states that begin a stage. The quick race's configuration begins on its first selection
// page; back from a race it shows the next session or the weekend's end, which begin nothing.
const StageOfState kStagesOfStates[] = {
    {"InitFlow", "PreLegals", "start-up"},
    {"MainMenu", "MainMenuRoot", "main menu"},
    {"QuickRaceGameModeConf", "QuickRaceSelection", "quick race"},
    {nullptr, "QuickRaceLoad", "race loading"},
    {nullptr, "QuickRaceRunning", "race"},
    {nullptr, "QuickRaceResults", "results"},
};

}  // namespace

const char* GameStageLog::StageOfMenuState(const char* fsmName, const CObjectId& state) {
  for (const StageOfState& row : kStagesOfStates) {
    if (row.fsm != nullptr && (fsmName == nullptr || std::strcmp(row.fsm, fsmName) != 0)) continue;
    if (state == CObjectId(row.state)) return row.stage;
  }
  return nullptr;
}

void GameStageLog::Enter(const char* stage) {
  if (stage == nullptr || (m_pStage != nullptr && std::strcmp(m_pStage, stage) == 0)) return;
  m_pStage = stage;
  GameStageLogContext().Info("stage: %s", stage);
}

void GameStageLog::OnStateEntered(const FSMMenuStateEvent& event) { Enter(StageOfMenuState(event.fsmName, event.state)); }
