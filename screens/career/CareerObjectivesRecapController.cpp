/*
 * Writes the season's two goals, both read from the season module: a points target as a composed
 * text, and a rival whose id is resolved to a rider record for the name.
 */
#include "screens/career/CareerObjectivesRecapController.h"

#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "screens/career/CareerPageSupport.h"

const ClassID& CareerObjectivesRecapController::StaticClassId() {
  static const Screens::PageClassId id("CareerObjectivesRecapController");
  return id;
}

bool CareerObjectivesRecapController::Fill() {
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (season == nullptr || view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  const KIV::uint32 points = season->GetTeamPointsObjective();
  Screens::SetValue(view, "TeamObjective", CareerPages::TeamObjective(points));
  const DB::IPilot* opponent = GameData::FindPilot(season->GetActualSpecialOpponentId());
  // The opponent is optional: without a record the field is not written, the log says "none", and
  // Fill still succeeds.
  if (opponent != nullptr) Screens::SetValue(view, "SpecialOpponent", opponent->GetCompleteName());
  CareerPages::Log().Info("season objectives: %u team point(s), special opponent %s", points,
                          opponent != nullptr ? CareerPages::ForLog(opponent->GetCompleteName()).c_str() : "none");
  return true;
}
