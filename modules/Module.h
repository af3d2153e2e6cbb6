#pragma once
// Game modules: the services a macro controller owns for the length of a game phase (options, player
// choices, statistics, save system, ...). Each service is an interface derived from IModule with one
// default implementation; code anywhere finds a service by the class identifier of its interface
// through the handler it was registered with, never by naming the implementation. A module registered
// by an inner controller (a race) hides one of the same interface registered by an outer one.
//
// The module base, the owner interface and the interface walk of the map are the base library's
// (genericlib/modules): the game's modules and the base library's own generic modules must share one
// IModule, so that every module can be registered with a macro controller.
//   IModule        GetClassID, and the handler it was added to (null until added); its destructor
//                  takes it out of that handler's map.
//   IModuleHandler FindModule (here, then the older handlers of the chain), RemoveModule,
//                  RemoveModuleInterfaces. CMacroController implements it.
//   ModuleMap      AddByInterfaces / RemoveByInterfaces / Find / RemoveModule over the sorted map.
#include "genericlib/ClassID.h"
#include "genericlib/modules/IModule.h"
#include "genericlib/modules/ModuleMap.h"

// The module a handler finds under the interface identifier; null for a null handler or when no
// handler of the chain has one.
IModule* FindModuleOf(IModuleHandler* handler, const ClassID& interfaceId);

// The same, typed by the interface asked for (Interface::s_ClassID is its identifier).
template <class Interface>
Interface* FindModuleOf(IModuleHandler* handler) {
  return static_cast<Interface*>(FindModuleOf(handler, Interface::s_ClassID));
}
