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
  if (m_pSeason == nullptr) return;
  // A race that came to its end is settled, whether or not it left the player a result.
  m_bRaceEntered = false;
  if (m_bResultRecorded || !m_pSeason->IsRaceResultPending()) return;
  if (ZEPHStats::FindStatsContainer() == nullptr) return;
  m_pSeason->UpdateSeasonEvolution();
  m_pSeason->SetRaceResultPending(false);
  IOnlineModule* online =
      m_pController != nullptr ? static_cast<IOnlineModule*>(m_pController->FindModule(IOnlineModule::s_ClassID)) : nullptr;
  if (online != nullptr) online->UploadPlayerStats();
  m_bResultRecorded = true;
  const GameData::SprintSeasonState& state = m_pSeason->GetSeasonState();
  SeasonLog().Info("race result recorded: division %u, %u races, %d points", state.After.Division, state.After.Races,
                   state.After.Points);
}

void OnlineSprintSeasonModule::SetupErrorContext() {
  if (m_pController != nullptr) m_pController->SetupSessionErrorContext();
}

void OnlineSprintSeasonModule::OnRaceEntered() {
  m_bRaceEntered = m_pSeason != nullptr;
  m_bResultRecorded = false;
}

void OnlineSprintSeasonModule::CheckRacePenalty() {
  if (!m_bRaceEntered) return;
  m_bRaceEntered = false;
  if (m_bResultRecorded || m_pSeason == nullptr) return;
  // Leaving must not spare a rider a bad result: the race counts, not finished.
  m_pSeason->LoadSeasonState();
  GameData::QuickRaceItemResults& item = m_pSeason->GetLocalRaceItem();
  item = GameData::QuickRaceItemResults();
  item.m_DidNotFinish = true;
  m_pSeason->SetRaceResultPending(true);
  RecordRaceResult();
  m_bPenalty = true;
  SeasonLog().Info("season race left before its result: counted without points, penalty marked");
}
