/*
 * Keeps the default skin and implements the skin that holds four packed colours. Colours arrive
 * directly or by name through the colour table, and GetColors hands them to the drawing side.
 */
#include "movieplayer/skins/ISkinManager.h"

#include "movieplayer/skins/ZL_ZColorTable.h"
#include "ui/render/Renderer.h"

namespace {
// Not owned: replacing the default skin deletes nothing.
ISkinManager* g_defaultSkin = nullptr;
const KIV::CObjectId kSkinEntry("SKIN");
}  // namespace

ISkinManager* ISkinManager::GetDefaultSkin() { return g_defaultSkin; }
void ISkinManager::SetDefaultSkin(ISkinManager* skin) { g_defaultSkin = skin; }

RGBTechniqueSkinManager::RGBTechniqueSkinManager(CZL_ZColorTable* table, const KIV::CObjectId& skinId)
    : m_pTable(table), m_skinId(skinId), m_techniqueId(kSkinEntry) {}

void RGBTechniqueSkinManager::SetColors(const KIV::uint32 colours[4]) {
  for (int i = 0; i < 4; ++i) m_colours[i] = colours[i];
}

void RGBTechniqueSkinManager::SetColor(KIV::uint32 colour) {
  for (KIV::uint32& c : m_colours) c = colour;
}

// Sets all four colours alike, so Reapply, which comes here with the skin's own id, overwrites
// four different colours set earlier if that id is known.
void RGBTechniqueSkinManager::SetColorByName(const KIV::CObjectId& id) {
  if (m_pTable == nullptr) return;
  KIV::uint32 colour = 0;
  if (!m_pTable->Find(id, &colour)) return;
  SetColor(colour);
  m_pTable->CopyColor(m_techniqueId, id);
}

void RGBTechniqueSkinManager::SetColorsByName(const KIV::CObjectId ids[4]) {
  if (m_pTable == nullptr) return;
  // Collected first, so one unknown name leaves both skin and table untouched.
  KIV::uint32 found[4];
  for (int i = 0; i < 4; ++i) {
    if (!m_pTable->Find(ids[i], &found[i])) return;
  }
  SetColors(found);
  m_pTable->Set(m_techniqueId, found[0]);
}

void RGBTechniqueSkinManager::GetColors(UI::ColorTransform* record) const {
  if (record == nullptr) return;
  for (int i = 0; i < 3; ++i) record->colors[i] = KIV::GColor::FromPacked(m_colours[i]);
}
