/*
 * Raises one registry event, with two null arguments, whenever the state is entered, and does
 * nothing without an event registry. The event name is not spelled like the class name, so search
 * for the string itself.
 */
#include "online/behaviours/HACK_RemoteCustomPilotsInfosResetBh.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "genericlib/events/EventRegistry.h"

const ClassID HACK_RemoteCustomPilotsInfosResetBh::s_ClassID("HACK_RemoteCustomPilotsInfosResetBh", &StateBehaviour::s_ClassID);

StateBehaviour* HACK_RemoteCustomPilotsInfosResetBh::Create() { return MemNew<HACK_RemoteCustomPilotsInfosResetBh>(); }

void HACK_RemoteCustomPilotsInfosResetBh::OnEnter() {
  if (EventRegistry* events = EventRegistry::GetInstance())
    events->RaiseEvent("HACK_RemoteCustomPilotsInfosReseteBh/M_HACK_ERONE", nullptr, nullptr);
}
