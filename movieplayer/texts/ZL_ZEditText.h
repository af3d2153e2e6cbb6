#pragma once
// CZL_ZEditText: how a movie shows text. Its definition names a font, a colour, a box and the key of
// a dictionary text; each placed instance may get a text entry of the program's instead. The text is
// resolved through the movie's dictionary, its colour markers (247 NAME 247) through the player's
// colour table, and drawn through the drawable text kind the instance's text mode asks for:
// 0 semistatic, 1 dynamic, 2 and 3 static, above 3 nothing.
#include "genericlib/text/TextEntry.h"
#include "kiv/core/Types.h"
#include "movieplayer/characters/ZL_ZCharacter.h"

class CZL_ZColorTable;
class CZL_ZGfxStaticText;
class CZL_ZGfxText;
class CZL_ZTextDictionary;
struct ZGlyphCache;
namespace UI {
class Font;
}

class CZL_ZEditText : public CZL_ZCharacter {
 public:
  static constexpr int kMaxColors = 128;
  // The longest marker name that names a colour; a longer one is "Default".
  static constexpr int kMaxMarkerName = 15;
  static constexpr KIV::uint32 kWhite = 0xFFFFFFFFu;

  // The option flags of the definition tag, kept as read.
  struct Options {
    KIV::uint8 wordWrap = 0, multiline = 0, password = 0, readOnly = 0, autoSize = 0, noSelect = 0, border = 0,
               useOutlines = 0;
    KIV::int16 leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;
  };

  CZL_ZEditText(CZL_ZCharacterMng* manager, KIV::uint32 id);
  ~CZL_ZEditText() override;

  bool NeedsFrame() override { return false; }
  bool IsDrawable() override { return true; }
  void Frame(CZL_ZPlacedObj*, float) override {}
  void Draw(CZL_ZPlacedObj* object) override;
  bool NeedsPostFrame() override { return true; }
  void PostFrame(CZL_ZPlacedObj* object) override;
  bool Intersection(const KIV::GMatrix& matrix, const KIV::GVector3& origin, const KIV::GVector3& direction,
                    KIV::GVector3* out) override;
  bool Intersection(CZL_ZPlacedObj* object, const KIV::GVector3& origin, const KIV::GVector3& direction,
                    KIV::GVector3* out) override;
  bool IsPointInside(CZL_ZPlacedObj* object, const KIV::GVector2& point) override;
  void GetMiddlePoint(const KIV::GMatrix& matrix, KIV::GVector3* out) override;
  void GetMiddlePoint(CZL_ZPlacedObj* object, KIV::GVector3* out) override;
  void GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) override;

  // The font of that name with a reference to the player's glyph cache of it; the previous font and
  // cache reference are dropped. A name no font has leaves none.
  void SetFont(const char* name);
  // Index 128 and above is ignored; an index below the count overwrites, any other appends.
  void SetColor(KIV::uint32 colour, int index);
  // Colour entries 1.. from the markers of the text (entry 0 stays).
  void ResolveColorMarkers(const char16_t* text, const CZL_ZColorTable* dictionary);
  // The instance's drawable text, made on first need; null for text mode above 3.
  CZL_ZGfxText* GetGfxText(CZL_ZPlacedObj* object);
  // The static text of that string (same pointer or equal text), or null.
  CZL_ZGfxStaticText* FindStaticText(const char16_t* text) const;
  CZL_ZGfxStaticText* CreateStaticText(const char16_t* text, KIV::uint8 anchor);
  // Re-resolves and lays out again when the entry or the instance says the text changed.
  void RefreshText(CZL_ZPlacedObj* object);
  // The laid-out bounds of the instance's text, mapped by its matrix unless localOnly.
  ZRect* GetTextBounds(ZRect* out, CZL_ZPlacedObj* object, bool localOnly);
  void SetTextScale(float first, float second) {
    m_fTextScale[0] = first;
    m_fTextScale[1] = second;
  }
  void SetShrinkToFit(bool on) { m_bShrinkToFit = on ? 1 : 0; }
  // The instance's entry: its override, else the edit text's own.
  TextLib::TextEntry* GetEntry(CZL_ZPlacedObj* object);
  // The entry's text through the movie's dictionary, its markers resolved.
  const char16_t* ResolveText(CZL_ZPlacedObj* object);

  // Fields of the definition tag.
  void SetTextBounds(const ZRect& bounds) { m_bounds = bounds; }
  void SetOptions(const Options& options) { m_options = options; }
  // The tag's alignment byte: 1 right, 2 centre, everything else left.
  void SetAlignmentByte(KIV::uint8 alignment);
  void SetHorizontalAlignment(KIV::int32 h) { m_iHAlign = h; }
  void SetInitialText(const CObjectId& key) { m_defaultEntry.SetKey(key, 0); }
  void SetDictionary(CZL_ZTextDictionary* dictionary) { m_pDictionary = dictionary; }

  const ZRect& GetTextBox() const { return m_bounds; }
  const Options& GetOptions() const { return m_options; }
  KIV::int32 GetHorizontalAlignment() const { return m_iHAlign; }
  float GetTextScale(int i) const { return m_fTextScale[i & 1]; }
  bool IsShrinkToFit() const { return m_bShrinkToFit != 0; }
  UI::Font* GetFont() const { return m_pFont; }
  ZGlyphCache* GetGlyphCache() const { return m_pGlyphCache; }
  bool IsGlyphCacheUser() const { return m_bCacheUser != 0; }
  // Registers the edit text as a user of its glyph cache (once).
  void RegisterGlyphCacheUser();
  KIV::uint32 GetColor(int index) const { return index >= 0 && index < m_iColorCount ? m_colors[index] : 0; }
  int GetColorCount() const { return m_iColorCount; }
  TextLib::TextEntry& GetDefaultEntry() { return m_defaultEntry; }
  CZL_ZGfxStaticText* GetFirstStaticText() const { return m_pStaticTexts; }
  CZL_ZTextDictionary* GetDictionary() const { return m_pDictionary; }

 private:
  const CZL_ZColorTable* ColorDictionary() const;
  void ReleaseFont();

  TextLib::TextEntry m_defaultEntry;
  CZL_ZTextDictionary* m_pDictionary = nullptr;
  ZRect m_bounds;
  Options m_options;
  KIV::int32 m_iHAlign = 0;
  float m_fTextScale[2] = {1.0f, 1.0f};
  KIV::uint8 m_bShrinkToFit = 0;
  UI::Font* m_pFont = nullptr;
  ZGlyphCache* m_pGlyphCache = nullptr;
  KIV::uint8 m_bCacheUser = 0;
  KIV::uint32 m_colors[kMaxColors] = {kWhite};
  int m_iColorCount = 1;
  CZL_ZGfxStaticText* m_pStaticTexts = nullptr;
};
