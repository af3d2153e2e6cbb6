/*
 * Has the online box module found through the flow context start its pre-race timer when the state
 * is entered. OnExit is empty, so leaving the state does not stop the timer.
 */
#include "online/behaviours/OL_PreRaceBoxTimerStartStateBehaviour.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID OL_PreRaceBoxTimerStartStateBehaviour::s_ClassID("OL_PreRaceBoxTimerStartStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* OL_PreRaceBoxTimerStartStateBehaviour::Create() { return MemNew<OL_PreRaceBoxTimerStartStateBehaviour>(); }

void OL_PreRaceBoxTimerStartStateBehaviour::OnEnter() {
  if (auto* box = FindModuleOf<IOnlineBoxModule>(m_pContext)) box->StartPreRaceTimer();
}
