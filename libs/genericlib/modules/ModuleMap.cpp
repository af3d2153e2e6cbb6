/*
 * Walks the parent lists of a class descriptor to find the interfaces a module answers to, then
 * writes or erases one map entry for each. Adding and removing share that walk, so both reach the
 * same keys for the same class.
 */
#include "genericlib/modules/ModuleMap.h"

#include "genericlib/modules/IModule.h"

void ModuleMap::CollectInterfaces(const ClassID& classId, KIV::CGrowableArray<const ClassID*>& out) {
  const CObjectId& moduleId = IModule::s_ClassID.GetId();
  for (const ClassID* parent : classId.m_Base) {
    if (parent == nullptr || parent->GetId() == moduleId) continue;
    bool isInterface = false;
    for (const ClassID* grandParent : parent->m_Base) {
      if (grandParent != nullptr && grandParent->IsA(moduleId)) {
        isInterface = true;
        break;
      }
    }
    if (!isInterface) continue;
    out.PushBack(parent);
    // An interface reached along two paths is appended twice; the second insertion merely assigns
    // the same module again.
    CollectInterfaces(*parent, out);
  }
}

bool ModuleMap::AddByInterfaces(IModule* module) {
  if (module == nullptr || !module->GetClassID().IsA(IModule::s_ClassID.GetId())) return false;
  KIV::CGrowableArray<const ClassID*> interfaces;
  CollectInterfaces(module->GetClassID(), interfaces);
  for (const ClassID* id : interfaces) m_map.InsertOrAssign(id->GetId(), module);
  return true;
}

bool ModuleMap::RemoveByInterfaces(const ClassID& classId) {
  KIV::CGrowableArray<const ClassID*> interfaces;
  CollectInterfaces(classId, interfaces);
  for (const ClassID* id : interfaces) m_map.Erase(id->GetId());
  return true;
}

IModule* ModuleMap::Find(const CObjectId& interfaceId) const {
  IModule* const* found = m_map.Find(interfaceId);
  return found != nullptr ? *found : nullptr;
}

bool ModuleMap::RemoveModule(const IModule* module) {
  for (int i = 0; i < m_map.Count(); ++i) {
    // Returning at once avoids going on with shifted indices; a module held under three interfaces
    // takes three calls to vanish.
    if (m_map[i].value == module) return m_map.EraseAt(i);
  }
  return false;
}
