#pragma once
// UI::Font: a bitmap font of the 2D layers, read from "Menu\Font\" in one of two layouts: an XML
// description ".fnt" with its page textures (glyphs in a map by code, kerning pairs, a fallback glyph
// under code -1), or a texture ".dds" with a glyph rectangle file ".met" and a spacing file ".spc"
// (glyphs in file order, found through a table from the lowest to the highest code; a missing code
// gives the glyph of '_'). Spaces of the font name become underscores in its file names.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"

namespace KIV {
class CRenderDevice;
class ITexture;
}  // namespace KIV

namespace UI {

class Font {
 public:
  static constexpr KIV::uint16 kNoGlyph = 0xFFFF;
  static constexpr KIV::int32 kFallbackCode = -1;
  static constexpr KIV::uint16 kInlineMarkerCode = 247;

  struct Glyph {
    // Quad corners relative to the pen: (0,0), (0,h), (w,0), (w,h).
    KIV::GVector2 positions[4];
    KIV::GVector2 offset;
    float extraAdvance = 0.0f;
    // Corner 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right of the rectangle.
    KIV::GVector2 uv[4];
    KIV::GVector2 size{1.0f, 1.0f};
    KIV::ITexture* texture = nullptr;  // not owned
    KIV::uint16 inlineMarker = 0;
    KIV::uint16 code = 0;

    // A ".met" glyph adds spacing x its height, a ".fnt" glyph the spacing itself.
    float GetAdvance(float spacingX, bool met) const;
    const KIV::GVector2& GetOffset() const { return offset; }
    const KIV::GVector2& GetSize() const { return size; }
    KIV::GVector2 GetUV(int corner) const { return corner >= 0 && corner < 4 ? uv[corner] : KIV::GVector2{}; }
    KIV::ITexture* GetTexture() const { return texture; }
    void SetSize(float width, float height);
  };

  Font(const char* name, KIV::CRenderDevice* device);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool IsLoaded() const { return m_loaded; }
  bool IsMetFont() const { return m_met; }
  const KIV::CObjectId& GetId() const { return m_id; }
  void ClearId() { m_id = KIV::CObjectId(); }

  const Glyph* FindGlyph(KIV::uint32 code, KIV::uint32* index = nullptr) const;
  KIV::uint32 GetGlyphIndex(KIV::uint32 code) const;
  float GetKerning(KIV::uint32 previous, KIV::uint32 current) const;
  KIV::uint32 GetLineHeight() const;
  const KIV::GVector2& GetSpacing() const { return m_spacing; }
  const KIV::GVector2& GetScale() const { return m_scale; }
  void SetLineHeight(KIV::uint32 height, const KIV::GVector2& value);
  const KIV::GVector2& GetMovieValue() const { return m_movieValue; }
  void FlipGlyphsVertically();

  KIV::uint32 GetLowestCode() const { return m_lowestCode; }
  KIV::uint32 GetHighestCode() const { return m_highestCode; }
  int GetGlyphCount() const { return m_met ? m_glyphCount : m_glyphMap.Count(); }
  int GetPageCount() const { return m_pages.Count(); }

 private:
  bool LoadFntFile(const char* path, KIV::CRenderDevice* device);
  bool LoadTexture(const char* name, KIV::CRenderDevice* device);
  void LoadMetFile(const char* path);
  void LoadSpcFile(const char* path);
  void SetCurrentTexture(KIV::ITexture* texture);
  void FreeTables();
  // The map index of a code (0 to 0xFFFF), -1 without a glyph.
  int MapIndexOf(KIV::uint32 code) const;

  KIV::CObjectId m_id;
  KIV::uint32 m_lineHeight = 0xFFFF;
  bool m_loaded = false;
  bool m_met = true;
  KIV::GVector2 m_movieValue;
  KIV::MapArray<KIV::int32, Glyph> m_glyphMap;
  // The map index of each code below 256 (-1: none), made when the map is complete: most texts are
  // Latin-1, and their glyphs are looked up every frame.
  KIV::int32 m_latinIndex[256];
  KIV::MapArray<KIV::uint16, KIV::MapArray<KIV::uint16, float>> m_kerning;
  KIV::CGrowableArray<KIV::ITexture*> m_pages;  // one reference each
  KIV::uint16* m_indexTable = nullptr;
  Glyph* m_glyphs = nullptr;
  KIV::ITexture* m_texture = nullptr;  // one reference
  KIV::uint32 m_lowestCode = 0;
  KIV::uint32 m_highestCode = 0;
  KIV::int32 m_glyphCount = 0;
  KIV::GVector2 m_spacing;
  KIV::GVector2 m_scale{1.0f, 1.0f};
};

}  // namespace UI
