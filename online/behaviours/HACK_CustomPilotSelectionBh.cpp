/*
 * Writes the custom rider into the player choices once, on entry to the state. Leaving the state
 * does not put the former rider back, so the choice lasts until something else changes it.
 */
#include "online/behaviours/HACK_CustomPilotSelectionBh.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "genericlib/CObjectId.h"
#include "modules/ModuleInterfaces.h"

const ClassID HACK_CustomPilotSelectionBh::s_ClassID("HACK_CustomPilotSelectionBh", &StateBehaviour::s_ClassID);

StateBehaviour* HACK_CustomPilotSelectionBh::Create() { return MemNew<HACK_CustomPilotSelectionBh>(); }

void HACK_CustomPilotSelectionBh::OnEnter() {
  if (auto* choices = FindModuleOf<IPlayerChoices>(m_pContext)) choices->SetPilotId(CObjectId("CUSTOM_PILOT"), 0);
}
