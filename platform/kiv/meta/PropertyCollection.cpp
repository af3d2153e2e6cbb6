/*
 * Keeps named values in a vector searched from front to back by name hash, so entries stay in the
 * order of insertion.
 */
#include "kiv/meta/PropertyCollection.h"

#include "kiv/core/Hash.h"

namespace KIV {

// The pointer leads into the vector: an Insert that grows it, a Remove or a Shrink can invalidate
// it.
const GVariant* PropertyCollection::Find(uint64 nameId) const {
  for (const Entry& e : m_entries) {
    if (e.nameId == nameId) return &e.value;
  }
  return nullptr;
}

const GVariant* PropertyCollection::Find(const char* name) const { return Find(Hash64(name)); }

bool PropertyCollection::Insert(const char* name, const GVariant& value) {
  const uint64 id = Hash64(name);
  for (Entry& e : m_entries) {
    if (e.nameId == id) {
      e.value = value;
      // Assignment reports no failure itself, so comparing the stored value with the source shows
      // whether the copy succeeded.
      return e.value == value;
    }
  }
  m_entries.push_back(Entry{id, name != nullptr ? name : "", value});
  return m_entries.back().value == value;
}

bool PropertyCollection::Remove(uint64 nameId) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->nameId == nameId) {
      m_entries.erase(it);
      return true;
    }
  }
  return false;
}

Object* CUserDataRegistry::Create(uint32 classId) {
  if (classId == PropertyCollection::kClassId) return NewObject<PropertyCollection>();
  return nullptr;
}

}  // namespace KIV
