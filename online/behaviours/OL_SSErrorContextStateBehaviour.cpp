/*
 * Sets up the sprint season's error context on entry and then reports the state done through
 * IsDone(). It is done without the module too, and the flag is not cleared on later entries.
 */
#include "online/behaviours/OL_SSErrorContextStateBehaviour.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID OL_SSErrorContextStateBehaviour::s_ClassID("OL_SSErrorContextStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* OL_SSErrorContextStateBehaviour::Create() { return MemNew<OL_SSErrorContextStateBehaviour>(); }

void OL_SSErrorContextStateBehaviour::OnEnter() {
  if (auto* season = FindModuleOf<IOnlineSprintSeasonModule>(m_pContext)) season->SetupErrorContext();
  m_bDone = true;
}
