/*
 * Keeps silver accounts out of the three match entries at two points: OnEnter disables the
 * entries, and OnAction checks the account again before it confirms a choice. A choice that still
 * arrives is therefore answered with "SHOWSILVER".
 */
#include "screens/online/OL_RacesMenuPageController.h"

#include "screens/common/PageContract.h"

const ClassID& OL_RacesMenuPageController::StaticClassId() {
  static const Screens::PageClassId id("OL_RacesMenuPageController", OL_MenuListBaseController::StaticClassId());
  return id;
}

OL_RacesMenuPageController::~OL_RacesMenuPageController() = default;

void OL_RacesMenuPageController::OnEnter() {
  if (IsSilverAccount()) DisableItems({"QUICK_MATCH", "CUSTOM_MATCH", "CREATE_MATCH"}, "LEADERBOARDS");
}

void OL_RacesMenuPageController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // Maps a choice to its confirmed action, "QUICK_MATCH" to "QUICK_MATCH_OK" for example. Any
  // other name, such as "LEADERBOARDS", gives null and is ignored here.
  const char* confirmed = name.Equals("QUICK_MATCH")    ? "QUICK_MATCH_OK"
                          : name.Equals("CUSTOM_MATCH") ? "CUSTOM_MATCH_OK"
                          : name.Equals("CREATE_MATCH") ? "CREATE_MATCH_OK"
                                                        : nullptr;
  if (confirmed == nullptr) return;
  if (IsSilverAccount()) {
    // Through the page's action path, where the page's dialog bound to it tells the player why.
    ProcessAction(ActionName("SHOWSILVER"), KIV::GVariant(), CObjectId());
  } else if (GetActionSink() != nullptr) {
    SendAction(confirmed);
  }
}
