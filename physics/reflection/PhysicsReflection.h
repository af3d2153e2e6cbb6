#pragma once
// Reflection pieces of the vehicle model on top of genericlib/meta/MakeProperty.h: map and counted
// array properties with their accessors, the read-only class-identifier key, and angle and speed
// floats.
//
//   MakeMapProperty<K, V>(property, name, offset, size, key)       member: KIV::MapArray<K, V>
//   MakeDynArrayProperty<T>(property, name, arrayOffset, countOffset, key)
//                                       members: T* (a counted array of AlignedNewArray) and its count
//   MakeClassIdProperty<X>(property, name)                          "type" / "ClassID" of a family root
//   MakeVectorProperty<T>(property, name, offset)                   member: std::vector<T>, read-only
//   MakeVectorFieldProperty<Entry, V, &Entry::f>(property, name, offset)
//                                       member: std::vector<Entry> of a sorted table, element i is
//                                       entry i's value f (or the value f owns); read-only
//   MakeAngleProperty / MakeSpeedProperty(property, name, offset, size)
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/MapArray.h"
#include "kiv/meta/Instancer.h"

// Offset and size of a member, for the property constructors. offsetof on the polymorphic records of
// the vehicle model is what g++ gives with single inheritance; builders silence -Winvalid-offsetof.
#define PHYSICS_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

// The class identifier of a record class, hashed on the first call and returned by reference.
#define PHYSICS_STATIC_CLASS_ID(Record, Text)  \
  const CObjectId& Record::GetStaticClassID() { \
    static const CObjectId s_id(Text);          \
    return s_id;                                \
  }

// A KIV::MapArray member: element i is the value of entry i (entries hold the key, then the value).
// The map is filled by its owner, never by readers: not resizable.
template <class K, class V>
class MapArrayAccessor : public KIV::Metadata::MemberAccessor {
 public:
  using Map = KIV::MapArray<K, V>;
  explicit MapArrayAccessor(size_t offset) : KIV::Metadata::MemberAccessor(offset) {}

  void* GetPointer(void* object, int index) const override {
    Map* map = static_cast<Map*>(Member(object));
    if (map == nullptr || index < 0 || index >= map->Count()) return nullptr;
    return &(*map)[index].value;
  }
  int GetCount(const void* object) const override {
    const Map* map = static_cast<const Map*>(Member(object));
    return map != nullptr ? map->Count() : 0;
  }
};

// A std::vector member, or the value field of each entry of one (the sorted tables of the tyre
// records). The owner keeps the tables sorted, so readers never resize them.
template <class T>
class VectorAccessor : public KIV::Metadata::MemberAccessor {
 public:
  explicit VectorAccessor(size_t offset) : KIV::Metadata::MemberAccessor(offset) {}
  void* GetPointer(void* object, int index) const override {
    auto* v = static_cast<std::vector<T>*>(Member(object));
    if (v == nullptr || index < 0 || static_cast<size_t>(index) >= v->size()) return nullptr;
    return &(*v)[static_cast<size_t>(index)];
  }
  int GetCount(const void* object) const override {
    const auto* v = static_cast<const std::vector<T>*>(Member(object));
    return v != nullptr ? static_cast<int>(v->size()) : 0;
  }
};

namespace meta_detail {
// The value an entry's field stands for: the field itself, or the record a unique_ptr field owns.
template <class V>
struct HeldValue {
  using type = V;
  static V* Address(V& field) { return &field; }
};
template <class V>
struct HeldValue<std::unique_ptr<V>> {
  using type = V;
  static V* Address(std::unique_ptr<V>& field) { return field.get(); }
};
}  // namespace meta_detail

template <class Entry, class V, V Entry::*kField>
class VectorFieldAccessor : public VectorAccessor<Entry> {
 public:
  using VectorAccessor<Entry>::VectorAccessor;
  void* GetPointer(void* object, int index) const override {
    auto* entry = static_cast<Entry*>(VectorAccessor<Entry>::GetPointer(object, index));
    return entry != nullptr ? meta_detail::HeldValue<V>::Address(entry->*kField) : nullptr;
  }
};

// A pointer to a counted array (KIV::Metadata::AlignedNewArray, alignment 32) with its count in a
// separate unsigned member. Resize builds the array once, on an object that holds none: resizing an
// array that exists would leave whatever points into it (suspensions, transmission) dangling, so it is
// refused.
template <class T>
class DynArrayAccessor;

template <class T>
class DynArrayAccessor<T*> : public KIV::Metadata::MemberAccessor {
 public:
  DynArrayAccessor(size_t arrayOffset, size_t countOffset)
      : KIV::Metadata::MemberAccessor(arrayOffset), m_countOffset(countOffset) {}

  void* GetPointer(void* object, int index) const override {
    T** array = static_cast<T**>(Member(object));
    if (array == nullptr || *array == nullptr || index < 0 || index >= GetCount(object)) return nullptr;
    return *array + index;
  }
  int GetCount(const void* object) const override {
    if (object == nullptr) return 0;
    return static_cast<int>(*reinterpret_cast<const KIV::uint32*>(static_cast<const char*>(object) + m_countOffset));
  }
  bool Resize(void* object, int count) const override {
    T** array = static_cast<T**>(Member(object));
    if (array == nullptr || count < 0) return false;
    if (*array != nullptr) return count == GetCount(object);
    T* built = KIV::Metadata::AlignedNewArray<T>(count, KIV::Metadata::kArrayAlignment);
    if (built == nullptr) return false;
    *array = built;
    *reinterpret_cast<KIV::uint32*>(static_cast<char*>(object) + m_countOffset) = static_cast<KIV::uint32>(count);
    return true;
  }
  bool IsResizable() const override { return true; }

 private:
  size_t m_countOffset;
};

template <class K, class V>
KIV::Metadata::Property& MakeMapProperty(KIV::Metadata::Property& property, const char* name, size_t offset,
                                         size_t size, bool key) {
  using namespace meta_detail;
  Fill(property, name, Describe<V>(), key, NewAccessor<MapArrayAccessor<K, V>>(offset));
  (void)size;
  return property;
}

template <class T>
KIV::Metadata::Property& MakeVectorProperty(KIV::Metadata::Property& property, const char* name, size_t offset) {
  using namespace meta_detail;
  return Fill(property, name, Describe<T>(), false, NewAccessor<VectorAccessor<T>>(offset));
}

template <class Entry, class V, V Entry::*kField>
KIV::Metadata::Property& MakeVectorFieldProperty(KIV::Metadata::Property& property, const char* name,
                                                 size_t offset) {
  using namespace meta_detail;
  return Fill(property, name, Describe<typename HeldValue<V>::type>(), false,
              NewAccessor<VectorFieldAccessor<Entry, V, kField>>(offset));
}

// The records are held by value in the array: the pointer flag is cleared.
template <class T>
KIV::Metadata::Property& MakeDynArrayProperty(KIV::Metadata::Property& property, const char* name,
                                              size_t arrayOffset, size_t countOffset, bool key) {
  using namespace meta_detail;
  Fill(property, name, Describe<T*>(), key, NewAccessor<DynArrayAccessor<T*>>(arrayOffset, countOffset));
  property.SetFlag(KIV::Metadata::kPropertyIndirect, false);
  return property;
}

// A pointer (or an array of pointers) to records the holder owns and deletes: the reader fills it
// with objects it creates from child elements and never makes it refer to another object of the
// file, so that no record is owned twice.
template <class T>
KIV::Metadata::Property& MakeOwnedProperty(KIV::Metadata::Property& property, const char* name, size_t offset,
                                           size_t size) {
  static_assert(std::is_pointer_v<T>, "owned records are held by pointer");
  MakeProperty<T>(property, name, offset, size, false);
  property.SetFlag(KIV::Metadata::kPropertyOwned, true);
  return property;
}
template <class T>
KIV::Metadata::Property& MakeOwnedArrayProperty(KIV::Metadata::Property& property, const char* name, size_t offset,
                                                size_t size) {
  static_assert(std::is_pointer_v<T>, "owned records are held by pointer");
  MakeArrayProperty<T>(property, name, offset, size, false);
  property.SetFlag(KIV::Metadata::kPropertyOwned, true);
  return property;
}

// The read-only key of a polymorphic family: X::GetClassID through a getter, 64-bit.
template <class X>
KIV::Metadata::Property& MakeClassIdProperty(KIV::Metadata::Property& property, const char* name) {
  return MakeGetterProperty<GUInt64, X>(property, name, &X::GetClassID, false);
}

inline KIV::Metadata::Property& MakeAngleProperty(KIV::Metadata::Property& property, const char* name, size_t offset,
                                                  size_t size) {
  MakeProperty<GReal>(property, name, offset, size, false);
  property.SetXmlType(KIV::Metadata::kXmlAngle);
  property.SetTypeHandler(&KIV::Metadata::s_AngleMetadataTypeHandler);
  return property;
}

inline KIV::Metadata::Property& MakeSpeedProperty(KIV::Metadata::Property& property, const char* name, size_t offset,
                                                  size_t size) {
  MakeProperty<GReal>(property, name, offset, size, false);
  property.SetXmlType(KIV::Metadata::kXmlSpeed);
  property.SetTypeHandler(&KIV::Metadata::s_SpeedMetadataTypeHandler);
  return property;
}
