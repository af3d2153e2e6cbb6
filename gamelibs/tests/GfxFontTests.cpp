// Bitmap fonts: ".fnt" descriptions with their pages, and the legacy texture, ".MET" and ".SPC" trio.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelibs/resources/EngineArchive.h"
#include "gamelibs/textures/GfxFont.h"
#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Builds fonts from small files written into the test folder and checks their glyph tables,
// spacing and fallbacks. A font reads its files in its constructor, so each test writes them
// before creating it. An XML description gives a font with pages; without one the font is a legacy
// one, with a single texture and its metrics. Texture coordinates are pixel positions divided by
// the texture size, which is why each test picks its own DDS dimensions. A lookup that finds no
// glyph falls back to the lowest code, or to null in an empty table.
class GfxFontTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  // Only the size is chosen, as the tests look at names and coordinates, never at pixels. The
  // KIV:: prefix below is needed because this method hides the library function of the same name.
  static void WriteDds(const std::string& name, KIV::uint32 width, KIV::uint32 height) {
    KIV::DdsInfo info;
    info.width = width;
    info.height = height;
    std::vector<KIV::uint8> bytes;
    KIV::WriteDds(info, bytes, 0);
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
};

// Page 0 names a file that is never written, and page 1 asks for a .png that exists only as .dds.
// Character 66 points at page 7, beyond the list, and character 67 lacks most of its attributes.
constexpr const char* kFnt =
    "<font><info spacing=\"2,3\"/>"
    "<pages><page id=\"0\" file=\"Missing.png\"/><page id=\"1\" file=\"Big_Font_0.png\"/></pages>"
    "<chars count=\"4\">"
    "<char id=\"0\" x=\"0\" y=\"0\" width=\"4\" height=\"8\" xoffset=\"0\" yoffset=\"0\" xadvance=\"5\" page=\"0\"/>"
    "<char id=\"65\" x=\"64\" y=\"32\" width=\"16\" height=\"32\" xoffset=\"1\" yoffset=\"2\" xadvance=\"18\" page=\"0\"/>"
    "<char id=\"66\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" xoffset=\"0\" yoffset=\"0\" xadvance=\"8\" page=\"7\"/>"
    "<char id=\"67\" x=\"0\" y=\"0\" width=\"8\"/>"
    "</chars>"
    "<kernings><kerning first=\"65\" second=\"66\" amount=\"-2\"/></kernings></font>";

TEST_F(GfxFontTest, FntFontReadsPagesGlyphsAndKernings) {
  WriteDds("Fonts/Big_Font_0.dds", 256, 128);
  Write("Fonts/Big_Font.fnt", kFnt);
  CGfxFont font(nullptr, "Fonts/", "Big Font");  // the space reads as an underscore
  EXPECT_FALSE(font.IsLegacy());
  EXPECT_STREQ(font.GetName(), "Big_Font");
  ASSERT_EQ(font.GetPageCount(), 1);  // the missing page is not listed: page 0 is the second file
  EXPECT_EQ(font.GetMainTexture(), font.GetPage(0));
  EXPECT_FLOAT_EQ(font.GetHorizontalSpacing(), 2.0f);
  EXPECT_FLOAT_EQ(font.GetVerticalSpacing(), 3.0f);
  EXPECT_EQ(font.GetLowestCode(), 0u);
  // 66 and not 67, because the incomplete character never enters the table.
  EXPECT_EQ(font.GetHighestCode(), 66u);

  const CGfxFont::Glyph* a = font.FindGlyph(65);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->code, 65);
  // What the advance adds to the glyph's width: 18 - 16 = 2.
  EXPECT_FLOAT_EQ(a->advanceExtra, 2.0f);
  EXPECT_FLOAT_EQ(a->corners[3][0], 16.0f);
  EXPECT_FLOAT_EQ(a->corners[3][1], 32.0f);
  EXPECT_FLOAT_EQ(a->xOffset, 1.0f);
  EXPECT_FLOAT_EQ(a->yOffset, 2.0f);
  EXPECT_FLOAT_EQ(a->texCoords[0][0], 64.0f / 256.0f);
  // Corner 3 is the far one, so its vertical coordinate is y + height = 32 + 32 = 64 on a page 128
  // high.
  EXPECT_FLOAT_EQ(a->texCoords[3][1], 64.0f / 128.0f);
  EXPECT_EQ(a->page, font.GetPage(0));
  // A page number outside the loaded pages gives no page texture.
  ASSERT_NE(font.FindGlyph(66), nullptr);
  EXPECT_EQ(font.FindGlyph(66)->page, nullptr);
  // A character without all its attributes is no glyph; unknown codes fall back to code 0.
  KIV::uint32 index = 99;
  // The index starts at 99, so the 0 checked next must have been written by this call.
  EXPECT_EQ(font.FindGlyph(67, &index), font.FindGlyph(0));
  EXPECT_EQ(index, 0u);
  EXPECT_FLOAT_EQ(font.GetKerning(65, 66), -2.0f);
  // Kerning belongs to an ordered pair; the reverse pair has none of its own.
  EXPECT_FLOAT_EQ(font.GetKerning(66, 65), 0.0f);
}

TEST_F(GfxFontTest, FntSpacingNeedsExactlyTwoParts) {
  WriteDds("Small_0.dds", 64, 64);
  Write("Small.fnt", "<font><info spacing=\"1,2,3\"/><pages><page file=\"Small_0.png\"/></pages></font>");
  CGfxFont font(nullptr, "", "Small");
  EXPECT_FALSE(font.IsLegacy());
  EXPECT_FLOAT_EQ(font.GetHorizontalSpacing(), 0.0f);
  EXPECT_FLOAT_EQ(font.GetVerticalSpacing(), 0.0f);
  // With no characters at all there is no lowest glyph to fall back to either.
  EXPECT_EQ(font.FindGlyph(65), nullptr);
}

TEST_F(GfxFontTest, FntWithoutLoadedPageGivesGlyphsNoCoordinates) {
  Write("Blind.fnt",
        "<font><pages><page file=\"Gone.png\"/></pages><chars>"
        "<char id=\"65\" x=\"8\" y=\"8\" width=\"8\" height=\"8\" xoffset=\"0\" yoffset=\"0\" xadvance=\"8\" page=\"0\"/>"
        "</chars></font>");
  CGfxFont font(nullptr, "", "Blind");
  const CGfxFont::Glyph* glyph = font.FindGlyph(65);
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->page, nullptr);
  // Without a page there is no size to divide by, so the coordinates stay 0 while the pixel width
  // is kept.
  EXPECT_FLOAT_EQ(glyph->texCoords[3][0], 0.0f);
  EXPECT_FLOAT_EQ(glyph->width, 8.0f);
}

TEST_F(GfxFontTest, LegacyFontReadsMetricsAndSpacing) {
  WriteDds("Numbers.dds", 128, 64);
  // Lines end with carriage returns; a negative number, a missing number, a code past 16 bits and
  // an overlong line are not glyphs.
  Write("Numbers.MET", "48 0 0 16 32 #\r\n-1 0 0 1 1 #\r50 16 0 32 32 #\r49 1 2\r70000 0 0 1 1 #\r" +
                           std::string(300, '7') + "\r51 32 0 40 16 #\r");
  // The number is taken from the second line and sets the horizontal spacing only.
  Write("Numbers.SPC", "spacing\n0.25\n");
  CGfxFont font(nullptr, "", "Numbers");
  EXPECT_TRUE(font.IsLegacy());
  ASSERT_NE(font.GetMainTexture(), nullptr);
  // Codes 48, 50 and 51 survive. Their four numbers are left, top, right and bottom, so '2' spans
  // 16 to 32 and is 16 wide.
  EXPECT_EQ(font.GetGlyphCount(), 3);
  EXPECT_EQ(font.GetLowestCode(), 48u);
  EXPECT_EQ(font.GetHighestCode(), 51u);
  EXPECT_FLOAT_EQ(font.GetHorizontalSpacing(), 0.25f);
  EXPECT_FLOAT_EQ(font.GetVerticalSpacing(), 0.0f);

  KIV::uint32 index = 0;
  const CGfxFont::Glyph* two = font.FindGlyph('2', &index);
  ASSERT_NE(two, nullptr);
  // The index counts the glyphs present, not the distance from the lowest code, which would be 2.
  EXPECT_EQ(index, 1u);
  EXPECT_FLOAT_EQ(two->texCoords[0][0], 16.0f / 128.0f);
  EXPECT_FLOAT_EQ(two->texCoords[3][1], 32.0f / 64.0f);
  EXPECT_FLOAT_EQ(two->width, 16.0f);
  EXPECT_EQ(two->page, font.GetMainTexture());
  EXPECT_EQ(font.FindGlyph('3')->height, 16.0f);
  // Codes outside the table, and the hole at '1', give the glyph of the lowest code.
  for (KIV::uint32 code : {0u, 49u, 52u, 0x20000u}) {
    EXPECT_EQ(font.GetGlyphIndex(code), 0u) << code;
    EXPECT_EQ(font.FindGlyph(code), font.FindGlyph('0')) << code;
  }
}

// Lines are cut at carriage returns, so a file holding only line feeds yields no usable line.
TEST_F(GfxFontTest, LegacyMetricsWithLineFeedsOnlyGiveNoGlyphs) {
  WriteDds("Plain.dds", 64, 64);
  Write("Plain.MET", "48 0 0 16 32 #\n49 16 0 32 32 #\n");
  CGfxFont font(nullptr, "", "Plain");
  EXPECT_EQ(font.GetGlyphCount(), 0);
  // Index 0 is also the answer for an empty table, so only the null from FindGlyph tells that
  // there is no glyph.
  EXPECT_EQ(font.GetGlyphIndex('0'), 0u);
  EXPECT_EQ(font.FindGlyph('0'), nullptr);
}

TEST_F(GfxFontTest, NoFilesGiveAnEmptyLegacyFont) {
  Write("Nothing.MET", "48 0 0 16 32 #\r");  // not read without a texture
  CGfxFont font(nullptr, "", "Nothing");
  EXPECT_TRUE(font.IsLegacy());
  EXPECT_EQ(font.GetMainTexture(), nullptr);
  EXPECT_EQ(font.GetGlyphCount(), 0);
  EXPECT_EQ(font.FindGlyph('0'), nullptr);
}

TEST_F(GfxFontTest, LegacyFontTakesItsTextureFromTheEngineArchive) {
  KIV::ArchiveContent content;
  content.textures.push_back({"Other", 16, 16, 1, 0});
  // The wanted texture comes second, so taking simply the first one in the archive would fail the
  // name check below.
  content.textures.push_back({"Archived", 64, 32, 1, 0});
  std::vector<KIV::uint8> bytes;
  ASSERT_TRUE(KIV::WriteArchive(content, bytes));
  Write("Archived.BIN", std::string(bytes.begin(), bytes.end()));
  Write("Archived.MET", "65 0 0 32 16 #\r");
  struct Seen {
    std::vector<int> phases;
  } seen;
  // The lambda captures nothing, as a plain function pointer requires; its state arrives through
  // the last argument.
  SetArchiveLoadNotification([](const char*, int phase, void* value) { static_cast<Seen*>(value)->phases.push_back(phase); },
                             &seen);
  CGfxFont font(nullptr, "", "Archived");
  // Removed before the first assertion that can leave the test, because a later archive load would
  // otherwise write to the destroyed local `seen`.
  SetArchiveLoadNotification(nullptr, nullptr);
  ASSERT_NE(font.GetMainTexture(), nullptr);
  EXPECT_STREQ(font.GetMainTexture()->GetName(), "Archived");
  EXPECT_EQ(seen.phases, (std::vector<int>{0, 1}));
  const CGfxFont::Glyph* glyph = font.FindGlyph('A');
  ASSERT_NE(glyph, nullptr);
  // The glyph covers 32 of 64 pixels across and 16 of 32 down, so both ratios are 0.5.
  EXPECT_FLOAT_EQ(glyph->texCoords[3][0], 0.5f);
  EXPECT_FLOAT_EQ(glyph->texCoords[3][1], 0.5f);
}

}  // namespace
