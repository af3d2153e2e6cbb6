/*
 * Keeps typed values in a flat list of entries, found by a linear search on the key. Declare adds
 * an entry, Write fills it and marks it written, and Read yields only marked entries.
 */
#include "widgets/views/ViewStateStore.h"

#include "widgets/dataview/IModel.h"

namespace Widgets {

CObjectId ViewStateStore::KeyOf(const char* key) { return DataView::IModel::KeyOf(key); }

int ViewStateStore::Find(const CObjectId& key) const {
  for (int i = 0; i < m_entries.Count(); ++i) {
    if (m_entries[i].key == key) return i;
  }
  return -1;
}

bool ViewStateStore::Declare(const CObjectId& key, KIV::eVariantType type) {
  const int index = Find(key);
  // A repeat declaration adds no entry, so keys stay unique and Find's first match is the only
  // one.
  if (index >= 0) return m_entries[index].type == type;
  Entry entry;
  entry.key = key;
  entry.type = type;
  m_entries.PushBack(entry);
  return true;
}

bool ViewStateStore::Write(const CObjectId& key, const KIV::GVariant& value) {
  const int index = Find(key);
  // Types must match exactly; nothing is converted, and a refused write leaves the earlier value
  // readable.
  if (index < 0 || value.GetType() != m_entries[index].type) return false;
  m_entries[index].value = value;
  m_entries[index].written = true;
  return true;
}

bool ViewStateStore::WriteUInt(const char* key, KIV::uint32 value) {
  KIV::GVariant variant;
  variant.SetUInt(value);
  return Write(KeyOf(key), variant);
}

const KIV::GVariant* ViewStateStore::Read(const CObjectId& key) const {
  const int index = Find(key);
  // The pointer aims into the entry itself, so it must not be used after Clear.
  return index >= 0 && m_entries[index].written ? &m_entries[index].value : nullptr;
}

bool ViewStateStore::ReadUInt(const char* key, KIV::uint32* value) const {
  const KIV::GVariant* stored = Read(KeyOf(key));
  if (stored == nullptr || value == nullptr) return false;
  *value = stored->GetUInt();
  return true;
}

}  // namespace Widgets
