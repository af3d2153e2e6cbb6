#pragma once
// OL_SprintSeasonLevelController: the player's sprint-season division: its name, races run and
// left, points, and the divisions below and above with the points that lead to them. A race penalty
// waiting in the sprint-season module is announced once ("NOTIFY_PENALTY").
#include "genericlib/text/TextEntry.h"
#include "screens/online/OL_BaseController.h"

namespace DB {
struct SprintSeasonDivision;
}

namespace Widgets::DataView {
class IModel;
}

class OL_SprintSeasonLevelController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_SprintSeasonLevelController", parent OL_BaseController
  static constexpr const char* kDataViewId = "OL_SprintSeasonLevelDataView";

  using OL_BaseController::OL_BaseController;
  ~OL_SprintSeasonLevelController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  // The division's name (its category's), "EMPTY_STRING" without a record.
  static TextLib::TextEntry DivisionName(const DB::SprintSeasonDivision* division);
  // The name of the division above the level, "SPRINT_SEASON_CHAMPION" above the top one.
  static TextLib::TextEntry NextDivisionName(KIV::uint32 level);
  // "HasPrevDivision", "PrevDivision", "PrevDivisionPoints", "HasNextDivision", "NextDivision",
  // "NextDivisionPoints" and "MaxPoints" around the division of that level.
  static void WriteNeighbours(Widgets::DataView::IModel* view, KIV::uint32 level, const DB::SprintSeasonDivision& division);
};
