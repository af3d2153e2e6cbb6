#include "screens/online/OL_LobbyInfoPopupController.h"

#include "screens/common/PageContract.h"

const ClassID& OL_LobbyInfoPopupController::StaticClassId() {
  static const Screens::PageClassId id("OL_LobbyInfoPopupController", OL_LobbyHeaderController::StaticClassId());
  return id;
}

OL_LobbyInfoPopupController::~OL_LobbyInfoPopupController() = default;

void OL_LobbyInfoPopupController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (!name.Equals("GO_BACK")) return;
  KIV::GVariant zero;
  zero.SetInt(0);
  // Through the page's action path: the pop-up's layer forwards it to the lobby page's root.
  ProcessAction(ActionName("HIDE_LOBBY_INFO"), zero, CObjectId());
}
