/*
 * Brackets a save by looking the online module up through the controller at each call. No state is
 * kept between the two, so a null controller or an absent module just turns that call into a
 * no-op.
 */
#include "modules/online/OnlineSaveSupport.h"

#include "flow/macro/MacroController.h"
#include "modules/ModuleInterfaces.h"

const ClassID OnlineSaveSupport::s_ClassID("OnlineSaveSupport", &IOnlineSaveSupport::s_ClassID);

namespace {

IOnlineModule* OnlineOf(CMacroController* controller) {
  return controller != nullptr ? static_cast<IOnlineModule*>(controller->FindModule(IOnlineModule::s_ClassID)) : nullptr;
}

}  // namespace

void OnlineSaveSupport::BeginSave() {
  if (IOnlineModule* online = OnlineOf(m_pController)) online->SuspendOnline();
}

void OnlineSaveSupport::EndSave() {
  if (IOnlineModule* online = OnlineOf(m_pController)) online->ResumeOnline();
}
