/*
 * Applies the silver-account rule both when the menu opens and when the start action arrives.
 */
#include "screens/online/OL_SprintSeasonMenuPageController.h"

#include "screens/common/PageContract.h"

const ClassID& OL_SprintSeasonMenuPageController::StaticClassId() {
  static const Screens::PageClassId id("OL_SprintSeasonMenuPageController", OL_MenuListBaseController::StaticClassId());
  return id;
}

OL_SprintSeasonMenuPageController::~OL_SprintSeasonMenuPageController() = default;

void OL_SprintSeasonMenuPageController::OnEnter() {
  if (IsSilverAccount()) DisableItems({"START_SPRINT_SEASON"}, "LEADERBOARDS");
}

void OL_SprintSeasonMenuPageController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // The account is tested again here, so the rule does not rest on the disabled entry alone. The
  // confirmed action also needs a sink to receive it.
  if (name.Equals("START_SPRINT_SEASON") && !IsSilverAccount() && GetActionSink() != nullptr) {
    SendAction("START_SPRINT_SEASON_OK");
  }
}
