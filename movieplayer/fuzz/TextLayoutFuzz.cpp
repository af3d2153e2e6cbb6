// Fuzz target: any bytes as a wide text with colour markers, line breaks and spaces, its box, its
// alignments, its scale hint and its font (a map font with space and marker glyphs and kerning, one
// without them, a table font), laid out with and without glyphs, its markers resolved by an edit text,
// and shown by the three drawable text kinds, drawn into the 2D manager's renderer. Seeds:
// tests/fuzz-seeds/text_layout_fuzz.
//
// Input: byte 0 font (bits 0-1), vertical alignment (bits 2-3), horizontal alignment (bits 4-5),
// shrink to fit (bit 6), colour transform (bit 7); byte 1 the scale hint x 64; bytes 2-9 the box as
// four signed 16-bit numbers; then the text, one byte a character: 0-7 stand for LF, CR, space, tab,
// the marker 247, a CR LF pair's CR, a character without a glyph (0x4E00) and a zero; 0xFF takes the
// next two bytes as one character.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/display/ColorTransform.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/skins/ZL_ZColorTable.h"
#include "movieplayer/texts/ZL_ZEditText.h"
#include "movieplayer/texts/ZL_ZGfxText.h"
#include "movieplayer/texts/ZL_ZTextLayout.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"
#include "ui/render/MT_Renderer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

const char* const kFonts[4] = {"FuzzMap", "FuzzBare", "FuzzTable", "NoSuchFont"};
CZL_ZPlayer* g_player = nullptr;
std::string g_root;
CZL_ZColorTable g_colours;

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(g_root + name, std::ios::binary) << bytes;
}

std::string Dds(KIV::uint32 width, KIV::uint32 height) {
  KIV::DdsInfo info;
  info.width = width;
  info.height = height;
  std::vector<KIV::uint8> bytes;
  KIV::WriteDds(info, bytes, 0);
  return std::string(bytes.begin(), bytes.end());
}

std::string FntFont(const char* name, bool full) {
  std::string chars;
  for (int c = 32; c < 127; ++c) {
    if (!full && c == 32) continue;
    const int width = 4 + c % 9;
    chars += "<char id=\"" + std::to_string(c) + "\" x=\"" + std::to_string(c % 16 * 16) + "\" y=\"0\" width=\"" +
             std::to_string(width) + "\" height=\"18\" xoffset=\"1\" yoffset=\"2\" xadvance=\"" +
             std::to_string(width + 1) + "\" page=\"0\"/>";
  }
  if (full) chars += "<char id=\"247\" x=\"0\" y=\"0\" width=\"3\" height=\"18\" xadvance=\"3\" page=\"0\"/>";
  return std::string("<font><info spacing=\"1,2\"/><common lineHeight=\"18\" pages=\"1\"/><pages><page id=\"0\" file=\"") +
         name + "_0.png\"/></pages><chars>" + chars +
         "</chars><kernings><kerning first=\"65\" second=\"86\" amount=\"-2\"/></kernings></font>";
}

// The fonts go to a temporary folder (removed when the process ends) that the file layer reads as
// its patch root, so that the working folder stays as it is.
bool WriteFonts() {
  const std::string& folder = fuzzsupport::ProcessTempFolder("zeph_text_fuzz");
  if (folder.empty()) return false;
  g_root = folder + "/";
  std::error_code error;
  std::filesystem::create_directories(g_root + "Menu/Font", error);
  if (error) return false;
  SetPatchRoot(g_root.c_str());
  for (const char* name : {"FuzzMap", "FuzzBare"}) {
    WriteFile(std::string("Menu/Font/") + name + "_0.dds", Dds(256, 64));
    WriteFile(std::string("Menu/Font/") + name + ".fnt", FntFont(name, std::string(name) == "FuzzMap"));
  }
  // The table font: rectangles of the codes 32 to 90 in a ".met" file, a letter spacing in ".spc".
  std::string met;
  for (int c = 32; c <= 90; ++c) {
    met += std::to_string(c) + " " + std::to_string(c % 16 * 8) + " 0 " + std::to_string(c % 16 * 8 + 6) + " 16\r";
  }
  WriteFile("Menu/Font/FuzzTable.dds", Dds(128, 64));
  WriteFile("Menu/Font/FuzzTable.met", met);
  WriteFile("Menu/Font/FuzzTable.spc", "0.1\r");
  return true;
}

char16_t Character(const uint8_t* data, size_t size, size_t* i) {
  static const char16_t kSpecial[8] = {10, 13, 32, 9, 247, 13, 0x4E00, 0};
  const uint8_t b = data[(*i)++];
  if (b < 8) return kSpecial[b];
  if (b == 0xFF && *i + 1 < size) {
    const char16_t c = static_cast<char16_t>(data[*i] | (data[*i + 1] << 8));
    *i += 2;
    return c;
  }
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  if (!WriteFonts()) std::abort();
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  UI::FontManager* fonts = UI::FontManager::GetInstance();
  fonts->SetEngineAndDefaultFont(nullptr, "", false);
  // Fonts that do not load would leave nothing to lay out.
  for (int i = 0; i < 3; ++i) {
    UI::Font* font = fonts->GetFont(kFonts[i]);
    if (font == nullptr || font->GetGlyphCount() == 0) std::abort();
    const KIV::CObjectId id = font->GetId();
    fonts->ReleaseFont(id);
  }
  g_player = new CZL_ZPlayer(nullptr);
  g_colours.Set(KIV::CObjectId("Red"), CZL_ZColorTable::MakeColor(255, 0, 0, 255));
  g_colours.Set(KIV::CObjectId("A"), CZL_ZColorTable::MakeColor(0, 0, 0, 0));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10 || size > 8192) return 0;
  const uint8_t flags = data[0];
  const char* fontName = kFonts[flags & 3];
  static const KIV::int32 kV[4] = {CZL_ZPlayerCfg::kCentered, CZL_ZPlayerCfg::kTop, CZL_ZPlayerCfg::kBottom, 0};
  const KIV::int32 v = kV[(flags >> 2) & 3];
  const KIV::int32 h = (flags >> 4) & 3;
  const bool shrink = (flags & 0x40) != 0;
  const bool apply = (flags & 0x80) != 0;
  const float hint = static_cast<float>(data[1]) / 64.0f;
  const auto s16 = [&](int at) { return static_cast<float>(static_cast<int16_t>(data[at] | (data[at + 1] << 8))); };
  const ZRect box{s16(2), s16(4), s16(6), s16(8)};
  std::u16string text;
  for (size_t i = 10; i < size;) {
    const char16_t c = Character(data, size, &i);
    if (c == 0) break;
    text += c;
  }

  UI::FontManager* fonts = UI::FontManager::GetInstance();
  UI::Font* font = fonts->GetFont(fontName);
  std::vector<ZTextGlyph> glyphs(text.size() + 1);
  KIV::uint32 count = 0;
  ZRect bounds;
  float scale = 0.0f;
  LayoutText(text.c_str(), box, font, v, h, &bounds, glyphs.data(), &count, shrink ? 0.0f : hint, &scale);
  if (count > text.size()) std::abort();
  LayoutText(text.c_str(), box, font, v, h, nullptr, nullptr, nullptr, hint, nullptr);

  CZL_ZDialogModel model;
  model.m_textFont = fontName;
  model.m_uTextBoxWidth = data[6];
  model.m_uTextBoxHeight = data[7];
  TextLib::TextEntry entry;
  entry.SetLiteral(text.c_str());
  MeasureDialogText(entry, nullptr, fonts, model);
  DialogTextFits(model, entry, nullptr, data[1] & 3, fonts);

  CZL_ZEditText edit(nullptr, 1);
  edit.SetFont(fontName);
  edit.SetTextBounds(box);
  edit.SetHorizontalAlignment(h);
  edit.SetShrinkToFit(shrink);
  edit.SetTextScale(1.0f, hint);
  edit.SetColor(0xFF808080u, 0);
  edit.ResolveColorMarkers(text.c_str(), &g_colours);

  ZGlyphCache cache;
  cache.font = edit.GetFont();
  cache.AddUser();
  cache.Prepare(text.c_str() + text.size() / 2);

  CZL_Z2dManager* world = g_player->Get2dManager();
  world->LockVertexManagers();
  world->GetCurrentRenderer()->BeginFrame();
  ColorTransform cx;
  cx.multAlpha = static_cast<KIV::int16>(data[1] * 2);
  cx.addRed = static_cast<KIV::int16>(data[2] * 3 - 300);
  CZL_ZGfxSemistaticText* semistatic = CZL_ZGfxSemistaticText::Create();
  CZL_ZGfxStaticText* fixed = CZL_ZGfxStaticText::Create();
  CZL_ZGfxDynamicText* dynamic = CZL_ZGfxDynamicText::Create();
  CZL_ZGfxText* kinds[3] = {semistatic, fixed, dynamic};
  if (dynamic != nullptr) dynamic->SetGlyphCache(&cache);
  for (CZL_ZGfxText* kind : kinds) {
    if (kind == nullptr) continue;
    kind->Attach(&edit);
    kind->Reset();
    kind->SetText(text.c_str(), v);
    kind->SetText(text.c_str() + text.size() / 3, v);
    kind->Draw(KIV::GMatrix::IDENTITY, apply, cx, nullptr);
    kind->IsOverflowing(nullptr);
    kind->MatchesText(text.c_str());
    kind->MatchesText(nullptr);
    ZRect out;
    kind->GetBounds(&out);
    CZL_ZGfxText::FreeGfxText(kind);
  }
  world->GetCurrentRenderer()->EndFrame();
  world->UnlockVertexManagers();
  cache.RemoveUser();
  if (font != nullptr) {
    const KIV::CObjectId id = font->GetId();
    fonts->ReleaseFont(id);
  }
  return 0;
}
