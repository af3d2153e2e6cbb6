#pragma once
// CGfxFont: the bitmap font of the game's 3D-side text (rider names and numbers written into
// textures). Two families of files are read: an XML font description (".fnt") with its ".dds" page
// textures, or the older trio of a texture (".BIN" engine archive or ".dds"), a ".MET" metrics file
// and a ".SPC" spacing file.
//
// ".MET": text lines ended by a carriage return (line feeds are ignored), each "%d %d %d %d %d #":
// character code, then x0, y0, x1, y1 of the glyph rectangle in texture pixels.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace KIV {
class CRenderDevice;
class ITexture;
}  // namespace KIV

class CGfxFont : public KIV::NamedObject {
 public:
  static constexpr KIV::uint32 kClassId = 0x70D96999u;
  static constexpr KIV::uint16 kNoGlyph = 0xFFFF;
  // Longest line of a ".MET" file and most bytes read of a ".SPC" file.
  static constexpr int kLineSize = 260;

  struct Glyph {
    float corners[4][2];    // (0, 0), (0, h), (w, 0), (w, h)
    float texCoords[4][2];  // (s0, t0), (s0, t1), (s1, t0), (s1, t1)
    float unused[4];
    float width;
    float height;
    float xOffset;
    float yOffset;
    KIV::ITexture* page;  // not owned
    float advanceExtra;   // "xadvance" minus the width
    KIV::uint16 code;
  };
  using KerningRow = KIV::MapArray<KIV::uint32, float>;

  // Loads base = folder + name (spaces as underscores): base.fnt, else the legacy trio.
  CGfxFont(KIV::CRenderDevice* device, const char* folder, const char* name);
  ~CGfxFont() override;

  KIV::uint32 GetClassID() const override { return kClassId; }

  bool LoadFnt(const char* path, KIV::CRenderDevice* device, const char* pageFolder);
  bool LoadBin(KIV::CRenderDevice* device, const char* path);
  void LoadMet(const char* path);
  void LoadSpc(const char* path);

  KIV::uint32 GetGlyphIndex(KIV::uint32 code) const;
  const Glyph* FindGlyph(KIV::uint32 code, KIV::uint32* index = nullptr) const;
  float GetKerning(KIV::uint32 first, KIV::uint32 second) const;

  bool IsLegacy() const { return m_legacyMetrics; }
  KIV::uint32 GetLowestCode() const { return m_lowestCode; }
  KIV::uint32 GetHighestCode() const { return m_highestCode; }
  int GetGlyphCount() const { return m_glyphCount; }
  float GetHorizontalSpacing() const { return m_horizontalSpacing; }
  float GetVerticalSpacing() const { return m_verticalSpacing; }
  KIV::ITexture* GetMainTexture() const { return m_mainTexture; }
  int GetPageCount() const { return m_pages.Count(); }
  KIV::ITexture* GetPage(int index) const { return index >= 0 && index < m_pages.Count() ? m_pages[index] : nullptr; }
  const KIV::MapArray<KIV::uint32, Glyph>& GetGlyphMap() const { return m_glyphMap; }

 private:
  void SetMainTexture(KIV::ITexture* texture);
  void ReleaseTables();

  bool m_legacyMetrics = true;
  KIV::MapArray<KIV::uint32, Glyph> m_glyphMap;
  KIV::MapArray<KIV::uint32, KerningRow> m_kerning;
  KIV::CGrowableArray<KIV::ITexture*> m_pages;  // one reference each
  KIV::uint16* m_codeTable = nullptr;           // lowest to highest code
  Glyph* m_glyphs = nullptr;
  KIV::uint32 m_lowestCode = 0;
  KIV::uint32 m_highestCode = 0;
  int m_glyphCount = 0;
  float m_horizontalSpacing = 0.0f;
  float m_verticalSpacing = 0.0f;
  KIV::ITexture* m_mainTexture = nullptr;  // one reference
};
