/*
 * Keeps the library entry of one bitmap and hands its texture back by id, through the manager's
 * movie, on destruction.
 */
#include "movieplayer/characters/ZL_ZBitmap.h"

#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "ui/textures/TextureManager.h"

CZL_ZBitmap::~CZL_ZBitmap() {
  if (m_pTexture == nullptr) return;
  CZL_ZFlashFile* file = m_pManager != nullptr ? m_pManager->GetFlashFile() : nullptr;
  if (UI::TextureManager* textures = file != nullptr ? file->GetTextureManager() : nullptr) {
    textures->ReleaseTexture(m_textureId);
  }
}

void CZL_ZBitmap::Set(const KIV::CObjectId& textureId, UI::SpriteEntry* entry, KIV::uint16 width, KIV::uint16 height) {
  m_textureId = textureId;
  // A null entry leaves the slot open for a later call; without an entry the destructor releases
  // nothing.
  if (m_pTexture == nullptr) m_pTexture = entry;
  m_uWidth = width;
  m_uHeight = height;
}
