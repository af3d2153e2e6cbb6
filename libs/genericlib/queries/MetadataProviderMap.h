#pragma once
// MetadataProviderMap: providers of metadata bindings by identifier, asked by the save system's
// metadata binder. Nothing in the game registers a provider, so every lookup finds nothing; the map
// exists (created before main with room for 128 entries) so that the binder has somewhere to ask.
#include "genericlib/CObjectId.h"

// What a provider hands out: an object whose first operation gives the binding.
class IMetadataBindingSource {
 public:
  virtual void* GetBinding() = 0;

 protected:
  ~IMetadataBindingSource() = default;
};

class IMetadataProvider {
 public:
  virtual IMetadataBindingSource* GetBindingSource() = 0;

 protected:
  ~IMetadataProvider() = default;
};

namespace MetadataProviderMap {

// The binding of the provider registered under id: null when there is none (or the provider gives
// no source).
void* Find(const CObjectId& id);
// Registers provider under id (replacing an earlier one); false when memory runs out.
bool Register(const CObjectId& id, IMetadataProvider* provider);
// Removes the provider of id; false when there is none.
bool Unregister(const CObjectId& id);

}  // namespace MetadataProviderMap
