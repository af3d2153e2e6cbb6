/*
 * Publishes objects under names and resolves a name through a chain of contexts. The entry map is
 * searched by the 64-bit hash alone; the copied text is what listeners are given, and it is freed
 * when its entry leaves. Adding, removing and clearing run under the context's recursive lock and
 * change the map before any listener hears of it. GetEntry and FindEntry walk from the asked
 * context to its parents, holding one context's lock at a time.
 */
#include "kiv/meta/MetadataRegistry.h"

#include <cstring>

#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"

namespace KIV {

namespace metadata_registry_detail {
constexpr size_t kNameAlignment = 32;

uint64 NameKey(const char* name) { return Hash64(name); }
}  // namespace metadata_registry_detail

char* CopyRegistryName(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(IAllocator::Instance()->AllocateAligned(
      length + 1, metadata_registry_detail::kNameAlignment, "", 0, "", kAllocAligned));
  if (copy == nullptr) return nullptr;
  // The extra byte carries the terminator: "ID" takes 3 bytes.
  std::memcpy(copy, text, length + 1);
  return copy;
}

void FreeRegistryName(char* name) {
  if (name != nullptr) IAllocator::Instance()->FreeAligned(name, "", 0, "", kAllocAligned);
}

MetadataRegistryListener::~MetadataRegistryListener() = default;
void MetadataRegistryListener::StartWatch(MetadataRegistryContext*, const char*) {}
void MetadataRegistryListener::StopWatch(MetadataRegistryContext*, const char*) {}
void MetadataRegistryListener::EntryChanged(MetadataRegistryContext*, const char*) {}

bool MetadataRegistryContext::NotifyChanged(const char* name) {
  MetadataRegistryListener* listener = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const Entry* entry = FindLocal(Hash64(name != nullptr ? name : ""));
    // The parent passes itself to the listener, so a listener is given the context that holds the
    // entry, not the one first asked.
    if (entry == nullptr) return m_parent != nullptr && m_parent->NotifyChanged(name);
    listener = entry->m_pListener;
  }
  // Told outside the lock: the listener may read the registry.
  if (listener != nullptr) listener->EntryChanged(this, name);
  return true;
}

MetadataRegistryContext::MetadataRegistryContext(MetadataRegistryContext* parent) : m_parent(parent) {}

MetadataRegistryContext::~MetadataRegistryContext() { Clear(); }

// Expects an entry already taken out of the map. StopWatch is handed the entry's own name copy, so
// it must run before that block is freed.
void MetadataRegistryContext::ReleaseEntry(MetadataRegistryContext* context, Entry& entry) {
  if (entry.m_pListener != nullptr) entry.m_pListener->StopWatch(context, entry.m_szName);
  FreeRegistryName(entry.m_szName);
  entry.m_szName = nullptr;
}

bool MetadataRegistryContext::AddEntry(const char* name, void* object, const Metadata::Class* cls,
                                       MetadataRegistryListener* listener) {
  if (name == nullptr || name[0] == '\0') return false;
  Entry entry;
  // Copied before the lock is taken and before any old entry is released, so name may be the
  // stored text of the very entry being replaced.
  entry.m_szName = CopyRegistryName(name);
  if (entry.m_szName == nullptr) return false;
  entry.m_pObject = object;
  entry.m_pClass = cls;
  entry.m_pListener = listener;
  const uint64 key = metadata_registry_detail::NameKey(name);

  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Entry* existing = m_entries.Find(key);
  if (existing != nullptr) {
    // The old fields are saved before the slot is overwritten, since its listener and name block
    // are still needed. On replacement the old listener's StopWatch comes before the new one's
    // StartWatch, even when both are the same object.
    Entry old = *existing;
    *existing = entry;
    ReleaseEntry(this, old);
  } else if (m_entries.Insert(key, entry).first == nullptr) {
    // Nothing entered the map, so only the new name copy is given back; the change count stays as
    // it was and no listener is called.
    FreeRegistryName(entry.m_szName);
    return false;
  }
  CountChange();
  // Called with the lock held; as the lock is recursive, the listener may use this context from
  // the same thread.
  if (listener != nullptr) listener->StartWatch(this, entry.m_szName);
  return true;
}

bool MetadataRegistryContext::AddEntry(const Entry& entry) {
  return AddEntry(entry.m_szName, entry.m_pObject, entry.m_pClass, entry.m_pListener);
}

bool MetadataRegistryContext::RemoveEntry(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  return RemoveEntry(metadata_registry_detail::NameKey(name));
}

bool MetadataRegistryContext::RemoveEntry(uint64 nameHash) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const int index = m_entries.IndexOf(nameHash);
  if (index < 0) return false;
  // Erasing drops the slot, so the entry is copied out first; StopWatch then runs when the name
  // can no longer be found here.
  Entry old = m_entries[index].value;
  m_entries.EraseAt(index);
  CountChange();
  ReleaseEntry(this, old);
  return true;
}

void MetadataRegistryContext::Clear() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // From the back, so that a listener that looks at the registry sees the entries not yet removed.
  while (m_entries.Count() > 0) {
    // The count is read anew on each pass because StopWatch may itself add or remove entries. With
    // three entries and no such changes, indexes 2, 1 and 0 go in turn.
    const int last = m_entries.Count() - 1;
    Entry old = m_entries[last].value;
    m_entries.EraseAt(last);
    CountChange();
    ReleaseEntry(this, old);
  }
  m_entries.Free();
}

const MetadataRegistryContext::Entry* MetadataRegistryContext::FindLocal(uint64 nameHash) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_entries.Find(nameHash);
}

const MetadataRegistryContext::Entry* MetadataRegistryContext::GetEntry(const char* name) const {
  if (name == nullptr || name[0] == '\0') return nullptr;
  return GetEntry(metadata_registry_detail::NameKey(name));
}

const MetadataRegistryContext::Entry* MetadataRegistryContext::GetEntry(uint64 nameHash) const {
  for (const MetadataRegistryContext* c = this; c != nullptr; c = c->m_parent) {
    if (const Entry* entry = c->FindLocal(nameHash)) return entry;
  }
  return nullptr;
}

bool MetadataRegistryContext::FindEntry(uint64 nameHash, void** object, const Metadata::Class** cls) const {
  for (const MetadataRegistryContext* c = this; c != nullptr; c = c->m_parent) {
    // The guard ends with each pass, so this lock is released before the parent's is taken. On a
    // miss in the whole chain neither output is written; a null output is skipped.
    std::lock_guard<std::recursive_mutex> guard(c->m_lock);
    if (const Entry* entry = c->m_entries.Find(nameHash)) {
      if (object != nullptr) *object = entry->m_pObject;
      if (cls != nullptr) *cls = entry->m_pClass;
      return true;
    }
  }
  return false;
}

int MetadataRegistryContext::GetEntryCount() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_entries.Count();
}

// Built without a parent, so a lookup that reaches it ends here.
MetadataRegistryContext MetadataRegistry::s_oSingleton;

}  // namespace KIV
