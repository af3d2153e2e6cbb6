// Text widgets: measuring with advances, kerning and offsets, alignment inside the box, glyph quads in
// the draw list, text queries, dictionary texts and clones.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"
#include "ui/widgets/TextWidget.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// 'a': 8 x 10, advance 8 + spacing 1; 'b': 6 x 10 at offset (2, 1), advance 9 + 1; kerning (a, b) -1.
constexpr const char* kTextFont =
    "<font><info spacing=\"1,0\"/><common lineHeight=\"12\" pages=\"1\"/>"
    "<pages><page id=\"0\" file=\"Text_Font_0.png\"/></pages><chars>"
    "<char id=\"97\" x=\"0\" y=\"0\" width=\"8\" height=\"10\" xoffset=\"0\" yoffset=\"0\" xadvance=\"8\" page=\"0\"/>"
    "<char id=\"98\" x=\"16\" y=\"0\" width=\"6\" height=\"10\" xoffset=\"2\" yoffset=\"1\" xadvance=\"9\" page=\"0\"/>"
    "</chars><kernings><kerning first=\"97\" second=\"98\" amount=\"-1\"/></kernings></font>";

// Edges are in the units of widget positions with y negative downward, so bottom is the smaller
// number; u0 and v0 belong to the top left corner only.
struct GlyphQuad {
  float left, top, right, bottom;
  float u0, v0;
};

// Answers every key with "dictionary" and counts the questions.
class CountingTexts : public TextsManager {
 public:
  void BuildText(TextLib::TextEntry*) override {}
  const char16_t* GetBuiltText(TextLib::TextEntry*) override { return nullptr; }
  // Lookups by id are not counted and give a different text, so a widget that took this path would
  // be noticed.
  const char16_t* GetStringById(KIV::uint32, KIV::uint32, KIV::uint32) override { return u"dictionary"; }
  const char16_t* GetString(const char* key, KIV::uint32 row) override {
    ++asked;
    // A null key is stored as an empty text, since a std::string cannot be assigned a null
    // pointer.
    lastKey = key != nullptr ? key : "";
    lastRow = row;
    return answer;
  }
  bool HasString(const char*, KIV::uint32) override { return true; }

  int asked = 0;
  std::string lastKey;
  KIV::uint32 lastRow = 0;
  const char16_t* answer = u"ab";
};

}  // namespace

// A test runs between one Lock and one Unlock of the vertex manager at the write index, which lets
// it draw widgets repeatedly and read their vertices back from memory. The font manager is a
// singleton, so it is cleared at both ends to keep fonts from passing from one test to the next.
class TextWidgetTest : public UiDataFolderTest {
 protected:
  void SetUp() override {
    UiDataFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    // The files must exist before GetFont below, which loads the font from them. The id "Text
    // Font" is found in Text_Font.fnt, with an underscore for the space.
    Write("Menu/Font/Text_Font.fnt", kTextFont);
    WriteDds("Menu/Font/Text_Font_0.dds", 64, 32);
    fonts = UI::FontManager::GetInstance();
    fonts->Clear();
    fonts->SetEngineAndDefaultFont(nullptr, "Text Font", false);
    ASSERT_NE(fonts->GetFont("Text Font"), nullptr);
    const KIV::uint32 counts[] = {4096};
    for (UI::VertexManager& m : managers) ASSERT_TRUE(m.Init(&engine, "UI", counts, 1, 1));
    ASSERT_TRUE(renderer.Init(&engine, "UI", 0, 0, 0, managers));
    managers[UI::MT_Renderer::GetWriteIndex()].Lock();
  }
  void TearDown() override {
    // Undoes SetUp from its end: unlock, detach, clear the fonts, then the base. The index is
    // asked for again here, so a test must not change the write index in between.
    managers[UI::MT_Renderer::GetWriteIndex()].Unlock();
    renderer.DetachVertexManagers();
    fonts->Clear();
    UiDataFolderTest::TearDown();
  }
  static void Text(UI::TextWidget& widget, const char16_t* text, float scale = 1.0f) {
    widget.Text = text;
    widget.Font = CObjectId("Text Font");
    widget.Scale = scale;
  }
  // The glyph quads the widget records.
  std::vector<GlyphQuad> Draw(UI::TextWidget& widget) {
    // The list holds only the latest drawing, as a new frame starts it afresh; tests rely on this
    // when they draw a widget twice.
    renderer.BeginFrame();
    widget.Draw(&renderer);
    renderer.EndFrame();
    std::vector<GlyphQuad> quads;
    UI::Renderer& list = *renderer.GetWriteRenderer();
    for (int c = 0; c < list.GetCommandCount(); ++c) {
      const UI::DrawCommand& command = list.GetCommand(c);
      for (KIV::uint32 v = 0; v + 6 <= command.vertexCount; v += 6) {
        const KIV::uint8* first = command.vertexBuffer->GetData() + (command.firstVertex + v) * UI::VertexManager::kVertexSize;
        const KIV::uint8* last = first + 4 * UI::VertexManager::kVertexSize;  // corner 3 of (0, 1, 2, 1, 3, 2)
        GlyphQuad q;
        // Copying avoids reading a float through a byte pointer that may not be aligned for it.
        // Two opposite corners are enough to fix the rectangle.
        std::memcpy(&q.left, first, 4);
        std::memcpy(&q.top, first + 4, 4);
        std::memcpy(&q.right, last, 4);
        std::memcpy(&q.bottom, last + 4, 4);
        q.u0 = Half(first + 12);
        q.v0 = Half(first + 14);
        quads.push_back(q);
      }
    }
    return quads;
  }
  // Every byte of the vertices the widget records.
  std::vector<KIV::uint8> VertexBytes(UI::TextWidget& widget) {
    renderer.BeginFrame();
    widget.Draw(&renderer);
    renderer.EndFrame();
    return RecordedVertexBytes(*renderer.GetWriteRenderer());
  }
  // Decodes a 16-bit half float and ignores the sign bit, which is enough for coordinates that are
  // not negative. For 0x3400 the exponent is 13 and the mantissa 0, which gives 8192 / 32768 =
  // 0.25.
  static float Half(const KIV::uint8* p) {
    KIV::uint16 h;
    std::memcpy(&h, p, 2);
    const int exponent = (h >> 10) & 0x1F;
    const float mantissa = static_cast<float>(h & 0x3FF);
    // With a zero exponent there is no implied leading 1, so a stored zero comes out as 0 and not
    // as 1 / 32768.
    if (exponent == 0) return mantissa / 1024.0f / 16384.0f;
    return (1.0f + mantissa / 1024.0f) * static_cast<float>(1 << exponent) / 32768.0f;
  }

  UI::FontManager* fonts = nullptr;
  KIV::CEngine engine;
  UI::VertexManager managers[3];
  UI::MT_Renderer renderer;
};

// At scale 1 "ab" is 9 for 'a', -1 for the kerning, 10 for 'b' and 2 for the offset of the last
// glyph: 20, doubled to 40. The height is the line height 12 doubled, not the glyph height 10.
TEST_F(TextWidgetTest, MeasuresAdvancesKerningAndTheLastOffsetAtItsScale) {
  UI::TextWidget text;
  Text(text, u"ab", 2.0f);
  text.Bind(nullptr);
  EXPECT_FLOAT_EQ(text.Size.x, 2.0f * (9.0f - 1.0f + 10.0f + 2.0f));
  EXPECT_FLOAT_EQ(text.Size.y, 2.0f * 12.0f) << "the font's line height";
  EXPECT_FLOAT_EQ(text.Size.z, 0.0f);

  const std::vector<GlyphQuad> quads = Draw(text);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].left, 0.0f);
  EXPECT_FLOAT_EQ(quads[0].right, 16.0f) << "twice the glyph";
  EXPECT_FLOAT_EQ(quads[0].bottom, -20.0f);
  // The pen moves 2 x 9, then the kerning 2 x -1; 'b' sits 2 x (2, 1) off the pen.
  EXPECT_FLOAT_EQ(quads[1].left, 20.0f);
  EXPECT_FLOAT_EQ(quads[1].right, 32.0f);
  EXPECT_FLOAT_EQ(quads[1].top, -2.0f);
  EXPECT_FLOAT_EQ(quads[1].bottom, -22.0f);
  // 'b' starts at x 16 of a page 64 wide. The tolerance leaves room for the half precision of the
  // vertex.
  EXPECT_NEAR(quads[1].u0, 16.0f / 64.0f, 1e-3) << "the glyph's texture coordinates";
  EXPECT_NEAR(quads[1].v0, 0.0f, 1e-3);

  text.Size = {5, 5, 0};
  text.Bind(nullptr);
  EXPECT_FLOAT_EQ(text.Size.x, 5.0f) << "a given size is kept";
}

// The widget is never bound, so Draw has to find the width itself. "aa" is 18 wide but its last
// glyph ends at 17, because the spacing of 1 after it counts: right-aligned between 10 and 210 it
// starts at 192 and ends at 209. Vertically the glyph height 10 counts, not the line height 12:
// middle gives (30 - 10) / 2 = 10 down, bottom 30 - 10 = 20.
TEST_F(TextWidgetTest, AlignsTheTextInsideItsBox) {
  struct Case {
    UI::HorizontalAlignment horizontal;
    UI::VerticalAlignment vertical;
    float scale;
    float firstLeft, firstTop, lastRight;
  } const cases[] = {
      {UI::AlignLeft, UI::AlignTop, 1.0f, 10.0f, 0.0f, 27.0f},
      {UI::AlignRight, UI::AlignTop, 1.0f, 10.0f + 200.0f - 18.0f, 0.0f, 10.0f + 200.0f - 1.0f},
      {UI::AlignRight, UI::AlignTop, 2.0f, 10.0f + 200.0f - 36.0f, 0.0f, 10.0f + 200.0f - 2.0f},
      {UI::AlignCenter, UI::AlignMiddle, 1.0f, 10.0f + 91.0f, -10.0f, 10.0f + 91.0f + 17.0f},
      {UI::AlignLeft, UI::AlignBottom, 1.0f, 10.0f, -20.0f, 27.0f},
  };
  for (const Case& c : cases) {
    UI::TextWidget text;
  Text(text, u"aa", c.scale);
    text.Position = {10, 0, 0};
    text.Size = {200, 30, 0};
    text.m_HorizontalAlignment = c.horizontal;
    text.m_VerticalAlignment = c.vertical;
    const std::vector<GlyphQuad> quads = Draw(text);
    ASSERT_EQ(quads.size(), 2u) << c.horizontal << c.vertical;
    EXPECT_FLOAT_EQ(quads[0].left, c.firstLeft) << c.horizontal << c.vertical << c.scale;
    EXPECT_FLOAT_EQ(quads[0].top, c.firstTop) << c.horizontal << c.vertical;
    EXPECT_FLOAT_EQ(quads[1].right, c.lastRight) << c.horizontal << c.vertical << c.scale;
    if (c.vertical == UI::AlignBottom) {
      EXPECT_FLOAT_EQ(quads[0].bottom, -30.0f) << "on the box's lower edge";
    }
  }
}

// Drawn again unchanged the text keeps its measure; each change of text (of the same length too),
// scale or font places it by its new width. Right-aligned in a box from 10 to 210: the first glyph
// starts the width (plus 'b''s offset of 2 at the scale) left of 210.
TEST_F(TextWidgetTest, AlignmentFollowsEveryChangeOfTextScaleAndFont) {
  // "Wide Font": the text font with a spacing of 5, so that 'a' advances 13.
  std::string wide = kTextFont;
  // The spacing is added to each advance, so 'a' moves the pen by 8 + 5 = 13. The strlen gives
  // replace the exact length of the attribute it cuts out.
  wide.replace(wide.find("spacing=\"1,0\""), std::strlen("spacing=\"1,0\""), "spacing=\"5,0\"");
  Write("Menu/Font/Wide_Font.fnt", wide);
  ASSERT_NE(fonts->GetFont("Wide Font"), nullptr);
  // "bb" counts as 20 wide here, without the last offset that Bind adds to Size. Its first glyph
  // lands on 192 just like that of "aa", but a width kept from "aa" would put it at 194. The empty
  // text checks that nothing is drawn and that the next text is placed correctly again.
  const struct {
    const char16_t* text;
    float scale;
    const char* font;
    float firstLeft;
  } steps[] = {
      {u"aa", 1.0f, "Text Font", 210.0f - 18.0f},
      {u"aa", 1.0f, "Text Font", 210.0f - 18.0f},
      {u"bb", 1.0f, "Text Font", 210.0f - 20.0f + 2.0f},
      {u"bb", 2.0f, "Text Font", 210.0f - 40.0f + 4.0f},
      {u"a", 2.0f, "Text Font", 210.0f - 18.0f},
      {u"a", 2.0f, "Wide Font", 210.0f - 26.0f},
      {u"", 2.0f, "Wide Font", 0.0f},
      {u"a", 1.0f, "Wide Font", 210.0f - 13.0f},
  };
  UI::TextWidget text;
  text.Position = {10, 0, 0};
  text.Size = {200, 30, 0};
  text.m_HorizontalAlignment = UI::AlignRight;
  for (const auto& step : steps) {
    const std::string name(step.text, step.text + std::char_traits<char16_t>::length(step.text));
    text.Text = step.text;
    text.Scale = step.scale;
    text.Font = CObjectId(step.font);
    const std::vector<GlyphQuad> quads = Draw(text);
    ASSERT_EQ(quads.size(), name.size()) << name;
    if (!quads.empty()) {
      EXPECT_FLOAT_EQ(quads[0].left, step.firstLeft) << name << " " << step.scale << " " << step.font;
    }
  }
}

// A font deleted after the widget measured with it, then a wider one loaded (where the freed one
// was, as the allocator tends to place it): under the same id or under the widget's new id, the
// text is placed by the new font's width. Right-aligned "aa" ends at 210: 18 wide, then 26.
TEST_F(TextWidgetTest, AFontLoadedAgainIsLookedUpAndMeasuredAgain) {
  std::string wide = kTextFont;
  wide.replace(wide.find("spacing=\"1,0\""), std::strlen("spacing=\"1,0\""), "spacing=\"5,0\"");
  const struct {
    const char* file;
    const char* font;
  } cases[] = {{"Menu/Font/Text_Font.fnt", "Text Font"}, {"Menu/Font/Wide_Font.fnt", "Wide Font"}};
  for (const auto& c : cases) {
    // The first case ends with the wide font written over this file, so the narrow one is restored
    // at the start of each case.
    Write("Menu/Font/Text_Font.fnt", kTextFont);
    ASSERT_NE(fonts->GetFont("Text Font"), nullptr);
    UI::TextWidget text;
    Text(text, u"aa");
    text.Position = {10, 0, 0};
    text.Size = {200, 30, 0};
    text.m_HorizontalAlignment = UI::AlignRight;
    std::vector<GlyphQuad> quads = Draw(text);
    ASSERT_EQ(quads.size(), 2u) << c.font;
    EXPECT_FLOAT_EQ(quads[0].left, 210.0f - 18.0f) << c.font;

    const CObjectId old("Text Font");
    // The count is read once, before the first release, and then that many references are dropped;
    // the font must be gone before another can be loaded under its id.
    for (int n = fonts->GetReferenceCount(old); n > 0; --n) fonts->ReleaseFont(old);
    ASSERT_EQ(fonts->FindFont(old), nullptr);
    Write(c.file, wide);
    ASSERT_NE(fonts->GetFont(c.font), nullptr);
    text.Font = CObjectId(c.font);
    quads = Draw(text);
    ASSERT_EQ(quads.size(), 2u) << c.font;
    EXPECT_FLOAT_EQ(quads[0].left, 210.0f - 26.0f) << c.font;
    EXPECT_FLOAT_EQ(quads[1].left, 210.0f - 13.0f) << c.font;
    // Without this the wide font would stay loaded under "Text Font", and the next case would
    // measure it instead of the file it has just written.
    fonts->Clear();
  }
}

// A widget drawn again keeps its glyph quads only while nothing that places them changed: after each
// step it writes the bytes a new widget in the same state writes.
TEST_F(TextWidgetTest, ADrawAgainWritesWhatANewWidgetWrites) {
  struct State {
    const char16_t* text = u"ab";
    float scale = 1.0f;
    KIV::GVector3 position{10, 0, 0};
    KIV::GVector3 size{200, 30, 0};
    UI::HorizontalAlignment horizontal = UI::AlignRight;
    UI::VerticalAlignment vertical = UI::AlignMiddle;
    KIV::GColor color{255, 255, 255, 255};
  };
  // Each field of State is passed on here; a field added to State but not here would make its step
  // test nothing.
  const auto apply = [](UI::TextWidget& widget, const State& state) {
    Text(widget, state.text, state.scale);
    widget.Position = state.position;
    widget.Size = state.size;
    widget.m_HorizontalAlignment = state.horizontal;
    widget.m_VerticalAlignment = state.vertical;
    widget.Color = state.color;
  };
  // Each step changes at most one input of the drawing. "unchanged" covers plain reuse, and "ba"
  // has the length and letters of "ab" but other glyph positions, so comparing lengths would not
  // notice it.
  const struct {
    const char* what;
    void (*change)(State&);
  } steps[] = {
      {"unchanged", [](State&) {}},
      {"x", [](State& s) { s.position.x = 12.5f; }},
      {"y", [](State& s) { s.position.y = -3.0f; }},
      {"z", [](State& s) { s.position.z = 0.25f; }},
      {"width", [](State& s) { s.size.x = 150.0f; }},
      {"height", [](State& s) { s.size.y = 40.0f; }},
      {"horizontal", [](State& s) { s.horizontal = UI::AlignCenter; }},
      {"vertical", [](State& s) { s.vertical = UI::AlignBottom; }},
      {"scale", [](State& s) { s.scale = 1.5f; }},
      {"colour", [](State& s) { s.color = KIV::GColor(10, 20, 30, 40); }},
      {"text of the same length", [](State& s) { s.text = u"ba"; }},
  };
  State state;
  UI::TextWidget kept;
  apply(kept, state);
  // Two empty byte lists would compare equal, so the starting state must first be shown to draw
  // something.
  ASSERT_FALSE(VertexBytes(kept).empty());
  ExpectKeptDrawsAsNew(kept, state, steps, apply, [this](UI::TextWidget& widget) { return VertexBytes(widget); });
}

// Kept glyphs of one texture in a row share a command; a glyph on another page starts one, and each
// command draws with its glyphs' texture.
TEST_F(TextWidgetTest, KeptGlyphsOfOneTextureInARowShareACommand) {
  std::string paged = kTextFont;
  // 'b' moves to a second page while 'a' stays on page 0. The advance of 9 occurs only in the
  // record of 'b', so the last replacement touches no other glyph.
  paged.replace(paged.find("pages=\"1\""), std::strlen("pages=\"1\""), "pages=\"2\"");
  paged.replace(paged.find("</pages>"), std::strlen("</pages>"), "<page id=\"1\" file=\"Paged_Font_1.png\"/></pages>");
  paged.replace(paged.find("xadvance=\"9\" page=\"0\""), std::strlen("xadvance=\"9\" page=\"0\""),
                "xadvance=\"9\" page=\"1\"");
  Write("Menu/Font/Paged_Font.fnt", paged);
  WriteDds("Menu/Font/Paged_Font_0.dds", 64, 32);
  WriteDds("Menu/Font/Paged_Font_1.dds", 64, 32);
  ASSERT_NE(fonts->GetFont("Paged Font"), nullptr);
  // A glyph is six vertices: in "aab" two glyphs on page 0 make one command of 12, and 'b' makes
  // one of 6. "aba" needs three commands, since only neighbours are joined.
  const struct {
    const char16_t* text;
    std::vector<KIV::uint32> vertices;  // per command
    std::vector<int> pages;             // of each command's texture
  } cases[] = {
      {u"aab", {12, 6}, {0, 1}},
      {u"aba", {6, 6, 6}, {0, 1, 0}},
      {u"bbbb", {24}, {1}},
  };
  for (const auto& c : cases) {
    UI::TextWidget text;
    Text(text, c.text);
    text.Font = CObjectId("Paged Font");
    Draw(text);  // lays the quads out and keeps them
    Draw(text);
    const UI::Renderer& list = *renderer.GetWriteRenderer();
    ASSERT_EQ(list.GetCommandCount(), static_cast<int>(c.vertices.size()));
    KIV::ITexture* pageTextures[2] = {nullptr, nullptr};
    for (int i = 0; i < list.GetCommandCount(); ++i) {
      const UI::DrawCommand& command = list.GetCommand(i);
      EXPECT_EQ(command.vertexCount, c.vertices[i]) << "command " << i;
      ASSERT_NE(command.texture, nullptr);
      // The first command seen for a page fixes its texture; later commands of that page must use
      // the same one, such as the third of "aba".
      KIV::ITexture*& page = pageTextures[c.pages[i]];
      if (page == nullptr) page = command.texture;
      EXPECT_EQ(command.texture, page) << "command " << i;
    }
    if (pageTextures[0] != nullptr && pageTextures[1] != nullptr) {
      EXPECT_NE(pageTextures[0], pageTextures[1]) << "the two pages are two textures";
    }
  }
}

TEST_F(TextWidgetTest, TextQueryRunsAtEveryBindOrOnlyWhileTheTextIsEmpty) {
  struct Holder {
    KIV::GWString wide;
    KIV::GString narrow;
  } holder;
  holder.wide = u"ab";
  holder.narrow = "aaa";
  // Static, so the class is described once. The registry entry points at the local holder and is
  // therefore removed before the test returns.
  static KIV::Metadata::Class* holderClass = DescribeClass<Holder, 2>({"TextTestHolder"}, [](ClassProperties& p) {
    p.Add<GWString>("Wide", offsetof(Holder, wide), sizeof(GWString));
    p.Add<GString>("Narrow", offsetof(Holder, narrow), sizeof(GString));
  });
  KIV::MetadataRegistry::AddEntry("TextTest", &holder, holderClass);

  UI::TextWidget dynamic;
  Text(dynamic, u"");
  dynamic.TextQuery.SetText("TextTest/Wide");
  dynamic.Bind(nullptr);
  EXPECT_TRUE(dynamic.Text == KIV::GWString(u"ab"));
  EXPECT_FLOAT_EQ(dynamic.Size.x, 9.0f - 1.0f + 10.0f + 2.0f);
  holder.wide = u"a";
  dynamic.Bind(nullptr);
  EXPECT_TRUE(dynamic.Text == KIV::GWString(u"a")) << "re-read";
  // The size measured by the previous Bind does not count as a given size: the new text from the
  // query replaces it, 20 becoming 9.
  EXPECT_FLOAT_EQ(dynamic.Size.x, 9.0f) << "and re-measured";

  UI::TextWidget narrow;
  Text(narrow, u"");
  narrow.TextQuery.SetText("TextTest/Narrow");
  narrow.Bind(nullptr);
  EXPECT_TRUE(narrow.Text == KIV::GWString(u"aaa")) << "other types through their text form";

  UI::TextWidget once;
  Text(once, u"b");
  once.DynamicQuery = false;
  once.TextQuery.SetText("TextTest/Wide");
  once.Bind(nullptr);
  EXPECT_TRUE(once.Text == KIV::GWString(u"b")) << "a text of its own is kept";
  // Once emptied, the widget runs its query and gets the "a" that holder.wide was changed to
  // above.
  once.Text.Clear();
  once.Bind(nullptr);
  EXPECT_TRUE(once.Text == KIV::GWString(u"a"));

  UI::TextWidget lost;
  Text(lost, u"ab");
  lost.TextQuery.SetText("TextTest/Nothing");
  lost.Size = {50, 50, 0};
  lost.Bind(nullptr);
  EXPECT_TRUE(lost.Text.IsEmpty()) << "no result, no text";
  // Even a Size set by hand gives way here: the query without a result empties the text, and the
  // width becomes 0.
  EXPECT_FLOAT_EQ(lost.Size.x, 0.0f);
  KIV::MetadataRegistry::RemoveEntry("TextTest");
}

TEST_F(TextWidgetTest, LocalizedTextAsksTheDictionaryOnlyWhileItHasNoText) {
  CountingTexts texts;
  // The texts manager is global and would point at this local object after the test, so the former
  // one is put back at the end.
  TextsManager* saved = TextLib::GetTextsManager();
  TextLib::SetTextsManager(&texts);
  UI::LocalizedTextWidget given;
  given.Text = u"b";
  given.TextEntry = "RACE_LAP";
  given.Bind(nullptr);
  EXPECT_EQ(texts.asked, 0) << "a text from the page never asks the dictionary";

  UI::LocalizedTextWidget entry;
  entry.Font = CObjectId("Text Font");
  entry.TextEntry = "RACE_LAP";
  entry.TextEntryRow = 2;
  // With an empty answer the text stays empty, so both binds ask, which makes 2. The third bind
  // receives "ab"; the fourth finds a text and does not ask, so the count ends at 3.
  texts.answer = u"";
  entry.Bind(nullptr);
  entry.Bind(nullptr);
  EXPECT_EQ(texts.asked, 2) << "an empty dictionary text is asked again";
  texts.answer = u"ab";
  entry.Bind(nullptr);
  entry.Bind(nullptr);
  EXPECT_EQ(texts.asked, 3);
  EXPECT_EQ(texts.lastKey, "RACE_LAP");
  EXPECT_EQ(texts.lastRow, 2u);
  EXPECT_TRUE(entry.Text == KIV::GWString(u"ab"));
  EXPECT_FLOAT_EQ(entry.Size.x, 20.0f);
  TextLib::SetTextsManager(saved);
}

TEST_F(TextWidgetTest, MissingFontDrawsNothingAndClonesAreLeftAligned) {
  UI::TextWidget missing;
  Text(missing, u"ab");
  // The default font from SetUp does not step in for an id that is not loaded: Bind leaves the
  // width at 0 and Draw records no quads.
  missing.Font = CObjectId("Not Loaded");
  missing.Bind(nullptr);
  EXPECT_FLOAT_EQ(missing.Size.x, 0.0f) << "not measured";
  EXPECT_TRUE(Draw(missing).empty()) << "the default font stands under its own id, not the widget's";

  UI::LocalizedTextWidget source;
  source.Text = u"ab";
  source.Font = CObjectId("Text Font");
  source.Scale = 3.0f;
  source.DynamicQuery = false;
  source.TextQuery.SetText("Race/Name");
  source.TextEntry = "KEY";
  source.TextEntryRow = 4;
  // Both alignments differ from left and top, so the checks below can tell that the clone does not
  // copy them, unlike the text, font, scale, query, entry and position.
  source.m_HorizontalAlignment = UI::AlignRight;
  source.m_VerticalAlignment = UI::AlignBottom;
  source.Position = {1, 2, 3};
  auto* clone = dynamic_cast<UI::LocalizedTextWidget*>(source.Clone(nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->Text == KIV::GWString(u"ab"));
  EXPECT_EQ(clone->Font, source.Font);
  EXPECT_FLOAT_EQ(clone->Scale, 3.0f);
  EXPECT_FALSE(clone->DynamicQuery);
  EXPECT_STREQ(clone->TextQuery.GetText(), "Race/Name");
  EXPECT_STREQ(clone->TextEntry.c_str(), "KEY");
  EXPECT_EQ(clone->TextEntryRow, 4);
  EXPECT_EQ(clone->m_HorizontalAlignment, UI::AlignLeft);
  EXPECT_EQ(clone->m_VerticalAlignment, UI::AlignTop);
  EXPECT_FLOAT_EQ(clone->Position.z, 3.0f);
  MemDelete(clone);
}
