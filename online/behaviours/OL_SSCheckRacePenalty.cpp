/*
 * Has the sprint season module check the race penalty and then signals the flow. The call returns
 * before the signal is sent, and no outcome is read from it.
 */
#include "online/behaviours/OL_SSCheckRacePenalty.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID OL_SSCheckRacePenalty::s_ClassID("OL_SSCheckRacePenalty", &StateBehaviour::s_ClassID);

StateBehaviour* OL_SSCheckRacePenalty::Create() { return MemNew<OL_SSCheckRacePenalty>(); }

void OL_SSCheckRacePenalty::OnEnter() {
  if (auto* season = FindModuleOf<IOnlineSprintSeasonModule>(m_pContext)) season->CheckRacePenalty();
  SignalResult("PROCEED");
}
