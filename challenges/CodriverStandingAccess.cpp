/*
 * Lets several controllers share one registry name: the first to register keeps it, and
 * unregistering compares object pointers, so a later controller's destruction leaves that entry in
 * place.
 */
#include "challenges/CodriverStandingAccess.h"

#include "kiv/meta/MetadataRegistry.h"

bool RegisterCodriverEntryOnce(const char* name, void* object, const KIV::Metadata::Class* cls) {
  if (KIV::MetadataRegistry::GetEntry(name) != nullptr) return false;
  return KIV::MetadataRegistry::AddEntry(name, object, cls);
}

void UnregisterCodriverEntry(const char* name, const void* object) {
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(name);
  if (entry != nullptr && entry->m_pObject == object) KIV::MetadataRegistry::RemoveEntry(name);
}
