/*
 * Shows the result of a sprint-season race in two steps. OnEnter writes the division the player
 * raced in, its neighbours, the points and any medal. The START_ANIMATION action later writes the
 * outcome flag, so the page can show the old state before it moves. Both steps fetch the progress
 * record and the data view afresh, keep nothing between them, and do nothing when either is
 * missing.
 */
#include "screens/online/OL_SprintSeasonLevelUpController.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataIds.h"
#include "genericlib/events/EventRegistry.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_SprintSeasonLevelController.h"
#include "screens/online/OnlineSprintSeasonAccess.h"
#include "widgets/dataview/IModel.h"

namespace {

// Null covers both a missing access object and an access that has no progress, so callers need one
// test.
const Screens::SprintSeasonProgress* ProgressOf(CMacroController* macro) {
  Screens::IOnlineSprintSeasonAccess* access = Screens::GetOnlineSprintSeasonAccess();
  return access != nullptr ? access->GetProgress(macro) : nullptr;
}

}  // namespace

const ClassID& OL_SprintSeasonLevelUpController::StaticClassId() {
  static const Screens::PageClassId id("OL_SprintSeasonLevelUpController", OL_BaseController::StaticClassId());
  return id;
}

OL_SprintSeasonLevelUpController::~OL_SprintSeasonLevelUpController() = default;

void OL_SprintSeasonLevelUpController::OnEnter() {
  const Screens::SprintSeasonProgress* progress = ProgressOf(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  if (progress == nullptr || view == nullptr) return;
  // The neighbours are drawn around the level held before the race; the new class name and the
  // events below use the level after it.
  const KIV::uint32 before = progress->m_Previous.m_Level;
  const DB::SprintSeasonDivision* previous = DB::GetSprintSeasonDivisionAt(before);
  const DB::SprintSeasonDivision* current = DB::GetSprintSeasonDivisionAt(progress->m_Current.m_Level);
  // A level without a division record skips only this block; points and medal are still written.
  if (previous != nullptr && current != nullptr) {
    OL_SprintSeasonLevelController::WriteNeighbours(view, before, *previous);
    Screens::SetValue(view, "NewDivisionClass", OL_SprintSeasonLevelController::DivisionName(current));
    EventRegistry* events = EventRegistry::GetInstance();
    // The events depend on the category after the race alone, not on a change of level.
    if (current->m_Category == GameDataIds::kMX1) events->RaiseEvent("Online/MX1ClassReached", nullptr, nullptr);
    if (current->m_Category == GameDataIds::kMX1Elite) events->RaiseEvent("Online/MX1EliteClassReached", nullptr, nullptr);
  }
  if (progress->m_PositionValid) {
    const char* medals[] = {"IsGold", "IsSilver", "IsBronze"};
    // Positions count from zero: 0 is gold, 2 is bronze, and 3 would lie past the end of the
    // array. "PlayerPosition" below adds one for display, so 0 is shown as 1.
    if (progress->m_Position < 3) Screens::SetValue(view, medals[progress->m_Position], true);
  }
  // The points run from the total before the race: 40 with 15 earned gives a current value of 40
  // and a target of 55.
  const KIV::uint32 points = progress->m_Previous.m_Points;
  Screens::SetValue(view, "CurrentSSPoints", static_cast<unsigned>(points));
  Screens::SetValue(view, "TargetSSPoints", static_cast<unsigned>(points + progress->m_EarnedPoints));
  Screens::SetValue(view, "EarnedPoints", static_cast<unsigned>(progress->m_EarnedPoints));
  Screens::SetValue(view, "PlayerPosition", static_cast<unsigned>(progress->m_Position + 1));
  Screens::SetValue(view, "IsPositionValid", progress->m_PositionValid);
  view->Commit();
}

void OL_SprintSeasonLevelUpController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (!name.Equals("START_ANIMATION")) return;
  const Screens::SprintSeasonProgress* progress = ProgressOf(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  if (progress == nullptr || view == nullptr) return;
  const KIV::uint32 before = progress->m_Previous.m_Level;
  const int count = DB::GetSprintSeasonDivisionCount();
  // With five divisions, level 4 and above counts as the top. With no divisions nothing does, and
  // the subtraction is not reached.
  const bool top = count > 0 && before >= static_cast<KIV::uint32>(count - 1);
  switch (progress->m_Outcome) {
    case Screens::SprintSeasonProgress::kPromoted:
      // A promotion from the top division has no division to lead to, so it is shown as the
      // championship instead.
      Screens::SetValue(view, top ? "IsChampion" : "IsPromoted", true);
      break;
    case Screens::SprintSeasonProgress::kDemoted:
      Screens::SetValue(view, "IsDemoted", true);
      break;
    case Screens::SprintSeasonProgress::kStaying:
      Screens::SetValue(view, "IsStaying", true);
      break;
    default:
      // Any other outcome sets no flag, but the view is still committed.
      break;
  }
  const char* classes[] = {"CLASS_MX1_NAME", "CLASS_MX2_NAME", "CLASS_MX1_ELITE_NAME"};
  if (before < 3) Screens::SetValue(view, "NewClass", TextLib::TextEntry::FromKey(classes[before], 0));
  view->Commit();
}
