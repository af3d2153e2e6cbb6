/*
 * Gives the online menu machine its class identity and a creator that ignores the owner.
 */
#include "online/OLMenuFSM.h"

#include "genericlib/MemoryHelpers.h"

const ClassID OLMenuFSM::s_ClassID("OLMenuFSM", &MenuFSM::s_ClassID);

MenuFSM* OLMenuFSM::Create(const char* name, CMacroController* controller, CFSMMachine* /*owner*/) {
  return MemNew<OLMenuFSM>(name, controller);
}
