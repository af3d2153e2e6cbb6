// Fuzz target: any bytes as the files of a UI bitmap font. The first byte chooses how the description
// is read (bit 0 clear: as XML text, set: as the binary image the game reads); the rest is cut into
// the ".fnt" description, the ".met" glyph rectangles and the ".spc" spacing (fuzzsupport::Split). The font is
// loaded from the description and again as a ".dds"/".met"/".spc" font over a fixed texture, and
// every glyph, kerning and advance is looked up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/render/RenderDevice.h"
#include "ui/fonts/Font.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void Probe(const UI::Font& font) {
  volatile float sum = 0.0f;
  for (KIV::uint32 code = 0; code < 300; ++code) {
    KIV::uint32 index = 0;
    if (const UI::Font::Glyph* glyph = font.FindGlyph(code, &index)) {
      sum = sum + glyph->GetAdvance(font.GetSpacing().x, font.IsMetFont()) + glyph->GetUV(3).x;
    }
    sum = sum + font.GetKerning(code, code + 1);
  }
  sum = sum + static_cast<float>(font.GetLineHeight()) + font.GetKerning(0xFFFFFFFFu, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size < 1) return 0;
  static const bool ready = [] {
    fuzzsupport::StartFileLayer();
    KIV::DdsInfo info;
    info.width = 64;
    info.height = 32;
    std::vector<KIV::uint8> page;
    KIV::WriteDds(info, page, 0);
    const std::string bytes(page.begin(), page.end());
    fuzzsupport::WriteHostFile("Menu/Font/Fuzz_0.dds", bytes);
    fuzzsupport::WriteHostFile("Menu/Font/Met.dds", bytes);
    return true;
  }();
  (void)ready;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return 0;
  const bool image = (data[0] & 1) != 0;
  const std::vector<std::string> parts = fuzzsupport::Split(data + 1, size - 1, 3);
  xml->SetOptions(image ? 0 : CZL_AbsXmlMng::kOptionParseText);
  fuzzsupport::WriteHostFile("Menu/Font/Fuzz.bml", image ? parts[0] : std::string(), true);
  fuzzsupport::WriteHostFile("Menu/Font/Fuzz.fnt", image ? std::string() : parts[0], true);
  fuzzsupport::WriteHostFile("Menu/Font/Met.met", parts[1]);
  fuzzsupport::WriteHostFile("Menu/Font/Met.spc", parts[2]);
  {
    UI::Font font("Fuzz", nullptr);
    Probe(font);
  }
  {
    UI::Font font("Met", nullptr);
    font.FlipGlyphsVertically();
    Probe(font);
  }
  return 0;
}
