#include "modules/online/OnlineSprintSeasonModule.h"

#include "career/stats/ZEPHStats.h"
#include "gamedata/online/OLSprintSeasonGameModeConf.h"
#include "kiv/core/LogContext.h"
#include "online/OnlineGameModeMacroController.h"

// The interface's own name: the pages find the module by it.
const ClassID OnlineSprintSeasonModule::s_ClassID("IOnlineSprintSeasonModule", &IOnlineSprintSeasonModule::s_ClassID);

namespace {

const KIV::LogContext& SeasonLog() {
  static const KIV::LogContext log("/GAME/MODULES/SPRINT_SEASON");
  return log;
}

}  // namespace

GameData::SprintSeasonState* OnlineSprintSeasonModule::GetSeasonData() const {
  return m_pSeason != nullptr ? &m_pSeason->GetSeasonState() : nullptr;
}

void OnlineSprintSeasonModule::RecordRaceResult() {
  if (m_pSeason == nullptr || m_bResultRecorded) return;
  if (ZEPHStats::FindStatsContainer() == nullptr) return;
  m_pSeason->UpdateSeasonEvolution();
  IOnlineModule* online =
      m_pController != nullptr ? static_cast<IOnlineModule*>(m_pController->FindModule(IOnlineModule::s_ClassID)) : nullptr;
  if (online != nullptr) online->UploadPlayerStats();
  m_bResultRecorded = true;
  const GameData::SprintSeasonState& state = m_pSeason->GetSeasonState();
  SeasonLog().Info("race result recorded: division %u, %u races, %d points", state.After.Division, state.After.Races,
                   state.After.Points);
}
