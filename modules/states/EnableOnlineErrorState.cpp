/*
 * The parent's entry, which proceeds, runs in any case; notifications are switched on before it,
 * and only when the login manager is the game's own class.
 */
#include "modules/states/EnableOnlineErrorState.h"

#include "online/CZL_OnlineManager.h"
#include "online/LoginOnlineAccess.h"

const ClassID EnableOnlineErrorState::s_ClassID("EnableOnlineErrorState", &ProceedState::s_ClassID);

void EnableOnlineErrorState::OnEnterHook() {
  if (auto* manager = dynamic_cast<ONLINE::CZL_OnlineManager*>(ONLINE::GetLoginOnlineManager())) {
    manager->SetErrorNotifications(true);
  }
  ProceedState::OnEnterHook();
}
