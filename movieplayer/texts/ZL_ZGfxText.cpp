/*
 * Turns a text into glyphs placed in a box and draws them with the current renderer. The
 * semistatic and static kinds share one path: setting a text fills a glyph array, layout places
 * the glyphs, and the result is turned once into ready vertices that drawing then reuses. The
 * dynamic kind keeps a fixed row of slots, one matrix per character, and draws glyph by glyph. Its
 * glyphs must first be marked in the font's glyph cache, or they stay blank. Font, box, alignment
 * and colours come from the owning edit text, so a text has to be attached before it is set.
 * Colours are looked up when drawing, so a colour change needs no new layout.
 */
#include "movieplayer/texts/ZL_ZGfxText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kiv/core/Allocator.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZMemoryPools.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/texts/ZL_ZEditText.h"
#include "ui/fonts/FontManager.h"
#include "ui/render/MT_Renderer.h"

namespace {

// Glyphs per chunk, the unit in which drawing skips invisible text. 450 glyphs give the chunks
// 0-199, 200-399 and 400-449.
constexpr KIV::uint32 kChunkGlyphs = 200;

UI::MT_Renderer* CurrentRenderer() {
  CZL_Z2dManager* world = CZL_Z2dManager::GetInstance();
  return world != nullptr ? world->GetCurrentRenderer() : nullptr;
}

// Constructs the object inside a pool block, so it must go back through FreeGfxText and never
// through delete. An exhausted pool gives null, which callers have to expect.
template <typename T>
T* NewInPool(CZL_ZMemoryPools::Pool pool) {
  void* block = CZL_ZMemoryPools::AllocBlock(CZL_ZMemoryPools::GetInstance(), pool, sizeof(T));
  return block != nullptr ? new (block) T() : nullptr;
}

// Scratch room of the glyph batches, reused from frame to frame by Draw only.
struct BatchScratch {
  std::vector<KIV::uint32> runColours;
  std::vector<KIV::uint32> quadColours;
};
// One instance serves all texts, so its contents hold only until the next Draw.
BatchScratch& Scratch() {
  static BatchScratch scratch;
  return scratch;
}

// Compares bytes, not values: a NaN equals itself and 0.0 differs from -0.0. The worst outcome of
// such a difference is one needless layout.
bool SameBits(const ZRect& a, const ZRect& b) { return std::memcmp(&a, &b, sizeof(ZRect)) == 0; }
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

}  // namespace

// --- ZGlyphCache

void ZGlyphCache::AddUser() {
  // Only the first user allocates the table; later users share it.
  if (users == 0 && glyphs == nullptr && font != nullptr) {
    // Both ends count: codes 32 to 126 give 126 - 32 + 1 = 95 entries. A font whose highest code
    // lies below its lowest gives 0 instead of wrapping around.
    const KIV::uint32 range = font->GetHighestCode() >= font->GetLowestCode()
                                  ? font->GetHighestCode() - font->GetLowestCode() + 1
                                  : 0;
    const KIV::uint32 count = static_cast<KIV::uint32>(font->GetGlyphCount());
    // Table fonts index their glyph array, map fonts their map: room for whichever is larger.
    size = font->IsMetFont() && range > count ? range : count;
    if (size > 0) {
      glyphs = new (std::nothrow) const UI::Font::Glyph*[size];
      if (glyphs != nullptr) {
        // A null entry means "not prepared", which Usable relies on.
        std::memset(glyphs, 0, size * sizeof(glyphs[0]));
      } else {
        // A failed allocation leaves a cache that offers no glyphs. The user is still counted
        // below, so each AddUser keeps its matching RemoveUser.
        size = 0;
      }
    }
  }
  ++users;
}

void ZGlyphCache::RemoveUser() {
  // A surplus call is ignored; without this the unsigned count would wrap to a huge number and the
  // table would never be freed.
  if (users == 0) return;
  if (--users == 0) {
    delete[] glyphs;
    glyphs = nullptr;
    size = 0;
  }
}

// Marks the glyphs of a text as usable. Marks add up over calls and go away only with the table,
// when the last user leaves. Without a user there is no table and the call does nothing.
void ZGlyphCache::Prepare(const char16_t* characters) {
  if (characters == nullptr || font == nullptr || glyphs == nullptr) return;
  for (const char16_t* c = characters; *c != 0; ++c) {
    KIV::uint32 index = 0;
    const UI::Font::Glyph* glyph = font->FindGlyph(*c, &index);
    if (glyph != nullptr && index < size) glyphs[index] = glyph;
  }
}

// Gives a glyph only if Prepare has marked it before; a character the font knows but nobody
// prepared yields null, and the dynamic text then shows nothing for it.
const UI::Font::Glyph* ZGlyphCache::Usable(char16_t c) const {
  if (font == nullptr || glyphs == nullptr) return nullptr;
  KIV::uint32 index = 0;
  const UI::Font::Glyph* glyph = font->FindGlyph(c, &index);
  return glyph != nullptr && index < size && glyphs[index] == glyph ? glyph : nullptr;
}

// --- CZL_ZGfxText

void CZL_ZGfxText::Attach(CZL_ZEditText* owner) {
  // The owner is borrowed, not owned. The cached colour transform goes back to identity so that
  // nothing of a former owner's tint remains.
  m_pOwner = owner;
  m_cached = ColorTransform::Identity();
  const KIV::uint32 colour = owner != nullptr ? owner->GetColor(0) : CZL_ZEditText::kWhite;
  for (int i = 0; i < 4; ++i) m_uCorners[i] = m_uDrawCorners[i] = colour;
}

void CZL_ZGfxText::RememberText(const char16_t* text) {
  // Tells a null text from an empty one, as m_text is empty in both cases.
  m_bHasText = text != nullptr;
  if (text != nullptr) {
    m_text.assign(text);
  } else {
    m_text.clear();
  }
}

void CZL_ZGfxText::FreeGfxText(CZL_ZGfxText* text) {
  if (text == nullptr) return;
  // The kind has to be read before the destructor runs, and it must name the pool the block came
  // from: any kind other than static or dynamic belongs to the semistatic pool.
  CZL_ZMemoryPools::Pool pool = CZL_ZMemoryPools::kSemistaticTexts;
  if (text->GetKind() == kStatic) pool = CZL_ZMemoryPools::kStaticTexts;
  if (text->GetKind() == kDynamic) pool = CZL_ZMemoryPools::kDynamicTexts;
  text->~CZL_ZGfxText();
  CZL_ZMemoryPools::FreeBlock(CZL_ZMemoryPools::GetInstance(), pool, text);
}

// --- CZL_ZGfxSemistaticText

CZL_ZGfxSemistaticText* CZL_ZGfxSemistaticText::Create() {
  return NewInPool<CZL_ZGfxSemistaticText>(CZL_ZMemoryPools::kSemistaticTexts);
}

CZL_ZGfxSemistaticText::~CZL_ZGfxSemistaticText() { FreeGlyphs(); }

void CZL_ZGfxSemistaticText::FreeGlyphs() {
  if (m_pGlyphs != nullptr) {
    // Runs over the capacity, not the glyph count, because Reserve constructs every element of the
    // block.
    for (KIV::uint32 i = 0; i < m_uGlyphCapacity; ++i) m_pGlyphs[i].~ZTextGlyph();
    KIV::IAllocator::Instance()->FreeAligned(m_pGlyphs, __FILE__, __LINE__, __func__, KIV::kAllocAligned);
  }
  m_pGlyphs = nullptr;
  m_uGlyphCapacity = 0;
  m_uGlyphCount = 0;
  ClearPrepared();
}

// Makes room for at least that many glyphs. A block that is large enough stays untouched;
// otherwise the old one is freed first and its glyphs and prepared vertices are lost, even if the
// new allocation then fails.
bool CZL_ZGfxSemistaticText::Reserve(KIV::uint32 length) {
  if (length <= m_uGlyphCapacity && m_pGlyphs != nullptr) return true;
  FreeGlyphs();
  if (length == 0) return false;
  void* block = KIV::IAllocator::Instance()->AllocateAligned(length * sizeof(ZTextGlyph), 32, __FILE__, __LINE__,
                                                             __func__, KIV::kAllocAligned);
  if (block == nullptr) return false;
  m_pGlyphs = static_cast<ZTextGlyph*>(block);
  for (KIV::uint32 i = 0; i < length; ++i) new (m_pGlyphs + i) ZTextGlyph();
  m_uGlyphCapacity = length;
  return true;
}

// Expects m_text to be set and the glyph array to hold its length. Without an owner or a font the
// text ends up with no glyphs and is not marked as kept, so the next SetText tries again.
void CZL_ZGfxSemistaticText::Layout(KIV::int32 v) {
  LayoutInputs in;
  if (!CurrentLayoutInputs(v, &in)) {
    m_uGlyphCount = 0;
    m_bOverflow = 0;
    ClearPrepared();
    return;
  }
  const bool fits = LayoutText(m_text.c_str(), in.box, in.font, v, in.h, &m_bounds, m_pGlyphs, &m_uGlyphCount,
                               in.hint, &m_fScale);
  m_bOverflow = fits ? 0 : 1;
  // Has to come before the two lines below: it calls ClearPrepared, which resets m_bLayoutKept.
  PrepareVertices();
  m_laidOutFrom = in;
  m_bLayoutKept = true;
}

// Gathers what a layout depends on besides the text itself. Layout stores the result and
// KeepsLayoutOf compares against it, so a new input to LayoutText must be added here and in that
// comparison, or stale layouts survive.
bool CZL_ZGfxSemistaticText::CurrentLayoutInputs(KIV::int32 v, LayoutInputs* out) const {
  const UI::Font* font = m_pOwner != nullptr ? m_pOwner->GetFont() : nullptr;
  if (font == nullptr) return false;
  out->owner = m_pOwner;
  out->font = font;
  // The font pointer alone would not reveal a change behind the same address; the stamp does.
  out->fontStamp = UI::FontManager::GetChangeStamp();
  out->box = m_pOwner->GetTextBox();
  // Shrink-to-fit passes 0 as the hint, otherwise the owner's second text scale is used.
  out->hint = m_pOwner->IsShrinkToFit() ? 0.0f : m_pOwner->GetTextScale(1);
  out->v = v;
  out->h = m_pOwner->GetHorizontalAlignment();
  return true;
}

// True when laying out this text again would give the same result. The text is compared by
// content, so another pointer to equal characters still counts as kept.
bool CZL_ZGfxSemistaticText::KeepsLayoutOf(const char16_t* text, KIV::int32 v) const {
  LayoutInputs in;
  if (!m_bLayoutKept || !m_bHasText || m_text != text || !CurrentLayoutInputs(v, &in)) return false;
  const LayoutInputs& was = m_laidOutFrom;
  return in.owner == was.owner && in.font == was.font && in.fontStamp == was.fontStamp && SameBits(in.box, was.box) &&
         SameBits(in.hint, was.hint) && in.v == was.v && in.h == was.h;
}

void CZL_ZGfxSemistaticText::ClearPrepared() {
  // Dropping the vertices also drops the claim to a valid layout, so the next SetText of a
  // semistatic text cannot skip its work.
  m_bLayoutKept = false;
  m_prepared.clear();
  m_quadMarkers.clear();
  m_batches.clear();
  m_chunks.clear();
  m_uPreparedGlyphs = 0;
  m_uMarkers = 0;
}

// Builds the vertices chunk by chunk and, within a chunk, one batch per texture. Each quad also
// records how many markers precede it, which is the index of its colour run. For A, marker, B on
// one texture there are two quads with the marker counts 0 and 1, twelve vertices and m_uMarkers =
// 1.
void CZL_ZGfxSemistaticText::PrepareVertices() {
  // The two triangles of a glyph's quad over its corners.
  static constexpr int kCorners[6] = {0, 1, 2, 2, 1, 3};
  ClearPrepared();
  // An upper limit, since markers produce no quad.
  m_prepared.reserve(static_cast<size_t>(m_uGlyphCount) * 6);
  m_quadMarkers.reserve(m_uGlyphCount);
  std::vector<KIV::ITexture*> textures;  // of one chunk
  KIV::uint32 markersBefore = 0;  // the markers of the chunks done
  for (KIV::uint32 first = 0; first < m_uGlyphCount; first += kChunkGlyphs) {
    const KIV::uint32 last = first + kChunkGlyphs < m_uGlyphCount ? first + kChunkGlyphs : m_uGlyphCount;
    Chunk chunk;
    chunk.firstBatch = static_cast<KIV::uint32>(m_batches.size());
    chunk.firstQuad = static_cast<KIV::uint32>(m_quadMarkers.size());
    textures.clear();
    KIV::uint32 chunkMarkers = 0;
    // First pass: collects the chunk's textures in order of appearance and counts its markers.
    for (KIV::uint32 i = first; i < last; ++i) {
      const ZTextGlyph& g = m_pGlyphs[i];
      if (g.glyph.inlineMarker != 0) {
        ++chunkMarkers;
      } else if (std::find(textures.begin(), textures.end(), g.glyph.texture) == textures.end()) {
        textures.push_back(g.glyph.texture);
      }
    }
    for (KIV::ITexture* texture : textures) {
      Batch batch{texture, static_cast<KIV::uint32>(m_quadMarkers.size()), 0};
      // Every texture walks the whole chunk again, so the count restarts from the markers of the
      // earlier chunks. Markers must be counted before the texture test, or quads of a later batch
      // would get the wrong run.
      KIV::uint32 markers = markersBefore;
      for (KIV::uint32 i = first; i < last; ++i) {
        const ZTextGlyph& g = m_pGlyphs[i];
        if (g.glyph.inlineMarker != 0) {
          ++markers;
          continue;
        }
        if (g.glyph.texture != texture) continue;
        const float ox = g.x + g.glyph.offset.x, oy = g.y + g.glyph.offset.y;
        for (int corner : kCorners) {
          const float position[2] = {g.glyph.positions[corner].x + ox, g.glyph.positions[corner].y + oy};
          const float uv[2] = {g.glyph.uv[corner].x, g.glyph.uv[corner].y};
          // Six vertices per quad in the order of m_quadMarkers, so quad q starts at m_prepared[q
          // * 6]; Draw depends on this.
          m_prepared.push_back(UI::PrepareVertex2d(position, uv));
        }
        m_quadMarkers.push_back(markers);
        ++batch.quads;
      }
      m_batches.push_back(batch);
    }
    // Added once per chunk, after all its batches, since each batch has counted the same markers
    // for itself.
    markersBefore += chunkMarkers;
    chunk.endBatch = static_cast<KIV::uint32>(m_batches.size());
    chunk.endQuad = static_cast<KIV::uint32>(m_quadMarkers.size());
    m_chunks.push_back(chunk);
  }
  m_uMarkers = markersBefore;
  m_uPreparedGlyphs = m_uGlyphCount;
}

void CZL_ZGfxSemistaticText::SetText(const char16_t* text, KIV::int32 v) {
  // Null leaves the present text standing. Setting the same text every frame costs only the
  // comparison.
  if (text == nullptr || KeepsLayoutOf(text, v)) return;
  RememberText(text);
  const KIV::uint32 length = static_cast<KIV::uint32>(m_text.size());
  // The block only grows; a shorter text reuses it.
  if (length > m_uGlyphCapacity && !Reserve(length)) {
    m_uGlyphCount = 0;
    m_bOverflow = 0;
    ClearPrepared();
    return;
  }
  Layout(v);
}

// Answers from the last layout if there is no instance or no text to measure. Otherwise it
// measures the text against the instance's own bounds, which can differ from the owner's box used
// by Layout. Shrink-to-fit and the instance's no-check flag both make the answer false.
bool CZL_ZGfxSemistaticText::IsOverflowing(CZL_ZPlacedObj* object) {
  const bool noCheck = object != nullptr && (object->GetFlags4() & CZL_ZPlacedObj::kNoOverflowCheck) != 0;
  if (object == nullptr || !m_bHasText || m_pOwner == nullptr || m_pOwner->IsShrinkToFit() || noCheck) {
    return m_bOverflow != 0 && !(m_pOwner != nullptr && m_pOwner->IsShrinkToFit()) && !noCheck;
  }
  UI::Font* font = m_pOwner->GetFont();
  if (font == nullptr) return false;
  ZRect box;
  m_pOwner->GetBounds(object, &box, object->GetExtraMatrix());
  const KIV::int32 v = VerticalTextAlignFromAnchor(object->GetVerticalAnchor());
  // The null outputs make this a pure measurement: stored glyphs, bounds and scale stay as they
  // are.
  return !LayoutText(m_text.c_str(), box, font, v, m_pOwner->GetHorizontalAlignment(), nullptr, nullptr, nullptr,
                     m_pOwner->GetTextScale(1), nullptr);
}

bool CZL_ZGfxSemistaticText::MatchesText(const char16_t* text) const {
  if (text == nullptr) return m_uGlyphCount == 0;
  for (KIV::uint32 i = 0; i < m_uGlyphCount; ++i) {
    // The test for 0 comes first so that a shorter text ends the loop before anything past its
    // terminator is read.
    if (text[i] == 0 || text[i] != m_pGlyphs[i].glyph.code) return false;
  }
  return true;
}

// Colour of the run after that many markers. A run without an entry falls back to entry 0: with 3
// colours, run 2 takes entry 2 and run 3 takes entry 0. With apply the cached transform is used,
// so Draw has to refresh m_cached first.
KIV::uint32 CZL_ZGfxSemistaticText::RunColor(bool apply, KIV::uint32 markers) const {
  const KIV::uint32 count = m_pOwner != nullptr ? static_cast<KIV::uint32>(m_pOwner->GetColorCount()) : 0;
  KIV::uint32 colour = CZL_ZEditText::kWhite;
  if (m_pOwner != nullptr) colour = m_pOwner->GetColor(markers < count ? static_cast<int>(markers) : 0);
  return apply ? ApplyColorTransform(m_cached, colour) : colour;
}

// Needs room for m_uGlyphCount colours in out. Markers get 0, as they are not drawn.
void CZL_ZGfxSemistaticText::GlyphColors(bool apply, KIV::uint32* out) const {
  KIV::uint32 markers = 0;
  for (KIV::uint32 i = 0; i < m_uGlyphCount; ++i) {
    if (m_pGlyphs[i].glyph.inlineMarker != 0) {
      ++markers;
      out[i] = 0;
    } else {
      out[i] = RunColor(apply, markers);
    }
  }
}

void CZL_ZGfxSemistaticText::Draw(const KIV::GMatrix& matrix, bool apply, const ColorTransform& cx,
                                  const UI::ColorTransform* extra) {
  if (m_pGlyphs == nullptr || m_uGlyphCount == 0) return;
  if (apply && ColorTransform::Differs(cx, m_cached)) m_cached = cx;
  UI::MT_Renderer* renderer = CurrentRenderer();
  if (renderer == nullptr) return;
  // Every layout prepares the vertices; a count they do not match is a layout this text missed.
  if (m_uPreparedGlyphs != m_uGlyphCount) PrepareVertices();
  BatchScratch& s = Scratch();
  // One colour per run of glyphs between markers, not per glyph.
  s.runColours.resize(static_cast<size_t>(m_uMarkers) + 1);
  // n markers split the text into n + 1 runs, hence the inclusive limit.
  for (KIV::uint32 r = 0; r <= m_uMarkers; ++r) s.runColours[r] = RunColor(apply, r);
  // Without markers every quad takes the colour of run 0.
  const bool oneColour = m_uMarkers == 0;
  // The quad colours only feed vertex bytes; when none are stored the draws take any colours.
  const bool fillColours = renderer->WritesVertexBytes();
  // No path may leave the function between here and PopMatrix, or the renderer's matrix stack
  // would stay one deeper.
  renderer->PushMatrix(matrix);
  for (const Chunk& chunk : m_chunks) {
    // A chunk is drawn whole when one of its glyphs shows.
    bool visible = oneColour && chunk.firstQuad < chunk.endQuad && (s.runColours[0] >> 24) != 0;
    // Looks for the first quad whose run has a non-zero alpha byte. A chunk of markers alone has
    // no quads and stays invisible.
    for (KIV::uint32 q = chunk.firstQuad; !oneColour && q < chunk.endQuad && !visible; ++q) {
      visible = (s.runColours[m_quadMarkers[q]] >> 24) != 0;
    }
    if (!visible) continue;
    for (KIV::uint32 b = chunk.firstBatch; b < chunk.endBatch; ++b) {
      const Batch& batch = m_batches[b];
      if (!fillColours) {
        renderer->DrawPreparedQuadList(&m_prepared[static_cast<size_t>(batch.firstQuad) * 6], s.runColours.data(),
                                       batch.quads, batch.texture, extra, 255);
        continue;
      }
      // The buffers only grow, so a frame like the last one allocates nothing.
      if (s.quadColours.size() < batch.quads) s.quadColours.resize(batch.quads);
      if (oneColour) {
        std::fill_n(s.quadColours.begin(), batch.quads, s.runColours[0]);
      } else {
        for (KIV::uint32 q = 0; q < batch.quads; ++q) s.quadColours[q] = s.runColours[m_quadMarkers[batch.firstQuad + q]];
      }
      renderer->DrawPreparedQuadList(&m_prepared[static_cast<size_t>(batch.firstQuad) * 6], s.quadColours.data(),
                                     batch.quads, batch.texture, extra, 255);
    }
  }
  renderer->PopMatrix();
}

// --- CZL_ZGfxStaticText

CZL_ZGfxStaticText* CZL_ZGfxStaticText::Create() {
  return NewInPool<CZL_ZGfxStaticText>(CZL_ZMemoryPools::kStaticTexts);
}

CZL_ZGfxStaticText::~CZL_ZGfxStaticText() {
  // The next text in the list is only linked, not owned, so it is not freed here. The glyphs go in
  // the base destructor.
  m_bLaidOut = 0;
  m_pNextStatic = nullptr;
}

void CZL_ZGfxStaticText::SetText(const char16_t* text, KIV::int32 v) {
  // A static text takes its first non-null text for good. The flag is set before the work, so a
  // failed reservation or a missing font is not retried either.
  if (m_bLaidOut != 0 || text == nullptr) return;
  m_bLaidOut = 1;
  RememberText(text);
  const KIV::uint32 length = static_cast<KIV::uint32>(m_text.size());
  if (length == 0 || !Reserve(length)) {
    m_uGlyphCount = 0;
    m_bOverflow = 0;
    ClearPrepared();
    return;
  }
  Layout(v);
}

// --- CZL_ZGfxDynamicText

CZL_ZGfxDynamicText* CZL_ZGfxDynamicText::Create() {
  return NewInPool<CZL_ZGfxDynamicText>(CZL_ZMemoryPools::kDynamicTexts);
}

void CZL_ZGfxDynamicText::Reset() {
  // Compute writes only the translation row, so any rotation or scale in a slot's matrix lasts
  // until this reset.
  for (Slot& slot : m_slots) slot.matrix = KIV::GMatrix::IDENTITY;
}

void CZL_ZGfxDynamicText::SetText(const char16_t* text, KIV::int32 v) {
  RememberText(text);
  const KIV::uint32 length = static_cast<KIV::uint32>(m_text.size());
  // Characters beyond kMaxCharacters are dropped from layout and drawing, though m_text keeps the
  // whole string.
  m_uCount = length < kMaxCharacters ? length : kMaxCharacters;
  UI::Font* font = m_pOwner != nullptr ? m_pOwner->GetFont() : nullptr;
  if (font == nullptr) {
    // Clears the glyphs of the previous text, which Draw would otherwise still show.
    for (Slot& slot : m_slots) slot.glyph = nullptr;
    m_uGlyphCount = 0;
    return;
  }
  CZL_ZRenderString::Compute(this, m_text.c_str(), m_uCount, font, m_pOwner->GetTextBox(), v,
                             m_pOwner->GetHorizontalAlignment());
}

bool CZL_ZGfxDynamicText::MatchesText(const char16_t* text) const {
  if (text == nullptr) return m_uGlyphCount == 0;
  for (KIV::uint32 i = 0; i < m_uCount; ++i) {
    // A slot left blank for want of a prepared glyph counts as a mismatch, and so does a text that
    // ends early.
    if (text[i] == 0 || m_slots[i].glyph == nullptr || text[i] != m_slots[i].glyph->code) return false;
  }
  return true;
}

void CZL_ZGfxDynamicText::Draw(const KIV::GMatrix& matrix, bool apply, const ColorTransform& cx,
                               const UI::ColorTransform* extra) {
  if (apply) {
    if (ColorTransform::Differs(cx, m_cached)) m_cached = cx;
    // Only colour entry 0 is used: a dynamic text has a single colour, whatever markers its text
    // has.
    const KIV::uint32 colour =
        ApplyColorTransform(m_cached, m_pOwner != nullptr ? m_pOwner->GetColor(0) : CZL_ZEditText::kWhite);
    for (KIV::uint32& c : m_uDrawCorners) c = colour;
  } else {
    for (int i = 0; i < 4; ++i) m_uDrawCorners[i] = m_uCorners[i];
  }
  bool visible = false;
  for (KIV::uint32 c : m_uDrawCorners) visible = visible || (c >> 24) != 0;
  UI::MT_Renderer* renderer = CurrentRenderer();
  // Skipped only if all four corners are fully transparent; one visible corner is enough to draw.
  if (!visible || renderer == nullptr) return;
  KIV::GColor colours[4];
  for (int i = 0; i < 4; ++i) colours[i] = KIV::GColor::FromArgb(m_uDrawCorners[i]);
  for (KIV::uint32 i = 0; i < m_uCount; ++i) {
    const UI::Font::Glyph* glyph = m_slots[i].glyph;
    if (glyph == nullptr) continue;
    KIV::GMatrix m;
    // The slot's matrix places the glyph within the text, the movie's matrix then places the text.
    m_slots[i].matrix.Multiply(m, matrix);
    float positions[8], uvs[8];
    for (int c = 0; c < 4; ++c) {
      positions[2 * c] = glyph->positions[c].x;
      positions[2 * c + 1] = glyph->positions[c].y;
      uvs[2 * c] = glyph->uv[c].x;
      uvs[2 * c + 1] = glyph->uv[c].y;
    }
    renderer->PushMatrix(m);
    renderer->DrawPrimitivesColored(UI::kDrawTriangleStrip, positions, uvs, colours, 4, glyph->texture, extra, 255);
    renderer->PopMatrix();
  }
}

// --- CZL_ZRenderString

void CZL_ZRenderString::Compute(CZL_ZGfxDynamicText* text, const char16_t* characters, KIV::uint32 count,
                                const UI::Font* font, const ZRect& box, KIV::int32 v, KIV::int32 h) {
  // Sets the text as a single line, without wrapping or shrinking. The first pass fetches glyphs
  // and sums the width, which alignment needs before the second pass can place anything.
  if (text == nullptr) return;
  if (count > CZL_ZGfxDynamicText::kMaxCharacters) count = CZL_ZGfxDynamicText::kMaxCharacters;
  text->m_uCount = count;
  text->m_uGlyphCount = 0;
  // Clears all slots, not just the first count, so slots behind the terminator stay blank and the
  // second pass never reads characters there.
  for (CZL_ZGfxDynamicText::Slot& slot : text->m_slots) slot.glyph = nullptr;
  if (font == nullptr || characters == nullptr) return;
  ZGlyphCache* cache = text->m_pCache;
  float total = 0.0f;
  int previous = -1;
  for (KIV::uint32 i = 0; i < count && characters[i] != 0; ++i) {
    const UI::Font::Glyph* glyph = cache != nullptr ? cache->Usable(characters[i]) : nullptr;
    text->m_slots[i].glyph = glyph;
    // A character without a glyph takes no width, and kerning joins its shown neighbours across
    // the gap.
    if (glyph == nullptr) continue;
    ++text->m_uGlyphCount;
    total += ZTextLayout::Advance(*font, *glyph);
    if (previous >= 0) total += font->GetKerning(characters[previous], characters[i]);
    previous = static_cast<int>(i);
  }
  const KIV::GVector2& fontScale = font->GetScale();
  // Box and glyph advances must be in the same units, so the box is scaled by the font's scale
  // first.
  const float x0 = box.x0 * fontScale.x, y0 = box.y0 * fontScale.y;
  const float width = (box.x1 - box.x0) * fontScale.x, height = (box.y1 - box.y0) * fontScale.y;
  const float lineHeight = static_cast<float>(font->GetLineHeight());
  float y = y0;
  // With a height of 50 and a line height of 20 from y0 = 0, centred gives 15, bottom gives 30 and
  // anything else 0.
  if (v == CZL_ZPlayerCfg::kCentered) {
    y = y0 + (height - lineHeight) * 0.5f;
  } else if (v == CZL_ZPlayerCfg::kBottom) {
    y = y0 + height - lineHeight;
  }
  float x = x0;
  // With a width of 100 and a total of 40 from x0 = 0, centred starts at 30 and right at 60. A
  // total of 120 centred starts at -10, so it overhangs both sides equally.
  if (h == CZL_ZPlayerCfg::kCentered) {
    x = x0 + (width - total) * 0.5f;
  } else if (h == CZL_ZPlayerCfg::kRight) {
    x = x0 + width - total;
  }
  const float spacing = font->GetSpacing().x;
  x += font->IsMetFont() ? spacing * lineHeight * 0.5f : spacing;
  // Rounds the start to whole units, 30.4 to 30 and 30.6 to 31; the advances added later may still
  // be fractional.
  x = std::floor(x + 0.5f);
  y = std::floor(y + 0.5f);
  for (KIV::uint32 i = 0; i < count; ++i) {
    const UI::Font::Glyph* glyph = text->m_slots[i].glyph;
    if (glyph == nullptr) continue;
    KIV::GMatrix& m = text->m_slots[i].matrix;
    m.m[3][0] = x + glyph->offset.x;
    m.m[3][1] = y + glyph->offset.y;
    m.m[3][2] = 0.0f;
    // Has to add the same advances and kerning as the first pass, or centred and right-aligned
    // text would drift from its computed start.
    x += ZTextLayout::Advance(*font, *glyph);
    // The kerning towards the next shown character.
    for (KIV::uint32 j = i + 1; j < count; ++j) {
      if (text->m_slots[j].glyph == nullptr) continue;
      x += font->GetKerning(characters[i], characters[j]);
      break;
    }
  }
}
