// Fuzz target: any bytes as the three files of a bitmap font, split at "----" lines: the ".fnt"
// description, the ".MET" metrics and the ".SPC" spacing. The font is built from the description and
// again from the legacy trio (over a fixed page texture), and every glyph and kerning is looked up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gamelibs/fuzz/FuzzFiles.h"
#include "gamelibs/textures/GfxFont.h"
#include "kiv/render/RenderDevice.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

std::vector<std::string> Split(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; parts.size() < 2 && (at = text.find("\n----\n", start)) != std::string::npos; start = at + 6) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  while (parts.size() < 3) parts.emplace_back();
  return parts;
}

void Probe(const CGfxFont& font) {
  volatile float sum = 0.0f;
  for (KIV::uint32 code = 0; code < 300; ++code) {
    KIV::uint32 index = 0;
    if (const CGfxFont::Glyph* glyph = font.FindGlyph(code, &index)) sum = sum + glyph->width + glyph->texCoords[3][0];
    sum = sum + font.GetKerning(code, code + 1);
  }
  sum = sum + font.GetKerning(0xFFFFFFFFu, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return 0;
  xml->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  const std::vector<std::string> parts = Split(data, size);
  static const std::string folder = [] {
    KIV::DdsInfo info;
    info.width = 64;
    info.height = 32;
    std::vector<KIV::uint8> page;
    KIV::WriteDds(info, page, 0);
    std::string path = fuzzfiles::WriteInput("Fuzz_0.dds", page.data(), page.size());
    fuzzfiles::WriteInput("Legacy.dds", page.data(), page.size());
    return path.substr(0, path.rfind('/') + 1);
  }();
  const auto write = [](const char* name, const std::string& text) {
    fuzzfiles::WriteInput(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  write("Fuzz.fnt", parts[0]);
  write("Legacy.MET", parts[1]);
  write("Legacy.SPC", parts[2]);
  {
    CGfxFont font(nullptr, folder.c_str(), "Fuzz");
    Probe(font);
  }
  {
    CGfxFont font(nullptr, folder.c_str(), "Legacy");
    Probe(font);
  }
  return 0;
}
