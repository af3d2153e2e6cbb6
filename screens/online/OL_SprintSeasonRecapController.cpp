/*
 * Copies the title and medal counters from the player's online statistics into the recap's data
 * view once, on entry.
 */
#include "screens/online/OL_SprintSeasonRecapController.h"

#include "career/stats/ZEPHStats.h"
#include "screens/common/PageContract.h"
#include "widgets/dataview/IModel.h"

const ClassID& OL_SprintSeasonRecapController::StaticClassId() {
  static const Screens::PageClassId id("OL_SprintSeasonRecapController", OL_BaseController::StaticClassId());
  return id;
}

OL_SprintSeasonRecapController::~OL_SprintSeasonRecapController() = default;

void OL_SprintSeasonRecapController::OnEnter() {
  const ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  // Without statistics or a view nothing is written or committed, not even zeros.
  if (stats == nullptr || view == nullptr) return;
  const ZEPHStats::OnlineStats& online = stats->m_oOnlineStats;
  // The medals share two words: gold in the first's high half, silver and bronze in the second's.
  const auto half = [](KIV::GInt word, int shift) { return (static_cast<KIV::uint32>(word) >> shift) & 0xFFFFu; };
  // The title counter is cut to its low 16 bits before it is shown.
  Screens::SetValue(view, "NumChamp", static_cast<unsigned>(static_cast<KIV::uint16>(online.SSCompletedChamps)));
  Screens::SetValue(view, "NumGold", static_cast<unsigned>(half(online.SS_evo_safevar1, 16)));
  // Silver is the low half and bronze the high half: a word of 0x00020005 gives 5 silver and 2
  // bronze medals.
  Screens::SetValue(view, "NumSilver", static_cast<unsigned>(half(online.SS_evo_safevar2, 0)));
  Screens::SetValue(view, "NumBronze", static_cast<unsigned>(half(online.SS_evo_safevar2, 16)));
  view->Commit();
}
