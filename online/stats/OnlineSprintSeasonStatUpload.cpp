/*
 * Packs the sprint-season standing into one 64-bit value and sends it as a leaderboard write.
 * Capture copies the numbers out of the statistics container, so Flush sends the standing as it
 * was then, even if the statistics change in between.
 */
#include "online/stats/OnlineSprintSeasonStatUpload.h"

#include "career/stats/ZEPHStats.h"
#include "db/OnlineLookups.h"
#include "kiv/core/LogContext.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/records/OnlineSprintSeasonStatsRow.h"
#include "online/stats/OnlineTimeStatUpload.h"

void OnlineSprintSeasonStatUpload::Capture() {
  const ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  if (stats == nullptr) return;
  const ZEPHStats::OnlineStats& online = stats->m_oOnlineStats;
  // Takes one 16-bit half of a packed word: for 0x00050002 a shift of 16 gives 5 and a shift of 0
  // gives 2.
  const auto half = [](KIV::GInt word, int shift) {
    return static_cast<KIV::uint16>((static_cast<KIV::uint32>(word) >> shift) & 0xFFFFu);
  };
  // Golds in the high half of the first safe word, silvers and bronzes in the second's halves.
  m_Value = ONLINE::PackSprintSeasonValue(static_cast<KIV::uint16>(online.SSCompletedChamps), half(online.SS_evo_safevar1, 16),
                                          half(online.SS_evo_safevar2, 0), half(online.SS_evo_safevar2, 16));
  m_bPending = 1;
}

void OnlineSprintSeasonStatUpload::Flush() {
  if (m_bPending == 0) return;
  // Cleared first, so without a manager the standing is dropped and a second Flush does nothing
  // until Capture runs again.
  m_bPending = 0;
  ONLINE::BuildStatWriteRequest(m_Request, DB::FindSprintSeasonLeaderboardBinding(), m_Value);
  if (ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager()) {
    manager->WriteStats(m_Request);
  } else {
    static const KIV::LogContext log("/GAME/ONLINE/STATS");
    log.Warning("sprint-season standing not sent: there is no online manager");
  }
}
