/*
 * Swaps the entry a widget holds, giving the old one back before looking up the new, and repeats a
 * lookup that found nothing whenever Resolve is called.
 */
#include "movieplayer/textures/TextureRef.h"

#include "ui/textures/SpriteEntry.h"
#include "ui/textures/TextureManager.h"

void TextureRef::Set(const CObjectId& id) {
  m_id = id;
  m_bPending = 0;
  if (m_pManager == nullptr) return;
  if (m_pEntry != nullptr && m_pEntry->GetId() == id) return;
  if (m_pEntry != nullptr) m_pManager->ReleaseTexture(m_pEntry->GetId());
  m_pEntry = m_pManager->FindSprite(id);
  if (id.IsEmpty()) return;
  if (m_pEntry == nullptr && m_pManager->IsTexturePending(id)) m_bPending = 1;
}

UI::SpriteEntry* TextureRef::Resolve() {
  if (m_pEntry != nullptr) return m_pEntry;
  if (m_id.IsEmpty() || m_pManager == nullptr) return nullptr;
  m_pEntry = m_pManager->FindSprite(m_id);
  if (m_pEntry != nullptr) m_bPending = 0;
  return m_pEntry;
}

void TextureRef::Release() {
  // The entry goes back through the current manager, so it must be released before SetManager
  // names another.
  if (m_pEntry != nullptr && m_pManager != nullptr) m_pManager->ReleaseTexture(m_pEntry->GetId());
  m_pEntry = nullptr;
}
