/*
 * Fill walks the categories of the current game mode and writes the head of each championship into
 * the rows the view already has; it resizes neither the category list nor the rider lists. For
 * each category it compares two standings, after the last ended event and after the one before, to
 * work out the moves. Separately, OnItemChanged follows the cursor of the results list and tells
 * the view which row is current. The list subscription is made on entry and left on exit or
 * destruction, so the handler is not called on a page that is gone.
 */
#include "screens/career/CareerTVInfoController.h"

#include <cstring>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "modules/ModuleInterfaces.h"
#include "screens/career/CareerPageSupport.h"

namespace {

// Far more than the four riders shown, because the earlier standings are searched for where those
// riders came from. A rider now third may have been ninth, and a table cut at four would not
// contain him.
constexpr int kTopStandingsEntries = 100;
constexpr int kTopRiders = 4;

// Returns the zero-based place or -1 if the rider is absent. Entries without an item are passed
// over but still count as a place, so the result stays comparable with the row index j.
int TopIndexOfRider(const GameData::EventResult& standings, IParticipantsModule& participants, const CObjectId& riderId) {
  for (int i = 0; i < standings.GetUsedCount(); ++i) {
    const GameData::ItemResults* item = standings.GetItem(i);
    if (item != nullptr && participants.GetRiderId(item->GetParticipant()) == riderId) return i;
  }
  return -1;
}

}  // namespace

const ClassID& CareerTVInfoController::StaticClassId() {
  static const Screens::PageClassId id("CareerTVInfoController");
  return id;
}

// Subscribing does not depend on Fill succeeding, so cursor moves are followed even when a module
// was missing.
void CareerTVInfoController::OnEnter() {
  Screens::SubscribeListEvent(m_changed, this, Screens::kListItemChanged, &CareerTVInfoController::OnItemChanged);
  Fill();
}

void CareerTVInfoController::OnItemChanged(Widgets::ListEventParam& param) {
  // List events carry the name of their list, and those of other lists must not move this page's
  // index. The null test has to come first, as strcmp needs a valid string.
  if (param.m_szName == nullptr || std::strcmp(param.m_szName, "TvResultList") != 0) return;
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "ActualIndex", static_cast<int>(param.m_iItem));
}

bool CareerTVInfoController::Fill() {
  CMacroController* macro = GetMacroController();
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(macro);
  auto* participants = Screens::FindPageModule<IParticipantsModule>(macro);
  auto* queries = Screens::FindPageModule<ICareerDynamicQueriesModule>(macro);
  auto* choices = Screens::FindPageModule<IPlayerChoices>(macro);
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (season == nullptr || participants == nullptr || queries == nullptr || choices == nullptr || view == nullptr) {
    return false;
  }
  Widgets::DataView::ModelCommitGuard commit(view);
  const KIV::int32 event = queries->GetLastEndedEventIndex();
  Screens::SetValue(view, "SourceTitle", TextLib::TextEntry::FromKey("RIDER_STANDINGS", 0));
  Screens::SetValue(view, "NumCurrentEvent", static_cast<int>(event));
  CObjectId mode;
  choices->GetGameModeId(mode);
  // The game mode decides which categories are listed, and their order here is the order of the
  // view's category rows.
  KIV::CGrowableArray<DB::CategoryRoster> pairs;
  DB::GetCategoryRostersOfGameMode(mode, pairs);
  Widgets::DataView::IArrayModel* categories = Screens::FindArrayChild(view, "CategoryRiders");
  for (int c = 0; c < pairs.Count(); ++c) {
    const DB::Category* category = DB::FindCategory(pairs[c].m_Category);
    // A category past the end of the view's array gets a null row. FindArrayChild is then handed
    // that null, and the riders test below drops the category.
    Widgets::DataView::IModel* categoryRow =
        categories != nullptr && static_cast<unsigned>(c) < categories->GetCount() ? categories->GetItem(static_cast<unsigned>(c))
                                                                                  : nullptr;
    Widgets::DataView::IArrayModel* riders = Screens::FindArrayChild(categoryRow, "SourceRider");
    if (category == nullptr || riders == nullptr) continue;
    GameData::EventResult standings;
    GameData::EventResult earlier;
    standings.InitForChampionship(kTopStandingsEntries);
    earlier.InitForChampionship(kTopStandingsEntries);
    season->GetChampionshipResult(pairs[c].m_Category, standings, event);
    season->GetChampionshipResult(pairs[c].m_Category, earlier, event - 1);
    const GameData::ChampItemResults* leader = standings.GetChampItem(0);
    // Stops at the shortest of the limits: with three riders classified, three rows are written. A
    // missing leader ends the loop before it starts, because the gaps are measured from him.
    for (int j = 0; j < kTopRiders && leader != nullptr && j < standings.GetUsedCount(); ++j) {
      const GameData::ChampItemResults* item = standings.GetChampItem(j);
      Widgets::DataView::IModel* row =
          static_cast<unsigned>(j) < riders->GetCount() ? riders->GetItem(static_cast<unsigned>(j)) : nullptr;
      if (item == nullptr || row == nullptr) continue;
      const CObjectId riderId = participants->GetRiderId(item->GetParticipant());
      if (const DB::IPilot* rider = GameData::FindPilot(riderId)) Screens::SetValue(row, "Name", rider->GetCompleteName());
      Screens::SetValue(row, "Position", static_cast<unsigned>(j + 1));
      Screens::SetValue(row, "Points", static_cast<unsigned>(item->ChampPoints));
      if (j > 0) {
        // Both sides are cast to int before subtracting so that the gap can go below zero: 180
        // points against a leader's 200 gives -20. The leader himself gets no gap.
        Screens::SetValue(row, "DeltaPoints", static_cast<int>(item->ChampPoints) - static_cast<int>(leader->ChampPoints));
      }
      if (event > 0) {
        const int before = TopIndexOfRider(earlier, *participants, riderId);
        // Positive means places gained: from index 8 to index 2 gives 6. A rider missing from the
        // earlier standings gets no value.
        if (before >= 0) Screens::SetValue(row, "DeltaPos", before - j);
      }
      row->SetStringAt("State", KIV::TString<char>(j == 0 ? "First_" : ""));
    }
    CareerPages::Log().Info("television top riders: %s, %d of %d after event %d",
                            CareerPages::ForLog(category->m_Name).c_str(),
                            standings.GetUsedCount() < kTopRiders ? standings.GetUsedCount() : kTopRiders,
                            standings.GetUsedCount(), static_cast<int>(event) + 1);
  }
  return true;
}
