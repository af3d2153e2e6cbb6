// The widgets' sample page built by the page factory over its movie in the real movie player, for 300
// fixed-step frames: the scrolling bar is given five rows and their pictures, the pad pages it and the
// pictures near the focus are asked of the movie's texture manager; the difficulty switch steps
// through its list; two pushed log entries enter their slots and leave them when their time is over;
// the trophy follows its 3D path. Two runs alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flow/menu/MenuTransitionBehaviour.h"
#include "genericlib/text/CsvList.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "ui/textures/TextureManager.h"
#include "widgets/bars/DynamicMenuBar.h"
#include "widgets/behaviours/LogLabelBehaviour.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/MenuDataObjects.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/switches/Switch.h"
#include "widgets/tables/ScrolledTable.h"
#include "widgets/tables/ZTK_ListModel.h"
#include "widgets/views/DynamicMenuBarView.h"
#include "widgets/tests/SamplePageSupport.h"
#include "xmllib/ZL_XmlDoc.h"

namespace widgets_sample_page_tests {

using Widgets::Descriptors::CPageFactory;
using Widgets::OldButton;
using Widgets::ScrolledTable;
using sample_page::Utf8;

// A fixed list of names, as a page's controller would give it.
class SampleNames : public ZTK_ListModel {
 public:
  explicit SampleNames(std::vector<const char16_t*> names) : m_names(std::move(names)) {}
  int GetFirstIndex() const override { return 0; }
  int GetLastIndex() const override { return static_cast<int>(m_names.size()) - 1; }
  int GetNextIndex(int i) const override { return i < GetLastIndex() ? i + 1 : i; }
  int GetPrevIndex(int i) const override { return i > 0 ? i - 1 : i; }
  int GetItemState(int) override { return 0; }
  bool GetWidgetColumn(int, int) override { return false; }
  bool GetImageColumn(int, int, CObjectId*) override { return false; }
  bool GetText(int item, int column, TextLib::TextEntry* out) override {
    if (column != 0 || item < 0 || item > GetLastIndex()) return false;
    out->SetLiteral(m_names[static_cast<size_t>(item)]);
    return true;
  }

 private:
  std::vector<const char16_t*> m_names;
};

// What a player sees of one run.
struct WidgetsSampleRun {
  // Before each press and at the end: the bar's focused row, its counter, the pictures held, the
  // switch's value field and the button that has the movie's focus.
  std::vector<std::string> steps;
  std::vector<std::string> log;         // every 10 frames: the titles the two slots show, "-" when hidden
  std::vector<float> trophyY;           // every 10 frames
  bool operator==(const WidgetsSampleRun&) const = default;
};

class WidgetsSamplePageTest : public movietest::PlayTest {
 protected:
  void SetUp() override {
    m_async = CZL_ZPlayer::IsAsyncTextureLoading();
    CZL_ZPlayer::SetAsyncTextureLoading(true);
    PlayTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/WidgetsSample.kzf", sample_page::ReadTestData("WidgetsSample.kzf.txt")));
    std::ofstream("WidgetsSample.xml") << sample_page::ReadTestData("WidgetsSample.xml");
    std::ofstream("Podium3DAnims.xml") << sample_page::ReadTestData("Podium3DAnims.xml");
    std::ofstream("list.xml") << "<List><Descriptor file=\"WidgetsSample.xml\"/></List>";
    ZTK_ListModelRegistry::Register("SampleDifficulty", [] {
      return static_cast<ZTK_ListModel*>(new SampleNames({u"Easy", u"Normal", u"Hard"}));
    });
    Widgets::RegisterWidgetClasses();
    m_factory = CPageFactory::GetInstance();
    m_factory->SetPlayer(m_player);
    m_player->SetNavigationInput(&m_pad);
    // As the menus' machine does, a button release that no transition takes is refused.
    m_player->SetTransitionBehaviour(&m_transitions);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  }
  void TearDown() override {
    CloseView();
    m_player->SetTransitionBehaviour(nullptr);
    m_player->SetNavigationInput(nullptr);
    m_factory->SetPlayer(nullptr);
    PlayTest::TearDown();
    CZL_ZPlayer::SetAsyncTextureLoading(m_async);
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
  // A press and its release: two frames.
  void Pad(int code) {
    SInputMessage message;
    message.pad = 0;
    message.code = static_cast<KIV::uint8>(code);
    message.value = 127;
    m_pad.messages = {message};
    Frames(1);
    message.value = 0;
    message.released = 1;
    m_pad.messages = {message};
    Frames(1);
    m_pad.messages.clear();
  }
  // Which of the five pictures the movie's texture manager was asked for and still holds.
  std::string Asked() const {
    UI::TextureManager* textures = m_view->GetFlashFile()->GetTextureManager();
    std::string out;
    for (int i = 0; i < 5; ++i) {
      const CObjectId id(("Tracks/T" + std::to_string(i) + ".dds").c_str());
      out += textures != nullptr && (textures->IsPending(id) || textures->GetCount(id) > 0) ? '1' : '0';
    }
    return out;
  }
  std::string SlotTitle(const char* slot) const {
    auto* widget = dynamic_cast<Widgets::Widget*>(m_view->FindChild(slot, true));
    if (widget == nullptr || !widget->IsVisible()) return "-";
    auto* title = dynamic_cast<Widgets::Label*>(widget->FindChild("TXT_title", true));
    if (title == nullptr) return "?";
    for (const char* key : {"LAP_T", "BEST_T"}) {
      if (title->GetText().GetKey() == CObjectId(key)) return key;
    }
    return "?";
  }

  // Gives the movie's focus to a button, as the page's controller does when it opens the page or
  // picks a row.
  void Focus(OldButton* button) {
    CZL_ZPlacedObj* clip = button != nullptr ? button->GetPlacedObject() : nullptr;
    CZL_ZNavigationObj* navigable = clip != nullptr ? clip->AsNavigationObj() : nullptr;
    ASSERT_NE(navigable, nullptr);
    m_view->GetFlashFile()->GetNavigationManager()->SetFocus(navigable);
  }
  std::string Focused() const {
    auto* focus = dynamic_cast<CZL_ZNavigationObj*>(m_view->GetFlashFile()->GetNavigationManager()->GetFocus());
    return focus != nullptr ? focus->GetName() : "none";
  }

  // 300 fixed frames. Once the page can be used, the bar gets its rows and pictures and the focus goes
  // to its scroll button; two log entries are pushed at frame 40. From frame 60, one right every 30
  // frames; at frame 120 the focus goes to the switch.
  WidgetsSampleRun Run() {
    WidgetsSampleRun run;
    m_view = m_factory->CreateViewByName("WidgetsSamplePage");
    EXPECT_NE(m_view, nullptr);
    if (m_view == nullptr) return run;
    auto* view = dynamic_cast<Widgets::DynamicMenuBarView*>(m_view);
    auto* sw = dynamic_cast<Widgets::LabelSwitch*>(m_view->FindChild("Difficulty", true));
    auto* trophy = dynamic_cast<Widgets::Widget*>(m_view->FindChild("MDL_trophy", true));
    auto* log = dynamic_cast<Widgets::LogLabelBehaviour*>(m_view->FindChild("Messages", true));
    EXPECT_NE(view, nullptr);
    EXPECT_NE(sw, nullptr);
    EXPECT_NE(trophy, nullptr);
    EXPECT_NE(log, nullptr);
    if (view == nullptr || sw == nullptr || trophy == nullptr || log == nullptr) return run;
    SampleNames tracks({u"Dunes", u"Quarry", u"Forest", u"Harbour", u"Canyon"});
    Widgets::DataView::DynamicMenuBarImages pictures;
    pictures.images.Resize(5);
    for (unsigned i = 0; i < 5; ++i) pictures.images.Item(i)->SetFromString(("Tracks/T" + std::to_string(i) + ".dds").c_str());
    Widgets::DynamicMenuBar* bar = nullptr;
    for (int frame = 0; frame < 300; ++frame) {
      if (bar == nullptr && !m_view->GetFlashFile()->GetNavigationManager()->IsNavigationDisabled()) {
        bar = view->GetMenuBar();
        EXPECT_NE(bar, nullptr) << "the view found its bar \"Tracks\"";
        if (bar == nullptr) break;
        EXPECT_NE(bar->GetImageWindow(), nullptr) << "the content window over the movie's texture manager";
        bar->SetData(&tracks);
        bar->LoadImagesFromModel(&pictures.images);
      }
      if (frame == 40) {
        log->PushLog(CsvStringList<128>("LAP_T,LAP_V,1.5,0,10").GetItems());
        log->PushLog(CsvStringList<128>("BEST_T,BEST_V,2.5,1,10").GetItems());
      }
      if (frame == 50) Focus(sw->GetRootButton());
      if (frame % 10 == 0) {
        run.log.push_back(SlotTitle("SLOT_0") + " " + SlotTitle("SLOT_1"));
        run.trophyY.push_back(trophy->GetCurrent3DMatrix().m[3][1]);
      }
      // What the bar, the switch and the focus show before each press and at the end.
      if (bar != nullptr && frame >= 60 && frame % 30 == 0 && frame <= 210) {
        ScrolledTable& table = bar->GetScrolledTable();
        run.steps.push_back(std::to_string(bar->GetFocusedIndex()) + " " +
                            Utf8(table.GetItemLabel().GetText().GetText(nullptr)) + "/" +
                            Utf8(table.GetItemOfLabel().GetText().GetText(nullptr)) + " " + Asked() + " " +
                            Utf8(sw->GetValueLabel().GetText().GetText(nullptr)) + " " + Focused());
      }
      if (bar != nullptr && frame >= 60 && frame % 30 == 0 && frame < 210) {
        Pad(frame < 150 ? ZL_POV_RIGHT : ZL_POV_LEFT);
        ++frame;
      } else {
        Frames(1);
      }
    }
    CloseView();
    return run;
  }

  bool m_async = false;
  CZL_ZDefaultTransitionBehaviour m_transitions;
  CPageFactory* m_factory = nullptr;
  sample_page::ScriptedPad m_pad;
  Widgets::View* m_view = nullptr;
};

// The switch holds the movie's focus: each right steps it and, as the bar takes the pad's left and
// right whatever the focus, pages the bar one row through its table's swap; the pictures' window
// follows the row after the bar's focus. Three rights (the third at the end of the switch's list
// goes nowhere on it) and two lefts.
TEST_F(WidgetsSamplePageTest, ThePadStepsTheBarAndTheSwitchWhileTheLogAndTheTrophyPlay) {
  const WidgetsSampleRun run = Run();
  EXPECT_EQ(run.steps, (std::vector<std::string>{
                           "0 1/5 11100 Easy BTN_difficulty",
                           "1 2/5 11110 Normal BTN_difficulty",
                           "2 3/5 01111 Hard BTN_difficulty",
                           "3 4/5 00111 Hard BTN_difficulty",
                           "2 3/5 00111 Normal BTN_difficulty",
                           "1 2/5 01111 Easy BTN_difficulty",
                       }));
  // The log: the entry of priority 1 enters the first slot, the other one the second; the second,
  // shown 1.5 s, leaves first; the first leaves after its 2.5 s. What the slots show, each change once.
  ASSERT_EQ(run.log.size(), 30u);
  std::vector<std::string> changes;
  for (size_t i = 1; i < run.log.size(); ++i) {
    if (changes.empty() || changes.back() != run.log[i]) changes.push_back(run.log[i]);
  }
  EXPECT_EQ(changes, (std::vector<std::string>{"- -", "BEST_T -", "BEST_T LAP_T", "BEST_T -", "- -"}));
  // The trophy starts below its place and rises to it, then its looping show goes on.
  ASSERT_FALSE(run.trophyY.empty());
  EXPECT_LT(*std::min_element(run.trophyY.begin(), run.trophyY.end()), -20.0f) << "the trophy moved along its path";
  EXPECT_GT(*std::max_element(run.trophyY.begin(), run.trophyY.end()), -5.0f);

  const WidgetsSampleRun again = Run();
  EXPECT_TRUE(again == run) << "two runs alike";
}

}  // namespace widgets_sample_page_tests
