/*
 * Stores for each class a sorted array of property entries and applies a value text by looking up
 * the class, then the property, then calling the setter found. Registration fills a class's own
 * map, and the pending group later copies entries down from ancestors, so ApplyTargets has to run
 * after the ancestors' registrations or their properties are not passed on. Each map owns its
 * setters outright, which is why copies are clones and why a setter that finds no place is
 * destroyed on the spot.
 */
#include "genericlib/properties/PropertiesRegister.h"

#include <cstring>
#include <new>
#include <utility>

#include "kiv/core/Allocator.h"

namespace {

// The single-parent ancestor chain of a class, nearest first. Empty unless the class has exactly one
// parent slot; stops at a null parent or at a class with several parents.
void CollectPropertyAncestors(const ClassID& start, KIV::CGrowableArray<const ClassID*>& chain) {
  chain.Clear();
  if (start.m_Base.Count() != 1) return;
  const ClassID* parent = start.m_Base[0];
  while (parent != nullptr) {
    if (!chain.PushBack(parent)) return;
    // The class that ends the walk is already in the chain. With D deriving from C, C from B, and
    // B from two classes, the chain for D is C, B.
    if (parent->m_Base.Count() != 1) return;
    parent = parent->m_Base[0];
  }
}

CPropertiesRegister::PropertyMap* NewPropertyMap() {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(CPropertiesRegister::PropertyMap), "", 0, "",
                                                      KIV::kAllocObject);
  return block != nullptr ? new (block) CPropertiesRegister::PropertyMap() : nullptr;
}

void DeletePropertyMap(CPropertiesRegister::PropertyMap* map) {
  if (map == nullptr) return;
  // The map was built by placement in an allocator block, so its destructor runs by hand before
  // the block goes back.
  map->~PropertyMap();
  KIV::IAllocator::Instance()->Free(map, "", 0, "", KIV::kAllocObject);
}

}  // namespace

// ---- PropertyMap ----

CPropertiesRegister::PropertyMap::~PropertyMap() {
  for (PropertyEntry& entry : m_Entries) {
    DeleteSetFunctor(entry.setter);
    entry.setter = nullptr;
  }
  m_Entries.Free();
}

int CPropertiesRegister::PropertyMap::LowerBound(const CObjectId& key) const {
  return LowerBoundById(m_Entries, key, [](const auto& e) -> const CObjectId& { return e.key; });
}

int CPropertiesRegister::PropertyMap::Find(const CObjectId& key) const {
  const int at = LowerBound(key);
  return at < m_Entries.Count() && m_Entries[at].key == key ? at : -1;
}

CPropertiesRegister::PropertyMap::InsertResult CPropertiesRegister::PropertyMap::insert(PropertyEntry&& entry) {
  const int at = LowerBound(entry.key);
  if (at < m_Entries.Count() && m_Entries[at].key == entry.key) {
    PropertyEntry& existing = m_Entries[at];
    // Inserting the setter the entry already holds must not destroy it, or the entry would keep a
    // pointer to freed memory.
    if (existing.setter != entry.setter) DeleteSetFunctor(existing.setter);
    existing.setter = entry.setter;
    entry.setter = nullptr;
    existing.defaultText = entry.defaultText;
    return {at, false};
  }
  // Kept apart because entry is handed over to the insertion, and the setter still has to be
  // destroyed if that fails.
  GSetFunctor* setter = entry.setter;
  if (!m_Entries.Insert(at, std::move(entry))) {
    DeleteSetFunctor(setter);
    return {-1, false};
  }
  return {at, true};
}

// ---- CPropertiesRegister ----

CPropertiesRegister::CPropertiesRegister() { m_Pending.owner = this; }

CPropertiesRegister::~CPropertiesRegister() {
  for (ClassEntry& entry : m_Classes) {
    DeletePropertyMap(entry.map);
    entry.map = nullptr;
  }
  m_Classes.Free();
  m_Pending.classes.Free();
}

int CPropertiesRegister::ClassLowerBound(const CObjectId& classId) const {
  return LowerBoundById(m_Classes, classId, [](const auto& e) -> const CObjectId& { return e.id; });
}

int CPropertiesRegister::FindClass(const CObjectId& classId) const {
  const int at = ClassLowerBound(classId);
  return at < m_Classes.Count() && m_Classes[at].id == classId ? at : -1;
}

const CPropertiesRegister::PropertyMap* CPropertiesRegister::FindMap(const CObjectId& classId) const {
  const int at = FindClass(classId);
  return at >= 0 ? m_Classes[at].map : nullptr;
}

CPropertiesRegister::PropertyMap* CPropertiesRegister::FindOrCreateMap(const CObjectId& classId) {
  const int at = ClassLowerBound(classId);
  if (at < m_Classes.Count() && m_Classes[at].id == classId) return m_Classes[at].map;
  PropertyMap* map = NewPropertyMap();
  if (map == nullptr) return nullptr;
  if (!m_Classes.Insert(at, ClassEntry{classId, map})) {
    DeletePropertyMap(map);
    return nullptr;
  }
  return map;
}

void CPropertiesRegister::InsertProperty(const CObjectId& classId, const char* name, GSetFunctor* setter,
                                         const char* defaultText) {
  PropertyMap* map = FindOrCreateMap(classId);
  if (map == nullptr) {
    // Ownership passed with the call, so the setter is destroyed even when no entry can take it.
    DeleteSetFunctor(setter);
    return;
  }
  PropertyEntry entry;
  entry.key = CObjectId(name);
  entry.setter = setter;
  entry.defaultText = defaultText;
  map->insert(std::move(entry));
}

void CPropertiesRegister::Inherit(const ClassID& derived, const ClassID& base) {
  const int baseAt = FindClass(base.m_id);
  // Leaving here also means that no empty map is made for the derived class.
  if (baseAt < 0) return;
  // A class that carries its base's name shares its map: copying it onto itself changes nothing.
  if (derived.m_id == base.m_id) return;
  const PropertyMap* baseMap = m_Classes[baseAt].map;
  // Maps live in their own blocks, so baseMap stays valid when the class table grows below.
  PropertyMap* derivedMap = FindOrCreateMap(derived.m_id);
  if (baseMap == nullptr || derivedMap == nullptr) return;
  for (int i = 0; i < baseMap->Count(); ++i) {
    const PropertyEntry& source = (*baseMap)[i];
    PropertyEntry copy;
    copy.key = source.key;
    // A clone that cannot be made gives null, and the entry still replaces the derived one;
    // SetProperty then answers false for that name.
    copy.setter = source.setter != nullptr ? source.setter->Clone() : nullptr;
    copy.defaultText = source.defaultText;
    derivedMap->insert(std::move(copy));
  }
}

void CPropertiesRegister::ClearTargets() { m_Pending.classes.Clear(); }

void CPropertiesRegister::AddTarget(const ClassID& classId) {
  if (classId.m_Base.Count() >= 2) return;
  m_Pending.classes.PushBack(classId);
}

bool CPropertiesRegister::IsPending(const CObjectId& classId) const {
  for (const ClassID& pending : m_Pending.classes) {
    if (pending.m_id == classId) return true;
  }
  return false;
}

void CPropertiesRegister::RemovePending(const CObjectId& classId) {
  // Backwards, so that an erase shifts only entries already checked; duplicates of the class all
  // go.
  for (int i = m_Pending.classes.Count() - 1; i >= 0; --i) {
    if (m_Pending.classes[i].m_id == classId) m_Pending.classes.EraseAt(i);
  }
}

void CPropertiesRegister::ApplyTargets() {
  KIV::CGrowableArray<const ClassID*> chain;
  // Each round removes at least its own target, so the loop ends.
  while (!m_Pending.classes.IsEmpty()) {
    // A copy: the pending list changes under us.
    const ClassID target = m_Pending.classes[0];
    CollectPropertyAncestors(target, chain);
    // With C deriving from B, B from A, and both C and B pending, the chain of C is B, A and k is
    // 2: A is copied into B, B leaves the group, then B is copied into C. Were B not pending, its
    // map would stay as it is and C would take only what it holds.
    const int k = chain.Count();
    // From the farthest ancestor down, so that each class has its own ancestors' setters before it
    // passes them on.
    for (int i = k - 1; i >= 1; --i) {
      const ClassID& nearer = *chain[i - 1];
      const ClassID& farther = *chain[i];
      if (IsPending(nearer.m_id)) Inherit(nearer, farther);
      RemovePending(nearer.m_id);
      RemovePending(farther.m_id);
    }
    if (k >= 1) {
      Inherit(target, *chain[0]);
      RemovePending(chain[0]->m_id);
    }
    RemovePending(target.m_id);
  }
  m_Pending.classes.Free();
}

bool CPropertiesRegister::SetProperty(const CObjectId& classId, void* target, const CObjectId& key,
                                      const char* text) {
  const PropertyMap* map = FindMap(classId);
  if (map == nullptr) return false;
  const int at = map->Find(key);
  if (at < 0) return false;
  const PropertyEntry& entry = (*map)[at];
  if (text != nullptr && std::strcmp(text, kUseDefault) == 0) text = entry.defaultText.c_str();
  if (target == nullptr || entry.setter == nullptr || text == nullptr) return false;
  if (std::strcmp(text, kNullValue) == 0) return false;
  // One setter serves every object of the class, so it is bound anew right before each call.
  entry.setter->SetTargetObject(target);
  (*entry.setter)(text);
  return true;
}
