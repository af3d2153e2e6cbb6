#include "genericlib/descriptors/DescriptorFactory.h"

#include "kiv/core/LogContext.h"

const KIV::LogContext& DescriptorsLog() {
  static const KIV::LogContext log("/DESCRIPTORS");
  return log;
}

// Start-up object: the log context exists before main, as every unit's contexts do.
const KIV::LogContext* g_pDescriptorsLog = &DescriptorsLog();

DescriptorFactoryManager::~DescriptorFactoryManager() {
  UnregisterAll();
  m_Entries.Free();
  for (DescriptorFactory* factory : m_Replaced) DeleteFactory(factory);
  m_Replaced.Free();
}

void DescriptorFactoryManager::DeleteFactory(DescriptorFactory* factory) {
  if (factory == nullptr) return;
  void* block = dynamic_cast<void*>(factory);
  factory->~DescriptorFactory();
  KIV::IAllocator::Instance()->Free(block, "", 0, "", KIV::kAllocObject);
}

int DescriptorFactoryManager::LowerBound(const CObjectId& id) const {
  return LowerBoundById(m_Entries, id, [](const auto& e) -> const CObjectId& { return e.id; });
}

void DescriptorFactoryManager::Register(DescriptorFactory* factory) {
  if (factory == nullptr) return;
  m_Replaced.Remove(factory);  // registered again after it was displaced
  const CObjectId id = factory->GetId();
  const int at = LowerBound(id);
  if (at < m_Entries.Count() && m_Entries[at].id == id) {
    DescriptorFactory* previous = m_Entries[at].factory;
    m_Entries[at].factory = factory;
    if (previous != factory && previous != nullptr && !m_Replaced.PushBack(previous)) {
      DescriptorsLog().Warning("displaced descriptor factory could not be kept");
    }
    return;
  }
  if (!m_Entries.Insert(at, Entry{id, factory})) {
    DescriptorsLog().Error("no room to register a descriptor factory");
  }
}

DescriptorFactory* DescriptorFactoryManager::Find(const CObjectId& id) const {
  const int at = LowerBound(id);
  return at < m_Entries.Count() && m_Entries[at].id == id ? m_Entries[at].factory : nullptr;
}

int DescriptorFactoryManager::Unregister(const CObjectId& id) {
  const int at = LowerBound(id);
  if (at >= m_Entries.Count() || !(m_Entries[at].id == id)) return m_Entries.Count();
  DescriptorFactory* factory = m_Entries[at].factory;
  m_Entries.EraseAt(at);
  DeleteFactory(factory);
  return at;
}

int DescriptorFactoryManager::Unregister(DescriptorFactory* factory) {
  if (factory == nullptr) return m_Entries.Count();
  return Unregister(factory->GetId());
}

void DescriptorFactoryManager::UnregisterAll() {
  while (!m_Entries.IsEmpty()) Unregister(m_Entries[0].id);
}

void DestroyDescriptorThroughFactory(Descriptor* descriptor) {
  if (descriptor == nullptr) return;
  DescriptorFactory* factory = DescriptorFactoryManager::GetInstance() != nullptr
                                   ? DescriptorFactoryManager::GetInstance()->Find(descriptor->GetFactoryId())
                                   : nullptr;
  if (factory != nullptr) {
    factory->Destroy(descriptor);
    return;
  }
  DescriptorsLog().Warning("no factory registered for descriptor \"%s\"; destroyed directly",
                           descriptor->GetName().c_str());
  Descriptor::Delete(descriptor);
}
