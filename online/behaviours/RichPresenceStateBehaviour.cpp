/*
 * Supplies the class id, creator and empty entry step of a behaviour that states can name without
 * any effect.
 */
#include "online/behaviours/RichPresenceStateBehaviour.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"

const ClassID RichPresenceStateBehaviour::s_ClassID("RichPresenceStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* RichPresenceStateBehaviour::Create() { return MemNew<RichPresenceStateBehaviour>(); }

void RichPresenceStateBehaviour::OnEnter() {

}
