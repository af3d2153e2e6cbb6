/*
 * Keeps an ordered list of counted references, backed by a hash set for membership tests once the
 * list is long. Adding, removing and emptying change both together, so either gives the same
 * answer.
 */
#include "kiv/render/Manager.h"

#include <algorithm>

namespace KIV {

CManagerBase::~CManagerBase() { RemoveAll(); }

bool CManagerBase::AddObject(NamedObject* object) {
  if (object == nullptr || !Accepts(object) || ContainsObject(object)) return false;
  object->AddRef();
  m_objects.push_back(object);
  if (m_indexed) {
    m_index.insert(object);
  } else if (m_objects.size() >= kIndexedFrom) {
    // Built from the whole list, the new object included; the set then stays in use until the list
    // is emptied, even if it shrinks below 32 objects.
    IndexAll();
  }
  return true;
}

bool CManagerBase::RemoveObject(NamedObject* object) {
  if (m_indexed && m_index.erase(object) == 0) return false;
  auto it = std::find(m_objects.begin(), m_objects.end(), object);
  if (it == m_objects.end()) return false;
  m_objects.erase(it);
  object->Release();
  return true;
}

bool CManagerBase::ContainsObject(const NamedObject* object) const {
  if (m_indexed) return m_index.count(object) != 0;
  return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

void CManagerBase::IndexAll() {
  m_index.clear();
  m_index.reserve(m_objects.size() * 2);
  m_index.insert(m_objects.begin(), m_objects.end());
  m_indexed = true;
}

NamedObject* CManagerBase::FindObject(uint64 nameId) const {
  for (NamedObject* object : m_objects) {
    if (object->GetNameId() == nameId) return object;
  }
  return nullptr;
}

void CManagerBase::RemoveAll() {
  // The list is emptied before the releases, so a destructor run by Release finds no object listed
  // here.
  std::vector<NamedObject*> objects;
  objects.swap(m_objects);
  m_index.clear();
  m_indexed = false;
  for (NamedObject* object : objects) object->Release();
}

void CManagerBase::TakeAll(CManagerBase& other) {
  if (&other == this) return;
  std::vector<NamedObject*> objects;
  objects.swap(other.m_objects);
  other.m_index.clear();
  other.m_indexed = false;
  for (NamedObject* object : objects) {
    // An object taken over gets this manager's reference before the other's is dropped, so its
    // count does not reach zero in between.
    AddObject(object);
    object->Release();
  }
}

}  // namespace KIV
