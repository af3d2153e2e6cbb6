/*
 * Looks a module up by interface identifier, turning a null handler into a null result so callers
 * need only one check.
 */
#include "modules/Module.h"

IModule* FindModuleOf(IModuleHandler* handler, const ClassID& interfaceId) {
  return handler != nullptr ? handler->FindModule(interfaceId) : nullptr;
}
