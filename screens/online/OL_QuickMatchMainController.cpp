/*
 * Supplies the quick match with its search and creation data and picks the lobby for a game mode.
 * PrepareMatchData loads the configured defaults and then sets the fixed values on top, so the
 * order of these steps matters.
 */
#include "screens/online/OL_QuickMatchMainController.h"

#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "gamedata/online/OLMatchOptions.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_SkipJoinPageBase.h"

const ClassID& OL_QuickMatchMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_QuickMatchMainController", OL_BaseQuickJoinMainController::StaticClassId());
  return id;
}

OL_QuickMatchMainController::~OL_QuickMatchMainController() = default;

void OL_QuickMatchMainController::PrepareMatchData() {
  if (DB::OnlineConfig* config = DB::GetOnlineConfig()) {
    if (config->GetMatchOptions() != nullptr) m_SearchMatch.Assign(config->GetMatchOptions()->GetDefaults());
    if (config->GetCreateMatchOptions() != nullptr) m_CreateMatch.Assign(config->GetCreateMatchOptions()->GetDefaults());
  }
  // Search and creation get the same version and level, so a match created here carries the values
  // that the search asks for.
  for (ONLINE::MatchData* match : {&m_SearchMatch, &m_CreateMatch}) {
    OL_SkipJoinPageBase::SetMatchElement(*match, "game_version", kGameVersion);
    OL_SkipJoinPageBase::SetMatchElement(*match, "ss_level", kSprintSeasonLevel);
    match->m_ValueA = 1;
  }
  // Open matches only.
  OL_SkipJoinPageBase::SetMatchElement(m_SearchMatch, "privacy", 0);
  // The search asks for mode 100, while a created match is a quick race, 101.
  m_SearchMatch.m_ValueB = kSearchGameMode;
  m_CreateMatch.m_ValueB = kQuickRaceGameMode;
}

// Returns whether a lobby action was sent. Code 102 sends "GOTO_LOBBY_CH"; code 100 has no lobby
// and gives false, as does a missing action sink.
bool OL_QuickMatchMainController::GoToLobby(KIV::int32 gameModeCode) {
  const char* action = gameModeCode == kQuickRaceGameMode      ? "GOTO_LOBBY_QR"
                       : gameModeCode == kChampionshipGameMode ? "GOTO_LOBBY_CH"
                                                               : nullptr;
  if (action == nullptr || GetActionSink() == nullptr) return false;
  SendAction(action);
  return true;
}
