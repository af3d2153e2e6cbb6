#include "gamelibs/resources/Resource.h"

namespace ResourceManagement {

Resource::Resource(const CObjectId& id, const ResourceDescription* description, ResourcesManager* pool)
    : m_id(id), m_pool(pool), m_description(description) {}

Resource::~Resource() {
  for (Resource* dependency : m_dependencies) dependency->Release();
  m_dependencies.Free();
  m_entries.Free();
}

KIV::uint32 Resource::GetClassID() const { return kClassId; }

void Resource::ReleaseObject() {}

void Resource::AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }

void Resource::Release() {
  if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) MemDeleteTagged(this, 0, "", 0, "");
}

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
  if (!m_dependencies.PushBack(dependency)) return false;
  dependency->AddRef();
  return true;
}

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
  m_dependencies[index] = m_dependencies.Back();
  m_dependencies.PopBack();
  removed->Release();
}

}  // namespace ResourceManagement
