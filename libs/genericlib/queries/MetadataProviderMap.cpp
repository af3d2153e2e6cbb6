/*
 * Keeps one process-wide table from identifiers to providers. Find follows provider, binding
 * source and binding afresh on each call, so it returns what the source gives at that moment, and
 * null when a link is missing.
 */
#include "genericlib/queries/MetadataProviderMap.h"

#include "kiv/core/MapArray.h"

namespace metadata_provider_map_detail {

using ProviderMap = KIV::MapArray<CObjectId, IMetadataProvider*, CObjectIdLess>;

ProviderMap& Map() {
  // Built on the first call, so a start-up object of another source file can register before this
  // file's own initialiser has run.
  static ProviderMap* map = [] {
    static ProviderMap instance;
    instance.Reserve(128);
    return &instance;
  }();
  return *map;
}

}  // namespace metadata_provider_map_detail

void* MetadataProviderMap::Find(const CObjectId& id) {
  IMetadataProvider* const* provider = metadata_provider_map_detail::Map().Find(id);
  if (provider == nullptr || *provider == nullptr) return nullptr;
  IMetadataBindingSource* source = (*provider)->GetBindingSource();
  return source != nullptr ? source->GetBinding() : nullptr;
}

bool MetadataProviderMap::Register(const CObjectId& id, IMetadataProvider* provider) {
  return metadata_provider_map_detail::Map().InsertOrAssign(id, provider) != nullptr;
}

bool MetadataProviderMap::Unregister(const CObjectId& id) { return metadata_provider_map_detail::Map().Erase(id); }

// Start-up object: the map exists before main, as the binder expects.
static const bool g_bMetadataProviderMapBuilt = (metadata_provider_map_detail::Map(), true);
