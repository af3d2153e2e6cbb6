#pragma once
// Descriptor factories: descriptors are created and destroyed only through them, so that each file
// format can produce its own descriptor classes. One factory per descriptor class, registered in the
// DescriptorFactoryManager singleton under the identifier that the class answers from
// Descriptor::GetFactoryId. Factories live in engine-allocator memory (object kind) and belong to the
// manager once registered.
#include <new>

#include "genericlib/CObjectId.h"
#include "genericlib/descriptors/Descriptor.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Singleton.h"

namespace KIV {
class LogContext;
}

// The log of the descriptor code ("/DESCRIPTORS").
const KIV::LogContext& DescriptorsLog();

class DescriptorFactory {
 public:
  explicit DescriptorFactory(const CObjectId& id) : m_oId(id) {}
  DescriptorFactory(const DescriptorFactory&) = delete;
  DescriptorFactory& operator=(const DescriptorFactory&) = delete;

  // A new descriptor made by Descriptor::Create, or null when memory ran out.
  virtual Descriptor* Create(const CObjectId& elementId, const char* name, const char* templateText) = 0;
  // Destroys a descriptor this factory made; null is ignored.
  virtual void Destroy(Descriptor* descriptor) = 0;
  virtual ~DescriptorFactory() = default;

  const CObjectId& GetId() const { return m_oId; }

  CObjectId m_oId;
};

template <class T>
class TDescriptorFactory : public DescriptorFactory {
 public:
  explicit TDescriptorFactory(const CObjectId& id) : DescriptorFactory(id) {}

  // A factory in engine-allocator memory, ready for DescriptorFactoryManager::Register; null when
  // memory ran out.
  static TDescriptorFactory* New(const CObjectId& id) {
    void* block = KIV::IAllocator::Instance()->Allocate(sizeof(TDescriptorFactory), "", 0, "", KIV::kAllocObject);
    return block != nullptr ? new (block) TDescriptorFactory(id) : nullptr;
  }

  Descriptor* Create(const CObjectId& elementId, const char* name, const char* templateText) override {
    void* block = KIV::IAllocator::Instance()->Allocate(sizeof(T), "", 0, "", KIV::kAllocObject);
    if (block == nullptr) return nullptr;
    T* descriptor = new (block) T();
    descriptor->Create(elementId, name, templateText);
    return descriptor;
  }

  void Destroy(Descriptor* descriptor) override { Descriptor::Delete(descriptor); }
};

class DescriptorFactoryManager {
 public:
  struct Entry {
    CObjectId id;
    DescriptorFactory* factory;
  };

  DescriptorFactoryManager() = default;
  DescriptorFactoryManager(const DescriptorFactoryManager&) = delete;
  DescriptorFactoryManager& operator=(const DescriptorFactoryManager&) = delete;
  // Unregisters (destroys) every factory.
  ~DescriptorFactoryManager();

  static DescriptorFactoryManager* GetInstance() { return KIV::TSingleton<DescriptorFactoryManager>::GetInstance(); }

  // Stores the factory under its identifier and takes ownership; null is ignored. A factory already
  // stored under that identifier leaves the table but stays alive until the manager is destroyed,
  // since its owner may still use it.
  void Register(DescriptorFactory* factory);
  // The factory stored under id, or null.
  DescriptorFactory* Find(const CObjectId& id) const;
  // Destroys the factory stored under id and erases its entry. Returns the index of the entry that
  // followed it (now at the erased place), or GetCount() when there was none.
  int Unregister(const CObjectId& id);
  int Unregister(DescriptorFactory* factory);
  void UnregisterAll();

  int GetCount() const { return m_Entries.Count(); }

  // Destroys a factory made with TDescriptorFactory::New (or any factory in engine-allocator
  // memory); null is ignored.
  static void DeleteFactory(DescriptorFactory* factory);

 private:
  int LowerBound(const CObjectId& id) const;

  KIV::CGrowableArray<Entry> m_Entries;
  KIV::CGrowableArray<DescriptorFactory*> m_Replaced;
};

// Destroys a descriptor through the factory of its class (Descriptor::GetFactoryId). A descriptor
// whose factory is not registered is destroyed directly, as every factory does, and logged.
void DestroyDescriptorThroughFactory(Descriptor* descriptor);
