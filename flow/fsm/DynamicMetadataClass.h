#pragma once
// DynamicMetadataClass: a reflected class put together at run time from a list of property
// descriptions, with one data record (the instance) laid out by it.
//
// The state machines carry their data packages in these: the information package of a game-flow
// state (its menu flow's exit transition), the internal and input packages of a menu state. Code that
// owns a package declares values in it (AddProperty), then creates the record (Allocate) and reads or
// writes it through the class (Update) with the metadata queries.
//
// Each added property is copied into the class with an accessor of its own at the next free place of
// the record (an accessor given with the description is not used). Update rebuilds the held
// KIV::Metadata::Class when properties were added since the last build. The record is raw storage
// from the engine allocator, zeroed; values held by pointer in it belong to whoever wrote them.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/meta/Property.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class DynamicMetadataClass {
 public:
  // The name is kept by pointer (a literal).
  explicit DynamicMetadataClass(const char* name);
  DynamicMetadataClass(const DynamicMetadataClass&) = delete;
  DynamicMetadataClass& operator=(const DynamicMetadataClass&) = delete;
  ~DynamicMetadataClass();

  // Appends the property at the end of the record, which grows by the property's size (one pointer
  // per element for a property held by pointer); the class is rebuilt at the next Update. Answers the
  // bytes added, 0 when the property could not be stored. The instance is not resized: Allocate again.
  KIV::uint32 AddProperty(const KIV::Metadata::Property& description);
  // The class as it stands now (rebuilt when properties were added); null only when memory ran out.
  KIV::Metadata::Class* Update();
  // Frees the instance and empties the class: no properties, size 0.
  void Reset();
  // Frees any old instance and allocates a zeroed one of the current size. False for size 0 or when
  // memory ran out (then there is no instance).
  bool Allocate();
  // Frees the instance only.
  void FreeInstance();

  const char* GetName() const { return m_name; }
  KIV::uint32 GetSize() const { return m_size; }
  int GetPropertyCount() const { return m_properties.Count(); }
  const KIV::Metadata::Property* GetPropertyAt(int index) const {
    return index >= 0 && index < m_properties.Count() ? &m_properties[index] : nullptr;
  }
  // The property of that exact name, or null.
  const KIV::Metadata::Property* FindProperty(const char* name) const;
  void* GetInstance() const { return m_instance; }
  bool IsDirty() const { return m_dirty; }

 private:
  void DestroyClass();
  void ReleaseAccessors();

  const char* m_name;
  KIV::CGrowableArray<KIV::Metadata::Property> m_properties;
  KIV::uint32 m_size = 0;
  bool m_dirty = true;
  KIV::Metadata::Class* m_class = nullptr;
  void* m_instance = nullptr;
};

// A text property held by pointer (XML type 6) without an accessor, to be added to a dynamic class.
template <class T>
KIV::Metadata::Property MakeDynamicProperty(const char* name);

template <>
KIV::Metadata::Property MakeDynamicProperty<char*>(const char* name);
