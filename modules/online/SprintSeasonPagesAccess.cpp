/*
 * Translates the season module's state into the form the pages read. Each call looks the module up
 * afresh, and GetProgress refills the one m_Progress member that it returns a pointer to. When
 * there is no module or season it returns null and leaves that member as it was.
 */
#include "modules/online/SprintSeasonPagesAccess.h"

#include <algorithm>

#include "flow/macro/MacroController.h"
#include "gamedata/online/OLSprintSeasonGameModeConf.h"
#include "modules/ModuleInterfaces.h"

namespace {

IOnlineSprintSeasonModule* SeasonModule(CMacroController* macroController) {
  if (macroController == nullptr) return nullptr;
  return static_cast<IOnlineSprintSeasonModule*>(macroController->FindModule(IOnlineSprintSeasonModule::s_ClassID));
}

Screens::SprintSeasonState PageStanding(const GameData::SprintSeasonState::Standing& standing) {
  Screens::SprintSeasonState state;
  state.m_Level = standing.Division;
  state.m_Races = standing.Races;
  // Points are signed in the season but unsigned on the page: without the clamp, -3 would show as
  // 4294967293.
  state.m_Points = static_cast<KIV::uint32>(std::max<KIV::int32>(standing.Points, 0));
  return state;
}

}  // namespace

const Screens::SprintSeasonProgress* SprintSeasonPagesAccess::GetProgress(CMacroController* macroController) {
  IOnlineSprintSeasonModule* module = SeasonModule(macroController);
  const GameData::SprintSeasonState* season = module != nullptr ? module->GetSeasonData() : nullptr;
  if (season == nullptr) return nullptr;
  m_Progress.m_Previous = PageStanding(season->Before);
  m_Progress.m_Current = PageStanding(season->After);
  switch (season->Outcome) {
    case GameData::SprintSeasonState::kPromoted: m_Progress.m_Outcome = Screens::SprintSeasonProgress::kPromoted; break;
    case GameData::SprintSeasonState::kRelegated: m_Progress.m_Outcome = Screens::SprintSeasonProgress::kDemoted; break;
    // Any outcome other than promotion or relegation is shown as staying.
    default: m_Progress.m_Outcome = Screens::SprintSeasonProgress::kStaying; break;
  }
  m_Progress.m_EarnedPoints = static_cast<KIV::uint32>(std::max<KIV::int32>(season->PointsGained, 0));
  // Position 0 is a valid position, so readers must test m_PositionValid: an uncounted race also
  // leaves 0 in m_Position.
  m_Progress.m_PositionValid = season->Counted && season->Position >= 0;
  m_Progress.m_Position = m_Progress.m_PositionValid ? static_cast<KIV::uint32>(season->Position) : 0;
  return &m_Progress;
}

bool SprintSeasonPagesAccess::HasPenalty(CMacroController* macroController) {
  IOnlineSprintSeasonModule* module = SeasonModule(macroController);
  return module != nullptr && module->HasPenalty();
}

void SprintSeasonPagesAccess::ClearPenalty(CMacroController* macroController) {
  if (IOnlineSprintSeasonModule* module = SeasonModule(macroController)) module->ClearPenalty();
}
