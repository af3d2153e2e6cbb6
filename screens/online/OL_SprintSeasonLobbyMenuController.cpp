/*
 * Turns the menu's back, left and right actions into the names the lobby understands and ignores
 * other actions.
 */
#include "screens/online/OL_SprintSeasonLobbyMenuController.h"

#include "screens/common/PageContract.h"

const ClassID& OL_SprintSeasonLobbyMenuController::StaticClassId() {
  static const Screens::PageClassId id("OL_SprintSeasonLobbyMenuController", OL_BaseController::StaticClassId());
  return id;
}

OL_SprintSeasonLobbyMenuController::~OL_SprintSeasonLobbyMenuController() = default;

void OL_SprintSeasonLobbyMenuController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // Back goes out as a request, and the early return keeps it apart from the view moves.
  if (name.Equals("GO_BACK")) {
    SendAction("GO_BACK_REQUEST");
    return;
  }
  // The name stays null for an unknown action, and nothing is forwarded then.
  const char* view = name.Equals("LEFT") ? "VIEW_LEFT" : name.Equals("RIGHT") ? "VIEW_RIGHT" : nullptr;
  // The menu's layer forwards the move to the lobby page's root.
  if (view != nullptr) ProcessAction(ActionName(view), KIV::GVariant(), CObjectId());
}
