/*
 * On entry the session's loading task is confirmed before the label is posted; without an online
 * manager or a session the confirmation is skipped and the label still goes out.
 */
#include "modules/states/OL_EndLoadingState.h"

#include "flow/menu/MenuInterfaces.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/session/OnlineSessionBase.h"

const ClassID OL_EndLoadingState::s_ClassID("OL_EndLoadingState", &DefaultState::s_ClassID);

void OL_EndLoadingState::OnEnterHook() {
  const ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  if (manager != nullptr && manager->GetSession() != nullptr)
    manager->GetSession()->ConfirmSyncTask(kLoadingSyncKey);
  if (m_pLabelHandler != nullptr) m_pLabelHandler->PostLabel("PROCEED");
}
