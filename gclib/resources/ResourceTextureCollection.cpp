/*
 * Pairs a held resource's entries by index with file descriptors resolved once at construction,
 * the descriptor giving the identifier and the entry the texture.
 */
#include "gclib/resources/ResourceTextureCollection.h"

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/Resource.h"

namespace ResourceManagement {

ResourceTextureCollection::ResourceTextureCollection(GraphicResourceManagerBase* manager, Resource* resource,
                                                     const ResourceParam& param)
    : m_pManager(manager), m_pResource(resource) {
  if (m_pResource != nullptr) m_pResource->AddRef();
  // If either pointer is null the list stays empty, so every lookup yields the default id.
  if (m_pManager != nullptr && m_pResource != nullptr) m_Files = m_pManager->ResolveFiles(m_pResource->GetDescription(), param);
}

ResourceTextureCollection::~ResourceTextureCollection() {
  if (m_pResource != nullptr) m_pResource->Release();
}

int ResourceTextureCollection::GetCount() const { return m_pResource != nullptr ? m_pResource->GetEntryCount() : 0; }

void ResourceTextureCollection::GetEntry(int index, CObjectId& id, KIV::ITexture*& texture) const {
  id = CObjectId();
  texture = nullptr;
  // Descriptors and entries are bounded separately: with 2 descriptors and 3 entries, index 2
  // keeps the default id but still reaches the texture lookup.
  if (index >= 0 && index < m_Files.Count()) {
    if (const KIV::GString* name = m_Files[index].FindAttribute(CObjectId("SwitchTexture"))) id = CObjectId(name->c_str());
  }
  // A null resource counts 0 entries, so this also guards the dereference below.
  if (index < 0 || index >= GetCount() || m_pManager == nullptr) return;
  texture = m_pManager->GetPool().GetFirstTexture(m_pResource->GetEntryHandle(index));
}

}  // namespace ResourceManagement
