/*
 * Runs the spectator's button column with its second button held disabled, both on entry and
 * whenever the online manager asks for the menu to be refreshed.
 */
#include "screens/online/OL_SpectatorMenuController.h"

#include "online/OnlineManagerBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_SpectatorMenuController::StaticClassId() {
  static const Screens::PageClassId id("OL_SpectatorMenuController", OL_BaseController::StaticClassId());
  return id;
}

OL_SpectatorMenuController::OL_SpectatorMenuController(const ViewControllerCreationArgs& args)
    : OL_ButtonColumnController(args, kDataViewId) {}

OL_SpectatorMenuController::~OL_SpectatorMenuController() = default;

void OL_SpectatorMenuController::OnEnter() {
  // Buttons count from 0, so the second one is ButtonAt(1).
  DisableSecondButton();
  SetDropDownOpen(false);
}

void OL_SpectatorMenuController::OnNotify(IObject* source, int code, int value) {
  (void)value;
  // Applied again on the refresh, so that the button does not come back enabled with it.
  // Notifications from other sources are ignored.
  if (source != nullptr && source == Screens::GetOnlineManager() && code == kNoteRefreshMenu) DisableSecondButton();
}
