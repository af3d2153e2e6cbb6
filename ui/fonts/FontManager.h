#pragma once
// UI::FontManager: loads each bitmap font once by name, shares it by reference count and falls back
// to a default font ("FlinxDefaultFont" in the game) when a font cannot be loaded. A font got through
// the fallback is counted under the default font's id. Main thread only.
#include "genericlib/CObjectId.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {
class CEngine;
}

namespace UI {

class Font;

class FontManager : public KIV::TSingleton<FontManager> {
 public:
  FontManager() = default;
  virtual ~FontManager();
  FontManager(const FontManager&) = delete;
  FontManager& operator=(const FontManager&) = delete;

  // With flip set, the default font is loaded upside down (official QA mode).
  void SetEngineAndDefaultFont(KIV::CEngine* engine, const char* defaultFont, bool flipDefaultFont);
  // The font with one reference taken (the default font's when it cannot be loaded), or null.
  Font* GetFont(const char* name);
  // True when the font was deleted.
  bool ReleaseFont(const KIV::CObjectId& id);
  // No reference taken.
  Font* FindFont(const KIV::CObjectId& id) const;
  // Deletes every font.
  void Clear();
  int GetFontCount() const { return m_fonts.Count(); }
  int GetReferenceCount(const KIV::CObjectId& id) const;
  // Changes whenever a font is added or deleted, in any manager, or a font's metrics change in place,
  // so that a kept font pointer (which takes no reference) or a layout made with it can tell it may be
  // stale.
  static KIV::uint64 GetChangeStamp() { return s_changeStamp; }
  static void NoteFontChanged() { ++s_changeStamp; }

 private:
  struct Entry {
    Font* font = nullptr;
    KIV::int32 count = 0;
  };
  KIV::CEngine* m_engine = nullptr;
  KIV::TString<char> m_defaultFont;
  bool m_flipDefaultFont = false;
  KIV::MapArray<KIV::CObjectId, Entry, ::CObjectIdLess> m_fonts;
  static inline KIV::uint64 s_changeStamp = 0;
};

}  // namespace UI
