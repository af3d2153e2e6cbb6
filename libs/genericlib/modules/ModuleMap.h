#pragma once
// ModuleMap: the map of a module owner, from interface identifiers to modules, sorted by
// CObjectIdLess.
//
// A module is registered under every interface between its class and IModule (never under its
// concrete class nor under IModule itself): for each parent P of the class, in order, P counts when
// one of P's own parents is a kind of IModule, and then P's interfaces follow it, depth first. So a
// class that derives from IModule alone registers nothing.
#include "genericlib/CObjectId.h"
#include "genericlib/ClassID.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"

class IModule;

class ModuleMap {
 public:
  using Map = KIV::MapArray<CObjectId, IModule*, CObjectIdLess>;

  // False for null or for an object whose class is not an IModule. An interface already in the map
  // gets the new module.
  bool AddByInterfaces(IModule* module);
  // Erases the entry of every interface of the class that is present; true.
  bool RemoveByInterfaces(const ClassID& classId);
  // The module registered under the interface identifier, or null.
  IModule* Find(const CObjectId& interfaceId) const;
  IModule* Find(const ClassID& interfaceId) const { return Find(interfaceId.GetId()); }
  // Erases the first entry (in key order) whose module is this one; false when none holds it.
  bool RemoveModule(const IModule* module);

  int Count() const { return m_map.Count(); }
  const Map& GetMap() const { return m_map; }

  // The interfaces a class is registered under, in registration order (appended to out).
  static void CollectInterfaces(const ClassID& classId, KIV::CGrowableArray<const ClassID*>& out);

 private:
  Map m_map;
};
