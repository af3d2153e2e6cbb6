#pragma once
// The textures of a loaded resource seen as a texture collection: entry i is the texture of the
// resource's entry i, under the hash of its file's "SwitchTexture" attribute. The texture-switching
// modules hand such collections to the graphic components.
#include "gamelibs/resources/ResourceFiles.h"
#include "gamelibs/resources/ResourceParam.h"
#include "genericlib/CObjectId.h"

namespace KIV {
class ITexture;
}

namespace GCLib {

class ITextureCollection {
 public:
  virtual ~ITextureCollection() = default;
  virtual int GetCount() const = 0;
  // The identifier and the texture of entry `index` (no reference added; null beyond the count).
  virtual void GetEntry(int index, CObjectId& id, KIV::ITexture*& texture) const = 0;
};

}  // namespace GCLib

namespace ResourceManagement {

class GraphicResourceManagerBase;
class Resource;

class ResourceTextureCollection : public GCLib::ITextureCollection {
 public:
  // The resource's type's files that the parameters resolve, in order. The resource is held (counted)
  // while the collection lives.
  ResourceTextureCollection(GraphicResourceManagerBase* manager, Resource* resource, const ResourceParam& param);
  ~ResourceTextureCollection() override;
  ResourceTextureCollection(const ResourceTextureCollection&) = delete;
  ResourceTextureCollection& operator=(const ResourceTextureCollection&) = delete;

  // The number of the resource's entries.
  int GetCount() const override;
  // The id: hash of the descriptor's "SwitchTexture" text (the empty-name id when empty or beyond the
  // descriptors); the texture: the first texture of the entry's pack, null from the count on.
  void GetEntry(int index, CObjectId& id, KIV::ITexture*& texture) const override;

 private:
  GraphicResourceManagerBase* m_pManager;
  Resource* m_pResource;
  ResourceFiles m_Files;
};

}  // namespace ResourceManagement
