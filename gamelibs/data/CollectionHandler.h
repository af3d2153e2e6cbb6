#pragma once
// Generic access to the collection members of reflected records: a CollectionHandler counts, reads,
// inserts and removes the elements of one kind of collection without knowing their type, and the
// CollectionHandlerRegistry finds the handler of a collection property.
#include <cstdint>

#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
class Property;
}  // namespace Metadata
}  // namespace KIV

namespace KIVUtilities {

class CollectionHandler {
 public:
  virtual ~CollectionHandler();
  virtual int GetCount(const void* collection) const = 0;
  // False (nothing written) when index is not below the count.
  virtual bool GetElement(void* collection, int index, const KIV::Metadata::Class** outClass, void** outObject) const = 0;
  virtual const KIV::Metadata::Class* GetElementClass() const = 0;
  virtual bool InsertElement(void* collection, int index, const KIV::Metadata::Class* cls) const = 0;
  virtual bool RemoveElement(void* collection, int index) const = 0;
};

class CollectionHandlerRegistry {
 public:
  static CollectionHandlerRegistry* GetInstance() { return KIV::TSingleton<CollectionHandlerRegistry>::GetInstance(); }

  // Stores handler (not owned) under property, replacing the one stored before.
  void Register(const KIV::Metadata::Property* property, const CollectionHandler* handler);
  // The handler of property, or null.
  const CollectionHandler* Find(const KIV::Metadata::Property* property) const;
  int GetCount() const { return m_handlers.Count(); }

 private:
  friend class KIV::TSingleton<CollectionHandlerRegistry>;
  CollectionHandlerRegistry() = default;
  // Keyed by the whole address: cut to 32 bits two properties could share a key.
  KIV::MapArray<std::uintptr_t, const CollectionHandler*> m_handlers;
};

}  // namespace KIVUtilities
