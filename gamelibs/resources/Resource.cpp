/*
 * Implements the bookkeeping that ties a resource to its loaded packs and to the resources it
 * needs. An entry starts unbound through AddEntry, gets its handle and pack from ReplaceEntry, and
 * gives both back in ReleaseEntries. World transfer and removal walk the bound entries and then
 * recurse into the dependencies. Labels are searched from the front, so the first match wins.
 */
#include "gamelibs/resources/Resource.h"

#include "gamelibs/resources/ResourcesManager.h"
#include "gclib/component/GraphicComponent.h"
#include "kiv/render/World.h"

namespace ResourceManagement {

Resource::Resource(const CObjectId& id, const ResourceDescription* description, ResourcesManager* pool)
    : m_id(id), m_pool(pool), m_description(description) {
  m_nameId = id.ToUInt64();
}

// Drops the counted references only; handles go back to the pool through ReleaseEntries. The held
// object is not touched, because derived destructors have already run and a virtual call here
// would reach only this class's empty ReleaseObject.
Resource::~Resource() {
  for (Entry& entry : m_entries) KIV::SafeRelease(entry.pack);
  for (Resource* dependency : m_dependencies) dependency->Release();
  m_dependencies.Free();
  m_entries.Free();
}

KIV::uint32 Resource::GetClassID() const { return kClassId; }

void Resource::ReleaseObject() {}

bool Resource::ReplaceEntry(const CObjectId& label, KIV::uint64 handle, bool transfer) {
  if (m_pool == nullptr || !m_pool->IsValid(handle)) return false;
  for (Entry& entry : m_entries) {
    if (entry.label != label) continue;
    // The new pack is acquired before the old one is dropped, so a failure leaves the entry as it
    // was, and rebinding to the same pack cannot let its count reach zero in between.
    KIV::CResourcePack* pack = m_pool->AcquireResource(handle);
    if (pack == nullptr) return false;  // released by another thread since the check
    KIV::SafeRelease(entry.pack);
    entry.handle = handle;
    entry.pack = pack;
    entry.transfer = transfer ? 1 : 0;
    return true;
  }
  return false;
}

KIV::CResourcePack* Resource::FindPackByLabel(const CObjectId& label) const {
  for (const Entry& entry : m_entries) {
    if (entry.label == label) return entry.pack;
  }
  return nullptr;
}

// ReleaseObject is virtual, so the class's own held object goes first. Entries never bound carry
// the invalid handle and skip the pool. Clearing the array makes a second call find nothing to
// release.
void Resource::ReleaseEntries() {
  ReleaseObject();
  for (Entry& entry : m_entries) {
    KIV::SafeRelease(entry.pack);
    if (entry.handle != kInvalidHandle && m_pool != nullptr) m_pool->ReleaseResource(entry.handle);
  }
  m_entries.Clear();
}

void Resource::TransferToWorld(KIV::CWorld* world, KIV::uint32 kinds) {
  if (world == nullptr) return;
  for (Entry& entry : m_entries) {
    if (entry.transfer == 0 || entry.pack == nullptr) continue;
    KIV::CResourcePack* pack = entry.pack;
    // Picks a manager only when its bit is set: kinds 0x0A (0x02 and 0x08) passes the mesh and
    // texture managers and null for the rest.
    auto pick = [kinds, pack](KIV::uint32 bit, int kind) -> KIV::CManagerBase* {
      return (kinds & bit) != 0 ? pack->GetManager(kind) : nullptr;
    };
    world->TransferResources(pick(kTransferObjects, KIV::kPackObjects), pick(kTransferObjects, KIV::kPackObjects2),
                             pick(kTransferMeshes, KIV::kPackMeshes), pick(kTransferMaterials, KIV::kPackMaterials),
                             pick(kTransferTextures, KIV::kPackTextures),
                             pick(kTransferAnimations, KIV::kPackAnimations),
                             pick(kTransferAnimators, KIV::kPackAnimators), nullptr);
  }
  // Nothing marks visited resources, so dependencies must not form a cycle, and one shared by two
  // parents is reached once through each.
  for (Resource* dependency : m_dependencies) dependency->TransferToWorld(world, kinds);
}

void Resource::RemoveFromWorld(KIV::CWorld* world) {
  if (world == nullptr) return;
  for (Entry& entry : m_entries) {
    if (entry.transfer == 0 || entry.pack == nullptr) continue;
    KIV::CResourcePack* pack = entry.pack;
    world->RemoveResources(pack->GetManager(KIV::kPackObjects), pack->GetManager(KIV::kPackObjects2),
                           pack->GetManager(KIV::kPackMeshes), pack->GetManager(KIV::kPackMaterials),
                           pack->GetManager(KIV::kPackTextures), pack->GetManager(KIV::kPackAnimations),
                           pack->GetManager(KIV::kPackAnimators), nullptr);
  }
  for (Resource* dependency : m_dependencies) dependency->RemoveFromWorld(world);
}

// The handle stays invalid and the pack null until ReplaceEntry binds this label; until then
// transfers skip the entry.
bool Resource::AddEntry(const CObjectId& label, bool transfer) {
  Entry entry;
  entry.label = label;
  entry.transfer = transfer ? 1 : 0;
  return m_entries.PushBack(entry);
}

KIV::uint64 Resource::GetEntryHandle(int index) const {
  if (index < 0 || index >= m_entries.Count()) return kInvalidHandle;
  return m_entries[index].handle;
}

bool Resource::HasEntry(const CObjectId& label) const {
  for (const Entry& entry : m_entries) {
    if (entry.label == label) return true;
  }
  return false;
}

bool Resource::AddDependency(Resource* dependency) {
  if (dependency == nullptr) return false;
  // The reference is taken only once the array holds the pointer, so a failed append leaves the
  // count unchanged.
  if (!m_dependencies.PushBack(dependency)) return false;
  dependency->AddRef();
  return true;
}

// Searches direct dependencies only, not those further down.
Resource* Resource::FindDependency(const CObjectId& id) const {
  for (Resource* dependency : m_dependencies) {
    if (dependency->GetId() == id) return dependency;
  }
  return nullptr;
}

Resource* Resource::FindDependencyByType(const CObjectId& descriptionId) const {
  for (Resource* dependency : m_dependencies) {
    const ResourceDescription* description = dependency->GetDescription();
    if (description != nullptr && description->id == descriptionId) return dependency;
  }
  return nullptr;
}

void Resource::RemoveDependencyAt(int index) {
  if (index < 0 || index >= m_dependencies.Count()) return;
  Resource* removed = m_dependencies[index];
  // Removing index 0 from A, B, C leaves C, B, so a loop that removes while counting upwards must
  // look at the same index again. For the last index this is a harmless self-assignment.
  m_dependencies[index] = m_dependencies.Back();
  m_dependencies.PopBack();
  // Released last, when the array no longer holds the pointer, since this may destroy the
  // resource.
  removed->Release();
}

// Plain delete pairs with the registry's new; the general version would pass the object to the
// engine allocator, which did not make it.
template <>
void ResourceImpl<GCLib::GraphicComponentInterface>::DestroyObject(GCLib::GraphicComponentInterface* object) {
  delete object;
}

}  // namespace ResourceManagement
