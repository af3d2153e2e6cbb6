/*
 * Loads a bitmap font and answers glyph and kerning lookups. The constructor tries the XML
 * description first and otherwise takes a texture from an archive or a \".dds\" file, followed by
 * metrics and spacing. The outcome sets m_legacyMetrics, which decides where lookups go: the XML
 * form uses a map keyed by character code, the older form a code table that leads to an array of
 * glyphs. Glyphs point to textures without owning them; the font's own references keep those
 * alive.
 */
#include "gamelibs/textures/GfxFont.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "gamelibs/resources/EngineArchive.h"
#include "gamelibs/textures/FontFiles.h"
#include "genericlib/files/EnFile.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"
#include "gamelibs/GameLibraryLogs.h"

const KIV::LogContext& GfxFontLog() {
  // A function-local static is built on first use, so other static initialisers can log through it
  // whatever the order of start-up.
  static const KIV::LogContext log("/UI/FONTS");
  return log;
}

// Built at start-up with the other log contexts.
[[maybe_unused]] static const KIV::LogContext& g_gfxFontLogAtStartUp = GfxFontLog();

namespace {

const KIV::LogContext& FontLog() {
  return ::GfxFontLog();
}

// ".dds" textures of the fonts are loaded with the options of the game's font pages.
KIV::ITexture* LoadDds(KIV::CRenderDevice* device, const std::string& base) {
  if (device == nullptr) device = KIV::CRenderDevice::GetDefault();
  const std::string file = base + ".dds";
  return device->CreateTextureFromFile(file.c_str(), file.c_str(), 4, 3, 0, 1);
}

using FontFiles::Attribute;
using FontFiles::ChildNamed;
using FontFiles::IsNamed;

// The corners run top left, bottom left, top right, bottom right. SetTexCoords uses the same
// order, and the two arrays must keep matching index by index.
void SetCorners(CGfxFont::Glyph& glyph, float w, float h) {
  const float corners[4][2] = {{0, 0}, {0, h}, {w, 0}, {w, h}};
  std::memcpy(glyph.corners, corners, sizeof corners);
  glyph.width = w;
  glyph.height = h;
}

void SetTexCoords(CGfxFont::Glyph& glyph, float s0, float t0, float s1, float t1) {
  const float coords[4][2] = {{s0, t0}, {s0, t1}, {s1, t0}, {s1, t1}};
  std::memcpy(glyph.texCoords, coords, sizeof coords);
}

using FontFiles::ForEachMetLine;
using FontFiles::MetLine;

}  // namespace

CGfxFont::CGfxFont(KIV::CRenderDevice* device, const char* folder, const char* name) {
  std::string fontName = name != nullptr ? name : "";
  for (char& c : fontName) {
    if (c == ' ') c = '_';
  }
  SetName(fontName.c_str());
  const std::string base = std::string(folder != nullptr ? folder : "") + fontName;
  // A description that opens and reads ends the loading here, even if it held no glyphs; the older
  // files are tried only when that fails.
  if (LoadFnt((base + ".fnt").c_str(), device, folder != nullptr ? folder : "")) {
    m_legacyMetrics = false;
    return;
  }
  if (!LoadBin(device, (base + ".BIN").c_str())) {
    KIV::ITexture* texture = LoadDds(device, base);
    SetMainTexture(texture);
    // SetMainTexture took a reference of its own, so the one from the loader is given back.
    KIV::SafeRelease(texture);
  }
  // LoadMet divides by the size of the main texture and so must not run without one.
  if (m_mainTexture != nullptr) {
    LoadMet((base + ".MET").c_str());
    LoadSpc((base + ".SPC").c_str());
  }
  m_legacyMetrics = true;
}

CGfxFont::~CGfxFont() {
  ReleaseTables();
  SetMainTexture(nullptr);
  m_glyphMap.Free();
  m_kerning.Free();
  for (KIV::ITexture* page : m_pages) page->Release();
  m_pages.Free();
}

void CGfxFont::ReleaseTables() {
  ::operator delete[](m_codeTable, std::align_val_t(32));
  m_codeTable = nullptr;
  // Both tables come from the 32-byte aligned operator new and must go back through the matching
  // aligned delete.
  if (m_glyphs != nullptr) ::operator delete[](m_glyphs, std::align_val_t(32));
  m_glyphs = nullptr;
}

void CGfxFont::SetMainTexture(KIV::ITexture* texture) {
  if (texture == m_mainTexture) return;
  // The new texture gains its reference before the old one loses its own.
  if (texture != nullptr) texture->AddRef();
  KIV::SafeRelease(m_mainTexture);
  m_mainTexture = texture;
}

bool CGfxFont::LoadFnt(const char* path, KIV::CRenderDevice* device, const char* pageFolder) {
  m_horizontalSpacing = 0.0f;
  m_verticalSpacing = 0.0f;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = xml != nullptr ? xml->OpenDocument(path, true) : nullptr;
  if (doc == nullptr) return false;
  if (!xml->ReadOrWrite(doc, false)) {
    xml->Close(doc);
    return false;
  }
  CZL_XmlElement* root = doc->GetRoot();
  if (root != nullptr && IsNamed(root, "font")) {
    if (CZL_XmlElement* info = ChildNamed(root, "info")) {
      char spacing[256];
      if (Attribute(info, u"spacing", spacing, sizeof spacing)) {
        char* comma = std::strchr(spacing, ',');
        // Exactly one comma is accepted: \"1,2\" gives 1 horizontally and 2 vertically, while
        // \"1\" or \"1,2,3\" leaves both at 0.
        if (comma != nullptr && std::strchr(comma + 1, ',') == nullptr) {
          *comma = '\0';
          m_horizontalSpacing = static_cast<float>(std::atof(spacing));
          m_verticalSpacing = static_cast<float>(std::atof(comma + 1));
        }
      }
    }
    CZL_XmlElement* pages = ChildNamed(root, "pages");
    if (pages != nullptr) {
      for (CZL_XmlElement* page = pages->GetFirstChild(); page != nullptr; page = page->GetNext()) {
        char file[kLineSize];
        if (!page->IsElement() || !Attribute(page, u"file", file, sizeof file)) continue;
        const size_t length = std::strlen(file);
        // Cuts a four-character ending such as \".png\", because LoadDds appends its own:
        // \"font_0.png\" is loaded as \"font_0.dds\".
        file[length > 4 ? length - 4 : 0] = '\0';
        KIV::ITexture* texture = LoadDds(device, std::string(pageFolder) + file);
        // A page that does not load leaves the font without a main texture and is not listed.
        SetMainTexture(texture);
        // The list keeps the loader's reference, which the destructor releases; the main texture
        // holds a separate one.
        if (texture != nullptr) m_pages.PushBack(texture);
      }
      if (CZL_XmlElement* chars = ChildNamed(root, "chars")) {
        m_glyphMap.Reserve(chars->GetChildCount());
        // The main texture is now the last page read, and its size scales the coordinates of all
        // glyphs, so the pages need to share one size.
        const float W = m_mainTexture != nullptr ? static_cast<float>(m_mainTexture->GetWidth()) : 0.0f;
        const float H = m_mainTexture != nullptr ? static_cast<float>(m_mainTexture->GetHeight()) : 0.0f;
        for (CZL_XmlElement* c = chars->GetFirstChild(); c != nullptr; c = c->GetNext()) {
          FontFiles::FntChar fc;
          if (!FontFiles::ReadFntChar(c, fc)) continue;
          const int id = fc.id, x = fc.x, y = fc.y, width = fc.width, height = fc.height;
          const int xoffset = fc.xoffset, yoffset = fc.yoffset, xadvance = fc.xadvance, pageIndex = fc.page;
          Glyph glyph{};
          SetCorners(glyph, static_cast<float>(width), static_cast<float>(height));
          // Without a loaded page there is no size to divide by: no coordinates and nothing to draw.
          if (W > 0.0f && H > 0.0f) {
            // On a page 256 wide, x 64 and width 32 give s from 0.25 to 0.375.
            SetTexCoords(glyph, x / W, y / H, (x + width) / W, (y + height) / H);
            glyph.page = GetPage(pageIndex);
          }
          glyph.xOffset = static_cast<float>(xoffset);
          glyph.yOffset = static_cast<float>(yoffset);
          // Kept relative to the width: an advance of 34 for a glyph 32 wide is stored as 2.
          glyph.advanceExtra = static_cast<float>(xadvance - width);
          glyph.code = static_cast<KIV::uint16>(id);
          // A repeated id replaces the earlier glyph. The key holds the full id, the code field
          // just its low 16 bits.
          m_glyphMap.InsertOrAssign(static_cast<KIV::uint32>(id), glyph);
        }
        if (!m_glyphMap.IsEmpty()) {
          // Taking the range from both ends relies on the map keeping its keys in ascending order.
          m_lowestCode = m_glyphMap[0].key;
          m_highestCode = m_glyphMap[m_glyphMap.Count() - 1].key;
        }
      }
      if (CZL_XmlElement* kernings = ChildNamed(root, "kernings")) {
        for (CZL_XmlElement* k = kernings->GetFirstChild(); k != nullptr; k = k->GetNext()) {
          FontFiles::FntKerning fk;
          if (!FontFiles::ReadFntKerning(k, fk)) continue;
          const int first = fk.first, second = fk.second, amount = fk.amount;
          // Kerning is stored in two levels, a row for the first character and in it an amount for
          // the second. A repeated pair keeps the last amount.
          KerningRow* row = m_kerning.GetOrInsert(static_cast<KIV::uint32>(first));
          if (row != nullptr) row->InsertOrAssign(static_cast<KIV::uint32>(second), static_cast<float>(amount));
        }
      }
    }
  }
  xml->Close(doc);
  return true;
}

bool CGfxFont::LoadBin(KIV::CRenderDevice* device, const char* path) {
  std::string name = path != nullptr ? path : "";
  // The texture is looked up by the hash of the bare file name: \"fonts/Big.BIN\" becomes \"Big\".
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  KIV::CTextureManager* textures = KIV::CTextureManager::Create();
  if (textures == nullptr) return false;
  const EngineArchiveSettings settings{};
  if (LoadEngineArchiveWithRetry(device, path, textures, nullptr, &settings)) {
    SetMainTexture(textures->Find(KIV::Hash64(name.c_str())));
  }
  // The font already holds its own reference to the texture found, so the temporary manager can
  // go. An archive that loads but lacks that texture counts as a failure below.
  textures->Release();
  return m_mainTexture != nullptr;
}

void CGfxFont::LoadMet(const char* path) {
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return;
  if (!file->Open(path, "rt")) {
    FontLog().Warning("font metrics \"%s\" not found", path != nullptr ? path : "");
    file->Release();
    return;
  }
  // Pass 1: how many glyphs and the range of their codes.
  int count = 0;
  // Starts above any 16-bit code. If no line is valid, lowest stays greater than highest, which
  // GetGlyphIndex recognises as an empty range.
  KIV::uint32 lowest = 0x10000;
  KIV::uint32 highest = 0;
  ForEachMetLine(*file, [&](const MetLine& line) {
    const KIV::uint32 code = static_cast<KIV::uint32>(line.code);
    if (code < lowest) lowest = code;
    if (code > highest) highest = code;
    // Stops at 65534 glyphs, so the highest index, 65533, stays below the kNoGlyph marker.
    return ++count < kNoGlyph - 1;
  });
  // The second pass reads from where the file stands, so it has to be rewound.
  if (!file->Seek(0, 0)) {
    file->Release();
    return;
  }
  ReleaseTables();
  m_lowestCode = lowest;
  m_highestCode = highest;
  m_glyphCount = 0;
  if (count > 0) {
    // The table covers the whole range, gaps included: codes 32 to 126 need 95 entries, and code
    // 65 sits in entry 33.
    const KIV::uint32 entries = highest - lowest + 1;
    m_codeTable = static_cast<KIV::uint16*>(::operator new[](entries * sizeof(KIV::uint16), std::align_val_t(32), std::nothrow));
    m_glyphs = static_cast<Glyph*>(::operator new[](count * sizeof(Glyph), std::align_val_t(32), std::nothrow));
    if (m_codeTable == nullptr || m_glyphs == nullptr) {
      // The glyph count is already 0 here, so FindGlyph answers null for the font.
      ReleaseTables();
      file->Release();
      return;
    }
    for (KIV::uint32 i = 0; i < entries; ++i) m_codeTable[i] = kNoGlyph;
    std::memset(static_cast<void*>(m_glyphs), 0, count * sizeof(Glyph));
    // Pass 2: the n-th valid line is glyph n.
    const float W = static_cast<float>(m_mainTexture->GetWidth());
    const float H = static_cast<float>(m_mainTexture->GetHeight());
    int n = 0;
    ForEachMetLine(*file, [&](const MetLine& line) {
      Glyph& glyph = m_glyphs[n];
      // If a code occurs twice, the entry ends up pointing to the later glyph.
      m_codeTable[static_cast<KIV::uint32>(line.code) - lowest] = static_cast<KIV::uint16>(n);
      SetTexCoords(glyph, line.x0 / W, line.y0 / H, line.x1 / W, line.y1 / H);
      SetCorners(glyph, static_cast<float>(line.x1 - line.x0), static_cast<float>(line.y1 - line.y0));
      glyph.page = m_mainTexture;
      // Ends at the count of the first pass, which is the size of the glyph array.
      return ++n < count;
    });
    m_glyphCount = n;
  }
  file->Release();
}

void CGfxFont::LoadSpc(const char* path) {
  float value = 0.0f;
  if (FontFiles::ReadSpcValue(path, value)) {
    m_horizontalSpacing = value;
    m_verticalSpacing = 0.0f;
  }
}

// The result is an array index for the older metrics but the character code itself for the XML
// form, so the two kinds must not be mixed.
KIV::uint32 CGfxFont::GetGlyphIndex(KIV::uint32 code) const {
  if (m_legacyMetrics) {
    if (m_codeTable == nullptr || m_lowestCode > m_highestCode) return 0;
    if (code >= m_lowestCode && code <= m_highestCode && m_codeTable[code - m_lowestCode] != kNoGlyph) {
      return m_codeTable[code - m_lowestCode];
    }
    // Unknown codes fall back to the glyph of the lowest code, whose entry is filled whenever the
    // table exists. In a font starting at 32, code 10 yields the glyph of 32.
    return m_codeTable[0];
  }
  return m_glyphMap.Find(code) != nullptr ? code : 0;
}

const CGfxFont::Glyph* CGfxFont::FindGlyph(KIV::uint32 code, KIV::uint32* index) const {
  const KIV::uint32 found = GetGlyphIndex(code);
  if (index != nullptr) *index = found;
  if (m_legacyMetrics) {
    // The bounds check also covers a font without metrics, where index 0 meets a count of 0.
    return found < kNoGlyph && static_cast<int>(found) < m_glyphCount ? &m_glyphs[found] : nullptr;
  }
  if (const Glyph* glyph = m_glyphMap.Find(code)) return glyph;
  // Glyph 0 stands in for an unknown code; without one the result is null, which callers have to
  // expect.
  return m_glyphMap.Find(0);
}

float CGfxFont::GetKerning(KIV::uint32 first, KIV::uint32 second) const {
  const KerningRow* row = m_kerning.Find(first);
  // A pair without an entry gives 0, as does a font of the older form, whose loaders fill no
  // kerning.
  const float* amount = row != nullptr ? row->Find(second) : nullptr;
  return amount != nullptr ? *amount : 0.0f;
}
