#pragma once
// The metadata registry: reflected objects published under names, so that metadata queries
// ("Career.TextNews", "Controller/Visible") can reach them.
//
// A context holds entries (name, object address, the object's class, an optional listener), keyed by
// KIV::Hash64 of the name. A context may have a parent: a name it does not hold itself is looked up
// in the parent, then in the parent's parent (a page's context answers for its own "Controller" and,
// through the global registry, for everything else). Adding a name that the context holds already
// replaces that entry. The context copies each name into a block of its own (32-byte aligned).
//
// The global registry is MetadataRegistry::s_oSingleton (also GetInstance()); queries without a
// context use it.
//
// Entry pointers returned by GetEntry stay valid until the next change of the context that holds the
// entry. Each context has its own lock, so entries may be added and removed from any thread; a
// caller that keeps using an entry while another thread may remove it copies what it needs with
// FindEntry, which copies under the lock.
#include <atomic>
#include <mutex>

#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}

class MetadataRegistryContext;

// Told when an entry that names it is added to a context and when it leaves it again (removal,
// replacement or the context's destruction).
class KIV_API MetadataRegistryListener {
 public:
  virtual ~MetadataRegistryListener();
  virtual void StartWatch(MetadataRegistryContext* context, const char* name);
  virtual void StopWatch(MetadataRegistryContext* context, const char* name);
  // The watched entry's values were changed through the registry (NotifyChanged).
  virtual void EntryChanged(MetadataRegistryContext* context, const char* name);
};

class KIV_API MetadataRegistryContext {
 public:
  // The layout the program relies on: the name, the object, the object's class, the listener.
  struct Entry {
    char* m_szName = nullptr;
    void* m_pObject = nullptr;
    const Metadata::Class* m_pClass = nullptr;
    MetadataRegistryListener* m_pListener = nullptr;
  };

  explicit MetadataRegistryContext(MetadataRegistryContext* parent = nullptr);
  // Removes every entry (their listeners are told) and frees the name copies.
  virtual ~MetadataRegistryContext();
  MetadataRegistryContext(const MetadataRegistryContext&) = delete;
  MetadataRegistryContext& operator=(const MetadataRegistryContext&) = delete;

  // Publishes object (of class cls) under name, replacing an entry of that name. False for a null or
  // empty name or when memory runs out (the context is then unchanged).
  bool AddEntry(const char* name, void* object, const Metadata::Class* cls,
                MetadataRegistryListener* listener = nullptr);
  // The same with the fields of entry (its name is copied again).
  bool AddEntry(const Entry& entry);
  // Removes the entry of that name from this context (never from a parent); false when absent.
  bool RemoveEntry(const char* name);
  bool RemoveEntry(uint64 nameHash);
  // Removes every entry of this context.
  void Clear();
  // Tells the listener of the entry of that name (this context or a parent) that its values were
  // changed; false when there is no such entry.
  bool NotifyChanged(const char* name);

  // The entry of name (of its KIV::Hash64), this context first, then the parents; null when none.
  const Entry* GetEntry(const char* name) const;
  const Entry* GetEntry(uint64 nameHash) const;
  // The same lookup, copying the object and class under the lock; false when there is no entry.
  bool FindEntry(uint64 nameHash, void** object, const Metadata::Class** cls) const;

  MetadataRegistryContext* GetParent() const { return m_parent; }
  // Entries of this context alone.
  int GetEntryCount() const;
  // A count that grows with every addition, replacement and removal of an entry of this context
  // (never of a parent), read without the lock. A caller that looked an entry up after reading the
  // count may keep what it found while a later read gives the same count.
  uint64 GetChangeCount() const { return m_changes.load(std::memory_order_acquire); }

 private:
  const Entry* FindLocal(uint64 nameHash) const;
  static void ReleaseEntry(MetadataRegistryContext* context, Entry& entry);
  // Told by every change, under the lock, once the entries hold it.
  void CountChange() { m_changes.fetch_add(1, std::memory_order_release); }

  MetadataRegistryContext* m_parent;
  mutable std::recursive_mutex m_lock;
  MapArray<uint64, Entry> m_entries;
  std::atomic<uint64> m_changes{1};
};

// The global registry.
class KIV_API MetadataRegistry {
 public:
  static MetadataRegistryContext s_oSingleton;

  static MetadataRegistryContext* GetInstance() { return &s_oSingleton; }
  static const MetadataRegistryContext::Entry* GetEntry(const char* name) { return s_oSingleton.GetEntry(name); }
  static bool AddEntry(const MetadataRegistryContext::Entry& entry) { return s_oSingleton.AddEntry(entry); }
  static bool AddEntry(const char* name, void* object, const Metadata::Class* cls,
                       MetadataRegistryListener* listener = nullptr) {
    return s_oSingleton.AddEntry(name, object, cls, listener);
  }
  static bool RemoveEntry(const char* name) { return s_oSingleton.RemoveEntry(name); }
};

// A copy of text in a new 32-byte-aligned block of the engine allocator (aligned kind); null for a
// null text or when the allocation fails. Free it with FreeRegistryName (null is ignored).
KIV_API char* CopyRegistryName(const char* text);
KIV_API void FreeRegistryName(char* name);

}  // namespace KIV
