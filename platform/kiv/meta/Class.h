#pragma once
// KIV::Metadata::Class: the reflected description of a record class.
//
// A class names the record, gives its size, its parent class, how to create instances, its named
// actions and its own properties (inherited ones are reached through the parent). The property array
// is attached after construction (SetProperties), so a class exists, and may be referred to by its
// own properties, before they are filled.
//
// Polymorphic families: the root class names a type-key property ("ConditionType", "ClassID"), and
// each class of the family carries the type key that this property has for its instances (usually
// the identifier of the class name; 0 for none). Every class built with a parent joins the chain of
// its root's family, in order of construction; ResolveType and FindInFamily walk that chain from the
// root.
//
// Property numbering (GetPropertyByIndex, GetTotalProperties): the class's own properties in order,
// then its parent's, then the grandparent's, up to the root.
//
// Classes are static objects built once on first use (BuildOnce.h) and destroyed at exit; once built
// they are only read, without a lock.
#include <atomic>

#include "kiv/core/Types.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/BuildOnce.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/Type.h"

namespace KIV {
namespace Metadata {

class KIV_API Class : public Type {
 public:
  Class(uint32 size, Property* properties, int propertyCount, const char* name, const Class* parent,
        uint64 typeKey, const char* typeKeyPropertyName, const Instancer* instancer,
        ActionContainerBase* actions);
  ~Class() override;

  // Attaches the class's own properties (kept by pointer).
  void SetProperties(Property* properties, int count);

  int GetPropertyCount() const { return m_propertyCount; }
  Property* GetProperties() const { return m_properties; }
  // Own property at index, or null.
  const Property* GetPropertyAt(int index) const {
    return index >= 0 && index < m_propertyCount ? &m_properties[index] : nullptr;
  }
  // Own properties plus those of every ancestor.
  int GetTotalProperties() const;
  // Property at index in the numbering above, or null.
  const Property* GetPropertyByIndex(int index) const;
  // The first property of that exact name, own ones first, then the ancestors'; null when none.
  const Property* GetProperty(const char* name) const;
  // The first property with the key flag (own ones first, then the ancestors'), or null.
  const Property* GetIdentifierProperty() const;

  const Class* GetParent() const { return m_parent; }
  const Class* GetRoot() const;
  // True when other is this class or one of its ancestors.
  bool IsA(const Class* other) const;

  uint64 GetTypeKey() const { return m_typeKey; }
  // The name given to this class (set on family roots), or null.
  const char* GetTypeKeyPropertyName() const { return m_typeKeyPropertyName; }
  // The type-key property of this class's family (looked up on the root), or null.
  const Property* GetTypeKeyProperty() const;
  // Next class of the family chain (the chain starts at the root), or null.
  const Class* GetNextInFamily() const { return m_nextInFamily.load(std::memory_order_acquire); }
  // The first class of this class's family whose type key equals typeKey, or null.
  const Class* FindInFamily(uint64 typeKey) const;
  // The class of object's dynamic type: the family class whose type key equals the value of the
  // type-key property in object; this class when the family has no type-key property, the value
  // cannot be read or no class has it. typeKey (optional) receives the value read (0 when none).
  const Class* ResolveType(const void* object, uint64* typeKey) const;

  const Instancer* GetInstancer() const { return m_instancer; }
  // A new instance through the instancer; null without one or when creation fails.
  void* CreateInstance() const;

  ActionContainerBase* GetActionContainer() const { return m_actions; }
  // The named action of this class or, failing that, of the nearest ancestor that has one.
  const Action* GetAction(const char* name) const override;
  const Class* AsClass() const override { return this; }

  // The class that describes Class itself ("KIV::Metadata::Class").
  static Class* GetMetadata();

 private:
  void JoinFamily();
  void LeaveFamily();

  Property* m_properties;
  int m_propertyCount;
  const Class* m_parent;
  uint64 m_typeKey;
  const char* m_typeKeyPropertyName;
  const Instancer* m_instancer;
  ActionContainerBase* m_actions;
  const Class* m_root;
  // Joined under the family lock, walked without it (a class may join while another thread resolves).
  mutable std::atomic<const Class*> m_nextInFamily{nullptr};
};

}  // namespace Metadata
}  // namespace KIV
