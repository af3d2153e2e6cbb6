#pragma once
// ClassID: the run-time identity of a class or interface, without language type information.
//
// A class identifier is the identifier of the class name plus pointers to the class identifiers of its
// parents, in declaration order. They are start-up objects, one per class, built before main from the
// name and the parents' addresses and never freed before exit. Because a parent is held by address and
// nothing of it is read when the child is built, a child may be built before its parent; walks of the
// parent lists (IsA) only run after start-up, when every class identifier exists.
//
// A root class is built with a null parent and keeps that null slot; every walk skips null slots.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class ClassID {
 public:
  // The empty state of InitEmpty: empty-name identifier, no parents, no storage.
  ClassID() = default;
  // One parent (null for a root class); the parent array holds exactly one slot.
  ClassID(const KIV::TString<char>& name, const ClassID* parent);
  ClassID(const char* name, const ClassID* parent);
  ClassID(const CObjectId& id, const ClassID* parent);
  // Two parents, kept in this order (first parent's side is searched first).
  ClassID(const KIV::TString<char>& name, const ClassID* firstParent, const ClassID* secondParent);
  ClassID(const char* name, const ClassID* firstParent, const ClassID* secondParent);

  // Named forms of the constructors above.
  static ClassID FromId(const CObjectId& id, const ClassID* parent) { return ClassID(id, parent); }
  static ClassID FromTString(const KIV::TString<char>& name, const ClassID* firstParent,
                             const ClassID* secondParent) {
    return ClassID(name, firstParent, secondParent);
  }
  // Back to the empty state: empty-name identifier, parent array emptied and its storage freed.
  void InitEmpty();

  // True when id is this class's identifier or, depth first in declaration order, one of an
  // ancestor's. The class graph is acyclic, so there is no cycle check.
  bool IsA(const CObjectId& id) const;
  bool IsA(const ClassID& other) const { return IsA(other.m_id); }

  const CObjectId& GetId() const { return m_id; }

  // The reflected description of ClassID: class "ClassID" with the properties "id" and "Base".
  // Defined with the reflection code.
  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_id;
  KIV::CGrowableArray<const ClassID*> m_Base;

 private:
  void SetParents(const ClassID* firstParent, const ClassID* secondParent, int count);
};
