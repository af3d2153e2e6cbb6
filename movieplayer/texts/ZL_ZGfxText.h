#pragma once
// The drawable texts of placed edit texts. CZL_ZGfxText is what an edit text instance draws through:
//   CZL_ZGfxSemistaticText  laid out again whenever its text changes, reusing its glyph buffer;
//   CZL_ZGfxStaticText      laid out once, shared by the instances of its edit text per distinct string;
//   CZL_ZGfxDynamicText     one line of at most 10 characters placed from the font's prepared glyph
//                           cache, cheap enough to change every frame (counters, timers).
// Each keeps its own copy of the text it shows: the text entries that give the texts rebuild their
// strings in place.
#include <string>
#include <vector>

#include "genericlib/math/GMatrix.h"
#include "kiv/core/Types.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/display/ColorTransform.h"
#include "movieplayer/texts/ZL_ZTextLayout.h"
#include "ui/fonts/Font.h"
#include "ui/render/VertexManager.h"

class CZL_ZEditText;
class CZL_ZPlacedObj;
namespace UI {
struct ColorTransform;
}

// The glyphs of one font that dynamic texts may show, shared by every movie. The glyph array (one
// entry per glyph index of the font) exists while dynamic texts use the cache.
struct ZGlyphCache {
  UI::Font* font = nullptr;
  const UI::Font::Glyph** glyphs = nullptr;
  KIV::uint32 size = 0;
  KIV::uint16 users = 0;

  // The first user allocates the array zeroed, the last one frees it.
  void AddUser();
  void RemoveUser();
  // Enters the font's glyph of each character of the string (null or empty: nothing).
  void Prepare(const char16_t* characters);
  // The font's glyph of the character when it has been prepared, else null.
  const UI::Font::Glyph* Usable(char16_t c) const;
};

class CZL_ZGfxText {
 public:
  enum Kind : KIV::uint8 { kSemistatic, kStatic, kDynamic };

  explicit CZL_ZGfxText(Kind kind) : m_eKind(kind) {}
  virtual ~CZL_ZGfxText() = default;
  CZL_ZGfxText(const CZL_ZGfxText&) = delete;
  CZL_ZGfxText& operator=(const CZL_ZGfxText&) = delete;

  // Remembers the edit text, resets the cached colour transform and takes the edit text's colour 0
  // as the corner colours.
  virtual void Attach(CZL_ZEditText* owner);
  // v: the vertical alignment (VerticalTextAlignFromAnchor).
  virtual void SetText(const char16_t* text, KIV::int32 v) = 0;
  // With apply set the colours pass through the transform; extra goes to the renderer.
  virtual void Draw(const KIV::GMatrix& matrix, bool apply, const ColorTransform& cx,
                    const UI::ColorTransform* extra) = 0;
  virtual void Reset() {}
  virtual void GetBounds(ZRect* out) const { *out = m_bounds; }
  virtual bool IsOverflowing(CZL_ZPlacedObj*) { return m_bOverflow != 0; }
  // Compares the text with the codes of the laid-out glyphs, up to their count.
  virtual bool MatchesText(const char16_t* text) const = 0;

  // Destroys the text and gives its block back to the pool of its kind.
  static void FreeGfxText(CZL_ZGfxText* text);

  Kind GetKind() const { return m_eKind; }
  CZL_ZEditText* GetOwner() const { return m_pOwner; }
  bool IsOverflowFlagSet() const { return m_bOverflow != 0; }
  // The text last laid out, or null.
  const char16_t* GetText() const { return m_bHasText ? m_text.c_str() : nullptr; }
  KIV::uint32 GetGlyphCount() const { return m_uGlyphCount; }
  KIV::uint32 GetGlyphCapacity() const { return m_uGlyphCapacity; }
  float GetScale() const { return m_fScale; }
  KIV::uint32 GetCornerColor(int i) const { return m_uCorners[i & 3]; }
  const ColorTransform& GetCachedColorTransform() const { return m_cached; }

 protected:
  void RememberText(const char16_t* text);

  Kind m_eKind;
  CZL_ZEditText* m_pOwner = nullptr;
  KIV::uint8 m_bOverflow = 0;
  bool m_bHasText = false;
  std::u16string m_text;
  KIV::uint32 m_uCorners[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  KIV::uint32 m_uDrawCorners[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  ColorTransform m_cached;
  KIV::uint32 m_uGlyphCount = 0;
  KIV::uint32 m_uGlyphCapacity = 0;
  float m_fScale = 1.0f;
  ZRect m_bounds;
};

class CZL_ZGfxSemistaticText : public CZL_ZGfxText {
 public:
  CZL_ZGfxSemistaticText() : CZL_ZGfxText(kSemistatic) {}
  ~CZL_ZGfxSemistaticText() override;

  // A new text from the "StandardSemisaticText" pool (the heap when it is full).
  static CZL_ZGfxSemistaticText* Create();

  void SetText(const char16_t* text, KIV::int32 v) override;
  void Draw(const KIV::GMatrix& matrix, bool apply, const ColorTransform& cx, const UI::ColorTransform* extra) override;
  bool IsOverflowing(CZL_ZPlacedObj* object) override;
  bool MatchesText(const char16_t* text) const override;

  const ZTextGlyph* GetGlyphs() const { return m_pGlyphs; }
  // The colour each laid-out glyph is drawn in (0 for the markers): the edit text's entry of the
  // markers passed so far, entry 0 past its count; through the cached transform when apply.
  void GlyphColors(bool apply, KIV::uint32* out) const;
  // The colour of the glyphs that follow `markers` markers, as GlyphColors gives it.
  KIV::uint32 RunColor(bool apply, KIV::uint32 markers) const;

 protected:
  explicit CZL_ZGfxSemistaticText(Kind kind) : CZL_ZGfxText(kind) {}
  // Makes room for length glyphs (a new buffer of exactly that length when it does not fit).
  bool Reserve(KIV::uint32 length);
  void FreeGlyphs();
  // The layout into the buffer, as the edit text asks for it.
  void Layout(KIV::int32 v);
  // The six vertices of each laid-out glyph from its layout, in the batches they are drawn in; made
  // again with every layout.
  void PrepareVertices();
  void ClearPrepared();

  // The glyphs of one texture within a chunk of glyphs, in glyph order: quads firstQuad on of m_prepared.
  struct Batch {
    KIV::ITexture* texture = nullptr;
    KIV::uint32 firstQuad = 0;
    KIV::uint32 quads = 0;
  };
  // A run of at most 200 glyphs: its batches and their quads.
  struct Chunk {
    KIV::uint32 firstBatch = 0;
    KIV::uint32 endBatch = 0;
    KIV::uint32 firstQuad = 0;
    KIV::uint32 endQuad = 0;
  };

  ZTextGlyph* m_pGlyphs = nullptr;
  // Six per drawn glyph (markers have none) in batch order: the quads and their grouping only change
  // with the layout, so a frame writes them with their colours and nothing else.
  std::vector<UI::PreparedVertex> m_prepared;
  // The markers before the glyph of each prepared quad: the glyphs between two markers share a colour.
  std::vector<KIV::uint32> m_quadMarkers;
  std::vector<Batch> m_batches;
  std::vector<Chunk> m_chunks;
  // The glyph count the vertices were prepared for, and the markers among those glyphs.
  KIV::uint32 m_uPreparedGlyphs = 0;
  KIV::uint32 m_uMarkers = 0;

  // What the glyphs and vertices were last laid out from besides the text: laying the same text out
  // from the same inputs gives the same glyphs, bounds, scale and vertices.
  struct LayoutInputs {
    const CZL_ZEditText* owner = nullptr;
    const UI::Font* font = nullptr;
    KIV::uint64 fontStamp = 0;  // a font made again at the same address has other glyphs
    ZRect box;
    float hint = 0.0f;
    KIV::int32 v = 0;
    KIV::int32 h = 0;
  };
  // The owner's inputs for a layout with vertical alignment v; false without a font.
  bool CurrentLayoutInputs(KIV::int32 v, LayoutInputs* out) const;
  // The kept layout is that of text with the inputs the owner gives now.
  bool KeepsLayoutOf(const char16_t* text, KIV::int32 v) const;

  LayoutInputs m_laidOutFrom;
  // m_text is laid out from m_laidOutFrom; cleared whenever the layout's results are cleared.
  bool m_bLayoutKept = false;
};

class CZL_ZGfxStaticText : public CZL_ZGfxSemistaticText {
 public:
  CZL_ZGfxStaticText() : CZL_ZGfxSemistaticText(kStatic) {}
  ~CZL_ZGfxStaticText() override;

  static CZL_ZGfxStaticText* Create();

  // Only the first call lays the text out.
  void SetText(const char16_t* text, KIV::int32 v) override;

  bool IsLaidOut() const { return m_bLaidOut != 0; }
  CZL_ZGfxStaticText* GetNextStatic() const { return m_pNextStatic; }
  void SetNextStatic(CZL_ZGfxStaticText* next) { m_pNextStatic = next; }

 private:
  KIV::uint8 m_bLaidOut = 0;
  CZL_ZGfxStaticText* m_pNextStatic = nullptr;
};

class CZL_ZGfxDynamicText : public CZL_ZGfxText {
 public:
  static constexpr int kMaxCharacters = 10;
  struct Slot {
    const UI::Font::Glyph* glyph = nullptr;
    KIV::GMatrix matrix = KIV::GMatrix::IDENTITY;
  };

  CZL_ZGfxDynamicText() : CZL_ZGfxText(kDynamic) {}

  static CZL_ZGfxDynamicText* Create();

  void SetGlyphCache(ZGlyphCache* cache) { m_pCache = cache; }
  ZGlyphCache* GetGlyphCache() const { return m_pCache; }

  void SetText(const char16_t* text, KIV::int32 v) override;
  void Draw(const KIV::GMatrix& matrix, bool apply, const ColorTransform& cx, const UI::ColorTransform* extra) override;
  void Reset() override;
  void GetBounds(ZRect* out) const override { *out = ZRect(); }
  bool IsOverflowing(CZL_ZPlacedObj*) override { return m_bOverflow != 0; }
  bool MatchesText(const char16_t* text) const override;

  const Slot& GetSlot(int i) const { return m_slots[i]; }
  KIV::uint32 GetCount() const { return m_uCount; }

 private:
  friend class CZL_ZRenderString;
  Slot m_slots[kMaxCharacters];
  KIV::uint32 m_uCount = 0;
  ZGlyphCache* m_pCache = nullptr;
};

class CZL_ZRenderString {
 public:
  // Places the first count characters (at most 10) in the text's slots on one line of the box, with
  // the glyphs that the text's cache holds; the others get no slot glyph and take no room.
  static void Compute(CZL_ZGfxDynamicText* text, const char16_t* characters, KIV::uint32 count, const UI::Font* font,
                      const ZRect& box, KIV::int32 v, KIV::int32 h);
};
