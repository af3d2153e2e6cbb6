#pragma once
// The one body every reflected class's GetMetadata shares: the class, its actions, its instancer and
// its property array are built on the first call and kept until exit.
//
//   KIV::Metadata::Class* X::GetMetadata() {
//     return DescribeClass<X, 2>({"GameData::X", Base::GetMetadata(), CObjectId::ValueOfName("X"), "ClassID"},
//                                [](ClassProperties& p) {
//                                  p.Add<GInt>("Count", offsetof(X, m_count), sizeof(GInt));
//                                  p.AddArray<GReal>("Times", offsetof(X, m_times), sizeof(X::m_times));
//                                });
//   }
//
// The second template argument is the largest number of properties the filler adds (the class gets as
// many as were added). kCreatable (the default) gives the class an instancer that default-constructs X
// in the engine allocator; kNotCreatable gives none (abstract records, records made by their owner).
// The class exists before the filler runs, so a property whose structure class is the class itself
// gets the partly built class, and a call from inside the filler returns it without building twice;
// callers on other threads wait until it is built (KIV::Metadata::BuildOnce).
// Use one DescribeClass call per class: its statics belong to that call.
#include <cstdio>
#include <cstdlib>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Instancer.h"

struct ClassInfo {
  const char* name = nullptr;
  const KIV::Metadata::Class* parent = nullptr;
  KIV::uint64 typeKey = 0;
  const char* typeKeyName = nullptr;
  // The class's own instancer, in place of the default one of kCreatable (records whose arrays and
  // destruction follow their owner's rules).
  const KIV::Metadata::Instancer* instancer = nullptr;
};

enum ClassCreation { kCreatable, kNotCreatable };

// Fills a class's property array in order; each Add returns the property for further settings.
class ClassProperties {
 public:
  ClassProperties(KIV::Metadata::Property* properties, int capacity, const char* className)
      : m_properties(properties), m_capacity(capacity), m_className(className) {}

  int Count() const { return m_count; }

  // Property slot index, for fillers that number their properties; the class gets every slot up to the
  // highest one used.
  KIV::Metadata::Property& operator[](int index) {
    if (index < 0 || index >= m_capacity) Overflow();
    if (index >= m_count) m_count = index + 1;
    return m_properties[index];
  }

  // The next free property, for constructors of their own (maps, custom accessors).
  KIV::Metadata::Property& Next() {
    if (m_count >= m_capacity) Overflow();
    return m_properties[m_count++];
  }

  template <class T>
  KIV::Metadata::Property& Add(const char* name, size_t offset, size_t size, bool key = false,
                               KIV::Metadata::Accessor* accessor = nullptr) {
    return MakeProperty<T>(Next(), name, offset, size, key, accessor);
  }
  template <class T, class Stored = T>
  KIV::Metadata::Property& AddArray(const char* name, size_t offset, size_t size, bool key = false) {
    return MakeArrayProperty<T, Stored>(Next(), name, offset, size, key);
  }
  template <class T, class X, class Getter>
  KIV::Metadata::Property& AddGetter(const char* name, Getter getter, bool key = false) {
    return MakeGetterProperty<T, X>(Next(), name, getter, key);
  }
  template <class E>
  KIV::Metadata::Property& AddEnum(const char* name, size_t offset, size_t size, bool key = false) {
    return MakeEnumProperty<E>(Next(), name, offset, size, key);
  }
  template <class X, class Getter>
  KIV::Metadata::Property& AddClassId(const char* name, Getter getter, bool key = false) {
    return MakeClassIdProperty<X>(Next(), name, getter, key);
  }
  template <class T>
  KIV::Metadata::Property& AddUnit(const char* name, size_t offset, size_t size, KIV::Metadata::XmlType unitType,
                                   bool key = false) {
    return MakeUnitProperty<T>(Next(), name, offset, size, unitType, key);
  }

 private:
  // A programming fault of the class's description, found on its first use.
  [[noreturn]] void Overflow() const {
    std::fprintf(stderr, "DescribeClass: %s adds more than %d properties\n", m_className, m_capacity);
    std::abort();
  }

  KIV::Metadata::Property* m_properties;
  int m_capacity;
  const char* m_className;
  int m_count = 0;
};

namespace meta_detail {

template <class T, ClassCreation kCreation>
const KIV::Metadata::Instancer* ClassInstancer() {
  if constexpr (kCreation == kCreatable) {
    static KIV::Metadata::InstancerImpl<T> s_instancer;
    return &s_instancer;
  } else {
    return nullptr;
  }
}

}  // namespace meta_detail

template <class T, int kMaxProperties, ClassCreation kCreation = kCreatable, class Filler>
KIV::Metadata::Class* DescribeClass(const ClassInfo& info, Filler&& filler) {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<T> s_actions;
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, info.name, info.parent, info.typeKey, info.typeKeyName,
                                      info.instancer != nullptr ? info.instancer
                                                                : meta_detail::ClassInstancer<T, kCreation>(),
                                      &s_actions);
  static KIV::Metadata::Property s_properties[kMaxProperties > 0 ? kMaxProperties : 1];
  if (build.First()) {
    ClassProperties properties(s_properties, kMaxProperties, info.name);
    filler(properties);
    s_class.SetProperties(s_properties, properties.Count());
  }
  return &s_class;
}

// A class with no properties of its own.
template <class T, ClassCreation kCreation = kCreatable>
KIV::Metadata::Class* DescribeClass(const ClassInfo& info) {
  return DescribeClass<T, 0, kCreation>(info, [](ClassProperties&) {});
}
