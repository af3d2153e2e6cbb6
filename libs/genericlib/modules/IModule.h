#pragma once
// Game modules: the services a macro controller owns for one game phase (statistics, options, player
// choices, data queries...). A caller finds a module by the class identifier of the interface it
// needs, through the module's owner (IModuleHandler), without knowing the implementing class.
//
// Every module interface derives from IModule and has a static ClassID whose parent is IModule's;
// every implementation has a static ClassID whose parents are its interfaces. The owner keeps a
// ModuleMap from interface identifiers to modules (see ModuleMap.h).
#include "genericlib/ClassID.h"

class IModule;

// The owner of modules (the macro controllers implement it).
class IModuleHandler {
 public:
  virtual ~IModuleHandler() = default;
  // The module registered under the interface's identifier, or null.
  virtual IModule* FindModule(const ClassID& interfaceId) = 0;
  // Removes the first entry holding the module; false when none does.
  virtual bool RemoveModule(IModule* module) = 0;
  // Removes the entries of every interface the class yields; true.
  virtual bool RemoveModuleInterfaces(const ClassID& classId) = 0;
};

class IModule {
 public:
  static const ClassID s_ClassID;  // "IModule", no parent

  IModule() = default;
  IModule(const IModule&) = delete;
  IModule& operator=(const IModule&) = delete;
  // Detaches the module from its owner's map.
  virtual ~IModule();
  virtual const ClassID& GetClassID() const;

  IModuleHandler* handler = nullptr;
};
