// The bars and table sample pages built by the page factory over their movie in the real movie
// player: the pad moves the static menu bar's focus and the controller hears the focus and
// selection; the table's row clips show the model's items.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "genericlib/modules/ModuleInterfaces.h"
#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/bars/StaticMenuBar.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/views/DynamicTableView.h"
#include "widgets/views/StaticMenuBarView.h"
#include "widgets/tests/SamplePageSupport.h"
#include "xmllib/ZL_XmlDoc.h"

namespace bar_sample_page_tests {

using Widgets::Descriptors::CPageFactory;

// Turns each action into one line of text, so a test can compare names, values and order as plain
// strings. Behaviour actions are dropped, and "heard" holds just what came through OnAction.
class SampleController : public IActionController {
 public:
  bool OnAction(const ActionName& action, const KIV::GVariant& value, const CObjectId&) override {
    std::string line = action.c_str();
    // The value is read with the getter that fits the action, and only for these three names; any
    // other action is noted by name alone. Moving the focus to button 1 gives
    // "UPDATE_SELECTED_BUTTON 1".
    if (line == "UPDATE_SELECTED_BUTTON") line += " " + std::to_string(value.GetUInt());
    if (line == "FOCUSED_ITEM_SELECTABLE") line += value.GetBool() ? " yes" : " no";
    if (line == "MenuBarItemSelected") line += std::string(" ") + value.GetString().c_str();
    heard.push_back(line);
    return true;
  }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  std::vector<std::string> heard;
};

class BarSamplePageTest : public movietest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/BarSample.kzf", sample_page::ReadTestData("BarSample.kzf.txt")));
    // Both files must be on disk before the list is loaded, as "list.xml" refers to
    // "BarSample.xml" by name. Each stream is a temporary that closes at the end of its statement,
    // so the text is fully written by then.
    std::ofstream("BarSample.xml") << sample_page::ReadTestData("BarSample.xml");
    std::ofstream("list.xml") << "<List><Descriptor file=\"BarSample.xml\"/></List>";
    Widgets::RegisterWidgetClasses();
    // The factory is a shared instance that outlives the fixture. The player set on it here
    // belongs to one test and has to be taken off again in TearDown.
    m_factory = CPageFactory::GetInstance();
    m_factory->SetPlayer(m_player);
    m_player->SetNavigationInput(&m_pad);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  }
  void TearDown() override {
    if (m_view != nullptr) {
      // A test's controller is a local of its body and is already gone when TearDown runs, so the
      // view must drop it before the file is closed and more frames are played. The view is null
      // if no page was opened.
      m_view->SetController(nullptr);
      if (m_view->GetFlashFile() != nullptr) m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    }
    // These frames let the player work through the closing while the pad and the factory are still
    // connected; only then are both detached, ahead of the base class.
    Frames(3);
    m_player->SetNavigationInput(nullptr);
    m_factory->SetPlayer(nullptr);
    PlayTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_player->Update(1.0f / 60.0f);
  }
  void Open(const char* page) {
    m_view = m_factory->CreateViewByName(page);
    ASSERT_NE(m_view, nullptr);
    ASSERT_NE(m_view->GetFlashFile(), nullptr);
    // Waits until the page's movie enables navigation, for at most 120 frames, or two seconds of
    // movie time. Running out is not reported here, so a test that presses keys checks the state
    // itself. A failed ASSERT leaves only this helper, and the tests catch a null view with their
    // own cast check.
    for (int frame = 0; frame < 120 && m_view->GetFlashFile()->GetNavigationManager()->IsNavigationDisabled(); ++frame) {
      Frames(1);
    }
    Frames(3);
  }
  void Press(int code) {
    SInputMessage press;
    press.pad = 0;
    press.code = static_cast<KIV::uint8>(code);
    press.value = 127;
    // The message list is replaced, not extended: one frame sees the press, the next the release,
    // and three more run with no input. A whole press thus takes five frames.
    m_pad.messages = {press};
    Frames(1);
    SInputMessage release = press;
    release.released = 1;
    release.value = 0;
    m_pad.messages = {release};
    Frames(1);
    m_pad.messages.clear();
    Frames(3);
  }

  CPageFactory* m_factory = nullptr;
  sample_page::ScriptedPad m_pad;
  Widgets::View* m_view = nullptr;
};

TEST_F(BarSamplePageTest, PadRightMovesTheMenuBarFocusAndTheControllerHearsFocusAndSelection) {
  Open("BarSamplePage");
  auto* page = dynamic_cast<Widgets::StaticMenuBarView*>(m_view);
  ASSERT_NE(page, nullptr);
  Widgets::StaticMenuBar* bar = page->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetButtonCount(), 3u) << "the locked button keeps index 2";
  for (KIV::uint32 i = 0; i < 3; ++i) ASSERT_NE(bar->GetVisibleButton(i), nullptr) << i;
  EXPECT_EQ(bar->GetFocusedIndex(), 0u);
  SampleController controller;
  // Attached after the page has opened, so nothing sent during opening is in the log.
  m_view->SetController(&controller);

  ASSERT_FALSE(m_view->GetFlashFile()->GetNavigationManager()->IsNavigationDisabled()) << "the page reached \"FRM_NAV_EN\"";
  Press(ZL_POV_RIGHT);
  EXPECT_EQ(bar->GetFocusedIndex(), 1u);
  // Only the run that begins at the first focus line is compared. Other actions may come before or
  // after it, but none in between.
  const std::vector<std::string> first = {"UPDATE_SELECTED_BUTTON 1", "FOCUSED_ITEM_SELECTABLE yes", "PLAY_FOCUS_SOUND"};
  auto at = std::find(controller.heard.begin(), controller.heard.end(), first[0]);
  ASSERT_LE(at + 3, controller.heard.end()) << "the focus actions, in their order";
  EXPECT_EQ(std::vector<std::string>(at, at + 3), first);

  // Emptied so that the next search can find only what the second press caused. The locked button
  // still takes the focus; what changes is that it is reported as not selectable.
  controller.heard.clear();
  Press(ZL_POV_RIGHT);
  EXPECT_EQ(bar->GetFocusedIndex(), 2u);
  EXPECT_NE(std::find(controller.heard.begin(), controller.heard.end(), "FOCUSED_ITEM_SELECTABLE no"),
            controller.heard.end())
      << "the locked button is not selectable";

  // Back to the first and release it: its response is the selection.
  Press(ZL_POV_LEFT);
  Press(ZL_POV_LEFT);
  EXPECT_EQ(bar->GetFocusedIndex(), 0u);
  controller.heard.clear();
  // The player's button-released action with the focused button's response.
  KIV::GVariant response;
  response.SetString(bar->GetVisibleButton(bar->GetFocusedIndex())->GetResponse());
  // The action is handed to the view directly, without the pad. The button's response text travels
  // as the value and comes back to the controller as the "OPEN_RACE" after "MenuBarItemSelected".
  m_view->OnMovieAction(CZL_ZButton::kReleasedAction, response);
  EXPECT_NE(std::find(controller.heard.begin(), controller.heard.end(), "MenuBarItemSelected OPEN_RACE"),
            controller.heard.end());
}

std::string RowText(Widgets::Label* label) {
  const char16_t* text = label->GetText().GetText(nullptr);
  return text != nullptr ? std::string(text, text + std::char_traits<char16_t>::length(text)) : std::string();
}

TEST_F(BarSamplePageTest, TheTableRowClipsShowTheModelsItems) {
  Open("TableSamplePage");
  auto* page = dynamic_cast<Widgets::DynamicTableView*>(m_view);
  ASSERT_NE(page, nullptr);
  ZTK_Table& table = page->GetTable();
  ASSERT_TRUE(table.IsCreated());
  ASSERT_EQ(table.GetRowCount(), 4);
  ASSERT_NE(table.GetPlacedObj(), nullptr) << "the table holds \"MOV_table\"";
  // Checked before any model is set: all four rows already have their clips, whatever the number
  // of items.
  for (int j = 0; j < 4; ++j) {
    ZTK_TableObjectSet* set = table.GetRow(j)->GetSet(ZTK_TableRow::kNormal);
    ASSERT_NE(set->GetPlacedObject(), nullptr) << "row " << j << " holds its clip";
    ASSERT_NE(set->GetLabel(0)->GetPlacedObject(), nullptr) << "row " << j << " name field";
  }

  // The controller's rows: two riders, the second disabled.
  Widgets::DataView::IArrayModel* rows = nullptr;
  struct Rider {
    const char* key;
    bool disabled;
  };
  std::unique_ptr<Widgets::DataView::IModel> list(m_factory->CreateDataViewById(CObjectId("NavBarDataView")));
  ASSERT_NE(list, nullptr);
  // This points into the data view held by "list", so it is usable only as long as that object
  // lives.
  rows = dynamic_cast<Widgets::DataView::IArrayModel*>(list->FindByPath("Buttons/Buttons"));
  ASSERT_NE(rows, nullptr);
  // The rows have to exist before they are written by path. For i = 1 the paths are
  // "Buttons/Buttons/1/Text" and "Buttons/Buttons/1/Enabled", the latter taking the opposite of
  // "disabled".
  rows->Resize(2);
  const Rider riders[] = {{"RIDER_ONE", false}, {"RIDER_TWO", true}};
  for (unsigned i = 0; i < 2; ++i) {
    const std::string at = std::to_string(i);
    TextLib::TextEntry text = TextLib::TextEntry::FromKey(riders[i].key, 0);
    list->SetValueAt<TextLib::TextEntry>(("Buttons/Buttons/" + at + "/Text").c_str(), &text);
    list->SetBoolAt(("Buttons/Buttons/" + at + "/Enabled").c_str(), !riders[i].disabled);
  }
  page->GetModel().SetSourceModel(rows);
  // Setting the source comes first, as the refresh fills the rows from it. Two items over four
  // rows leave rows 2 and 3 empty, and the two frames let the clips follow before their visibility
  // is read.
  table.Refresh();
  Frames(2);
  EXPECT_EQ(table.GetRow(0)->GetState(), 0);
  EXPECT_EQ(table.GetRow(1)->GetState(), 1) << "\"Disableable\": the second rider's row is disabled";
  EXPECT_EQ(table.GetRow(2)->GetState(), 6);
  EXPECT_EQ(table.GetRow(3)->GetState(), 6);
  ZTK_TableObjectSet* first = table.GetRow(0)->GetVisibleSet();
  ASSERT_NE(first, nullptr);
  // Compares the key, not the displayed text, so the result does not depend on any translation
  // being loaded.
  EXPECT_EQ(first->GetLabel(0)->GetText().GetKey(), CObjectId("RIDER_ONE"));
  EXPECT_TRUE(first->GetPlacedObject()->IsVisible()) << "the first row's clip is on screen";
  EXPECT_FALSE(table.GetRow(2)->GetSet(ZTK_TableRow::kNormal)->GetPlacedObject()->IsVisible())
      << "an empty row's clip is off screen";
}

}  // namespace bar_sample_page_tests
