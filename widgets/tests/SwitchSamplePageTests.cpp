// The switch sample page built by the page factory over its movie in the real movie player: the pad
// steps the difficulty switch through its list and its value field shows the entry; the trophy rises
// along its 3D path once the page can be used. Two runs alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "genericlib/modules/ModuleInterfaces.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/behaviours/Animation3DBehaviour.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/switches/Switch.h"
#include "widgets/tables/ZTK_ListModel.h"
#include "widgets/views/View.h"
#include "widgets/tests/SamplePageSupport.h"
#include "xmllib/ZL_XmlDoc.h"

namespace switch_sample_page_tests {

using Widgets::Descriptors::CPageFactory;

// The difficulty list the sample's switch makes by name.
class SampleDifficulty : public ZTK_ListModel {
 public:
  int GetFirstIndex() const override { return 0; }
  int GetLastIndex() const override { return 2; }
  int GetNextIndex(int i) const override { return i < 2 ? i + 1 : i; }
  int GetPrevIndex(int i) const override { return i > 0 ? i - 1 : i; }
  int GetItemState(int) override { return 0; }
  bool GetWidgetColumn(int, int) override { return false; }
  bool GetImageColumn(int, int, CObjectId*) override { return false; }
  bool GetText(int item, int column, TextLib::TextEntry* out) override {
    static const char16_t* const kNames[] = {u"Easy", u"Normal", u"Hard"};
    if (column != 0 || item < 0 || item > 2) return false;
    out->SetLiteral(kNames[item]);
    return true;
  }
};

// What a player sees of one run.
struct SwitchSampleRun {
  std::vector<int> values;
  std::vector<std::string> texts;
  std::vector<float> trophyY;
  std::vector<std::string> arrows;
  // The start button's hint behaviour's "Enabled": before the first press, after the pad went up to
  // the switch.
  std::vector<bool> hint;
};

class SwitchSamplePageTest : public movietest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/SwitchSample.kzf", sample_page::ReadTestData("SwitchSample.kzf.txt")));
    std::ofstream("SwitchSample.xml") << sample_page::ReadTestData("SwitchSample.xml");
    std::ofstream("Podium3DAnims.xml") << sample_page::ReadTestData("Podium3DAnims.xml");
    std::ofstream("list.xml") << "<List><Descriptor file=\"SwitchSample.xml\"/></List>";
    ZTK_ListModelRegistry::Register("SampleDifficulty", [] { return static_cast<ZTK_ListModel*>(new SampleDifficulty()); });
    Widgets::RegisterWidgetClasses();
    m_factory = CPageFactory::GetInstance();
    m_factory->SetPlayer(m_player);
    m_player->SetNavigationInput(&m_pad);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  }
  void TearDown() override {
    CloseView();
    m_player->SetNavigationInput(nullptr);
    m_factory->SetPlayer(nullptr);
    PlayTest::TearDown();
  }
  void CloseView() {
    if (m_view != nullptr && m_view->GetFlashFile() != nullptr)
      m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    m_view = nullptr;
    Frames(3);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_player->Update(1.0f / 60.0f);
  }
  void Pad(int code, bool released) {
    SInputMessage message;
    message.pad = 0;
    message.code = static_cast<KIV::uint8>(code);
    message.value = released ? 0 : 127;
    message.released = released ? 1 : 0;
    m_pad.messages = {message};
    Frames(1);
    m_pad.messages.clear();
  }
  static std::string Shown(Widgets::Label& label) {
    const char16_t* text = label.GetText().GetText(nullptr);
    return text != nullptr ? std::string(text, text + std::char_traits<char16_t>::length(text)) : std::string();
  }

  // 300 fixed frames of the page: up, right, left and right three times, one every 30 frames.
  SwitchSampleRun Run() {
    SwitchSampleRun run;
    m_view = m_factory->CreateViewByName("SwitchSamplePage");
    EXPECT_NE(m_view, nullptr);
    if (m_view == nullptr) return run;
    auto* sw = dynamic_cast<Widgets::LabelSwitch*>(m_view->FindChild("Difficulty", true));
    auto* trophy = dynamic_cast<Widgets::Widget*>(m_view->FindChild("MDL_trophy", true));
    EXPECT_NE(sw, nullptr);
    EXPECT_NE(trophy, nullptr);
    if (sw == nullptr || trophy == nullptr) return run;
    auto* hint = dynamic_cast<Widgets::Behaviour*>(m_view->FindChild("StartHint", true));
    EXPECT_NE(hint, nullptr);
    if (hint == nullptr) return run;
    const int presses[] = {ZL_POV_UP, ZL_POV_RIGHT, ZL_POV_LEFT, ZL_POV_RIGHT, ZL_POV_RIGHT, ZL_POV_RIGHT};
    int next = 0;
    for (int frame = 0; frame < 300; ++frame) {
      if (frame == 59) run.hint.push_back(hint->IsEnabled());
      if (frame >= 60 && frame % 30 == 0 && next < 6) {
        Pad(presses[next], false);
        Pad(presses[next++], true);
        if (next == 1) run.hint.push_back(hint->IsEnabled());
        run.values.push_back(sw->GetValue());
        run.texts.push_back(Shown(sw->GetValueLabel()));
        OldButton* prev = sw->GetPreviousButton();
        OldButton* nextArrow = sw->GetNextButton();
        run.arrows.push_back(std::string(prev != nullptr && prev->IsVisible() ? "<" : "") +
                             (nextArrow != nullptr && nextArrow->IsVisible() ? ">" : ""));
      } else {
        Frames(1);
      }
      if (frame % 10 == 0) run.trophyY.push_back(trophy->GetCurrent3DMatrix().m[3][1]);
    }
    CloseView();
    return run;
  }

  using OldButton = Widgets::OldButton;
  CPageFactory* m_factory = nullptr;
  sample_page::ScriptedPad m_pad;
  Widgets::View* m_view = nullptr;
};

// The start button holds the pad first; up gives it to the switch, then right, left, right, right
// and a right at the end of the list that goes nowhere. The arrows lie in the root button's record
// clip.
TEST_F(SwitchSamplePageTest, ThePadStepsTheSwitchAndTheTrophyFollowsItsPath) {
  const SwitchSampleRun run = Run();
  ASSERT_EQ(run.values.size(), 6u);
  EXPECT_EQ(run.values, (std::vector<int>{0, 1, 0, 1, 2, 2}));
  EXPECT_EQ(run.texts, (std::vector<std::string>{"Easy", "Normal", "Easy", "Normal", "Hard", "Hard"}));
  EXPECT_EQ(run.arrows, (std::vector<std::string>{">", "<>", ">", "<>", "<", "<"}))
      << "an arrow shows only where a step leads";
  EXPECT_EQ(run.hint, (std::vector<bool>{true, false})) << "the start hint runs only while its button has the pad";
  // The trophy starts below its place and rises to it, then its looping show goes on.
  ASSERT_GE(run.trophyY.size(), 10u);
  float lowest = 0.0f, highest = -100.0f;
  for (float y : run.trophyY) {
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
  }
  EXPECT_LT(lowest, -20.0f) << "the trophy moved along its path";
  EXPECT_GT(highest, -5.0f);

  const SwitchSampleRun again = Run();
  EXPECT_EQ(again.values, run.values);
  EXPECT_EQ(again.texts, run.texts);
  EXPECT_EQ(again.trophyY, run.trophyY) << "two runs alike";
}

}  // namespace switch_sample_page_tests
