// Bitmap fonts of the UI library: ".fnt" descriptions, the ".dds"/".met"/".spc" layout, the manager's
// sharing and fallback, and the sample default font.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/render/RenderDevice.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"
#include "xmllib/tests/XmlTestSupport.h"
#include "UiTestSupport.h"

using KIV::CObjectId;
using UI::Font;

// The font manager is one shared instance, so it is cleared both before and after each test. Tests
// write small font files into the data folder and either build a Font directly, to look at parsing
// and glyph lookup, or go through the manager, to look at sharing, reference counts and the
// default font. No default font exists unless a test writes or copies one.
class UiFontTest : public UiDataFolderTest {
 protected:
  void SetUp() override {
    UiDataFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    manager = UI::FontManager::GetInstance();
    manager->Clear();
    manager->SetEngineAndDefaultFont(nullptr, "Default Font", false);
  }
  void TearDown() override {
    manager->Clear();
    UiDataFolderTest::TearDown();
  }
  // A ".met" font of the given lines (each ended by a carriage return) on a 128 x 64 texture.
  static void WriteMetFont(const std::string& name, const std::vector<std::string>& lines, const char* end = "\r") {
    WriteDds("Menu/Font/" + name + ".dds", 128, 64);
    std::string text;
    for (const std::string& line : lines) text += line + end;
    Write("Menu/Font/" + name + ".met", text);
  }

  UI::FontManager* manager = nullptr;
};

// Besides one complete glyph, 65, this holds the awkward cases: 247 refers to page 3, which is not
// listed, 66 lacks most of its attributes, and the second kerning has no amount.
constexpr const char* kFnt =
    "<FONT><info spacing=\"2,3\"/><common lineHeight=\"20\" pages=\"1\"/>"
    "<pages><page id=\"0\" file=\"Two_Words_0.png\"/></pages>"
    "<chars>"
    "<char id=\"65\" x=\"64\" y=\"32\" width=\"16\" height=\"20\" xoffset=\"1\" yoffset=\"2\" xadvance=\"18\" page=\"0\"/>"
    "<char id=\"247\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" xoffset=\"0\" yoffset=\"0\" xadvance=\"8\" page=\"3\"/>"
    "<char id=\"66\" x=\"0\" y=\"0\" width=\"8\"/>"
    "</chars>"
    "<kernings><kerning first=\"65\" second=\"86\" amount=\"-2\"/><kerning first=\"65\" second=\"87\"/></kernings>"
    "</FONT>";

TEST_F(UiFontTest, FntFontGivesGlyphsKerningAndFallback) {
  // The description names a .png page, but the texture that gets loaded is the .dds of the same
  // base name.
  WriteDds("Menu/Font/Two_Words_0.dds", 256, 128);
  Write("Menu/Font/Two_Words.fnt", kFnt);
  // Blanks in a font name become underscores in its file name, so this reads Two_Words.fnt.
  Font font("Two Words", nullptr);
  ASSERT_TRUE(font.IsLoaded());
  EXPECT_FALSE(font.IsMetFont());
  EXPECT_EQ(font.GetLineHeight(), 20u);
  EXPECT_EQ(font.GetSpacing().x, 2.0f);
  EXPECT_EQ(font.GetSpacing().y, 3.0f);
  const Font::Glyph* a = font.FindGlyph(65);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetSize().x, 16.0f);
  EXPECT_EQ(a->GetOffset().y, 2.0f);
  // Texture coordinates are texels divided by the page size: 64 / 256 = 0.25 at the first corner,
  // and (32 + 20) / 128 in y at the last.
  EXPECT_EQ(a->GetUV(0).x, 0.25f);
  EXPECT_EQ(a->GetUV(3).y, 52.0f / 128.0f);
  // For this kind of font the horizontal spacing is added to the advance as it stands: 18 + 2.
  EXPECT_EQ(a->GetAdvance(font.GetSpacing().x, false), 18.0f + 2.0f);
  EXPECT_NE(a->GetTexture(), nullptr);
  const Font::Glyph* marker = font.FindGlyph(247);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->inlineMarker, 1);
  EXPECT_EQ(marker->GetTexture(), nullptr) << "page 3 did not load";
  EXPECT_EQ(font.GetKerning(65, 86), -2.0f);
  // A pair without an amount counts as no kerning, the same answer as for a pair that is not
  // listed.
  EXPECT_EQ(font.GetKerning(65, 87), 0.0f);
  EXPECT_EQ(font.GetKerning(66, 86), 0.0f);
  // No glyph for 'B' (attributes missing) nor 'Z': the fallback square of the line height.
  const Font::Glyph* fallback = font.FindGlyph('Z');
  ASSERT_NE(fallback, nullptr);
  // The same pointer for both codes: the fallback is one glyph shared by all missing codes, not a
  // copy made for each.
  EXPECT_EQ(font.FindGlyph('B'), fallback);
  EXPECT_EQ(fallback->GetSize().x, 20.0f);
  EXPECT_EQ(fallback->positions[3].y, 20.0f);
  EXPECT_EQ(fallback->GetTexture(), nullptr);
}

// A map font's glyph index is the glyph's place in its map (the fallback, under code -1, first), the
// one GetGlyphIndex gives, for Latin-1 codes and beyond; a code without a glyph gives index 0 and the
// fallback.
TEST_F(UiFontTest, FntGlyphIndexIsTheMapPlaceOfTheGlyphFound) {
  WriteDds("Menu/Font/Map_0.dds", 64, 64);
  Write("Menu/Font/Map.fnt",
        "<font><common lineHeight=\"10\" pages=\"1\"/><pages><page id=\"0\" file=\"Map_0.png\"/></pages><chars>"
        "<char id=\"300\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" xoffset=\"0\" yoffset=\"0\" "
        "xadvance=\"8\" page=\"0\"/>"
        "<char id=\"65\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" xoffset=\"0\" yoffset=\"0\" "
        "xadvance=\"8\" page=\"0\"/>"
        "<char id=\"255\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" xoffset=\"0\" yoffset=\"0\" "
        "xadvance=\"8\" page=\"0\"/>"
        "</chars></font>");
  Font font("Map", nullptr);
  ASSERT_TRUE(font.IsLoaded());
  ASSERT_FALSE(font.IsMetFont());
  // Three glyphs from the file and the fallback.
  ASSERT_EQ(font.GetGlyphCount(), 4);
  const Font::Glyph* fallback = font.FindGlyph('Z');
  // The file lists 300, 65, 255, but the indices follow the codes: fallback 0, then 65, 255 and
  // 300. Only the low 16 bits of a code count, so 0x10041 finds 0x41, which is 65, and 0x1012C
  // finds 0x12C, which is 300. The low bits of 0xFFFFFFFF are 0xFFFF, which still gives index 0
  // like any missing code.
  const struct {
    KIV::uint32 code;
    KIV::uint32 index;
    KIV::uint16 glyphCode;  // 0: the fallback
  } cases[] = {{65, 1, 65},          {255, 2, 255},       {300, 3, 300},      {'Z', 0, 0},       {0x10041, 1, 65},
               {0x1012C, 3, 300},    {0xFFFFFFFFu, 0, 0}, {0, 0, 0},          {256, 0, 0}};
  for (const auto& c : cases) {
    // Starts at a value no case expects, so a lookup that fails to write the index shows up.
    KIV::uint32 index = 99;
    const Font::Glyph* glyph = font.FindGlyph(c.code, &index);
    ASSERT_NE(glyph, nullptr) << c.code;
    EXPECT_EQ(index, c.index) << c.code;
    EXPECT_EQ(index, font.GetGlyphIndex(c.code)) << c.code;
    if (c.glyphCode == 0) {
      EXPECT_EQ(glyph, fallback) << c.code;
    } else {
      EXPECT_EQ(glyph->code, c.glyphCode) << c.code;
    }
  }
}

TEST_F(UiFontTest, FntSpacingNeedsExactlyTwoParts) {
  WriteDds("Menu/Font/S_0.dds", 64, 64);
  Write("Menu/Font/S.fnt",
        "<font><info spacing=\"1,2,3\"/><pages><page file=\"S_0.png\"/></pages></font>");
  Font font("S", nullptr);
  EXPECT_TRUE(font.IsLoaded());
  // Three parts are not read as the first two: the whole attribute is ignored and the spacing
  // stays 0.
  EXPECT_EQ(font.GetSpacing().x, 0.0f);
  EXPECT_EQ(font.GetLineHeight(), 0xFFFFu) << "no common element";
  Write("Menu/Font/Other.fnt", "<other/>");
  Font other("Other", nullptr);
  EXPECT_TRUE(other.IsLoaded()) << "another root still counts as loaded";
  EXPECT_EQ(other.GetGlyphCount(), 1) << "only the fallback";
}

TEST_F(UiFontTest, MetFontReadsRectanglesAndSkipsBadLines) {
  // A line starts with the glyph's code, followed by four numbers. 66 has too few numbers and 67 a
  // negative one, so both are dropped, while leading blanks and text after the numbers do no harm.
  // That leaves 32, 65, 95 and 68.
  WriteMetFont("Met", {"32 0 0 8 16 # space", "65 0 0 12 20 # A", "66 1 2 3", "67 -1 0 4 4", "95 20 0 30 18",
                       "  68 40 0 50 10 trailing text"});
  // The first line of the spacing file is skipped and the second holds the spacing.
  Write("Menu/Font/Met.spc", "any first line\n0.1\n");
  Font font("Met", nullptr);
  ASSERT_TRUE(font.IsLoaded());
  EXPECT_TRUE(font.IsMetFont());
  EXPECT_EQ(font.GetGlyphCount(), 4);
  const Font::Glyph* a = font.FindGlyph(65);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetSize().x, 12.0f);
  EXPECT_EQ(a->GetSize().y, 20.0f);
  EXPECT_EQ(a->GetUV(0).x, 0.0f);
  // Glyph 65 starts at 0, 0, so its last two numbers serve both as its size and as its far corner:
  // 12 / 128 and 20 / 64.
  EXPECT_EQ(a->GetUV(3).x, 12.0f / 128.0f);
  EXPECT_EQ(a->GetUV(3).y, 20.0f / 64.0f);
  EXPECT_FLOAT_EQ(font.GetSpacing().x, 0.1f);
  // Here the spacing is a share of the glyph's height rather than a number of texels: 12 + 0.1 *
  // 20 = 14.
  EXPECT_FLOAT_EQ(a->GetAdvance(font.GetSpacing().x, true), 14.0f);
  EXPECT_EQ(font.GetLineHeight(), 16u) << "the height of the space";
  // 66 and 67 were skipped; a missing code inside or outside the range gives '_'.
  EXPECT_EQ(font.FindGlyph(66), font.FindGlyph(95));
  // 200 lies beyond the highest code in the file and 66 is a gap below it; both lookups end at the
  // underscore.
  EXPECT_EQ(font.FindGlyph(200), font.FindGlyph(95));
  EXPECT_EQ(font.FindGlyph(95)->code, 95);
  EXPECT_NE(font.FindGlyph(68), nullptr);
}

TEST_F(UiFontTest, MetLookupWithoutUnderscoreGivesTheFirstGlyph) {
  // The codes are out of order on purpose. This kind of font keeps the order of the file, so index
  // 0 is 150 and not the lowest code, 100.
  WriteMetFont("High", {"150 0 0 4 4", "100 0 0 8 8", "200 0 0 2 2"});
  Font font("High", nullptr);
  KIV::uint32 index = 99;
  const Font::Glyph* g = font.FindGlyph(50, &index);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(g->code, 150) << "the first line of the file";
  EXPECT_EQ(font.GetLineHeight(), 4u) << "no space: the lookup of 32 gives the first glyph too";
}

TEST_F(UiFontTest, MetLinesNeedCarriageReturns) {
  WriteMetFont("Lf", {"65 0 0 12 20"}, "\n");
  Font font("Lf", nullptr);
  EXPECT_TRUE(font.IsLoaded());
  EXPECT_EQ(font.GetGlyphCount(), 0);
  // A font of this kind has no built-in fallback square. With no glyphs at all the lookup gives
  // null even though the font counts as loaded, so callers have to check.
  EXPECT_EQ(font.FindGlyph(65), nullptr);
  EXPECT_EQ(font.GetSpacing().x, 0.0f) << "no .spc file";
}

TEST_F(UiFontTest, ManagerSharesFontsAndFallsBack) {
  WriteMetFont("Default_Font", {"32 0 0 8 16", "65 0 0 12 20"});
  WriteMetFont("Named", {"65 0 0 12 20"});
  Font* named = manager->GetFont("Named");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(manager->GetFont("Named"), named);
  // Two GetFont calls need two releases. False means the font is still held or was not found; true
  // comes with the release that drops it.
  EXPECT_FALSE(manager->ReleaseFont(CObjectId("Named")));
  EXPECT_EQ(manager->FindFont(CObjectId("Named")), named);
  EXPECT_TRUE(manager->ReleaseFont(CObjectId("Named")));
  EXPECT_EQ(manager->FindFont(CObjectId("Named")), nullptr);
  EXPECT_FALSE(manager->ReleaseFont(CObjectId("Named")));

  Font* fallback = manager->GetFont("Unknown");
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->GetId(), CObjectId("Default Font"));
  EXPECT_EQ(manager->GetReferenceCount(CObjectId("Default Font")), 1);
  // A caller that was given the default font must release it by the font's own id, as releasing
  // the requested name leaves the count untouched.
  EXPECT_FALSE(manager->ReleaseFont(CObjectId("Unknown"))) << "counted under the default font";

  manager->Clear();
  manager->SetEngineAndDefaultFont(nullptr, "Missing Default", false);
  // With no usable default either, GetFont returns null, even when the default is asked for by
  // name.
  EXPECT_EQ(manager->GetFont("Unknown"), nullptr);
  EXPECT_EQ(manager->GetFont("Missing Default"), nullptr);
}

TEST_F(UiFontTest, ReleasingByTheFontsOwnIdForgetsTheFont) {
  WriteMetFont("Named", {"65 0 0 12 20"});
  Font* named = manager->GetFont("Named");
  ASSERT_NE(named, nullptr);
  // GetId is read while the font is still held; the pointer is not used after the release.
  EXPECT_TRUE(manager->ReleaseFont(named->GetId()));
  EXPECT_EQ(manager->GetFontCount(), 0);
  EXPECT_EQ(manager->FindFont(CObjectId("Named")), nullptr);
}

TEST_F(UiFontTest, OnlyTheDefaultFontIsFlipped) {
  WriteMetFont("Default_Font", {"65 0 0 12 20"});
  WriteMetFont("Named", {"65 0 0 12 20"});
  // The flag is set before either font is loaded, since the manager loads them on their first
  // GetFont.
  manager->SetEngineAndDefaultFont(nullptr, "Default Font", true);
  const Font::Glyph* flipped = manager->GetFont("Default Font")->FindGlyph(65);
  const Font::Glyph* plain = manager->GetFont("Named")->FindGlyph(65);
  // Flipping exchanges top and bottom: corner 0 gets 20 / 64 and corner 1 gets 0, while the plain
  // font has 0 at corner 0.
  EXPECT_EQ(flipped->GetUV(0).y, 20.0f / 64.0f);
  EXPECT_EQ(flipped->GetUV(1).y, 0.0f);
  EXPECT_EQ(plain->GetUV(0).y, 0.0f);
}

TEST_F(UiFontTest, SampleDefaultFontHasLatin1GlyphsAndKerning) {
  ASSERT_TRUE(CopySample("Menu/Font/FlinxDefaultFont.fnt"));
  ASSERT_TRUE(CopySample("Menu/Font/FlinxDefaultFont_0.dds"));
  manager->SetEngineAndDefaultFont(nullptr, "FlinxDefaultFont", false);
  Font* font = manager->GetFont("No Such Font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetId(), CObjectId("FlinxDefaultFont"));
  EXPECT_FALSE(font->IsMetFont());
  EXPECT_EQ(font->GetPageCount(), 1);
  EXPECT_EQ(font->GetLineHeight(), 20u);
  // Codes 32 to 126 make 95 and 160 to 255 make 96; the fallback adds one.
  EXPECT_EQ(font->GetGlyphCount(), 95 + 96 + 1) << "printable Latin-1 and the fallback";
  // The list includes both ends of each range, where a wrong limit would show first.
  for (KIV::uint32 code : {32u, 65u, 126u, 160u, 233u, 255u}) {
    const Font::Glyph* glyph = font->FindGlyph(code);
    ASSERT_NE(glyph, nullptr) << code;
    EXPECT_EQ(glyph->code, code);
    EXPECT_NE(glyph->GetTexture(), nullptr) << code;
  }
  // 127 lies between the two ranges, so this is the fallback, recognisable by its missing texture.
  EXPECT_EQ(font->FindGlyph(127)->GetTexture(), nullptr) << "DEL has no glyph";
  EXPECT_EQ(font->GetKerning('A', 'V'), -2.0f);
  EXPECT_EQ(font->GetKerning('V', 'A'), -2.0f);
}
