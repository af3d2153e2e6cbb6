/*
 * Keeps a table from name id to font and use count: GetFont adds an entry or raises its count,
 * ReleaseFont lowers it and deletes the font at zero. The engine and default font are read while a
 * font is loaded, so they must be set before the first GetFont. Adding and deleting fonts advance
 * the shared change stamp; a mere change of count does not.
 */
#include "ui/fonts/FontManager.h"

#include <cstring>

#include "kiv/engine/Engine.h"
#include "ui/fonts/Font.h"

namespace UI {

FontManager::~FontManager() { Clear(); }

void FontManager::Clear() {
  for (auto& entry : m_fonts) delete entry.value.font;
  m_fonts.Free();
  ++s_changeStamp;
}

void FontManager::SetEngineAndDefaultFont(KIV::CEngine* engine, const char* defaultFont, bool flipDefaultFont) {
  m_engine = engine;
  m_defaultFont = defaultFont != nullptr ? defaultFont : "";
  m_flipDefaultFont = flipDefaultFont;
}

Font* FontManager::GetFont(const char* name) {
  const KIV::CObjectId id(name);
  if (Entry* entry = m_fonts.Find(id); entry != nullptr && entry->count >= 1) {
    ++entry->count;
    return entry->font;
  }
  const bool isDefault = name != nullptr && std::strcmp(name, m_defaultFont.c_str()) == 0;
  Font* font = new (std::nothrow) Font(name, m_engine != nullptr ? m_engine->GetRenderDevice() : nullptr);
  if (font == nullptr) return nullptr;
  if (m_flipDefaultFont && isDefault) font->FlipGlyphsVertically();
  if (!font->IsLoaded()) {
    delete font;
    // The retry goes one step deep: the second call carries the default name, so isDefault is set
    // and a failure there gives null.
    return isDefault || m_defaultFont.IsEmpty() ? nullptr : GetFont(m_defaultFont.c_str());
  }
  m_fonts.InsertOrAssign(id, Entry{font, 1});
  ++s_changeStamp;
  return font;
}

bool FontManager::ReleaseFont(const KIV::CObjectId& given) {
  // A copy: callers pass the font's own id, which ClearId below empties.
  const KIV::CObjectId id = given;
  Entry* entry = m_fonts.Find(id);
  if (entry == nullptr) return false;
  // From a count of 2, the first release leaves 1 and returns false; the second reaches 0 and
  // deletes.
  if (--entry->count > 0) return false;
  Font* font = entry->font;
  font->ClearId();
  m_fonts.Erase(id);
  delete font;
  ++s_changeStamp;
  return true;
}

Font* FontManager::FindFont(const KIV::CObjectId& id) const {
  const Entry* entry = m_fonts.Find(id);
  return entry != nullptr ? entry->font : nullptr;
}

int FontManager::GetReferenceCount(const KIV::CObjectId& id) const {
  const Entry* entry = m_fonts.Find(id);
  return entry != nullptr ? entry->count : 0;
}

}  // namespace UI
