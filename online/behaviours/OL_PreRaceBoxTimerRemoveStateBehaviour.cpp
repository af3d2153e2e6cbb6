/*
 * Has the online box module found through the flow context stop its pre-race timer when the state
 * is entered. No result is signalled, and without the module the entry does nothing.
 */
#include "online/behaviours/OL_PreRaceBoxTimerRemoveStateBehaviour.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID OL_PreRaceBoxTimerRemoveStateBehaviour::s_ClassID("OL_PreRaceBoxTimerRemoveStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* OL_PreRaceBoxTimerRemoveStateBehaviour::Create() { return MemNew<OL_PreRaceBoxTimerRemoveStateBehaviour>(); }

void OL_PreRaceBoxTimerRemoveStateBehaviour::OnEnter() {
  if (auto* box = FindModuleOf<IOnlineBoxModule>(m_pContext)) box->StopPreRaceTimer();
}
