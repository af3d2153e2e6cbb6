#pragma once
// KIV::CManagerBase and KIV::TManager<T>: ordered sets of counted references to named objects, by
// kind (3D objects, textures, meshes, materials, animations, animators). A manager holds one
// reference to every object it lists; an object is listed at most once (by address). Names need
// not be unique: Find answers the first object with a name identifier.
//
// The base works on NamedObject so that code that treats every kind alike (packs, the graphic pool)
// needs no template; TManager<T> adds the typed view and refuses objects of another type.
#include <unordered_set>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace KIV {

class KIV_API CManagerBase {
 public:
  CManagerBase() = default;
  virtual ~CManagerBase();
  CManagerBase(const CManagerBase&) = delete;
  CManagerBase& operator=(const CManagerBase&) = delete;

  // Lists the object with a reference added; false for null, an object of another type, or one
  // already listed.
  bool AddObject(NamedObject* object);
  // Unlists the object and drops the manager's reference; false when it is not listed.
  bool RemoveObject(NamedObject* object);
  bool ContainsObject(const NamedObject* object) const;
  // The first object with that name identifier, or null (no reference added).
  NamedObject* FindObject(uint64 nameId) const;
  bool ContainsName(uint64 nameId) const { return FindObject(nameId) != nullptr; }
  int GetCount() const { return static_cast<int>(m_objects.size()); }
  bool IsEmpty() const { return m_objects.empty(); }
  // Null outside the list. Inline: the passes walk their lists by index every frame.
  NamedObject* GetObjectAt(int index) const {
    return index < 0 || index >= GetCount() ? nullptr : m_objects[static_cast<size_t>(index)];
  }
  // Drops every reference.
  void RemoveAll();
  // Moves every object of other into this manager (other ends empty); objects already listed here
  // keep one reference.
  void TakeAll(CManagerBase& other);

  // Whether the object may be listed here.
  virtual bool Accepts(const NamedObject* object) const = 0;

 protected:
  std::vector<NamedObject*> m_objects;

 private:
  // From this many objects on, the listed addresses are also kept in m_index, so that the membership
  // test of every add is no longer a walk of the whole list. The list alone keeps the order.
  static constexpr size_t kIndexedFrom = 32;
  void IndexAll();
  std::unordered_set<const NamedObject*> m_index;  // exactly the listed objects while m_indexed
  bool m_indexed = false;
};

template <class T>
class TManager : public CManagerBase {
 public:
  bool Add(T* object) { return AddObject(object); }
  bool Remove(T* object) { return RemoveObject(object); }
  T* Find(uint64 nameId) const { return static_cast<T*>(FindObject(nameId)); }
  T* GetAt(int index) const { return static_cast<T*>(GetObjectAt(index)); }
  // GetAt for an index the caller knows to be in the list (0 <= index < GetSize()): not tested. A
  // caller walking the list reads the count once and must not change the list while walking it.
  T* AtUnchecked(int index) const { return static_cast<T*>(m_objects[static_cast<size_t>(index)]); }
  int GetSize() const { return GetCount(); }
  bool Accepts(const NamedObject* object) const override {
    return dynamic_cast<const T*>(object) != nullptr;
  }
};

}  // namespace KIV
