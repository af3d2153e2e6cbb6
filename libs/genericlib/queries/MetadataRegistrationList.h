#pragma once
// The registrations an owner made in the engine's global metadata registry, so that it can withdraw
// all of them at once (the camera manager).
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/MetadataRegistry.h"

// A registration entry: the engine entry's layout with a name of its own (a copy in a 32-byte-aligned
// block, freed with the entry).
struct MetadataRegistrationEntry : KIV::MetadataRegistryContext::Entry {
  MetadataRegistrationEntry() = default;
  MetadataRegistrationEntry(const char* name, void* object, const KIV::Metadata::Class* cls,
                            KIV::MetadataRegistryListener* listener);
  MetadataRegistrationEntry(const MetadataRegistrationEntry& other);
  MetadataRegistrationEntry& operator=(const MetadataRegistrationEntry& other);
  ~MetadataRegistrationEntry();

  // Nothing for a null text; otherwise the previous copy is freed and text copied into a new block.
  // False when the block could not be allocated (the entry then has no name).
  bool SetName(const char* text);
};

class MetadataRegistrationList {
 public:
  MetadataRegistrationList() = default;
  // RemoveAll, then the second array's names and storage, then the first array's storage.
  ~MetadataRegistrationList();
  MetadataRegistrationList(const MetadataRegistrationList&) = delete;
  MetadataRegistrationList& operator=(const MetadataRegistrationList&) = delete;

  // Appends a copy of entry (its name copied again) to the registered entries; false when memory
  // runs out.
  bool Append(const KIV::MetadataRegistryContext::Entry& entry);
  // Removes every registered entry from the global registry by name, in order, then empties the
  // list (its storage is kept).
  void RemoveAll();

  const KIV::CGrowableArray<MetadataRegistrationEntry>& GetRegistered() const { return m_registered; }

 private:
  KIV::CGrowableArray<MetadataRegistrationEntry> m_registered;
  // Entries kept with the owner's registrations but never withdrawn by RemoveAll; nothing of the
  // list's own fills it.
  KIV::CGrowableArray<MetadataRegistrationEntry> m_kept;
};
