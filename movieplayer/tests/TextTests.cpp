// Texts of the movies: the layout (line breaks, alignment, shrink to fit, markers), the drawable text
// kinds, static texts and their reader, and edit texts over movies compiled from descriptions with a
// small font of 10-unit glyphs written into the test folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "genericlib/math/HalfFloat.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/display/ColorTransform.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/texts/ZL_ZEditText.h"
#include "movieplayer/texts/ZL_ZGfxText.h"
#include "movieplayer/texts/ZL_ZText.h"
#include "movieplayer/texts/ZL_ZTextLayout.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"
#include "kiv/render/VertexBuffer.h"
#include "ui/render/VertexManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using movietest::DrawTest;

// A marker is a colour name between two of these. The name gives no letters, and the text after it
// takes that colour until the next marker.
constexpr char16_t M = 247;  // the colour marker
constexpr float kL = 20.0f;  // the fonts' line height

// A font whose letters and digits are 10 units wide (advance 10), its space 5, its marker 4; height 20.
// The second one has neither a space nor a marker glyph.
std::string FontXml(bool withSpaceAndMarker) {
  std::string chars;
  // Width and advance are the same number, so a position is the sum of the widths before it: in
  // "AB C" the C stands at 10 + 10 + 5 = 25. The positions expected throughout the tests rest on
  // this.
  const auto add = [&](int id, int width) {
    chars += "<char id=\"" + std::to_string(id) + "\" x=\"0\" y=\"0\" width=\"" + std::to_string(width) +
             "\" height=\"20\" xoffset=\"0\" yoffset=\"0\" xadvance=\"" + std::to_string(width) + "\" page=\"0\"/>";
  };
  if (withSpaceAndMarker) {
    add(32, 5);
    add(247, 4);
  }
  for (int c = '0'; c <= '9'; ++c) add(c, 10);
  // The colon is in the font so that a test can use a character which has a glyph but was not
  // prepared for a dynamic text.
  add(':', 10);
  for (int c = 'A'; c <= 'Z'; ++c) add(c, 10);
  for (int c = 'a'; c <= 'z'; ++c) add(c, 10);
  const std::string name = withSpaceAndMarker ? "Mono" : "Bare";
  return "<font><info face=\"" + name + "\" spacing=\"0,0\"/><common lineHeight=\"20\" pages=\"1\"/>"
         "<pages><page id=\"0\" file=\"" + name + "_0.png\"/></pages><chars>" + chars + "</chars></font>";
}

// The edit text is character 1 of the movie and holds font, colours and alignment; the label is
// its placement and holds the text entry and the drawable text. Most edit text tests go the same
// way: open a movie, give the label an entry, call PostFramePlacedObjects to build the drawable
// text, then draw between BeginFrame and EndFrame. The commands are read before EndFrame.
class TextTest : public DrawTest {
 public:
  void SetUp() override {
    DrawTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    for (const char* name : {"Mono", "Bare"}) {
      KIV::DdsInfo info;
      info.width = 256;
      info.height = 64;
      std::vector<KIV::uint8> bytes;
      KIV::WriteDds(info, bytes, 0);
      Write(std::string("Menu/Font/") + name + "_0.dds", std::string(bytes.begin(), bytes.end()));
      Write(std::string("Menu/Font/") + name + ".fnt", FontXml(std::string(name) == "Mono"));
    }
    m_fonts = UI::FontManager::GetInstance();
    // The font manager is one object for the whole process, so it is emptied first; otherwise a
    // font of the same name from an earlier test could be found instead of the one just written.
    m_fonts->Clear();
    m_fonts->SetEngineAndDefaultFont(nullptr, "", false);
    m_mono = m_fonts->GetFont("Mono");
    m_bare = m_fonts->GetFont("Bare");
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use both
    // fonts without looking at them again.
    ASSERT_NE(m_mono, nullptr);
    ASSERT_NE(m_bare, nullptr);
  }
  void TearDown() override {
    DrawTest::TearDown();
    // The fonts go after the base fixture's part, the reverse of the order in SetUp.
    m_fonts->Clear();
  }

  struct Laid {
    bool fits = false;
    std::vector<ZTextGlyph> glyphs;
    ZRect bounds;
    float scale = 0.0f;
  };
  // A hint of 1 keeps the text at its own size even when it overflows; a hint of 0 allows it to
  // shrink to the box. Note the order of the alignments: vertical comes before horizontal. Without
  // a font the text is set in Mono.
  Laid Layout(const std::u16string& text, const ZRect& box, KIV::int32 v = CZL_ZPlayerCfg::kTop,
              KIV::int32 h = CZL_ZPlayerCfg::kLeft, float hint = 1.0f, const UI::Font* font = nullptr) {
    Laid out;
    // The buffer has one place more than the text has characters. That is enough, since a
    // character gives at most one glyph and a whole marker gives one: A, a marked Red and B are
    // seven characters but three glyphs. Afterwards the buffer is cut to the count reported.
    out.glyphs.resize(text.size() + 1);
    KIV::uint32 count = 0;
    out.fits = LayoutText(text.c_str(), box, font != nullptr ? font : m_mono, v, h, &out.bounds, out.glyphs.data(),
                          &count, hint, &out.scale);
    out.glyphs.resize(count);
    return out;
  }
  static std::u16string Codes(const Laid& laid) {
    std::u16string codes;
    for (const ZTextGlyph& g : laid.glyphs) codes += static_cast<char16_t>(g.glyph.code);
    return codes;
  }

  // A movie with the edit text "lbl" (character 1) placed at depth 1, its first frame played.
  CZL_ZFlashFile* OpenLabel(const std::string& options, const char* name = "lbl") {
    // The options go on the edittext line itself, between the font size and the line end, so they
    // may hold any of that tag's settings. The box is 200 by 40, which is two lines of Mono.
    CZL_ZFlashFile* file = Open("movie 0 0 1280 720 fps 30\nedittext 1 0 0 200 40 font \"Mono\" 20 " + options +
                                "\nplace 1 1 name \"" + name + "\"\nshow\n");
    // A movie that does not open and one whose first frame fails both come back as nullptr, so the
    // tests need one check.
    if (file == nullptr || !file->Update(0.0f)) return nullptr;
    return file;
  }
  // The colour table names "Red", which the tests' markers refer to.
  void AddRedToTheColourTable() {
    // The arguments are red, green, blue, alpha, while the packed value has alpha in its top byte:
    // this red reads back as 0xFFFF0000.
    m_player->GetColorTable().Set(CObjectId("Red"), CZL_ZColorTable::MakeColor(255, 0, 0, 255));
  }
  // This is the shared definition, not the placed label. Changes made through it, such as a colour
  // or a font, apply to the character that the label shows.
  static CZL_ZEditText* EditTextOf(CZL_ZFlashFile* file) {
    return CZL_ZCharacter::AsEditText(file->GetCharacterManager()->GetCharacter(1));
  }

  // "Duo": letters A, B on page 0, digits 1, 2 on page 1, all 10 units wide; the colour marker (4 wide)
  // on page 0.
  void WriteDuoFont() {
    std::string chars = "<char id=\"247\" x=\"0\" y=\"0\" width=\"4\" height=\"20\" xoffset=\"0\" yoffset=\"0\" "
                        "xadvance=\"4\" page=\"0\"/>";
    for (const char* c = "AB12"; *c != 0; ++c) {
      // std::to_string takes the character as an int, so A is written as 65. In ASCII the digits
      // lie below the letters, which makes the comparison with '9' enough to pick the page: 50 for
      // '2' goes to page 1, 65 for 'A' to page 0.
      chars += "<char id=\"" + std::to_string(*c) + "\" x=\"0\" y=\"0\" width=\"10\" height=\"20\" xoffset=\"0\" " +
               "yoffset=\"0\" xadvance=\"10\" page=\"" + (*c <= '9' ? "1" : "0") + "\"/>";
    }
    KIV::DdsInfo info;
    info.width = 64;
    info.height = 64;
    std::vector<KIV::uint8> bytes;
    KIV::WriteDds(info, bytes, 0);
    // The two pages hold the same bytes, but as separate files they become separate textures, and
    // it is the texture that divides glyphs into batches.
    for (const char* page : {"Menu/Font/Duo_0.dds", "Menu/Font/Duo_1.dds"}) {
      Write(page, std::string(bytes.begin(), bytes.end()));
    }
    Write("Menu/Font/Duo.fnt",
          "<font><info face=\"Duo\" spacing=\"0,0\"/><common lineHeight=\"20\" pages=\"2\"/><pages>"
          "<page id=\"0\" file=\"Duo_0.png\"/><page id=\"1\" file=\"Duo_1.png\"/></pages><chars>" + chars +
              "</chars></font>");
  }

  // Each glyph quad of the list's commands, in order: its left edge and its colour (alpha, red, green,
  // blue).
  struct Seen {
    float left;
    KIV::uint32 colour;
  };
  std::vector<Seen> DrawnGlyphs() {
    std::vector<Seen> seen;
    for (int c = 0; c < List().GetCommandCount(); ++c) {
      const UI::DrawCommand& command = List().GetCommand(c);
      // firstVertex counts vertices, not bytes, so it is multiplied by the vertex size to find
      // where this command's glyphs begin in the buffer.
      const KIV::uint8* data = command.vertexBuffer->GetData() + command.firstVertex * UI::VertexManager::kVertexSize;
      // A glyph is two triangles, six vertices in a list, so a command of 12 vertices gives two
      // entries.
      for (KIV::uint32 g = 0; g < command.vertexCount / 6; ++g) {
        Seen glyph{1.0e9f, 0};
        // Taking the smallest x of the six gives the left edge whatever order the corners are
        // written in. The position starts at byte 0 of a vertex and the packed colour at byte 16;
        // both are copied out with memcpy, as the byte buffer promises no alignment for them.
        for (KIV::uint32 v = 6 * g; v < 6 * g + 6; ++v) {
          float x;
          std::memcpy(&x, data + v * UI::VertexManager::kVertexSize, sizeof x);
          glyph.left = std::min(glyph.left, x);
          std::memcpy(&glyph.colour, data + v * UI::VertexManager::kVertexSize + 16, sizeof glyph.colour);
        }
        seen.push_back(glyph);
      }
    }
    return seen;
  }

  UI::FontManager* m_fonts = nullptr;
  // Borrowed from the font manager. The test that releases Bare sets m_bare to nullptr, since the
  // pointer is dead from then on.
  UI::Font* m_mono = nullptr;
  UI::Font* m_bare = nullptr;
};

// --- layout

TEST_F(TextTest, ABoxLowerThanTwoLinesIgnoresLineFeedsAndNeverWraps) {
  // A height of 30 holds one whole line of 20. With no second line to go to, the line feed is
  // dropped and the text runs on: 4 letters, a space of 5 and 6 letters make 105.
  const Laid laid = Layout(u"AB\nCD EFGHIJ", ZRect{0, 0, 50, 30});
  ASSERT_EQ(Codes(laid), u"ABCD EFGHIJ");
  for (const ZTextGlyph& g : laid.glyphs) EXPECT_EQ(g.line, 0);
  EXPECT_FLOAT_EQ(laid.glyphs[2].x, 20.0f);  // the line feed took no room
  EXPECT_FLOAT_EQ(laid.bounds.y1 - laid.bounds.y0, kL);
  EXPECT_FALSE(laid.fits);  // 105 units in a 50-unit box, kept at its size by the hint
}

TEST_F(TextTest, LineFeedsBreakLinesInATallBox) {
  const Laid laid = Layout(u"AB\r\n\nCD", ZRect{0, 0, 100, 100});
  ASSERT_EQ(Codes(laid), u"ABCD");
  EXPECT_EQ(laid.glyphs[2].line, 2);
  EXPECT_FLOAT_EQ(laid.glyphs[2].y, 2 * kL);
  EXPECT_FLOAT_EQ(laid.glyphs[2].x, 0.0f);
  EXPECT_FLOAT_EQ(laid.bounds.y1, 3 * kL);
}

TEST_F(TextTest, ShrinkToFitWidensTheBoxThenScalesXOnly) {
  // 30 letters in a two-line box 100 wide: 100 and 125 leave the second line too long, 156.25 holds
  // 15 letters a line.
  const Laid laid = Layout(std::u16string(30, u'A'), ZRect{0, 0, 100, 40}, CZL_ZPlayerCfg::kTop,
                           CZL_ZPlayerCfg::kLeft, 0.0f);
  ASSERT_EQ(laid.glyphs.size(), 30u);
  EXPECT_EQ(laid.glyphs[14].line, 0);
  EXPECT_EQ(laid.glyphs[15].line, 1);
  // The longest line is 15 letters or 150 units, and the box that counts is the original 100, not
  // the widened 156.25 that was used for breaking.
  EXPECT_FLOAT_EQ(laid.scale, 100.0f / 150.0f);
  // Position, size and quad corners shrink together to 6.67 units. Heights and line steps stay at
  // 20, as the two checks after these show.
  EXPECT_FLOAT_EQ(laid.glyphs[1].x, 10.0f * 100.0f / 150.0f);
  EXPECT_FLOAT_EQ(laid.glyphs[1].glyph.size.x, 10.0f * 100.0f / 150.0f);
  EXPECT_FLOAT_EQ(laid.glyphs[1].glyph.positions[3].x, 10.0f * 100.0f / 150.0f);
  EXPECT_FLOAT_EQ(laid.glyphs[1].glyph.size.y, 20.0f);
  EXPECT_FLOAT_EQ(laid.glyphs[15].y, kL);
  EXPECT_FLOAT_EQ(laid.bounds.x1 - laid.bounds.x0, 100.0f);
}

TEST_F(TextTest, ShrinkToFitWidensAtMostFiveTimes) {
  // After five widenings the box is 305 wide: 30 letters on the first line, the rest on the last.
  const Laid laid = Layout(std::u16string(200, u'A'), ZRect{0, 0, 100, 40}, CZL_ZPlayerCfg::kTop,
                           CZL_ZPlayerCfg::kLeft, 0.0f);
  ASSERT_EQ(laid.glyphs.size(), 200u);
  EXPECT_EQ(laid.glyphs[29].line, 0);
  EXPECT_EQ(laid.glyphs[30].line, 1);
  EXPECT_FALSE(laid.fits);
  // The first line keeps 30 letters and the last takes the other 170, which is 1700 units. The
  // scale brings that longest line down to 100, even though the text did not fit the widest box
  // tried.
  EXPECT_FLOAT_EQ(laid.scale, 100.0f / 1700.0f);
}

TEST_F(TextTest, AOneLineBoxShrinksWithoutRewrapping) {
  // The line is 40 + 5 + 40 = 85 units wide, so the scale is 50 / 85. With one line there is
  // nothing to rewrap. The text is reported as not fitting although the scaled line is just as
  // wide as the box.
  const Laid laid = Layout(u"AAAA AAAA", ZRect{0, 0, 50, 20}, CZL_ZPlayerCfg::kTop, CZL_ZPlayerCfg::kLeft, 0.0f);
  EXPECT_FALSE(laid.fits);
  EXPECT_FLOAT_EQ(laid.scale, 50.0f / 85.0f);
  for (const ZTextGlyph& g : laid.glyphs) EXPECT_EQ(g.line, 0);
}

TEST_F(TextTest, AScaleHintOfOneKeepsTheSizeAndOverflowsOnBothSidesWhenCentred) {
  const Laid laid = Layout(std::u16string(15, u'A'), ZRect{0, 0, 100, 20}, CZL_ZPlayerCfg::kCentered,
                           CZL_ZPlayerCfg::kCentered, 1.0f);
  EXPECT_FALSE(laid.fits);
  EXPECT_FLOAT_EQ(laid.scale, 1.0f);
  // Fifteen letters are 150 units in a box of 100. The 50 left over are split evenly, so the line
  // runs from -25 to 125.
  EXPECT_FLOAT_EQ(laid.bounds.x0, -25.0f);
  EXPECT_FLOAT_EQ(laid.bounds.x1, 125.0f);
  EXPECT_FLOAT_EQ(laid.glyphs[0].x, -25.0f);
  EXPECT_FLOAT_EQ(laid.glyphs[0].glyph.size.x, 10.0f);
}

TEST_F(TextTest, MarkersEmitOneGlyphAndAnUnclosedMarkerLaysOutItsName) {
  const Laid closed = Layout(std::u16string(u"A") + M + u"Red" + M + u"B", ZRect{0, 0, 200, 20});
  ASSERT_EQ(Codes(closed), std::u16string(u"A") + M + u"B");
  // The marker keeps a place among the glyphs, flagged as such, so that colours can change at that
  // point. Its glyph in Mono is 4 units wide, yet B follows A directly at 10.
  EXPECT_EQ(closed.glyphs[1].glyph.inlineMarker, 1);
  EXPECT_FLOAT_EQ(closed.glyphs[2].x, 10.0f);  // the marker takes no room

  // Without a closing mark there is no marker: the mark itself is dropped and the letters after it
  // are ordinary text.
  const Laid open = Layout(std::u16string(u"A") + M + u"Red", ZRect{0, 0, 200, 20});
  EXPECT_EQ(Codes(open), u"ARed");
  EXPECT_FLOAT_EQ(open.glyphs[1].x, 10.0f);
}

TEST_F(TextTest, TrailingSpacesTakeNoWidthAndALongWordIsCut) {
  // "AAAA" fills 40 of 50: the three spaces would pass the end and take nothing, "BBBB" goes down.
  const Laid spaces = Layout(u"AAAA   BBBB", ZRect{0, 0, 50, 100});
  EXPECT_FLOAT_EQ(spaces.bounds.x1 - spaces.bounds.x0, 40.0f);
  EXPECT_EQ(spaces.glyphs.back().line, 1);
  // The last B is the fourth letter of its line, at 3 x 10 = 30, so none of the spaces was carried
  // down with the word.
  EXPECT_FLOAT_EQ(spaces.glyphs.back().x, 30.0f);

  // A word of 120 units cannot fit a line of 100 anywhere, so it is cut after ten letters. The
  // remaining two go on the next line, and the box has room for five.
  const Laid word = Layout(std::u16string(12, u'W'), ZRect{0, 0, 100, 100});
  ASSERT_EQ(word.glyphs.size(), 12u);
  EXPECT_EQ(word.glyphs[9].line, 0);
  EXPECT_EQ(word.glyphs[10].line, 1);
  EXPECT_FLOAT_EQ(word.glyphs[10].x, 0.0f);
  EXPECT_TRUE(word.fits);
}

TEST_F(TextTest, AWordThatDoesNotFitTheRestOfTheLineMovesDownWhole) {
  // After "AAA " 35 units are used and the word needs 70, which passes 80. By itself it does fit a
  // line, so it moves down uncut. Glyph 3 is the space, which makes glyph 4 the first B.
  const Laid laid = Layout(u"AAA BBBBBBB", ZRect{0, 0, 80, 100});
  ASSERT_EQ(Codes(laid), u"AAA BBBBBBB");
  EXPECT_EQ(laid.glyphs[4].line, 1);
  EXPECT_FLOAT_EQ(laid.glyphs[4].x, 0.0f);
}

TEST_F(TextTest, AlignmentPlacesEachLineInTheBlock) {
  struct Case {
    KIV::int32 h, v;
    float firstX, secondLineX, y0;
  };
  // "AAAA BB" in a box 60 x 100 at (10, 10): lines of 45 (the space fits) and 20, 40 high.
  for (const Case& c : {Case{CZL_ZPlayerCfg::kLeft, CZL_ZPlayerCfg::kTop, 10, 10, 10},
                        Case{CZL_ZPlayerCfg::kRight, CZL_ZPlayerCfg::kBottom, 25, 50, 70},
                        Case{CZL_ZPlayerCfg::kCentered, CZL_ZPlayerCfg::kCentered, 17.5f, 30, 40}}) {
    SCOPED_TRACE(c.h);
    // The cases give horizontal before vertical and Layout takes them the other way round. Right
    // and bottom: 70 - 45 = 25, 70 - 20 = 50 and 110 - 40 = 70. Centred: 10 + 15 / 2 = 17.5, 10 +
    // 40 / 2 = 30 and 10 + 60 / 2 = 40. Each line is aligned by its own width, while the height is
    // that of both lines together.
    const Laid laid = Layout(u"AAAA BB", ZRect{10, 10, 70, 110}, c.v, c.h);
    ASSERT_EQ(laid.glyphs.size(), 7u);
    EXPECT_EQ(laid.glyphs[5].line, 1);
    EXPECT_FLOAT_EQ(laid.glyphs[0].x, c.firstX);
    EXPECT_FLOAT_EQ(laid.glyphs[5].x, c.secondLineX);
    EXPECT_FLOAT_EQ(laid.glyphs[0].y, c.y0);
  }
}

TEST_F(TextTest, AFontWithoutSpaceOrMarkerGlyphsGivesThemNoWidthAndNoGlyph) {
  const Laid laid = Layout(std::u16string(u"A B") + M + u"Red" + M + u"C", ZRect{0, 0, 200, 20},
                           CZL_ZPlayerCfg::kTop, CZL_ZPlayerCfg::kLeft, 1.0f, m_bare);
  // Mono would give a glyph for the space and another for the marker. Here both leave no trace, so
  // glyph indices no longer follow the marks in the text, and A, B and C stand at 0, 10 and 20.
  EXPECT_EQ(Codes(laid), u"ABC");
  EXPECT_FLOAT_EQ(laid.glyphs[1].x, 10.0f);
  EXPECT_FLOAT_EQ(laid.glyphs[2].x, 20.0f);
}

TEST_F(TextTest, ACharacterWiderThanTheBoxEndsOnTheLastLineOfAnyBox) {
  // Every line is too narrow: the letter is pushed down to the last line, however tall the box.
  const Laid low = Layout(u"A", ZRect{0, 0, 5, 60});
  ASSERT_EQ(low.glyphs.size(), 1u);
  EXPECT_EQ(low.glyphs[0].line, 2);
  // A height of 1e9 would mean fifty million lines of 20, so the test asks no exact number: the
  // letter must have left the first line, and the layout must come to an end.
  const Laid huge = Layout(u"A", ZRect{0, 0, 5, 1e9f});
  ASSERT_EQ(huge.glyphs.size(), 1u);
  EXPECT_GT(huge.glyphs[0].line, 0);
}

TEST_F(TextTest, HelpersNormaliseRectanglesAndMapAnchors) {
  // Both pairs are given the wrong way round. Each axis is ordered for itself, so x becomes -5 to
  // 10 and y becomes 3 to 20.
  ZRect r{10, 20, -5, 3};
  NormalizeRect(&r);
  EXPECT_FLOAT_EQ(r.x0, -5);
  EXPECT_FLOAT_EQ(r.x1, 10);
  EXPECT_FLOAT_EQ(r.y0, 3);
  EXPECT_FLOAT_EQ(r.y1, 20);
  EXPECT_EQ(VerticalTextAlignFromAnchor(1), CZL_ZPlayerCfg::kTop);
  EXPECT_EQ(VerticalTextAlignFromAnchor(2), CZL_ZPlayerCfg::kBottom);
  EXPECT_EQ(VerticalTextAlignFromAnchor(0), CZL_ZPlayerCfg::kCentered);
  // An anchor value outside the known ones is treated like 0 and centres the text.
  EXPECT_EQ(VerticalTextAlignFromAnchor(7), CZL_ZPlayerCfg::kCentered);
}

TEST_F(TextTest, DialogModelsMeasureTheirTextAndTellWhetherItFits) {
  TextLib::TextEntry entry;
  entry.SetLiteral(u"AAAA BBBB CCCC");
  CZL_ZDialogModel model;
  model.m_textFont = "Mono";
  model.m_uTextBoxWidth = 100;
  model.m_uTextBoxHeight = 40;
  model.m_uButtonCount = 2;
  const ZRect r = MeasureDialogText(entry, nullptr, m_fonts, model);
  // "AAAA BBBB " takes 40 + 5 + 40 + 5 = 90 of the 100 units, the space after the second word
  // included because it fits. CCCC would reach 130 and goes to the second line, hence the height
  // of 40.
  EXPECT_FLOAT_EQ(r.x1 - r.x0, 90.0f);
  EXPECT_FLOAT_EQ(r.y1 - r.y0, 40.0f);
  struct Case {
    const char* font;
    KIV::uint32 width, height;
    KIV::uint8 hasTextBox;
    KIV::uint32 buttons;
    bool fits;
  };
  // The model allows two buttons, so asking for three fails although the text fits. At 50 by 20
  // there is one line for 130 units. An unknown font fails while there is a text box, but without
  // a text box the font does not matter.
  for (const Case& c : {Case{"Mono", 100, 40, 1, 2, true}, Case{"Mono", 100, 40, 1, 3, false},
                        Case{"Mono", 50, 20, 1, 1, false}, Case{"Nope", 100, 40, 1, 1, false},
                        Case{"Nope", 100, 40, 0, 1, true}}) {
    model.m_textFont = c.font;
    model.m_uTextBoxWidth = c.width;
    model.m_uTextBoxHeight = c.height;
    model.m_bHasTextBox = c.hasTextBox;
    EXPECT_EQ(DialogTextFits(model, entry, nullptr, c.buttons, m_fonts), c.fits)
        << c.font << " " << c.width << "x" << c.height << " " << c.buttons;
  }
  model.m_textFont = "";
  const ZRect none = MeasureDialogText(entry, nullptr, m_fonts, model);
  EXPECT_FLOAT_EQ(none.x1 - none.x0, 0.0f);
  // The one reference left is the fixture's own, taken in SetUp. Each measurement takes a
  // reference and must return it, also when the text does not fit.
  EXPECT_EQ(m_fonts->GetReferenceCount(CObjectId("Mono")), 1) << "the measures give their font back";
}

TEST(TextColours, ApplyColorTransformClampsEachChannel) {
  struct Case {
    ColorTransform cx;
    KIV::uint32 in, out;
  };
  ColorTransform minus;
  // Taking 300 away is more than a channel can hold, so a red of 0xFF falls below zero and must
  // stop at 0 instead of wrapping round.
  minus.addRed = -300;
  ColorTransform plus;
  plus.addBlue = 200;
  // A factor of 256 stands for one. An alpha of 0xFF becomes 255 x 128 / 256 = 127, or 0x7F,
  // rounded down; blue becomes 0x80 + 200 = 328 and stops at 255.
  plus.multAlpha = 128;
  ColorTransform half;
  half.multRed = half.multGreen = half.multBlue = 128;
  // Packed colours: alpha, red, green, blue from the top byte down.
  for (const Case& c : {Case{minus, 0xFFFF8040u, 0xFF008040u}, Case{plus, 0xFF102080u, 0x7F1020FFu},
                        Case{half, 0xFF804020u, 0xFF402010u}, Case{ColorTransform(), 0x12345678u, 0x12345678u}}) {
    EXPECT_EQ(ApplyColorTransform(c.cx, c.in), c.out) << std::hex << c.in;
  }
}

// --- static texts

TEST_F(TextTest, StaticTextIsInsideOnItsEdges) {
  // The bounds are 100 by 50 and moved by (10, 20), so the text covers x from 10 to 110 and y from
  // 20 to 70. The cases below test the corners themselves and points just outside them.
  CZL_ZFlashFile* file = Open(
      "movie 0 0 1280 720 fps 30\ntext 1 0 0 100 50 at 10 20\n  record font \"Mono\" height 20 colour FF0000FF x 3 "
      "text \"KEY\"\nend\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  auto* text = dynamic_cast<CZL_ZText*>(file->GetCharacterManager()->GetCharacter(1));
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->GetRecordCount(), 1u);
  EXPECT_EQ(text->GetRecord(0)->font, m_mono);
  EXPECT_EQ(text->GetRecord(0)->x, 3);
  // The description writes red, green, blue, alpha, and the record keeps alpha in the top byte:
  // FF0000FF becomes 0xFFFF0000.
  EXPECT_EQ(text->GetRecord(0)->colour, 0xFFFF0000u);
  EXPECT_EQ(text->GetRecord(0)->key, CObjectId("KEY"));
  struct Case {
    float x, y;
    bool inside;
  };
  for (const Case& c : {Case{10, 20, true}, Case{110, 70, true}, Case{60, 45, true}, Case{110.5f, 70, false},
                        Case{9.9f, 20, false}, Case{50, 70.1f, false}}) {
    EXPECT_EQ(text->IsPointInside(KIV::GMatrix::IDENTITY, KIV::GVector2{c.x, c.y}), c.inside) << c.x << "," << c.y;
  }
  KIV::GVector3 hit;
  // A ray from the left along y = 40 meets the left side first.
  EXPECT_TRUE(text->Intersection(KIV::GMatrix::IDENTITY, KIV::GVector3{-50, 40, 0}, KIV::GVector3{1, 0, 0}, &hit));
  EXPECT_FLOAT_EQ(hit.x, 10.0f);
  // At y = 90 the ray passes below the text, whose lower edge is at 70.
  EXPECT_FALSE(text->Intersection(KIV::GMatrix::IDENTITY, KIV::GVector3{-50, 90, 0}, KIV::GVector3{1, 0, 0}, &hit));
}

// A DefineText body with count announced records, of which the body holds one (and a zero byte).
std::string TextTagWithCount(int count) {
  std::string bytes = "raw 11 1 0";  // id 1
  for (int v : {0, 0, 100, 50}) {
    // Each bound takes four bytes with the lowest first, so 100 becomes "100 0 0 0". The upper two
    // bytes are fixed at zero, which is enough for the small positive numbers used here.
    bytes += " " + std::to_string(v & 0xFF) + " " + std::to_string((v >> 8) & 0xFF) + " 0 0";
  }
  // The count is two bytes, low byte first: 40000 is written as 64 and 156. Larger counts than
  // 65535 would not fit.
  bytes += " 0 0 0 " + std::to_string(count & 0xFF) + " " + std::to_string(count >> 8);
  // The string is preceded by its length, which counts the closing zero: 4 for the three letters
  // of KEY.
  bytes += " 0 0 4 0 75 69 89 0";  // flags 0, glyph count 0, "KEY"
  bytes += " 0";
  return bytes;
}

TEST_F(TextTest, ATextRecordCountAboveItsBodyIsCutToTheWholeRecords) {
  // One count is a single record too high. The other is far too high and also above 32767, so it
  // would turn negative if it were read as a signed 16-bit number.
  for (int count : {2, 40000}) {
    CZL_ZFlashFile* file = Open("movie 0 0 1280 720 fps 30\n" + TextTagWithCount(count) + "\nshow\n");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Update(0.0f));
    auto* text = dynamic_cast<CZL_ZText*>(file->GetCharacterManager()->GetCharacter(1));
    ASSERT_NE(text, nullptr) << count;
    ASSERT_EQ(text->GetRecordCount(), 1u) << count;
    EXPECT_EQ(text->GetRecord(0)->key, CObjectId("KEY"));
  }
}

TEST_F(TextTest, AnEditTextTagCutShortMakesNoCharacter) {
  // Id 1, the bounds, flags with a font (bit 8), then a font name whose length passes the body.
  std::string tag = "raw 37 1 0";
  // These sixteen zero bytes are the bounds, four numbers of four bytes.
  for (int i = 0; i < 16; ++i) tag += " 0";
  // The bytes 0 and 1 are the flags, low byte first, which sets bit 8. Then 40 is announced as the
  // length of the name while two letters follow, so a reader that trusts the length would run past
  // the body.
  tag += " 0 1 40 0 77 111";
  CZL_ZFlashFile* file = Open("movie 0 0 1280 720 fps 30\n" + tag + "\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  // The broken tag costs its own character and nothing more: the movie still opens and plays its
  // first frame.
  EXPECT_EQ(file->GetCharacterManager()->GetCharacter(1), nullptr);
}

// --- edit texts

TEST_F(TextTest, TheTagGivesFontColourAlignmentAndKey) {
  struct Case {
    const char* align;
    KIV::int32 h;
  };
  // Justified text has no alignment of its own and is set to the left, as the shared value 0
  // shows.
  for (const Case& c : {Case{"left", 0}, Case{"right", 2}, Case{"centre", 1}, Case{"justify", 0}}) {
    CZL_ZFlashFile* file = OpenLabel(std::string("colour 00FF00FF align ") + c.align + " text \"KEY_A\"");
    ASSERT_NE(file, nullptr);
    CZL_ZEditText* text = EditTextOf(file);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetHorizontalAlignment(), c.h) << c.align;
    EXPECT_EQ(text->GetFont(), m_mono);
    EXPECT_EQ(text->GetColor(0), 0xFF00FF00u);
    EXPECT_EQ(text->GetDefaultEntry().GetKey(), CObjectId("KEY_A"));
    EXPECT_FLOAT_EQ(m_mono->GetMovieValue().x, 2.0f);
  }
  CZL_ZFlashFile* plain = OpenLabel("");
  ASSERT_NE(plain, nullptr);
  // A tag without a colour still gives colour 0, so the count starts at one. Marker colours are
  // added from index 1 onwards.
  EXPECT_EQ(EditTextOf(plain)->GetColor(0), CZL_ZEditText::kWhite);
  EXPECT_EQ(EditTextOf(plain)->GetColorCount(), 1);
}

TEST_F(TextTest, MarkerColoursComeFromTheColourTable) {
  AddRedToTheColourTable();
  CZL_ZFlashFile* file = OpenLabel("colour 0000FFFF");
  ASSERT_NE(file, nullptr);
  CZL_ZEditText* text = EditTextOf(file);
  CZL_ZPlacedObj* label = Find(file, "lbl");
  ASSERT_NE(label, nullptr);
  TextLib::TextEntry entry;
  // Five glyphs come out of this: A, a marker, B, a marker and C. That is why the letters are at
  // 0, 2 and 4.
  entry.SetLiteral((std::u16string(u"A") + M + u"Red" + M + u"B" + M + u"Nope" + M + u"C").c_str());
  label->SetTextEntry(&entry);
  // Giving the label an entry does not make the drawable text by itself; this step reads the entry
  // and builds or refreshes it. GetGfxText is asked after it for that reason.
  file->GetDisplayList()->PostFramePlacedObjects();
  auto* gfx = dynamic_cast<CZL_ZGfxSemistaticText*>(label->GetGfxText());
  ASSERT_NE(gfx, nullptr);
  ASSERT_EQ(gfx->GetGlyphCount(), 5u);
  std::vector<KIV::uint32> colours(5);
  gfx->GlyphColors(false, colours.data());
  EXPECT_EQ(colours[0], 0xFF0000FFu);  // A: the tag's blue
  EXPECT_EQ(colours[2], 0xFFFF0000u);  // B: red
  EXPECT_EQ(colours[4], 0xFF0000FFu);  // C: a name the table lacks gives colour 0
  // The unknown name has an entry too, filled with colour 0, so that the marker number in the text
  // and the index of the colour stay in step.
  EXPECT_EQ(text->GetColorCount(), 3);
  // The label keeps the address of the entry, a local variable, while the movie lives on in the
  // fixture. Taking the entry away before it leaves its scope keeps the label from pointing at a
  // dead object.
  label->SetTextEntry(nullptr);
}

TEST_F(TextTest, LongMarkerNamesAreDefaultAndTheirCloseOpensAMarker) {
  AddRedToTheColourTable();
  CZL_ZFlashFile* file = OpenLabel("colour 0000FFFF");
  ASSERT_NE(file, nullptr);
  CZL_ZEditText* text = EditTextOf(file);
  struct Case {
    std::u16string name;
    KIV::uint32 second;
  };
  // Fifteen characters are a name (unknown: colour 0), after which "Red" is text and the last mark
  // is unclosed; sixteen are too many, and the name's closing mark opens the marker "Red".
  for (const Case& c : {Case{u"ABCDEFGHIJKLMNO", 0xFF0000FFu}, Case{u"ABCDEFGHIJKLMNOP", 0xFFFF0000u}}) {
    text->ResolveColorMarkers((M + c.name + M + u"Red" + M).c_str(), &m_player->GetColorTable());
    // The count is three in both cases and does not grow on the second pass, so resolving starts
    // again after colour 0 each time. Index 1 belongs to the long name in both cases; index 2 is
    // where they differ.
    EXPECT_EQ(text->GetColorCount(), 3);
    EXPECT_EQ(text->GetColor(1), 0xFF0000FFu);
    EXPECT_EQ(text->GetColor(2), c.second);
  }
}

TEST_F(TextTest, SetColorOverwritesAppendsAndStopsAt128) {
  CZL_ZFlashFile* file = OpenLabel("");
  ASSERT_NE(file, nullptr);
  CZL_ZEditText* text = EditTextOf(file);
  text->SetColor(0xFF112233u, 0);
  text->SetColor(0xFF445566u, 5);  // past the count: appended at 1
  EXPECT_EQ(text->GetColorCount(), 2);
  EXPECT_EQ(text->GetColor(1), 0xFF445566u);
  // Two colours are there already, so 126 of these 200 calls find room and the others change
  // nothing. Asking for index 128 afterwards is refused too, as the last valid index is 127.
  for (int i = 0; i < 200; ++i) text->SetColor(0xFF000000u + static_cast<KIV::uint32>(i), text->GetColorCount());
  EXPECT_EQ(text->GetColorCount(), CZL_ZEditText::kMaxColors);
  text->SetColor(1u, 128);
  EXPECT_EQ(text->GetColorCount(), CZL_ZEditText::kMaxColors);
  EXPECT_EQ(text->GetColor(0), 0xFF112233u);
}

TEST_F(TextTest, StaticModeShowsNothingForTheChangedFrameThenTheNewText) {
  CZL_ZFlashFile* file = OpenLabel("");
  ASSERT_NE(file, nullptr);
  CZL_ZEditText* text = EditTextOf(file);
  CZL_ZPlacedObj* label = Find(file, "lbl");
  // Mode 2 gives the static kind, which keeps a finished text for each string it has shown.
  label->SetTextMode(2, nullptr);
  TextLib::TextEntry entry;
  entry.SetLiteral(u"ONE");
  label->SetTextEntry(&entry);
  file->GetDisplayList()->PostFramePlacedObjects();
  CZL_ZGfxText* first = label->GetGfxText();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetKind(), CZL_ZGfxText::kStatic);
  EXPECT_TRUE(first->MatchesText(u"ONE"));

  // The entry is changed in place and not given to the label again; the label sees the new string
  // because it reads the entry anew each time the frame is finished.
  entry.SetLiteral(u"TWO");
  file->GetDisplayList()->PostFramePlacedObjects();
  // In the frame of the change the old text is gone and the new one not yet there, so Draw must
  // cope with a label that has no drawable text. The next pass builds it.
  EXPECT_EQ(label->GetGfxText(), nullptr);
  BeginFrame();
  text->Draw(label);
  EXPECT_TRUE(Commands().empty());
  EndFrame();

  file->GetDisplayList()->PostFramePlacedObjects();
  CZL_ZGfxText* second = label->GetGfxText();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->MatchesText(u"TWO"));
  // Back to the first string: its static text is found again, not laid out anew.
  entry.SetLiteral(u"ONE");
  file->GetDisplayList()->PostFramePlacedObjects();
  // The same address as before shows that the finished text was kept while TWO was on show.
  EXPECT_EQ(label->GetGfxText(), first);
  label->SetTextEntry(nullptr);
}

TEST_F(TextTest, TheAnchorGivesTheVerticalAlignment) {
  struct Case {
    KIV::uint8 anchor;
    float y;
  };
  // A 40-unit box and one 20-unit line.
  for (const Case& c : {Case{1, 0.0f}, Case{2, 20.0f}, Case{0, 10.0f}}) {
    CZL_ZFlashFile* file = OpenLabel("text \"KEY\"");
    ASSERT_NE(file, nullptr);
    CZL_ZPlacedObj* label = Find(file, "lbl");
    ZPlaceOptions options;
    options.hasVerticalAnchor = c.anchor != 0;
    options.verticalAnchor = c.anchor;
    options.name = "lbl";
    label->ApplyPlaceOptions(options);
    // The anchor has to be set before the text is first laid out, and this check makes sure that
    // nothing was built too early. The line then stands at 0, at 40 - 20 = 20, or at the middle,
    // 20 / 2 = 10.
    ASSERT_EQ(label->GetGfxText(), nullptr);
    TextLib::TextEntry entry;
    entry.SetLiteral(u"AB");
    label->SetTextEntry(&entry);
    file->GetDisplayList()->PostFramePlacedObjects();
    auto* gfx = dynamic_cast<CZL_ZGfxSemistaticText*>(label->GetGfxText());
    ASSERT_NE(gfx, nullptr);
    EXPECT_FLOAT_EQ(gfx->GetGlyphs()[0].y, c.y) << int(c.anchor);
    label->SetTextEntry(nullptr);
  }
}

TEST_F(TextTest, ADynamicTextShowsTenPreparedCharactersWithoutGaps) {
  CZL_ZFlashFile* file = OpenLabel("align centre");
  ASSERT_NE(file, nullptr);
  CZL_ZEditText* text = EditTextOf(file);
  CZL_ZPlacedObj* label = Find(file, "lbl");
  // Mode 1 takes the characters to prepare. A dynamic text finds its glyphs among these and lays
  // out no others.
  label->SetTextMode(1, u"0123456789");
  EXPECT_TRUE(text->IsGlyphCacheUser());
  EXPECT_EQ(m_player->GetFontTableReferences(m_mono), 1);
  TextLib::TextEntry entry;
  entry.SetLiteral(u"12:3456789012");  // ':' is not prepared
  label->SetTextEntry(&entry);
  file->GetDisplayList()->PostFramePlacedObjects();
  auto* gfx = dynamic_cast<CZL_ZGfxDynamicText*>(label->GetGfxText());
  ASSERT_NE(gfx, nullptr);
  // The text has thirteen characters and the slots end at ten, so "12:3456789" is shown. The colon
  // uses up a slot without a glyph, which leaves nine to draw.
  EXPECT_EQ(gfx->GetCount(), 10u);
  EXPECT_EQ(gfx->GetSlot(2).glyph, nullptr);
  // Nine glyphs of 10 centred in 200: from 55, ':' leaving no gap; the line centred in 40 at 10.
  EXPECT_FLOAT_EQ(gfx->GetSlot(0).matrix.m[3][0], 55.0f);
  EXPECT_FLOAT_EQ(gfx->GetSlot(1).matrix.m[3][0], 65.0f);
  // Slot 3 stands where the colon would have been: 55 + 2 x 10 = 75.
  EXPECT_FLOAT_EQ(gfx->GetSlot(3).matrix.m[3][0], 75.0f);
  EXPECT_FLOAT_EQ(gfx->GetSlot(3).matrix.m[3][1], 10.0f);

  BeginFrame();
  label->ComputeRenderMatrix();
  text->Draw(label);
  // Each glyph of a dynamic text has its own matrix and so its own strip of four vertices, unlike
  // the semistatic texts, which put all glyphs of a page in one list.
  EXPECT_EQ(Commands(), std::vector<std::string>(9, "strip 4"));
  EndFrame();
  label->SetTextEntry(nullptr);
}

TEST_F(TextTest, ASemistaticTextDrawsItsGlyphsInOneBatchAndAShadowUnderIt) {
  // The prefix O_ asks for the shadow and is not part of the name, so the label is found as "lbl".
  CZL_ZFlashFile* file = OpenLabel("", "O_lbl");
  ASSERT_NE(file, nullptr);
  CZL_ZPlacedObj* label = Find(file, "lbl");
  ASSERT_NE(label, nullptr);
  TextLib::TextEntry entry;
  entry.SetLiteral(u"AB C");
  label->SetTextEntry(&entry);
  file->GetDisplayList()->PostFramePlacedObjects();
  BeginFrame();
  EditTextOf(file)->Draw(label);
  ASSERT_NE(label->GetFlags2() & CZL_ZPlacedObj::kShadow, 0);
  // The space has a glyph in Mono and is drawn like the letters, which gives 4 x 6 = 24 vertices.
  // The shadow draws the same glyphs once more, before the text.
  const std::vector<std::string> twice{"list 24", "list 24"};
  EXPECT_EQ(Commands(), twice);
  EndFrame();
  label->SetTextEntry(nullptr);
}

TEST_F(TextTest, ASemistaticTextBatchesItsGlyphsByPageInFirstSeenOrderWithTheirColours) {
  WriteDuoFont();
  AddRedToTheColourTable();
  CZL_ZFlashFile* file = Open("movie 0 0 1280 720 fps 30\nedittext 1 0 0 200 40 font \"Duo\" 20 colour 0000FFFF\n"
                              "place 1 1 name \"lbl\"\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZPlacedObj* label = Find(file, "lbl");
  ASSERT_NE(label, nullptr);
  TextLib::TextEntry entry;
  entry.SetLiteral((std::u16string(u"A1") + M + u"Red" + M + u"B2").c_str());
  label->SetTextEntry(&entry);
  file->GetDisplayList()->PostFramePlacedObjects();
  BeginFrame();
  EditTextOf(file)->Draw(label);
  // Two glyphs for each page, 12 vertices. The marker has a glyph on page 0 as well but is not
  // drawn, or the first list would have 18.
  const std::vector<std::string> byPage{"list 12", "list 12"};
  ASSERT_EQ(Commands(), byPage);
  const std::vector<Seen> seen = DrawnGlyphs();
  ASSERT_EQ(seen.size(), 4u);
  const float lefts[4] = {0.0f, 20.0f, 10.0f, 30.0f};  // A, B on page 0, then 1, 2; the marker takes no room
  const KIV::uint32 colours[4] = {0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u};
  for (int i = 0; i < 4; ++i) {
    // Positions are compared relative to the first glyph, which keeps the place of the label out
    // of the numbers. The order follows the pages, while the positions still follow the text.
    EXPECT_EQ(seen[i].left - seen[0].left, lefts[i]) << "glyph " << i;
    EXPECT_EQ(seen[i].colour, colours[i]) << "glyph " << i;
  }
  EndFrame();
  label->SetTextEntry(nullptr);
}

// Texts without markers draw every glyph in their one colour whatever was drawn before them: after a
// colour change, a text with markers, and a longer text.
TEST_F(TextTest, ASemistaticTextWithoutMarkersDrawsEachGlyphInItsColourAfterAnyOtherText) {
  AddRedToTheColourTable();
  CZL_ZFlashFile* file = OpenLabel("colour 0000FFFF");
  ASSERT_NE(file, nullptr);
  CZL_ZEditText* edit = EditTextOf(file);
  CZL_ZPlacedObj* label = Find(file, "lbl");
  ASSERT_NE(label, nullptr);
  constexpr KIV::uint32 kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u;
  // The steps share one label and one edit text, and each builds on what the one before left
  // behind, so their order is part of the test. The second keeps the text and changes the colour
  // alone. The fourth comes right after the markers, when a leftover red would show in its second
  // and third glyph.
  const struct {
    const char* what;
    std::u16string text;
    KIV::uint32 colour;  // of colour 0
    std::vector<KIV::uint32> expected;
  } steps[] = {
      {"one colour", u"AB", kBlue, {kBlue, kBlue}},
      {"another colour", u"AB", kGreen, {kGreen, kGreen}},
      {"markers", u"A" + std::u16string(1, M) + u"Red" + std::u16string(1, M) + u"BC", kGreen, {kGreen, kRed, kRed}},
      {"one colour after markers", u"ABC", kGreen, {kGreen, kGreen, kGreen}},
      {"a longer text", u"ABCD", kGreen, {kGreen, kGreen, kGreen, kGreen}},
  };
  TextLib::TextEntry entry;
  for (const auto& step : steps) {
    // The colour is set before the frame is finished and drawn. It replaces colour 0 and leaves
    // the label's text alone.
    edit->SetColor(step.colour, 0);
    entry.SetLiteral(step.text.c_str());
    label->SetTextEntry(&entry);
    file->GetDisplayList()->PostFramePlacedObjects();
    BeginFrame();
    edit->Draw(label);
    const std::vector<Seen> seen = DrawnGlyphs();
    ASSERT_EQ(seen.size(), step.expected.size()) << step.what;
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].colour, step.expected[i]) << step.what << ", glyph " << i;
    EndFrame();
  }
  label->SetTextEntry(nullptr);
}

// The batches are made with the layout: a new text of the same length (the glyph buffer kept) that
// moves glyphs between pages, or moves a marker, is drawn in the batches and colours of its own glyphs.
TEST_F(TextTest, ASemistaticTextRegroupsItsBatchesWhenANewTextOfTheSameLengthChangesPages) {
  WriteDuoFont();
  CZL_ZFlashFile* file = Open("movie 0 0 1280 720 fps 30\nedittext 1 0 0 200 40 font \"Duo\" 20\n"
                              "place 1 1 name \"lbl\"\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZPlacedObj* label = Find(file, "lbl");
  ASSERT_NE(label, nullptr);
  const UI::Font* duo = m_fonts->GetFont("Duo");
  ASSERT_NE(duo, nullptr);
  KIV::ITexture* const letters = duo->FindGlyph('A')->GetTexture();
  KIV::ITexture* const digits = duo->FindGlyph('1')->GetTexture();
  ASSERT_NE(letters, digits);
  struct Case {
    std::u16string text;
    std::vector<std::string> commands;
    std::vector<KIV::ITexture*> textures;
    std::vector<KIV::uint32> colours;  // of each command's first vertex
  };
  AddRedToTheColourTable();
  const KIV::uint32 white = 0xFFFFFFFFu, red = 0xFFFF0000u;
  const std::u16string red1 = std::u16string(u"1") + M + u"Red" + M + u"A";
  const std::u16string redA = std::u16string(u"A") + M + u"Red" + M + u"1";
  // The page of the first drawn glyph comes first, so "A1B" starts with the letters and "12A" with
  // the digits. In the two marker cases the marker's own glyph lies on the letters' page but opens
  // no batch: "1", marker, "A" still starts with the digits. Neighbouring cases of equal length
  // reuse the glyph buffer with other pages in it.
  const Case cases[] = {
      {u"ABA", {"list 18"}, {letters}, {white}},
      {u"A1B", {"list 12", "list 6"}, {letters, digits}, {white, white}},
      {u"12A", {"list 12", "list 6"}, {digits, letters}, {white, white}},
      {red1, {"list 6", "list 6"}, {digits, letters}, {white, red}},
      {redA, {"list 6", "list 6"}, {letters, digits}, {white, red}},
      {u"BAB", {"list 18"}, {letters}, {white}},
  };
  TextLib::TextEntry entry;
  for (const Case& c : cases) {
    const std::string name(c.text.begin(), c.text.end());
    entry.SetLiteral(c.text.c_str());
    label->SetTextEntry(&entry);
    file->GetDisplayList()->PostFramePlacedObjects();
    BeginFrame();
    EditTextOf(file)->Draw(label);
    EXPECT_EQ(Commands(), c.commands) << name;
    std::vector<KIV::ITexture*> textures;
    std::vector<KIV::uint32> colours;
    for (int i = 0; i < List().GetCommandCount(); ++i) {
      const UI::DrawCommand& command = List().GetCommand(i);
      textures.push_back(command.texture);
      KIV::uint32 colour = 0;
      // Byte 16 of a vertex is its colour. The first vertex is enough here, since each command in
      // the marker cases draws a single glyph and the other cases are white throughout.
      std::memcpy(&colour, command.vertexBuffer->GetData() + command.firstVertex * UI::VertexManager::kVertexSize + 16,
                  sizeof colour);
      colours.push_back(colour);
    }
    EXPECT_EQ(textures, c.textures) << name;
    EXPECT_EQ(colours, c.colours) << name;
    EndFrame();
  }
  label->SetTextEntry(nullptr);
}

TEST_F(TextTest, ASemistaticTextDrawsTheGlyphsOfItsNewTextAfterAChangeOfTheSameLength) {
  // A and B on different places of the page, B twice as tall.
  const std::string chars =
      "<char id=\"65\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" xoffset=\"0\" yoffset=\"0\" xadvance=\"10\" "
      "page=\"0\"/><char id=\"66\" x=\"16\" y=\"0\" width=\"10\" height=\"20\" xoffset=\"0\" yoffset=\"0\" "
      "xadvance=\"10\" page=\"0\"/>";
  KIV::DdsInfo info;
  info.width = 64;
  info.height = 64;
  std::vector<KIV::uint8> bytes;
  KIV::WriteDds(info, bytes, 0);
  Write("Menu/Font/Uvs_0.dds", std::string(bytes.begin(), bytes.end()));
  Write("Menu/Font/Uvs.fnt", "<font><info face=\"Uvs\" spacing=\"0,0\"/><common lineHeight=\"20\" pages=\"1\"/><pages>"
                             "<page id=\"0\" file=\"Uvs_0.png\"/></pages><chars>" + chars + "</chars></font>");
  CZL_ZFlashFile* file = Open("movie 0 0 1280 720 fps 30\nedittext 1 0 0 200 40 font \"Uvs\" 20\n"
                              "place 1 1 name \"lbl\"\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZPlacedObj* label = Find(file, "lbl");
  ASSERT_NE(label, nullptr);
  // Per glyph quad: the smallest u and the height.
  const auto quads = [this]() {
    std::vector<std::pair<float, float>> out;
    // Reading command 0 alone is enough, as the font has one page; the check of the commands
    // before each use makes sure that there is one list with two glyphs.
    const UI::DrawCommand& command = List().GetCommand(0);
    const KIV::uint8* data = command.vertexBuffer->GetData() + command.firstVertex * UI::VertexManager::kVertexSize;
    for (KIV::uint32 g = 0; g < command.vertexCount / 6; ++g) {
      float u = 1.0e9f, top = 1.0e9f, bottom = -1.0e9f;
      for (KIV::uint32 v = 6 * g; v < 6 * g + 6; ++v) {
        float xyz[3];
        std::memcpy(xyz, data + v * UI::VertexManager::kVertexSize, sizeof xyz);
        KIV::uint16 s;
        // The texture coordinates follow the three floats of the position, so u lies at byte 12.
        // It is stored as a 16-bit half float and has to be widened before it can be compared.
        std::memcpy(&s, data + v * UI::VertexManager::kVertexSize + 12, sizeof s);
        u = std::min(u, HalfToFloat(s));
        top = std::min(top, xyz[1]);
        bottom = std::max(bottom, xyz[1]);
      }
      out.emplace_back(u, bottom - top);
    }
    return out;
  };
  TextLib::TextEntry entry;
  using Quads = std::vector<std::pair<float, float>>;
  // B begins at pixel 16 of a page 64 wide, so its u is 0.25. These values and the heights are
  // exact in binary, which allows a plain comparison. Swapping the letters keeps the length and
  // must swap both the coordinates and the heights.
  for (const auto& [text, expected] : {std::pair<std::u16string, Quads>{u"AB", {{0.0f, 10.0f}, {0.25f, 20.0f}}},
                                       std::pair<std::u16string, Quads>{u"BA", {{0.25f, 20.0f}, {0.0f, 10.0f}}}}) {
    entry.SetLiteral(text.c_str());
    label->SetTextEntry(&entry);
    file->GetDisplayList()->PostFramePlacedObjects();
    BeginFrame();
    EditTextOf(file)->Draw(label);
    ASSERT_EQ(Commands(), std::vector<std::string>{"list 12"});
    EXPECT_EQ(quads(), expected) << std::string(text.begin(), text.end());
    EndFrame();
  }
  label->SetTextEntry(nullptr);
}

// A semistatic text given its text again keeps its layout only while all it was laid out from stays
// the same: after each change below it holds what a layout from scratch gives.
TEST_F(TextTest, ASemistaticTextGivenItsTextAgainIsLaidOutAgainForEachChangedInput) {
  CZL_ZFlashFile* file = OpenLabel("");
  ASSERT_NE(file, nullptr);
  CZL_ZEditText* edit = EditTextOf(file);
  CZL_ZPlacedObj* label = Find(file, "lbl");
  ASSERT_NE(label, nullptr);
  const std::u16string text = u"AB AB";
  TextLib::TextEntry entry;
  entry.SetLiteral(text.c_str());
  label->SetTextEntry(&entry);
  file->GetDisplayList()->PostFramePlacedObjects();
  auto* gfx = dynamic_cast<CZL_ZGfxSemistaticText*>(label->GetGfxText());
  ASSERT_NE(gfx, nullptr);
  // The vertical alignment is not a setting of the edit text but an argument of SetText, so the
  // step that changes it writes to this variable and the loop passes it on.
  KIV::int32 v = CZL_ZPlayerCfg::kTop;
  // The changes add up: each step keeps the ones before it, so the box is still narrow when the
  // scale changes, and shrinking is still on when the font does. The first step changes nothing
  // and covers the case where the layout may be kept.
  const struct {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"nothing", [] {}},
      {"alignment", [&] { edit->SetHorizontalAlignment(CZL_ZPlayerCfg::kRight); }},
      {"box", [&] { edit->SetTextBounds(ZRect{0.0f, 0.0f, 30.0f, 40.0f}); }},
      {"scale", [&] { edit->SetTextScale(1.0f, 0.5f); }},
      {"shrink to fit", [&] { edit->SetShrinkToFit(true); }},
      {"vertical alignment", [&] { v = CZL_ZPlayerCfg::kBottom; }},
      {"font", [&] { edit->SetFont("Bare"); }},
      {"the font's line height", [&] { edit->GetFont()->SetLineHeight(31, KIV::GVector2{2.0f, 2.0f}); }},
      {"the font's glyphs flipped", [&] { edit->GetFont()->FlipGlyphsVertically(); }},
      {"the font released and loaded again with wider glyphs",
       [&] {
         // Written before the old font goes, so that the new one is usually made at its address, where
         // only the font manager's stamp tells the two apart.
         std::string wider = FontXml(false);
         // The search goes on from the place just changed, which no longer matches. It finds width
         // and advance alike, so both become 14; the identifiers start at 48 and are not touched.
         for (size_t at = wider.find("\"10\""); at != std::string::npos; at = wider.find("\"10\"", at)) {
           wider.replace(at, 4, "\"14\"");
         }
         Write("Menu/Font/Bare.fnt", wider);
         // The edit text lets go of Bare first, so that the release below drops the last reference
         // and really destroys the font.
         edit->SetFont("Mono");
         ASSERT_TRUE(m_fonts->ReleaseFont(CObjectId("Bare")));
         m_bare = nullptr;
         edit->SetFont("Bare");
       }},
  };
  for (const auto& step : steps) {
    step.change();
    gfx->SetText(text.c_str(), v);
    // The same rule as for the kept text: shrinking means a hint of 0, otherwise the second of the
    // two text scales is used, which the scale step sets to 0.5.
    const float hint = edit->IsShrinkToFit() ? 0.0f : edit->GetTextScale(1);
    const Laid fresh = Layout(text, edit->GetTextBox(), v, edit->GetHorizontalAlignment(), hint, edit->GetFont());
    ASSERT_EQ(gfx->GetGlyphCount(), fresh.glyphs.size()) << step.what;
    for (size_t i = 0; i < fresh.glyphs.size(); ++i) {
      const ZTextGlyph& kept = gfx->GetGlyphs()[i];
      EXPECT_EQ(kept.glyph.code, fresh.glyphs[i].glyph.code) << step.what << ", glyph " << i;
      EXPECT_EQ(kept.glyph.texture, fresh.glyphs[i].glyph.texture) << step.what << ", glyph " << i;
      EXPECT_EQ(kept.x, fresh.glyphs[i].x) << step.what << ", glyph " << i;
      EXPECT_EQ(kept.y, fresh.glyphs[i].y) << step.what << ", glyph " << i;
      EXPECT_EQ(kept.line, fresh.glyphs[i].line) << step.what << ", glyph " << i;
      // The glyphs are held as copies, texture coordinates included, so a change inside the font
      // would leave them stale even where positions and line numbers still agree.
      for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(kept.glyph.uv[corner].x, fresh.glyphs[i].glyph.uv[corner].x) << step.what << ", glyph " << i;
        EXPECT_EQ(kept.glyph.uv[corner].y, fresh.glyphs[i].glyph.uv[corner].y) << step.what << ", glyph " << i;
      }
    }
    ZRect bounds;
    gfx->GetBounds(&bounds);
    // Compared byte for byte, without a tolerance: the kept layout must equal a new one exactly
    // and not just nearly.
    EXPECT_EQ(std::memcmp(&bounds, &fresh.bounds, sizeof bounds), 0) << step.what;
    EXPECT_EQ(gfx->GetScale(), fresh.scale) << step.what;
    EXPECT_EQ(gfx->IsOverflowFlagSet(), !fresh.fits) << step.what;
  }
  label->SetTextEntry(nullptr);
}

TEST_F(TextTest, OverflowIsCheckedAgainstTheInstanceBox) {
  CZL_ZFlashFile* file = OpenLabel("");
  ASSERT_NE(file, nullptr);
  CZL_ZEditText* text = EditTextOf(file);
  CZL_ZPlacedObj* label = Find(file, "lbl");
  TextLib::TextEntry entry;
  // Two lines of 200: 200 on the first, 250 on the last (which never wraps).
  entry.SetLiteral(std::u16string(45, u'A').c_str());
  label->SetTextEntry(&entry);
  file->GetDisplayList()->PostFramePlacedObjects();
  CZL_ZGfxText* gfx = label->GetGfxText();
  ASSERT_NE(gfx, nullptr);
  // The flag is set by the layout and knows the edit text's own box, whereas IsOverflowing also
  // takes the label into account. The checks below change the second answer without a new layout.
  EXPECT_TRUE(gfx->IsOverflowFlagSet());
  EXPECT_TRUE(gfx->IsOverflowing(label));
  KIV::GMatrix wide = KIV::GMatrix::IDENTITY;
  // Doubling x makes the instance's box 400 wide, which holds the line of 250.
  wide.m[0][0] = 2.0f;
  label->SetExtraMatrix(&wide);
  EXPECT_FALSE(gfx->IsOverflowing(label));
  // Each exception is taken back before the next is tried, so every answer comes from one cause.
  label->SetExtraMatrix(nullptr);
  label->SetNoOverflowCheck(true);
  EXPECT_FALSE(gfx->IsOverflowing(label));
  label->SetNoOverflowCheck(false);
  text->SetShrinkToFit(true);
  EXPECT_FALSE(gfx->IsOverflowing(label));
  label->SetTextEntry(nullptr);
}

TEST_F(TextTest, GlyphCachesAreSharedPerFontAndFreedWithTheirLastEditText) {
  {
    CZL_ZFlashFile* a = OpenLabel("");
    // The second movie gets a file name of its own, so the first one's compiled file is not
    // overwritten. It places no label: the edit text counts as a user of the font's cache from its
    // definition on.
    CZL_ZFlashFile* b = Open("movie 0 0 1280 720 fps 30\nedittext 1 0 0 200 40 font \"Mono\" 20\nshow\n",
                             "Menu/Other.kzf");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->Update(0.0f));
    EXPECT_EQ(m_player->GetFontTableCount(), 1);
    EXPECT_EQ(m_player->GetFontTableReferences(m_mono), 2);
    EXPECT_EQ(EditTextOf(a)->GetGlyphCache(), EditTextOf(b)->GetGlyphCache());
    // Changing the font gives back one reference to Mono and opens a table for Bare. Mono's table
    // stays, because the other movie still uses it.
    EditTextOf(a)->SetFont("Bare");
    EXPECT_EQ(m_player->GetFontTableReferences(m_mono), 1);
    EXPECT_EQ(m_player->GetFontTableCount(), 2);
  }
  // Both movies go, and with the last edit text of each font its table goes too. The pointers to
  // the movies ended with the block above, so nothing can use them after this.
  m_files.clear();
  EXPECT_EQ(m_player->GetFontTableCount(), 0);
}

}  // namespace
