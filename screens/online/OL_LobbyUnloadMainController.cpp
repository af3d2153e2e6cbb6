#include "screens/online/OL_LobbyUnloadMainController.h"

#include "online/OnlineManagerBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_LobbyUnloadMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_LobbyUnloadMainController", OL_BaseController::StaticClassId());
  return id;
}

OL_LobbyUnloadMainController::~OL_LobbyUnloadMainController() = default;

void OL_LobbyUnloadMainController::OnEnter() {
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->Leave();
}

void OL_LobbyUnloadMainController::Update(float frameTime) {
  (void)frameTime;
  if (m_bProceeded != 0 || HasOnlineSession()) return;
  SendAction("PROCEED");
  m_bProceeded = 1;
}
