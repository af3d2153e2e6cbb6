#pragma once
// Makes the objects of a blend setup (nodes, transitions, conditions) from a type id, a type string
// or a prototype: one registered prototype per object type, whose CreateNew makes an object for a
// given blend setup. Registering a type declares its settings once. Owned by the blend setup manager.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Memory.h"

namespace AnimKit {

class BlendSetup;
class BlendSetupObject;

class BlendSetupObjectFactory {
 public:
  MCORE_MEMORYOBJECTCATEGORY(561)

  // Registers the kit's object types in their fixed order (those the kit has).
  BlendSetupObjectFactory();
  ~BlendSetupObjectFactory();
  BlendSetupObjectFactory(const BlendSetupObjectFactory&) = delete;
  BlendSetupObjectFactory& operator=(const BlendSetupObjectFactory&) = delete;

  // Takes ownership; false (and a warning) for a prototype that is registered already.
  bool RegisterObjectType(BlendSetupObject* prototype);
  BlendSetupObject* CreateObjectByTypeID(BlendSetup* blendSetup, uint32_t typeId) const;
  // Letter case significant.
  BlendSetupObject* CreateObjectByTypeString(BlendSetup* blendSetup, const char* typeString) const;
  BlendSetupObject* CreateObject(BlendSetup* blendSetup, BlendSetupObject* prototype) const;
  bool UnregisterObjectType(uint32_t typeId);
  bool UnregisterObjectType(const char* typeString);
  bool CheckIfHasRegisteredObjectType(uint32_t typeId) const { return FindRegisteredObjectIndex(typeId) >= 0; }
  bool CheckIfHasRegisteredObjectType(const char* typeString) const { return FindRegisteredObjectIndex(typeString) >= 0; }
  int32_t FindRegisteredObjectIndex(uint32_t typeId) const;
  int32_t FindRegisteredObjectIndex(const char* typeString) const;
  uint32_t GetNumRegisteredObjects() const { return m_prototypes.GetLength(); }
  BlendSetupObject* GetRegisteredObject(uint32_t i) const { return m_prototypes[i]; }
  // Every prototype's declarations leave the settings registry, then the prototype goes.
  void Clear();

 private:
  MCore::Array<BlendSetupObject*> m_prototypes{561};
};

}  // namespace AnimKit
