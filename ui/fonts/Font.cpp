/*
 * Loads a bitmap font from the menu font folder and answers glyph, spacing and kerning look-ups.
 * The constructor tries an XML ".fnt" description first and falls back to one texture with ".met"
 * and ".spc" files. The two forms keep separate stores: a map keyed by code for the first, and a
 * glyph array reached through an index table for the second. m_met tells the look-ups which one to
 * use. Textures are reference counted by the font, while glyphs merely borrow their pointers.
 */
#include "ui/fonts/Font.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "gamelibs/textures/FontFiles.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "ui/fonts/FontManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace UI {

namespace {

const KIV::LogContext& FontLog() {
  static const KIV::LogContext log("/UI/FONTS");
  return log;
}

constexpr const char* kFontFolder = "Menu\\Font\\";

using FontFiles::Attribute;
using FontFiles::ChildNamed;
using FontFiles::IntAttribute;
using FontFiles::IsNamed;

// Corners run top left, bottom left, top right, bottom right, the same order as the positions in
// SetSize. The two arrays are paired by index, so change both together.
void SetRect(Font::Glyph& glyph, float s0, float t0, float s1, float t1) {
  glyph.uv[0] = {s0, t0};
  glyph.uv[1] = {s0, t1};
  glyph.uv[2] = {s1, t0};
  glyph.uv[3] = {s1, t1};
}

}  // namespace

// In a ".met" font the spacing is a fraction of the glyph's height, otherwise a plain distance. A
// glyph 10 wide and 20 high with no extra advance gives 12 either way, from 0.1 as a fraction or
// from 2 as a distance.
float Font::Glyph::GetAdvance(float spacingX, bool met) const {
  return met ? size.x + extraAdvance + spacingX * size.y : size.x + extraAdvance + spacingX;
}

void Font::Glyph::SetSize(float width, float height) {
  size = {width, height};
  positions[0] = {0.0f, 0.0f};
  positions[1] = {0.0f, height};
  positions[2] = {width, 0.0f};
  positions[3] = {width, height};
}

Font::Font(const char* name, KIV::CRenderDevice* device) : m_id(name) {
  // -1 marks a code without a glyph, so look-ups made before or without a ".fnt" load find
  // nothing.
  std::fill(std::begin(m_latinIndex), std::end(m_latinIndex), -1);
  if (device == nullptr) device = KIV::CRenderDevice::GetDefault();
  std::string file = name != nullptr ? name : "";
  for (char& c : file) {
    // File names carry underscores for spaces: "Big Text" is looked for as "Big_Text.fnt".
    if (c == ' ') c = '_';
  }
  const std::string base = std::string(kFontFolder) + file;
  if (LoadFntFile((base + ".fnt").c_str(), device)) {
    m_loaded = true;
    m_met = false;
  } else if (LoadTexture(file.c_str(), device)) {
    // The texture must already be loaded, since the glyph rectangles are divided by its size. A
    // missing ".met" or ".spc" only logs a warning, and the font still counts as loaded.
    LoadMetFile((base + ".met").c_str());
    LoadSpcFile((base + ".spc").c_str());
    m_loaded = true;
    m_met = true;
  }
}

Font::~Font() {
  FreeTables();
  SetCurrentTexture(nullptr);
  // Each page holds a reference of its own, apart from the one of the current texture released
  // above.
  for (KIV::ITexture* page : m_pages) page->Release();
  m_pages.Free();
}

// Leaves null pointers and a zero count, so it can run again and look-ups find no glyph.
void Font::FreeTables() {
  delete[] m_indexTable;
  m_indexTable = nullptr;
  delete[] m_glyphs;
  m_glyphs = nullptr;
  m_glyphCount = 0;
}

void Font::SetCurrentTexture(KIV::ITexture* texture) {
  // Setting the current texture again must change no count. For a new one the font takes its own
  // reference, and the caller keeps its own.
  if (texture == m_texture) return;
  if (texture != nullptr) texture->AddRef();
  KIV::SafeRelease(m_texture);
  m_texture = texture;
}

bool Font::LoadTexture(const char* name, KIV::CRenderDevice* device) {
  const std::string path = std::string(kFontFolder) + name + ".dds";
  KIV::ITexture* texture = device->CreateTextureFromFile(path.c_str(), path.c_str(), 4, 3, 0, 1);
  if (texture == nullptr) return false;
  SetCurrentTexture(texture);
  // Gives up the reference from creation; the font's own was taken just before. The count also
  // balances when the texture was already current.
  texture->Release();
  return true;
}

// Returns true once the XML has been read, even if the root is not a font. Such a font holds just
// the fallback glyph, and the ".met" form is not tried.
bool Font::LoadFntFile(const char* path, KIV::CRenderDevice* device) {
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = xml != nullptr ? xml->OpenDocument(path, true) : nullptr;
  if (doc == nullptr) return false;
  if (!xml->ReadOrWrite(doc, false)) {
    xml->Close(doc);
    return false;
  }
  CZL_XmlElement* root = doc->GetRoot();
  if (root != nullptr && IsNamed(root, "font", true)) {
    CZL_XmlElement* pages = ChildNamed(root, "pages", true);
    if (CZL_XmlElement* common = ChildNamed(root, "common", true)) {
      int value = 0;
      if (IntAttribute(common, u"lineHeight", &value)) m_lineHeight = static_cast<KIV::uint32>(value);
      // Space is reserved only when the declared page count agrees with the children present, so a
      // wrong number in the file cannot size the array.
      if (pages != nullptr && IntAttribute(common, u"pages", &value) && value == pages->GetChildCount()) {
        m_pages.Reserve(value);
      }
    }
    if (CZL_XmlElement* info = ChildNamed(root, "info", true)) {
      char spacing[256];
      if (Attribute(info, u"spacing", spacing, sizeof spacing, true)) {
        char* comma = std::strchr(spacing, ',');
        // Takes exactly two values: "1,2" gives (1, 2), while "1" or "1,2,3" leaves the spacing as
        // it was.
        if (comma != nullptr && std::strchr(comma + 1, ',') == nullptr) {
          *comma = '\0';
          m_spacing = {static_cast<float>(std::atof(spacing)), static_cast<float>(std::atof(comma + 1))};
        }
      }
    }
    if (pages != nullptr) {
      for (CZL_XmlElement* page = pages->GetFirstChild(); page != nullptr; page = page->GetNext()) {
        char file[FontFiles::kLineSize];
        if (!page->IsElement() || !Attribute(page, u"file", file, sizeof file, true)) continue;
        const size_t length = std::strlen(file);
        // Drops a four-character extension, because LoadTexture adds ".dds": "menu_0.tga" becomes
        // "menu_0". Shorter names have nothing to cut and are skipped.
        if (length < 4) continue;
        file[length - 4] = '\0';
        if (LoadTexture(file, device)) {
          // The array needs its own reference, since the next page replaces m_texture. If the push
          // fails, the reference is handed back.
          m_texture->AddRef();
          if (!m_pages.PushBack(m_texture)) m_texture->Release();
        }
      }
      CZL_XmlElement* chars = ChildNamed(root, "chars", true);
      if (chars != nullptr && m_texture != nullptr) {
        m_glyphMap.Reserve(chars->GetChildCount());
        // The size comes from the last page loaded and is used for glyphs of all pages, so the
        // pages must share one size.
        const float W = static_cast<float>(m_texture->GetWidth());
        const float H = static_cast<float>(m_texture->GetHeight());
        for (CZL_XmlElement* c = chars->GetFirstChild(); c != nullptr; c = c->GetNext()) {
          FontFiles::FntChar fc;
          if (!FontFiles::ReadFntChar(c, fc)) continue;
          const int id = fc.id, x = fc.x, y = fc.y, width = fc.width, height = fc.height, pageIndex = fc.page;
          Glyph glyph;
          SetRect(glyph, x / W, y / H, static_cast<float>(x + width) / W, static_cast<float>(y + height) / H);
          glyph.SetSize(width * m_scale.x, height * m_scale.y);
          // The part of the advance beyond the width: xadvance 12 and width 10 leave 2, and
          // GetAdvance adds the width back.
          glyph.extraAdvance = static_cast<float>(fc.xadvance - width) * m_scale.x;
          glyph.offset = {static_cast<float>(fc.xoffset), static_cast<float>(fc.yoffset)};
          // Borrowed from m_pages without a reference. An index outside the array leaves the glyph
          // untextured.
          glyph.texture = pageIndex >= 0 && pageIndex < m_pages.Count() ? m_pages[pageIndex] : nullptr;
          glyph.code = static_cast<KIV::uint16>(id);
          glyph.inlineMarker = id == kInlineMarkerCode ? 1 : 0;
          m_glyphMap.InsertOrAssign(id, glyph);
        }
        // The map is ordered by code, so its ends give the range. This is taken before the
        // fallback goes in, which keeps the fallback's code out of the range.
        if (!m_glyphMap.IsEmpty()) {
          m_lowestCode = static_cast<KIV::uint32>(m_glyphMap[0].key);
          m_highestCode = static_cast<KIV::uint32>(m_glyphMap[m_glyphMap.Count() - 1].key);
        }
      }
      if (CZL_XmlElement* kernings = ChildNamed(root, "kernings", true)) {
        for (CZL_XmlElement* k = kernings->GetFirstChild(); k != nullptr; k = k->GetNext()) {
          FontFiles::FntKerning fk;
          if (!FontFiles::ReadFntKerning(k, fk)) continue;
          const int first = fk.first, second = fk.second, amount = fk.amount;
          // Two levels, first character then second, with keys cut to 16 bits just as GetKerning
          // cuts its arguments.
          auto* row = m_kerning.GetOrInsert(static_cast<KIV::uint16>(first));
          if (row != nullptr) row->InsertOrAssign(static_cast<KIV::uint16>(second), static_cast<float>(amount));
        }
      }
    }
  }
  m_met = false;
  // The fallback: an untextured square as wide and as high as the line height.
  Glyph fallback;
  const float L = static_cast<float>(m_lineHeight);
  fallback.SetSize(L, L);
  m_glyphMap.InsertOrAssign(kFallbackCode, fallback);
  // Must follow the last insertion: these are positions in the ordered map, and a later insertion
  // could shift them.
  for (KIV::int32 code = 0; code < 256; ++code) m_latinIndex[code] = m_glyphMap.IndexOf(code);
  xml->Close(doc);
  return true;
}

// Reads the file twice: the first pass finds the code range and line count that size the tables,
// the second fills them.
void Font::LoadMetFile(const char* path) {
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return;
  if (!file->Open(path, "r")) {
    FontLog().Warning("Font::LoadMetFile: file not found \"%s\"", path);
    file->Release();
    return;
  }
  FreeTables();
  // The bounds start crossed, so the first line read sets both.
  m_lowestCode = 0x10000;
  m_highestCode = 0;
  int count = 0;
  FontFiles::ForEachMetLine(*file, [&](const FontFiles::MetLine& line) {
    const KIV::uint32 code = static_cast<KIV::uint32>(line.code);
    if (code < m_lowestCode) m_lowestCode = code;
    if (code > m_highestCode) m_highestCode = code;
    return ++count < kNoGlyph;  // indices must stay below the no-glyph mark
  });
  if (!file->Seek(0, 0)) {
    FontLog().Warning("KIV::fseek fail");
    file->Release();
    return;
  }
  if (count > 0 && m_texture != nullptr) {
    // The table covers the span, not the number of glyphs: codes 32 to 126 need 95 entries even if
    // some are absent.
    const KIV::uint32 entries = m_highestCode - m_lowestCode + 1;
    m_indexTable = new (std::nothrow) KIV::uint16[entries];
    m_glyphs = new (std::nothrow) Glyph[count];
    if (m_indexTable == nullptr || m_glyphs == nullptr) {
      // Either allocation may have succeeded alone; both are dropped so that look-ups never see
      // half a set.
      FreeTables();
      file->Release();
      return;
    }
    for (KIV::uint32 i = 0; i < entries; ++i) m_indexTable[i] = kNoGlyph;
    const float W = static_cast<float>(m_texture->GetWidth());
    const float H = static_cast<float>(m_texture->GetHeight());
    int n = 0;
    FontFiles::ForEachMetLine(*file, [&](const FontFiles::MetLine& line) {
      Glyph& glyph = m_glyphs[n];
      // If a code occurs twice, the later line wins; the earlier glyph stays in the array but
      // nothing points to it.
      m_indexTable[static_cast<KIV::uint32>(line.code) - m_lowestCode] = static_cast<KIV::uint16>(n);
      SetRect(glyph, line.x0 / W, line.y0 / H, line.x1 / W, line.y1 / H);
      glyph.SetSize(static_cast<float>(line.x1 - line.x0) * m_scale.x, static_cast<float>(line.y1 - line.y0) * m_scale.y);
      glyph.texture = m_texture;
      glyph.code = static_cast<KIV::uint16>(line.code);
      glyph.inlineMarker = line.code == kInlineMarkerCode ? 1 : 0;
      // Stops at the first pass's count, so the array cannot be overrun.
      return ++n < count;
    });
    m_glyphCount = n;
  } else if (count > 0) {
    // Without a texture the tables stay null, and FindGlyph then has no glyph to return for a
    // ".met" font.
    FontLog().Warning("manca la texture dei font...");
  }
  file->Release();
  const Glyph* space = FindGlyph(32);
  m_lineHeight = space != nullptr ? static_cast<KIV::uint32>(space->size.y) : 0;
}

void Font::LoadSpcFile(const char* path) {
  float value = 0.0f;
  if (FontFiles::ReadSpcValue(path, value)) {
    // The file holds a single value, used horizontally; the vertical spacing becomes 0.
    m_spacing = {value, 0.0f};
  } else {
    FontLog().Warning("Font::LoadSpcFile: file not found \"%s\"", path);
  }
}

// The result is a position in the map or in the glyph array, depending on the form. In the map
// form a missing code gives 0, the same as the first entry.
KIV::uint32 Font::GetGlyphIndex(KIV::uint32 code) const {
  code &= 0xFFFFu;
  if (!m_met) {
    const int index = MapIndexOf(code);
    return index < 0 ? 0 : static_cast<KIV::uint32>(index);
  }
  if (m_indexTable == nullptr) return 0;
  // The range test comes first because it keeps the unsigned subtraction inside the table.
  if (code >= m_lowestCode && code <= m_highestCode && m_indexTable[code - m_lowestCode] != kNoGlyph) {
    return m_indexTable[code - m_lowestCode];
  }
  // A missing code falls back to the underscore, 95: with a lowest code of 32 that is slot 63. The
  // slot may itself hold kNoGlyph, which FindGlyph turns into null.
  if (m_lowestCode <= 95 && 95 <= m_highestCode) return m_indexTable[95 - m_lowestCode];
  return 0;
}

int Font::MapIndexOf(KIV::uint32 code) const {
  // Codes below 256 take the prepared index and avoid a search.
  return code < 256 ? m_latinIndex[code] : m_glyphMap.IndexOf(static_cast<KIV::int32>(code));
}

const Font::Glyph* Font::FindGlyph(KIV::uint32 code, KIV::uint32* index) const {
  if (m_met) {
    const KIV::uint32 found = GetGlyphIndex(code);
    if (index != nullptr) *index = found;
    // The bounds test covers both kNoGlyph and the index 0 returned when there are no tables.
    return found < kNoGlyph && static_cast<KIV::int32>(found) < m_glyphCount ? &m_glyphs[found] : nullptr;
  }
  // One look-up gives both the map index (GetGlyphIndex's answer) and the glyph.
  const int found = MapIndexOf(code & 0xFFFFu);
  // For a missing code the index reads 0 while the glyph returned is the fallback, so the two need
  // not name the same entry.
  if (index != nullptr) *index = found < 0 ? 0 : static_cast<KIV::uint32>(found);
  return found >= 0 ? &m_glyphMap[found].value : m_glyphMap.Find(kFallbackCode);
}

// The order of the pair matters. Unlisted pairs give 0, as do ".met" fonts, whose loading adds no
// kerning rows.
float Font::GetKerning(KIV::uint32 previous, KIV::uint32 current) const {
  const auto* row = m_kerning.Find(static_cast<KIV::uint16>(previous));
  const float* amount = row != nullptr ? row->Find(static_cast<KIV::uint16>(current)) : nullptr;
  return amount != nullptr ? *amount : 0.0f;
}

KIV::uint32 Font::GetLineHeight() const {
  if (!m_met) return m_lineHeight;
  // A ".met" font measures its space glyph on each call and ignores the stored height. The
  // fraction is cut off, so 18.75 gives 18.
  const Glyph* space = FindGlyph(32);
  return space != nullptr ? static_cast<KIV::uint32>(space->size.y) : 0;
}

void Font::SetLineHeight(KIV::uint32 height, const KIV::GVector2& value) {
  // Texts laid out with the old height must be laid out again.
  if ((height & 0xFFFFu) != m_lineHeight) FontManager::NoteFontChanged();
  // Only the low 16 bits are kept, the same value the test above compares: 0x10010 is stored as
  // 0x10.
  m_lineHeight = height & 0xFFFFu;
  m_movieValue = value;
}

void Font::FlipGlyphsVertically() {
  const auto flip = [](Glyph& glyph) {
    // Exchanges top and bottom on the left side, then on the right; a second call restores the
    // original.
    std::swap(glyph.uv[0], glyph.uv[1]);
    std::swap(glyph.uv[2], glyph.uv[3]);
  };
  // Both stores are walked without asking for the form; an unused one is empty.
  for (auto& entry : m_glyphMap) flip(entry.value);
  for (int i = 0; i < m_glyphCount; ++i) flip(m_glyphs[i]);
  FontManager::NoteFontChanged();  // prepared glyph quads hold the old corners
}

}  // namespace UI
