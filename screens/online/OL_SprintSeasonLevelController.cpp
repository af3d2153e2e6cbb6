/*
 * Shows where the player stands in the sprint season: his division, races left, points, and the
 * divisions below and above. OnEnter takes the current state from the season access, looks its
 * level up in the database's division table and has WriteNeighbours add what depends on the levels
 * around it. A pending penalty is reported afterwards, whether or not the view could be filled.
 */
#include "screens/online/OL_SprintSeasonLevelController.h"

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "genericlib/text/TextEntry.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlineSprintSeasonAccess.h"
#include "widgets/dataview/IModel.h"

const ClassID& OL_SprintSeasonLevelController::StaticClassId() {
  static const Screens::PageClassId id("OL_SprintSeasonLevelController", OL_BaseController::StaticClassId());
  return id;
}

OL_SprintSeasonLevelController::~OL_SprintSeasonLevelController() = default;

// A division bears the name of its category. A missing division or category gives the empty text,
// so callers can pass a lookup's result on without testing it.
TextLib::TextEntry OL_SprintSeasonLevelController::DivisionName(const DB::SprintSeasonDivision* division) {
  const DB::Category* category = division != nullptr ? DB::FindCategory(division->m_Category) : nullptr;
  return category != nullptr ? category->m_Name : TextLib::TextEntry::FromKey("EMPTY_STRING", 5);
}

TextLib::TextEntry OL_SprintSeasonLevelController::NextDivisionName(KIV::uint32 level) {
  const int count = DB::GetSprintSeasonDivisionCount();
  // Above the last division stands the champion title. With 10 divisions, level 8 names the
  // division at index 9, while level 9 gives the title, as does an empty table.
  if (count <= 0 || level + 1 >= static_cast<KIV::uint32>(count)) return TextLib::TextEntry::FromKey("SPRINT_SEASON_CHAMPION", 0);
  return DivisionName(DB::GetSprintSeasonDivisionAt(level + 1));
}

void OL_SprintSeasonLevelController::WriteNeighbours(Widgets::DataView::IModel* view, KIV::uint32 level,
                                                     const DB::SprintSeasonDivision& division) {
  // The database keeps -1 for a missing value: shown as none.
  const auto points = [](KIV::int32 value) { return value > 0 ? static_cast<unsigned>(value) : 0u; };
  Screens::SetValue(view, "HasPrevDivision", level != 0);
  Screens::SetValue(view, "PrevDivision",
                    level != 0 ? DivisionName(DB::GetSprintSeasonDivisionAt(level - 1)) : TextLib::TextEntry::FromKey("EMPTY_STRING", 5));
  Screens::SetValue(view, "PrevDivisionPoints", points(division.m_DemotionPoints));
  // True on the last level too, where NextDivisionName supplies the champion title.
  Screens::SetValue(view, "HasNextDivision", true);
  Screens::SetValue(view, "NextDivision", NextDivisionName(level));
  Screens::SetValue(view, "NextDivisionPoints", points(division.m_PromotionPoints));
  // The top of the points range is the promotion mark plus the points for position 0: a mark of
  // 100 and 25 points would give 125.
  Screens::SetValue(view, "MaxPoints", points(division.m_PromotionPoints) + DB::GetPointsForPosition(0));
}

void OL_SprintSeasonLevelController::OnEnter() {
  Screens::IOnlineSprintSeasonAccess* access = Screens::GetOnlineSprintSeasonAccess();
  const Screens::SprintSeasonProgress* progress = access != nullptr ? access->GetProgress(GetMacroController()) : nullptr;
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  if (progress != nullptr && view != nullptr) {
    const Screens::SprintSeasonState& now = progress->m_Current;
    // A level the table does not hold leaves the view as it was, with nothing committed.
    if (const DB::SprintSeasonDivision* division = DB::GetSprintSeasonDivisionAt(now.m_Level)) {
      // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
      // number of races.
      const unsigned races = division->m_NumRaces > 0 ? static_cast<unsigned>(division->m_NumRaces) : 0u;
      Screens::SetValue(view, "CategoryNum", DivisionName(division));
      Screens::SetValue(view, "NumTotalRaces", races);
      // Races run past the division's count (a changed table) leave none to run.
      Screens::SetValue(view, "NumRemainingRaces", races > now.m_Races ? races - now.m_Races : 0u);
      Screens::SetValue(view, "CurrentSSPoints", static_cast<unsigned>(now.m_Points));
      WriteNeighbours(view, now.m_Level, *division);
      view->Commit();
    }
  }
  // Cleared once it has been reported, so entering the page again does not report the same penalty
  // twice.
  if (access != nullptr && access->HasPenalty(GetMacroController())) {
    SendAction("NOTIFY_PENALTY");
    access->ClearPenalty(GetMacroController());
  }
}
