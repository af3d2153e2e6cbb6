// The text, time and image controls: time display, bitmap names, label options and scrolling, the
// video player's texture rectangle and commands, boxes and balloons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kiv/video/VideoManager.h"
#include "movieplayer/characters/ZL_ZShape.h"
#include "movieplayer/tests/DrawTestSupport.h"
#include "movieplayer/texts/ZL_ZEditText.h"
#include "movieplayer/texts/ZL_ZGfxText.h"
#include "ui/fonts/FontManager.h"
#include "ui/textures/TextureManager.h"
#include "kiv/render/RenderDevice.h"
#include "widgets/behaviours/Behaviour.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "widgets/controls/Box.h"
#include "widgets/controls/ControlProperties.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/TextureLoader.h"
#include "widgets/controls/Time.h"
#include "widgets/controls/VideoPlayer.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/hud/ValueBehaviours.h"
#include "xmllib/ZL_XmlDoc.h"

namespace control_tests {

using namespace Widgets;

struct TimeCase {
  float seconds;
  KIV::uint32 minutes, secs, ms;
  KIV::uint8 sign;
};

TEST(TimeDisplay, SetTimeCases) {
  const float inf = std::numeric_limits<float>::infinity();
  const TimeCase cases[] = {
      {59.9996f, 1, 0, 0, 1},      {6000.5f, 99, 59, 999, 1}, {-3.0f, 0, 3, 0, 2},    {83.25f, 1, 23, 250, 1},
      {std::nanf(""), 0, 0, 0, 1}, {inf, 0, 0, 0, 1},         {1.0e30f, 99, 59, 999, 1},
  };
  for (const TimeCase& c : cases) {
    Time time("t", nullptr);
    EXPECT_TRUE(time.SetTime(c.seconds)) << c.seconds;
    EXPECT_EQ(time.GetMinutes(), c.minutes) << c.seconds;
    EXPECT_EQ(time.GetSeconds(), c.secs) << c.seconds;
    EXPECT_EQ(time.GetMilliseconds(), c.ms) << c.seconds;
    EXPECT_EQ(time.GetSign(), c.sign) << c.seconds;
    // The same time again changes nothing.
    EXPECT_FALSE(time.SetTime(c.seconds)) << c.seconds;
  }
  // The sign alone is a change.
  Time time("t", nullptr);
  time.SetTime(-3.0f);
  EXPECT_TRUE(time.SetTime(3.0f));
  EXPECT_EQ(time.GetSign(), 1);
}

TEST(BitmapNames, SpriteLibrarySuffixAndIds) {
  const std::pair<const char*, bool> cases[] = {{"Menu/Icons.lib", true}, {"ICONS.LIB", true}, {".lib", true},
                                                {"lib", false},          {"tex.dds", false},  {"", false}};
  for (const auto& [name, library] : cases) EXPECT_EQ(IsSpriteLibraryName(name), library) << name;
  EXPECT_FALSE(IsSpriteLibraryName(nullptr));
  Bitmap bitmap("b", nullptr);
  bitmap.SetImageByName("");
  EXPECT_EQ(bitmap.GetTextureId(), DataView::IModel::KeyOf(nullptr));
  bitmap.SetImageByName("Flag");
  EXPECT_EQ(bitmap.GetTextureId(), CObjectId("Flag"));
  EXPECT_TRUE(Bitmap::NullTextureDrawEnabled());
}

DataView::StringArray<256> List(std::initializer_list<const char*> items) {
  DataView::StringArray<256> list;
  for (const char* item : items) list.PushBack(KIV::TString<char, KIV::FixedArray<char, 256>>(item));
  return list;
}

TEST(LabelOptions, AlignmentAndTextModeTexts) {
  Label label("l", nullptr);
  const std::pair<const char*, int> alignments[] = {{"center", 1}, {"RIGHT", 2}, {"middle", 2}, {"Left", 0}, {"", 0}};
  for (const auto& [text, expected] : alignments) {
    label.SetTextAlignment(text);
    EXPECT_EQ(label.GetTextAlignment(), expected) << text;
  }
  label.SetTextMode(List({"Dynamic", "0123"}));
  EXPECT_EQ(label.GetGlyphMode(), 1);
  EXPECT_STREQ(label.GetGlyphSet().c_str(), "0123");
  label.SetTextMode(List({"dynamic"}));  // wrong case: the mode stays, the glyph set empties
  EXPECT_EQ(label.GetGlyphMode(), 1);
  EXPECT_STREQ(label.GetGlyphSet().c_str(), "");
  label.SetTextMode(List({"StaticList", "ab"}));
  label.SetTextMode(List({}));
  EXPECT_EQ(label.GetGlyphMode(), 3);
  EXPECT_STREQ(label.GetGlyphSet().c_str(), "ab");
}

TEST(LabelOptions, ScrollingSpeedAndOrientation) {
  Label label("l", nullptr);
  EXPECT_EQ(label.GetDirection(), Label::kNone);
  label.SetScrollingSpeed(-3.0f);
  EXPECT_EQ(label.GetDirection(), Label::kBackwardH);
  label.SetVerticalScroll(true);
  EXPECT_EQ(label.GetDirection(), Label::kBackwardV);
  label.SetScrollingSpeed(2.0f);
  EXPECT_EQ(label.GetDirection(), Label::kForwardV);
  label.SetVerticalScroll(false);
  EXPECT_EQ(label.GetDirection(), Label::kForwardH);
  label.SetScrollingSpeed(0.0f);
  EXPECT_EQ(label.GetDirection(), Label::kNone);
  label.SetScrollingSpeed(std::nanf(""));
  EXPECT_EQ(label.GetDirection(), Label::kNone);
}

TEST(ControlDescriptors, TextsReachTheControlsSetters) {
  CPropertiesRegister propertiesRegister;
  RegisterControlProperties(propertiesRegister);
  Label label("l", nullptr);
  FastWidget* root = &label;
  const CObjectId l = LabelClassId().GetId();
  EXPECT_TRUE(propertiesRegister.SetProperty(l, root, CObjectId("TextAlignment"), "right"));
  EXPECT_EQ(label.GetTextAlignment(), 2);
  EXPECT_TRUE(propertiesRegister.SetProperty(l, root, CObjectId("Text"), "MENU_TITLE,2"));
  EXPECT_EQ(label.GetText().GetKey(), CObjectId("MENU_TITLE"));
  EXPECT_EQ(label.GetText().GetRow(), 2);
  // The properties of every widget apply to the controls too.
  EXPECT_TRUE(propertiesRegister.SetProperty(l, root, CObjectId("Visible"), "false"));
  EXPECT_FALSE(label.IsVisible());
  Time time("t", nullptr);
  root = &time;
  EXPECT_TRUE(propertiesRegister.SetProperty(TimeClassId().GetId(), root, CObjectId("TitleName"), "TXT_title"));
  EXPECT_STREQ(time.GetTitleLabel().GetName(), "TXT_title");
  EXPECT_FALSE(propertiesRegister.SetProperty(TimeClassId().GetId(), root, CObjectId("TextAlignment"), "left"));
}

// ---- labels on a real edit text

std::string FontXml() {
  std::string chars;
  for (int c = 32; c < 127; ++c) {
    chars += "<char id=\"" + std::to_string(c) +
             "\" x=\"0\" y=\"0\" width=\"10\" height=\"20\" xoffset=\"0\" yoffset=\"0\" xadvance=\"10\" page=\"0\"/>";
  }
  return "<font><info face=\"Mono\" spacing=\"0,0\"/><common lineHeight=\"20\" pages=\"1\"/>"
         "<pages><page id=\"0\" file=\"Mono_0.png\"/></pages><chars>" + chars + "</chars></font>";
}

// Records what the label tells its observers.
struct ScrollObserver : IObject {
  void OnNotify(IObject*, int a, int b) override { seen.emplace_back(a, b); }
  std::vector<std::pair<int, int>> seen;
};

class LabelMovieTest : public movietest::DrawTest {
 public:
  void SetUp() override {
    DrawTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    KIV::DdsInfo info;
    info.width = 256;
    info.height = 64;
    std::vector<KIV::uint8> bytes;
    KIV::WriteDds(info, bytes, 0);
    Write("Menu/Font/Mono_0.dds", std::string(bytes.begin(), bytes.end()));
    Write("Menu/Font/Mono.fnt", FontXml());
    UI::FontManager::GetInstance()->Clear();
    UI::FontManager::GetInstance()->SetEngineAndDefaultFont(nullptr, "", false);
  }
  void TearDown() override {
    DrawTest::TearDown();
    UI::FontManager::GetInstance()->Clear();
  }
  CZL_ZPlacedObj* OpenField(float width) {
    const std::string w = std::to_string(static_cast<int>(width));
    CZL_ZFlashFile* file = Open("movie 0 0 1280 720 fps 30\nedittext 1 0 0 " + w +
                                " 40 font \"Mono\" 20\nplace 1 1 name \"lbl\"\nshow\n");
    if (file == nullptr || !file->Update(0.0f)) return nullptr;
    return Find(file, "lbl");
  }
};

TEST_F(LabelMovieTest, ScrollingWaitsNotifiesAndReenters) {
  CZL_ZPlacedObj* field = OpenField(60.0f);
  ASSERT_NE(field, nullptr);
  Label label("lbl", nullptr);
  ASSERT_TRUE(label.LinkPlacedObj(field));
  ScrollObserver observer;
  label.AddObserver(&observer);
  label.SetScrollingSpeed(20.0f);
  label.SetTimeBeforeScrolling(0.5f);
  label.SetNoLocText("ABCDEFGHIJKLMNOPQRST");  // twice the field's width
  label.OnFrame(0.25f);
  EXPECT_EQ(label.GetTextMatrix().m[3][0], 0.0f) << "waits before scrolling";
  std::vector<float> positions;
  for (int i = 0; i < 12 && observer.seen.size() < 2; ++i) {
    label.OnFrame(0.25f);
    positions.push_back(label.GetTextMatrix().m[3][0]);
  }
  ASSERT_EQ(observer.seen.size(), 2u);
  EXPECT_EQ(observer.seen[0], std::make_pair(1, 1));
  EXPECT_EQ(observer.seen[1], std::make_pair(0, 1));
  // It moved left step by step, rested one step at the end, then came back in from the right.
  ASSERT_GE(positions.size(), 3u);
  EXPECT_LT(positions[0], 0.0f);
  EXPECT_EQ(positions[positions.size() - 2], positions[positions.size() - 3]);
  EXPECT_GT(positions.back(), 0.0f);
  // A new text starts at the offset again and waits.
  label.SetNoLocText("KLMNOPQRSTUVWXYZABCD");
  label.OnFrame(0.25f);
  EXPECT_EQ(label.GetTextMatrix().m[3][0], 0.0f);
  label.RemoveObserver(&observer);
}

TEST_F(LabelMovieTest, FittingTextAndZeroWidthFieldDoNotScroll) {
  for (float width : {400.0f, 0.0f}) {
    CZL_ZPlacedObj* field = OpenField(width);
    ASSERT_NE(field, nullptr);
    Label label("lbl", nullptr);
    ASSERT_TRUE(label.LinkPlacedObj(field));
    label.SetScrollingSpeed(20.0f);
    label.SetTimeBeforeScrolling(0.0f);
    label.SetNoLocText("ABCDEFGHIJKLMNOPQRST");
    for (int i = 0; i < 5; ++i) label.OnFrame(0.1f);
    EXPECT_EQ(label.GetTextMatrix().m[3][0], 0.0f) << width;
    if (width > 0.0f) {
      label.SetForceScrolling(true);
      label.OnFrame(0.1f);
      EXPECT_LT(label.GetTextMatrix().m[3][0], 0.0f);
    }
    label.UnlinkPlacedObj();
  }
}

// A speedometer on a shown label ends each value with its read-out as a plain number in the entry
// and on screen, whatever the label held before: its digits written by another, with a parameter,
// under a key or without room, other text, or another clip to show it in.
TEST_F(LabelMovieTest, ASpeedometerLeavesItsReadoutAsAPlainNumberWhateverTheLabelHeld) {
  m_withView = false;  // a view's strict registration would keep the label to the first movie
  CZL_ZPlacedObj* field = OpenField(200.0f);
  ASSERT_NE(field, nullptr);
  CZL_ZPlacedObj* otherField = OpenField(200.0f);
  ASSERT_NE(otherField, nullptr);
  Label label("lbl", nullptr);
  ASSERT_TRUE(label.LinkPlacedObj(field));
  auto* speed = new SpeedBehaviour("speed", nullptr);
  ASSERT_TRUE(label.AddChild(speed));
  const auto narrow = [](const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
    return out;
  };
  const struct {
    const char* what;
    std::function<void()> before;
    float value;
    const char* shown;
  } steps[] = {
      {"the first value", [] {}, 27.7f, "99"},
      {"the same read-out", [] {}, 27.75f, "99"},
      {"other text", [&] { label.SetNoLocText("12"); }, 27.7f, "99"},
      {"its digits and more", [&] { label.SetNoLocText("990"); }, 27.7f, "99"},
      {"its digits and a parameter", [&] { label.GetText().SetParamText(u"unit", u"km/h"); }, 27.7f, "99"},
      {"its digits with no room reserved",
       [&] {
         TextLib::TextEntry bare;
         bare.SetLiteral(u"99");
         label.SetTextEntry(bare);
       },
       27.7f, "99"},
      {"its digits under a key", [&] {
         label.GetText().SetKey(CObjectId("HUD_KEY"), 0);
         label.GetText().SetLiteral(u"99");
       }, 27.7f, "99"},
      {"a longer read-out", [] {}, 300.0f, "1080"},
      {"a read-out of one digit", [] {}, 2.0f, "7"},
      {"its negative", [] {}, -2.0f, "-7"},
      {"the same negative read-out", [] {}, -2.1f, "-7"},
      {"a read-out of other digits", [] {}, -20.0f, "-72"},
      {"another clip",
       [&] {
         label.UnlinkPlacedObj();
         EXPECT_TRUE(label.LinkPlacedObj(otherField));
         field = otherField;
       },
       -20.0f, "-72"},
      {"miles an hour", [&] { speed->isKmh.Set(false); }, -20.0f, "-44"},
      {"the same read-out in miles an hour", [] {}, -20.1f, "-44"},
      {"a speed whose read-out in kilometres an hour it holds", [] {}, -12.25f, "-27"},
  };
  for (const auto& step : steps) {
    step.before();
    speed->value.Set(step.value);
    const TextLib::TextEntry& entry = label.GetText();
    EXPECT_EQ(entry.GetOwnText() != nullptr ? narrow(entry.GetOwnText()->c_str()) : "", step.shown) << step.what;
    EXPECT_EQ(entry.GetKey(), CObjectId()) << step.what;
    EXPECT_GE(entry.GetReservedLength(), TextLib::TextEntry::kIntTextLength) << step.what;
    const auto* shown = dynamic_cast<const CZL_ZGfxSemistaticText*>(field->GetGfxText());
    ASSERT_NE(shown, nullptr) << step.what;
    std::string codes;
    for (KIV::uint32 i = 0; i < shown->GetGlyphCount(); ++i) codes += static_cast<char>(shown->GetGlyphs()[i].glyph.code);
    EXPECT_EQ(codes, step.shown) << step.what;
  }
  // A label without its clip keeps the read-out marked as changed for the clip it shows it in later.
  label.UnlinkPlacedObj();
  label.GetText().ClearTextChanged();
  speed->value.Set(-20.0f);
  EXPECT_TRUE(label.GetText().IsTextChanged());
}

// A bitmap clip (a shape) with no texture name: drawn with the placeholder only when the setting
// lets the null texture be drawn.
TEST_F(LabelMovieTest, BitmapWithoutTextureDrawsOnlyWithTheNullTextureSetting) {
  CZL_ZFlashFile* file = Open(
      "movie 0 0 1280 720 fps 30\nshape 1 0 0 10 10\n  fill solid FFFFFFFF\n  style move 0 0 fill0 1\n"
      "  edge 10 0\n  edge 0 10\n  edge -10 0\n  edge 0 -10\nend\nsprite 2\nplace 1 1\nshow\nendsprite\n"
      "place 1 2 name \"I_flag\"\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  Bitmap bitmap("flag", nullptr);
  ASSERT_TRUE(bitmap.LinkPlacedObj(Find(file, "flag")));
  bitmap.SetImageByName("");
  EXPECT_EQ(Find(file, "flag")->GetDrawInterface(), bitmap.GetDrawInterface());
  Bitmap::SetNullTextureDraw(0);
  EXPECT_FALSE(bitmap.DrawShape());
  Bitmap::SetNullTextureDraw(1);
  EXPECT_TRUE(bitmap.DrawShape());
  EXPECT_EQ(bitmap.GetDrawnTexture(), UI::TextureManager::GetPlaceholder());
  Bitmap::SetNullTextureDraw(-1);
  // Unbound: nothing to draw.
  bitmap.UnlinkPlacedObj();
  EXPECT_FALSE(bitmap.DrawShape());
}

namespace {
// The box of every fill vertex of a shape: x0, y0, x1, y1.
std::vector<float> FillBox(const CZL_ZShape& shape) {
  std::vector<float> box{1e9f, 1e9f, -1e9f, -1e9f};
  for (int i = 0; i < shape.GetFillMeshCount(); ++i) {
    const ShapeMesh& mesh = shape.GetFillMesh(i);
    for (KIV::uint32 v = 0; v < mesh.GetVertexCount(); ++v) {
      const float x = mesh.GetPositions()[2 * v], y = mesh.GetPositions()[2 * v + 1];
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}
std::vector<float> FillVertices(const CZL_ZShape& shape) {
  std::vector<float> out;
  for (int i = 0; i < shape.GetFillMeshCount(); ++i) {
    const ShapeMesh& mesh = shape.GetFillMesh(i);
    out.insert(out.end(), mesh.GetPositions(), mesh.GetPositions() + 2 * mesh.GetVertexCount());
  }
  return out;
}
}  // namespace

// Two bitmap clips sharing one 10 x 10 shape: "StretchImage" false resizes the quad (not the clip),
// once whatever the number of clips; switching back restores the vertices exactly and scales the clip.
TEST_F(LabelMovieTest, BitmapQuadResizesInsteadOfStretching) {
  CZL_ZFlashFile* file = Open(
      "movie 0 0 1280 720 fps 30\nshape 1 0 0 10 10\n  fill solid FFFFFFFF\n  style move 0 0 fill0 1\n"
      "  edge 10 0\n  edge 0 10\n  edge -10 0\n  edge 0 -10\nend\nsprite 2\nplace 1 1\nshow\nendsprite\n"
      "place 1 2 name \"I_a\"\nplace 2 2 name \"I_b\" at 50 0\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZPlacedObj* clipA = Find(file, "a");
  CZL_ZPlacedObj* clipB = Find(file, "b");
  ASSERT_NE(clipA, nullptr);
  ASSERT_NE(clipB, nullptr);
  ASSERT_NE(clipA->GetFirstChild(), nullptr);
  auto* shape = static_cast<CZL_ZShape*>(clipA->GetFirstChild()->GetCharacter());
  ASSERT_EQ(shape, clipB->GetFirstChild()->GetCharacter());
  ASSERT_GT(shape->GetFillMeshCount(), 0);
  const std::vector<float> original = FillVertices(*shape);
  EXPECT_EQ(FillBox(*shape), (std::vector<float>{0, 0, 10, 10}));

  // Set before binding, applied when the clip is initialised.
  Bitmap a("a", nullptr), b("b", nullptr);
  a.SetStretchImage(false);
  a.SetScale(2.0f, 3.0f);
  ASSERT_TRUE(a.LinkPlacedObj(clipA));
  a.OnPlacedObjInit();
  EXPECT_TRUE(a.IsQuadResized());
  EXPECT_EQ(FillBox(*shape), (std::vector<float>{0, 0, 20, 30}));
  EXPECT_EQ(a.GetScale().x, 1.0f) << "the clip itself is not scaled";
  if (shape->HasMergedMesh()) {  // what the draw submits follows the resize too
    const ShapeMesh& merged = shape->GetMergedMesh();
    EXPECT_EQ(std::vector<float>(merged.GetPositions(), merged.GetPositions() + 2 * merged.GetVertexCount()),
              FillVertices(*shape));
  }
  // A second clip of the same shape at the same scale: still 20 x 30, not resized twice.
  ASSERT_TRUE(b.LinkPlacedObj(clipB));
  b.SetStretchImage(false);
  b.SetScale(2.0f, 3.0f);
  b.OnPlacedObjInit();
  EXPECT_EQ(FillBox(*shape), (std::vector<float>{0, 0, 20, 30}));
  // A new scale starts from the original vertices; a non-finite one counts as 1.
  a.SetScale(0.5f, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(FillBox(*shape), (std::vector<float>{0, 0, 5, 10}));
  a.SetScale(2.0f, 3.0f);

  a.SetStretchImage(true);
  EXPECT_FALSE(a.IsQuadResized());
  EXPECT_EQ(FillVertices(*shape), original);
  EXPECT_EQ(a.GetScale().x, 2.0f);
  EXPECT_EQ(a.GetScale().y, 3.0f);
  // The texture drawn becomes the shape's fill.
  Bitmap::SetNullTextureDraw(1);
  EXPECT_TRUE(a.DrawShape());
  EXPECT_EQ(shape->GetFillMesh(0).GetTexture(), UI::TextureManager::GetPlaceholder());
  Bitmap::SetNullTextureDraw(-1);
  a.UnlinkPlacedObj();
  b.UnlinkPlacedObj();
}

// A clipped image over a 10 x 20 bitmap-filled shape: its own mesh follows the percentages and the
// direction, texture coordinates cropped alike; the clip's shape itself is never drawn nor changed.
TEST_F(LabelMovieTest, ClippedImageBuildsItsClippedMesh) {
  CZL_ZFlashFile* file = Open(
      "movie 0 0 1280 720 fps 30\nbitmap 3 \"Menu/none.dds\" 16 16\nshape 1 0 0 10 20\n  fill bitmap 3 clipped\n"
      "  style move 0 0 fill0 1\n  edge 10 0\n  edge 0 20\n  edge -10 0\n  edge 0 -20\nend\n"
      "sprite 2\nplace 1 1\nshow\nendsprite\nplace 1 2 name \"I_bar\" at 40 0\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZPlacedObj* clip = Find(file, "bar");
  ASSERT_NE(clip, nullptr);
  ASSERT_NE(clip->GetFirstChild(), nullptr);
  const auto* shape = static_cast<const CZL_ZShape*>(clip->GetFirstChild()->GetCharacter());
  ASSERT_GT(shape->GetFillMeshCount(), 0);
  const std::vector<float> original = FillVertices(*shape);
  // The source texture coordinate at a corner of the whole shape.
  const ShapeMesh& whole = shape->GetFillMesh(0);
  const auto texAt = [&](float x, float y, int c) {
    for (KIV::uint32 v = 0; v < whole.GetVertexCount(); ++v) {
      if (whole.GetPositions()[2 * v] == x && whole.GetPositions()[2 * v + 1] == y) return whole.GetTexCoords()[2 * v + c];
    }
    ADD_FAILURE() << "no corner " << x << "," << y;
    return 0.0f;
  };
  ClippedImage image("bar", nullptr);
  ASSERT_TRUE(image.LinkPlacedObj(clip));
  EXPECT_EQ(clip->GetDrawInterface(), image.GetDrawInterface());
  EXPECT_FALSE(image.GetDrawInterface()->PreDraw(0.0f)) << "the clip's own shape is not drawn";

  struct Case {
    const char* direction;
    bool anchorTop;
    float px, py;
    std::vector<float> box;  // x0, y0, x1, y1 of the clipped mesh
  };
  const Case cases[] = {
      {"X", false, 0.5f, 0.25f, {0, 0, 5, 20}},
      {"Y", false, 0.5f, 0.25f, {0, 15, 10, 20}},  // the bottom edge stays
      {"Y", true, 0.5f, 0.25f, {0, 0, 10, 5}},     // the top edge stays
      {"XY", true, 0.5f, 0.25f, {0, 0, 5, 5}},
      {"XY", false, 0.0f, 1.0f, {0, 0, 0, 20}},
      {"XY", false, 1.0f, 1.0f, {0, 0, 10, 20}},
  };
  for (const Case& c : cases) {
    image.SetStretchDirection(c.direction);
    image.SetDirectionY(c.anchorTop);
    image.SetPercentage(KIV::GVector2{c.px, c.py});
    image.OnFrame(1.0f / 30.0f);
    const ShapeMesh& mesh = image.GetMesh();
    ASSERT_GT(mesh.GetVertexCount(), 0u);
    std::vector<float> box{1e9f, 1e9f, -1e9f, -1e9f};
    for (KIV::uint32 v = 0; v < mesh.GetVertexCount(); ++v) {
      const float x = mesh.GetPositions()[2 * v], y = mesh.GetPositions()[2 * v + 1];
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
    EXPECT_EQ(box, c.box) << c.direction << " " << c.anchorTop;
    EXPECT_EQ(FillVertices(*shape), original);
  }
  // The texture is cropped with the shape, not squeezed: at x 5 the coordinate is the midpoint of
  // the whole shape's left and right ones.
  image.SetStretchDirection("X");
  image.SetPercentage(KIV::GVector2{0.5f, 1.0f});
  image.OnFrame(1.0f / 30.0f);
  const ShapeMesh& mesh = image.GetMesh();
  const float mid = (texAt(0, 0, 0) + texAt(10, 0, 0)) * 0.5f;
  EXPECT_NE(texAt(0, 0, 0), texAt(10, 0, 0)) << "the fill maps x onto the texture";
  int moved = 0;
  for (KIV::uint32 v = 0; v < mesh.GetVertexCount(); ++v) {
    if (mesh.GetPositions()[2 * v] != 5.0f) continue;
    ++moved;
    EXPECT_NEAR(mesh.GetTexCoords()[2 * v], mid, 1e-4f);
  }
  EXPECT_GT(moved, 0);
  // Drawn: the clipped mesh alone, where the shape is.
  BeginFrame();
  const int depth = List().GetMatrixDepth();
  file->GetDisplayList()->DrawPlacedObjects(0.0f, false, KIV::GMatrix::IDENTITY);
  EXPECT_EQ(Commands(), (std::vector<std::string>{"list " + std::to_string(mesh.GetVertexCount())}));
  EXPECT_EQ(Positions(), (std::vector<float>{40}));
  EXPECT_EQ(List().GetMatrixDepth(), depth);
  EndFrame();
  // Unbound: nothing to show.
  image.UnlinkPlacedObj();
  EXPECT_EQ(image.GetMesh().GetVertexCount(), 0u);
}

TEST_F(LabelMovieTest, TextureLoaderFollowsItsNameList) {
  UI::TextureManager manager(nullptr, "loader", nullptr);
  TextureLoader loader("loader", nullptr);
  loader.SetTextureManager(&manager);
  loader.SetAsyncLoading(false);
  loader.RegisterBindableProperties();
  DataView::WrappedProperty<const char*> one("Flags.LIB");
  ASSERT_NE(loader.FindDataRequester("Images"), nullptr);
  loader.FindDataRequester("Images")->OnModelChanged(&one);
  EXPECT_EQ(loader.GetLoaded(), (std::vector<std::string>{"Flags.LIB"}));
  loader.SetImages({"a.dds", "", "b.dds"});
  EXPECT_EQ(loader.GetLoaded(), (std::vector<std::string>{"a.dds", "b.dds"}));
  // A model of another type changes nothing.
  DataView::WrappedProperty<int> number(1);
  loader.FindDataRequester("Images")->OnModelChanged(&number);
  EXPECT_EQ(loader.GetLoaded().size(), 2u);
}

// ---- video

TEST(VideoTexture, RectangleKeepsTheAspect) {
  float r[4];
  VideoPlayer::ComputeTextureRect(1280.0f, 720.0f, 1024.0f, 1024.0f, r);
  EXPECT_FLOAT_EQ(r[0], 0.0f);
  EXPECT_FLOAT_EQ(r[1], 0.21875f);
  EXPECT_FLOAT_EQ(r[2], 1.0f);
  EXPECT_FLOAT_EQ(r[3], 0.78125f);
  VideoPlayer::ComputeTextureRect(720.0f, 1280.0f, 1024.0f, 1024.0f, r);
  EXPECT_FLOAT_EQ(r[0], 0.21875f);
  EXPECT_FLOAT_EQ(r[2], 0.78125f);
  VideoPlayer::ComputeTextureRect(1280.0f, 0.0f, 1024.0f, 1024.0f, r);
  EXPECT_FLOAT_EQ(r[3], 1.0f);
}

// Logs the finish notifications of the video.
class HearingBehaviour : public TBehaviour<FastWidget> {
 public:
  HearingBehaviour(std::vector<CObjectId>* heard) : TBehaviour("hear", nullptr), m_heard(heard) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    m_heard->push_back(action);
    return false;
  }

 private:
  std::vector<CObjectId>* m_heard;
};

class VideoTest : public movietest::PlayTest {};

TEST_F(VideoTest, TwoPlaysRestartAndTheEndIsToldOnce) {
  Write("movies/intro.WMV", "frames 5\n");
  VideoPlayer video("video", nullptr);
  std::vector<CObjectId> heard;
  auto* hearing = new HearingBehaviour(&heard);
  ASSERT_TRUE(video.AddChild(hearing));
  video.SetLoop(false);
  video.SetVideoFileName("intro");
  video.PostAction(CObjectId("Play"), KIV::GVariant(), CObjectId());
  ASSERT_NE(video.GetPlayer(), nullptr);
  EXPECT_EQ(video.GetPlayer()->GetState(), KIV::IVideoPlayer::kStatePlaying);
  EXPECT_EQ(video.GetPlayer()->GetPath(), "movies\\intro.WMV");
  KIV::CVideoManager::Instance().AdvanceFrame();
  KIV::CVideoManager::Instance().AdvanceFrame();
  EXPECT_EQ(video.GetPlayer()->GetPosition(), 2u);
  video.PostAction(CObjectId("Play"), KIV::GVariant(), CObjectId());
  EXPECT_EQ(video.GetPlayer()->GetState(), KIV::IVideoPlayer::kStatePlaying);
  EXPECT_EQ(video.GetPlayer()->GetPosition(), 0u);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), CObjectId("PlayFinish")), 2);
  for (int i = 0; i < 8; ++i) {
    KIV::CVideoManager::Instance().AdvanceFrame();
    video.OnFrame(1.0f / 60.0f);
  }
  EXPECT_EQ(std::count(heard.begin(), heard.end(), VideoEndId()), 1);
  video.PostAction(CObjectId("Mute"), KIV::GVariant(), CObjectId());
  EXPECT_TRUE(video.IsMuted());
  EXPECT_EQ(video.GetPlayer()->GetVolume(), 0.0f);
  Widgets::UIElement::ElementList all;
  video.CollectDescendants(all);
  for (Widgets::UIElement* element : all) delete element;
}

// ---- balloons

struct Items : IBalloonItemSource {
  bool GetItemText(int index, TextLib::TextEntry& out) override {
    if (index != 1) return false;
    out.SetLiteral(u"Tip");
    return true;
  }
};

TEST(Balloons, AnItemWithoutTextHides) {
  Balloon balloon("tip", nullptr);
  Items items;
  balloon.Show(1, &items);
  EXPECT_TRUE(balloon.IsVisible());
  EXPECT_TRUE(balloon.GetLabel(0)->GetText().HasText());
  balloon.Show(0, &items);
  EXPECT_FALSE(balloon.IsVisible());
  balloon.SetSide(2);
  EXPECT_FALSE(balloon.GetBox(0)->IsVisible());
  EXPECT_FALSE(balloon.GetBox(1)->IsVisible());
  EXPECT_TRUE(balloon.GetBox(2)->IsVisible());
}

TEST(ClippedImages, DirectionTextsAndClipping) {
  ClippedImage image("i", nullptr);
  image.SetStretchDirection("x");
  EXPECT_EQ(image.GetDirection(), ClippedImage::kNone);
  image.SetStretchDirection("YX");
  EXPECT_EQ(image.GetDirection(), ClippedImage::kXY);
  image.SetPercentage(KIV::GVector2{0.5f, 0.25f});
  ZRect out;
  image.ClipRect(ZRect{0.0f, 0.0f, 100.0f, 40.0f}, &out);
  EXPECT_FLOAT_EQ(out.x1, 50.0f);
  EXPECT_FLOAT_EQ(out.y0, 30.0f);
  EXPECT_FLOAT_EQ(out.y1, 40.0f);
  // The model's values arrive through the image's data requests.
  image.RegisterBindableProperties();
  DataView::WrappedProperty<KIV::GVector2> percentage(KIV::GVector2{0.25f, 1.0f});
  ASSERT_NE(image.FindDataRequester("Percentage"), nullptr);
  image.FindDataRequester("Percentage")->OnModelChanged(&percentage);
  EXPECT_FLOAT_EQ(image.GetPercentage().x, 0.25f);
  DataView::WrappedProperty<int> wrongType(3);
  image.FindDataRequester("Percentage")->OnModelChanged(&wrongType);
  EXPECT_FLOAT_EQ(image.GetPercentage().x, 0.25f);
}

}  // namespace control_tests
