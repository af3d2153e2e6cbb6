#pragma once
// KIV::MetadataQueryResult: what a metadata query found.
//
// A list of element addresses, in the order the query visited them, and the property that describes
// every one of them. The addresses are those a reader passes to the property's type handler (for a
// text held by pointer: the address of the pointer); a structure held by pointer is given as the
// object itself. When a query ends at a registry entry, the property is the engine's description of
// the entry's class (XML type 8, the class as structure class).
//
// A result is a plain value: copying it copies the addresses, not what they point to. The addresses
// are valid as long as the objects they point into.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
class Property;
}  // namespace Metadata

class KIV_API MetadataQueryResult {
 public:
  MetadataQueryResult() = default;

  int GetNumOfResults() const { return m_results.Count(); }
  int Count() const { return m_results.Count(); }
  bool IsEmpty() const { return m_results.IsEmpty(); }

  // The address of result index; null outside the list.
  void* GetResult(int index) const {
    return index >= 0 && index < m_results.Count() ? m_results[index] : nullptr;
  }
  void* GetVoidPtr(int index = 0) const { return GetResult(index); }
  const CGrowableArray<void*>& GetResults() const { return m_results; }

  // The property describing every result, or null (nothing found).
  const Metadata::Property* GetProperty() const { return m_property; }
  // The structure class of that property, or null.
  const Metadata::Class* GetClass() const;

  // Empties the list (the storage stays) and forgets the property.
  void Clear() {
    m_results.Clear();
    m_property = nullptr;
  }
  void SetProperty(const Metadata::Property* property) { m_property = property; }
  // Appends one address; false when memory runs out.
  bool Add(void* element) { return m_results.PushBack(element); }

 private:
  CGrowableArray<void*> m_results;
  const Metadata::Property* m_property = nullptr;
};

}  // namespace KIV
