/*
 * Copies five online counters from the statistics into the recap's data view when the page is
 * entered. Nothing here refreshes them later.
 */
#include "screens/online/OL_RaceRecapController.h"

#include "career/stats/ZEPHStats.h"
#include "screens/common/PageContract.h"
#include "widgets/dataview/IModel.h"

const ClassID& OL_RaceRecapController::StaticClassId() {
  static const Screens::PageClassId id("OL_RaceRecapController", OL_BaseController::StaticClassId());
  return id;
}

OL_RaceRecapController::~OL_RaceRecapController() = default;

void OL_RaceRecapController::OnEnter() {
  const ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  // Both ends are checked before the first write, so the view is not left half filled.
  if (stats == nullptr || view == nullptr) return;
  const ZEPHStats::OnlineStats& online = stats->m_oOnlineStats;
  // The counters are 16-bit: a stored negative is a wrapped count, not a debt.
  const auto count = [](KIV::GInt16 value) { return static_cast<unsigned>(static_cast<KIV::uint16>(value)); };
  // The lambda goes through the unsigned 16-bit type before widening: a stored -1 shows as 65535,
  // where a direct cast to unsigned would give 4294967295.
  Screens::SetValue(view, "RacesWon", count(online.RaceVictories));
  Screens::SetValue(view, "RacesPoles", count(online.PolePositions));
  Screens::SetValue(view, "RacesMatches", count(online.EndedRaces));
  Screens::SetValue(view, "ChampWon", count(online.ChampVictories));
  Screens::SetValue(view, "ChampMatches", count(online.EndedChamp));
  view->Commit();
}
