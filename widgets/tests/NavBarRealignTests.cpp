// The navigation bar's realignment: a prompt text running past its field pushes its own button and
// every later one left by the overflow, over real edit texts laid out with a font of 10-unit glyphs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kiv/render/RenderDevice.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/tests/DrawTestSupport.h"
#include "movieplayer/views/ZL_ZView.h"
#include "ui/fonts/FontManager.h"
#include "widgets/bars/NavBar.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"

namespace nav_bar_realign_tests {

using namespace Widgets;
using Widgets::OldButton;

// Every printable character is 10 units wide; lines are 20 high.
std::string MonoFont() {
  std::string chars;
  for (int c = 32; c < 127; ++c) {
    chars += "<char id=\"" + std::to_string(c) +
             "\" x=\"0\" y=\"0\" width=\"10\" height=\"20\" xoffset=\"0\" yoffset=\"0\" xadvance=\"10\" page=\"0\"/>";
  }
  return "<font><info face=\"Mono\" spacing=\"0,0\"/><common lineHeight=\"20\" pages=\"1\"/>"
         "<pages><page id=\"0\" file=\"Mono_0.png\"/></pages><chars>" + chars + "</chars></font>";
}

// Three prompt buttons (back, confirm, extra1), each holding the same "TXT_menu" field of the given
// size and alignment.
std::string PromptMovie(int fieldWidth, int fieldHeight, const std::string& align) {
  return "movie 0 0 1280 720 fps 30\n"
         "edittext 1 0 0 " + std::to_string(fieldWidth) + " " + std::to_string(fieldHeight) +
         " font \"Mono\" 20 align " + align + "\n"
         "sprite 2\nplace 1 1 name \"TXT_menu\"\nshow\nendsprite\n"
         "button 3 menu\n  record up,over,down,hit 2 1\nend\n"
         "place 1 3 name \"PCBTN_back\" at 100 600\n"
         "place 2 3 name \"PCBTN_confirm\" at 300 600\n"
         "place 3 3 name \"PCBTN_extra1\" at 500 600\n"
         "show\ndo stop\nshow\n";
}

// Offers every placed object to the bar, as the page's view does.
class OfferingView : public CZL_ZView {
 public:
  OfferingView(CZL_ZFlashFile* file, Plugin* bar) : CZL_ZView(file), m_bar(bar) {}
  bool BindPlacedObj(CZL_ZPlacedObj* object) override {
    return m_bar->BindPlacedObj(object) || CZL_ZView::BindPlacedObj(object);
  }

 private:
  Plugin* m_bar;
};

class NavBarRealignTest : public movietest::DrawTest {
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
    Write("Menu/Font/Mono.fnt", MonoFont());
    UI::FontManager::GetInstance()->Clear();
    UI::FontManager::GetInstance()->SetEngineAndDefaultFont(nullptr, "", false);
  }
  void TearDown() override {
    DrawTest::TearDown();
    UI::FontManager::GetInstance()->Clear();
  }
};

TEST_F(NavBarRealignTest, AnOverflowingPromptPushesItsButtonAndTheLaterOnesLeft) {
  const struct {
    const char* what;
    int width, height;
    const char* align;
    const char* confirm;
    float shift;  // of the confirm and extra buttons; the back button never moves
  } cases[] = {
      {"a confirm text 12 past a left-aligned field", 88, 20, "left", "CONFIRMING", 12.0f},
      {"a fitting confirm text", 88, 20, "left", "CONFIRM", 0.0f},
      {"centred: half the overflow passes the right edge", 88, 20, "centre", "CONFIRMING", 6.0f},
      {"right-aligned: the text grows to the left", 88, 20, "right", "CONFIRMING", 0.0f},
      {"a field of two lines wraps the text instead", 88, 40, "left", "CONFIRM ALL", 0.0f},
  };
  int movie = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_withView = false;
    const std::string path = "Menu/Prompts" + std::to_string(movie++) + ".kzf";
    CZL_ZFlashFile* file = Open(PromptMovie(c.width, c.height, c.align), path.c_str());
    ASSERT_NE(file, nullptr);
    View page(file, "Page", nullptr);
    NavBar bar("NavBar", &page);
    bar.SetDynamicRealignment(true);
    auto* back = new OldButton("PCBTN_back", &page);
    auto* confirm = new OldButton("PCBTN_confirm", &page);
    auto* extra = new OldButton("PCBTN_extra1", &page);
    for (OldButton* button : {back, confirm, extra}) ASSERT_TRUE(bar.AddChild(button));
    file->SetView(new OfferingView(file, &bar));
    ASSERT_TRUE(file->Update(0.0f));
    bar.Refresh();
    ASSERT_NE(confirm->GetLabel().GetEditText(), nullptr) << "the prompt's field is bound";
    back->GetLabel().SetNoLocText("BACK");
    confirm->GetLabel().SetNoLocText(c.confirm);
    extra->GetLabel().SetNoLocText("X");

    bar.Update(0.0f);
    EXPECT_FLOAT_EQ(back->GetExtraMatrix().m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(confirm->GetExtraMatrix().m[3][0], -c.shift);
    EXPECT_FLOAT_EQ(extra->GetExtraMatrix().m[3][0], -c.shift);
    // The shift lands on the clips: each button is drawn where its offset puts it.
    CZL_ZPlacedObj* clip = Find(file, "PCBTN_confirm");
    ASSERT_NE(clip, nullptr);
    clip->ComputeWorldMatrix();
    EXPECT_FLOAT_EQ(clip->GetWorldMatrix().m[3][0], 300.0f - c.shift);
  }
}

// After the first realignment the bar moves again only when a watched label tells it its text changed,
// and a text that fits again brings the buttons back.
TEST_F(NavBarRealignTest, ATextChangeRealignsAtTheNextUpdate) {
  m_withView = false;
  CZL_ZFlashFile* file = Open(PromptMovie(88, 20, "left"), "Menu/PromptsChange.kzf");
  ASSERT_NE(file, nullptr);
  View page(file, "Page", nullptr);
  NavBar bar("NavBar", &page);
  bar.SetDynamicRealignment(true);
  auto* back = new OldButton("PCBTN_back", &page);
  auto* confirm = new OldButton("PCBTN_confirm", &page);
  for (OldButton* button : {back, confirm}) ASSERT_TRUE(bar.AddChild(button));
  file->SetView(new OfferingView(file, &bar));
  ASSERT_TRUE(file->Update(0.0f));
  bar.Refresh();
  confirm->GetLabel().SetNoLocText("OK");
  bar.Update(0.0f);
  ASSERT_FLOAT_EQ(confirm->GetExtraMatrix().m[3][0], 0.0f);

  // A literal text raises no event: the bar keeps its place until something it watches speaks.
  confirm->GetLabel().SetNoLocText("CONFIRMING");
  bar.Update(0.0f);
  EXPECT_FLOAT_EQ(confirm->GetExtraMatrix().m[3][0], 0.0f);
  back->SetVisible(false);
  back->SetVisible(true);
  bar.Update(0.0f);
  EXPECT_FLOAT_EQ(confirm->GetExtraMatrix().m[3][0], -12.0f);

  confirm->GetLabel().SetNoLocText("OK");
  confirm->GetLabel().SetTextKey("OK", 0);
  bar.Update(0.0f);
  EXPECT_FLOAT_EQ(confirm->GetExtraMatrix().m[3][0], 0.0f) << "the offsets start from nothing at each realignment";
  EXPECT_FLOAT_EQ(back->GetExtraMatrix().m[3][0], 0.0f);
}

}  // namespace nav_bar_realign_tests
