/*
 * Prepares the search and the creation of a sprint-season match with the same division values, so
 * that a created match carries what a search asks for, and then moves on to the join page.
 */
#include "screens/online/OL_SprintSeasonMatchMainController.h"

#include "career/stats/ZEPHStats.h"
#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamedata/online/OLMatchOptions.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_QuickMatchMainController.h"
#include "screens/online/OL_SkipJoinPageBase.h"

const ClassID& OL_SprintSeasonMatchMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_SprintSeasonMatchMainController",
                                       OL_BaseQuickJoinMainController::StaticClassId());
  return id;
}

OL_SprintSeasonMatchMainController::~OL_SprintSeasonMatchMainController() = default;

void OL_SprintSeasonMatchMainController::PrepareMatchData() {
  // The configured defaults go in first; assigned after the loop below, they could overwrite the
  // season's values.
  if (DB::OnlineConfig* config = DB::GetOnlineConfig()) {
    if (config->GetMatchOptions() != nullptr) m_SearchMatch.Assign(config->GetMatchOptions()->GetDefaults());
    if (config->GetCreateMatchOptions() != nullptr) m_CreateMatch.Assign(config->GetCreateMatchOptions()->GetDefaults());
  }
  const ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  // The cast keeps the low byte of the stored division. Without statistics the player counts as
  // level 0.
  const KIV::uint32 level = stats != nullptr ? static_cast<KIV::uint8>(stats->m_oOnlineStats.SS_evo_Division) : 0u;
  const DB::SprintSeasonDivision* division = DB::GetSprintSeasonDivisionAt(level);
  // Without a division record the hashes of default ids are sent; the elements are not left out.
  const CObjectId category = division != nullptr ? division->m_Category : CObjectId();
  const CObjectId ai = division != nullptr ? division->m_AiDifficulty : CObjectId();
  for (ONLINE::MatchData* match : {&m_SearchMatch, &m_CreateMatch}) {
    match->m_ValueA = 1;
    match->m_ValueB = kSprintSeasonGameMode;
    OL_SkipJoinPageBase::SetMatchElement(*match, "game_version", OL_QuickMatchMainController::kGameVersion);
    OL_SkipJoinPageBase::SetMatchElement(*match, "ai", ai.GetHash());
    // The offset is applied only to the value sent: level 2 goes out as 7, while the record above
    // is looked up with 2.
    OL_SkipJoinPageBase::SetMatchElement(*match, "ss_level", level + kLevelBase);
    OL_SkipJoinPageBase::SetMatchElement(*match, "category", category.GetHash());
  }
}

// True means "GOTO_JOIN" was sent; another game mode or a missing action sink gives false and
// sends nothing.
bool OL_SprintSeasonMatchMainController::GoToLobby(KIV::int32 gameModeCode) {
  if (gameModeCode != kSprintSeasonGameMode || GetActionSink() == nullptr) return false;
  SendAction("GOTO_JOIN");
  return true;
}
