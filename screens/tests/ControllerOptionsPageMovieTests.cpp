// The shipped controllers page, made by the page factory on its own movie in the real movie player:
// the pad moves along the key rows, OK on a row asks its page for a new key for that row only (every
// row button has the same name), and the help line follows the focus.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "genericlib/modules/ModuleInterfaces.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/IZL_ZNavigationInput.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "screens/options/ControllerOptionsController.h"
#include "screens/options/ControllerOptionsView.h"
#include "screens/options/OptionsPages.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/Label.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "xmllib/ZL_XmlDoc.h"

namespace controller_page_movie_tests {

using Widgets::Descriptors::CPageFactory;

// Reads a shipped file by a path relative to the parent of the sample data folder. A file that
// cannot be opened gives an empty string and no error, so a wrong path shows up only when the text
// is used.
std::string ControllerPageShipped(const std::string& path) {
  std::ifstream in(std::string(ZEPH_SAMPLE_DATA) + "/../" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Stands in for the page layers while the fixture runs: SetUp installs it with SetPageLayerAccess,
// and the views it hands out stay its own. It has to live until TearDown has put the previous
// access back.
class ControllerPageDataViews : public Widgets::Descriptors::IPageLayerAccess {
 public:
  // The first request for an id creates the view and later ones get the same object, whatever the
  // second id is. If the factory makes nothing, null is returned and the next request tries again.
  Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& id, const CObjectId&) override {
    std::unique_ptr<Widgets::DataView::IModel>& model = m_models[id.ToUInt64()];
    if (model == nullptr) model.reset(CPageFactory::GetInstance()->CreateDataViewById(id));
    return model.get();
  }

 private:
  std::map<KIV::uint64, std::unique_ptr<Widgets::DataView::IModel>> m_models;
};

// The pad of the movie player: the messages of the frame.
class ControllerPagePad : public IZL_ZNavigationInput {
 public:
  void LockMessages() override {}
  void UnlockMessages() override {}
  int GetMessageCount() override { return static_cast<int>(messages.size()); }
  // Points into the vector, so it holds only until messages is replaced. Press does that between
  // two updates of the player, not during one.
  SInputMessage* GetMessage(int index) override { return &messages[static_cast<size_t>(index)]; }
  bool IsDefaultPad(int slot) override { return slot == 0; }
  void RefreshPad(int) override {}
  std::vector<SInputMessage> messages;
};

// What the view asks of its page: the actions with their row.
class ControllerPageActions : public IActionController {
 public:
  bool OnAction(const ActionName& action, const KIV::GVariant& value, const CObjectId&) override {
    std::string line = action.c_str();
    // Only START_EDIT has its value added, so an edit of row 3 is heard as "START_EDIT 3" while
    // the other actions are heard by name alone.
    if (line == "START_EDIT") line += " " + std::to_string(value.GetInt());
    heard.push_back(line);
    return true;
  }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  std::vector<std::string> heard;
};

// Builds the page the way the factory does, from the shipped movie and descriptor, then drives it
// with pad messages and records what the view asks for. The tests need the order of SetUp: movie,
// view classes, player and layers, descriptors, view, and the controller last.
class ControllerPageMovieTest : public movietest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/ControllerOptions.kzf", ControllerPageShipped("Menu/ControllerOptions.kzf.txt")));
    // Both streams are temporaries, closed at the end of their statements, so the files are
    // complete on disk when LoadDescriptorList reads them.
    std::ofstream("OptionsPages.xml") << ControllerPageShipped("Data/UI/OptionsPages.xml");
    std::ofstream("list.xml") << "<List><Descriptor file=\"OptionsPages.xml\"/></List>";
    Widgets::RegisterWidgetClasses();
    m_factory = CPageFactory::GetInstance();
    ASSERT_NE(m_factory, nullptr);
    m_factory->BeginPropertyClasses();
    // The view classes are registered between the begin and end calls and before the descriptors
    // are loaded, so that CreateViewByName can make a ControllerOptionsView; the cast below fails
    // the set-up otherwise.
    RegisterOptionsViews(m_factory);
    m_factory->EndPropertyClasses();
    m_factory->SetPlayer(m_player);
    m_player->SetNavigationInput(&m_pad);
    m_previousLayers = Widgets::Descriptors::GetPageLayerAccess();
    Widgets::Descriptors::SetPageLayerAccess(&m_layers);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
    m_view = dynamic_cast<ControllerOptionsView*>(m_factory->CreateViewByName("ControllerOptionsPage"));
    ASSERT_NE(m_view, nullptr) << "the descriptor's view class";
    // Waits until the movie accepts navigation, since the tests steer by pad focus. The wait is
    // bounded at 120 frames, two seconds of movie time, so a movie that stays disabled cannot hang
    // the run.
    for (int frame = 0; frame < 120 && m_view->GetFlashFile()->GetNavigationManager()->IsNavigationDisabled(); ++frame) Frames(1);
    Frames(3);
    // Attached only once the page has settled, so requests made while it opened are not in the
    // record.
    m_view->SetController(&m_actions);
  }
  void TearDown() override {
    if (m_view != nullptr) {
      // The controller is detached before the movie closes, so nothing raised by the closing
      // reaches m_actions.
      m_view->SetController(nullptr);
      if (m_view->GetFlashFile() != nullptr) m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    }
    Frames(3);
    // The pad and the layer access are members of this fixture, so the player and the factory must
    // let go of them before it is destroyed. That comes after the frames above, which let the
    // closing movie finish with them still in place.
    m_player->SetNavigationInput(nullptr);
    m_factory->SetPlayer(nullptr);
    Widgets::Descriptors::SetPageLayerAccess(m_previousLayers);
    PlayTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_player->Update(1.0f / 60.0f);
  }
  // Plays one full key stroke in five frames: one with the press (value 127), one with the release
  // (value 0), and three empty ones for the focus to settle. The list is replaced for each frame
  // because the pad would otherwise offer the same message again on the next update.
  void Press(int code) {
    SInputMessage press;
    press.pad = 0;
    press.code = static_cast<KIV::uint8>(code);
    press.value = 127;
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
  // Finds a row's button through its list item, "ITEM_03" for row 3, since the button's own name
  // is the same in each row. A missing list, item or button gives null.
  Widgets::Button* Row(int i) {
    char path[64];
    std::snprintf(path, sizeof path, "ITEM_%02d", i);
    Widgets::UIElement* list = m_view->FindChild("LIST_OpControllerPC", true);
    Widgets::UIElement* item = list != nullptr ? list->FindChild(path, true) : nullptr;
    return item != nullptr ? dynamic_cast<Widgets::Button*>(item->FindChild("BTN_Controller", true)) : nullptr;
  }
  // Four keyboard rows, the third one the page's own (not reassignable).
  static ControllerOptionsInputInfo FourRows() {
    ControllerOptionsInputInfo info;
    info.selectedDevice = ControllerOptionsView::kKeyboardDevice;
    for (int i = 0; i < 4; ++i) {
      ControllerKeyRow row;
      row.actionNamesTextKey = "CONTROLLER_ACTIONS_KEYBOARD";
      row.action = static_cast<KIV::int16>(i);
      row.inputCode = 16 + i;
      row.reassignable = i != 2;
      info.keyRows.PushBack(row);
    }
    // The device row whose key equals selectedDevice is what makes the device present. A test that
    // sets selectedDevice to 0 leaves no matching row, and the key rows then disappear.
    ControllerDeviceRow keyboard;
    keyboard.deviceKey = ControllerOptionsView::kKeyboardDevice;
    keyboard.nameTextKey = "INPUT_DEVICES_NAMES";
    info.deviceRows.PushBack(keyboard);
    return info;
  }

  CPageFactory* m_factory = nullptr;
  ControllerPageDataViews m_layers;
  // The access that was installed before this test; TearDown puts it back so that later tests do
  // not reach the destroyed m_layers.
  Widgets::Descriptors::IPageLayerAccess* m_previousLayers = nullptr;
  ControllerPagePad m_pad;
  // Made by the factory and not deleted here; TearDown closes its movie instead. It stays null
  // when SetUp stops early, which TearDown checks.
  ControllerOptionsView* m_view = nullptr;
  ControllerPageActions m_actions;
};

TEST_F(ControllerPageMovieTest, OkOnARowAsksForTheKeyOfThatRowOnly) {
  m_view->Show(FourRows());
  Frames(2);
  // The check covers the whole list and not just the four key rows, because the reset button and
  // the hidden rows have clips of their own that other tests use as event sources.
  for (int i = 0; i < ControllerOptionsView::kListItems; ++i) {
    ASSERT_NE(Row(i), nullptr) << i;
    ASSERT_NE(Row(i)->GetPlacedObject(), nullptr) << "row " << i << " holds its clip";
  }
  EXPECT_NE(Row(0)->GetPlacedObject(), Row(1)->GetPlacedObject());
  EXPECT_TRUE(Row(0)->HasPadFocus()) << "the first row that can be reassigned";
  EXPECT_EQ(m_view->GetHelpTextKey(), KIV::TString<char>("INPUT_BTN_REASSIGN"));

  // Down skips the page's own row (2) on the way to the last key row.
  Press(ZL_POV_DOWN);
  EXPECT_TRUE(Row(1)->HasPadFocus());
  Press(ZL_POV_DOWN);
  EXPECT_TRUE(Row(3)->HasPadFocus()) << "a row that cannot be reassigned takes no focus";
  m_actions.heard.clear();
  Press(ZL_BUTTON_OK);
  EXPECT_EQ(m_actions.heard, (std::vector<std::string>{"START_EDIT 3"}));
  EXPECT_EQ(m_view->GetFocusRow(), 3);
  auto* value = dynamic_cast<Widgets::FastWidget*>(Row(3)->FindChild("State_Default", true)->FindChild("TXT_Value", true));
  ASSERT_NE(value, nullptr);
  EXPECT_FALSE(value->IsVisible()) << "the edited row's key is hidden until the new one comes";
  EXPECT_EQ(std::string(Row(3)->GetState()), "State_Sel");
  EXPECT_TRUE(dynamic_cast<Widgets::FastWidget*>(Row(1)->FindChild("State_Default", true)->FindChild("TXT_Value", true))->IsVisible());

  // The page's refresh while editing: the drop-down and the hint stand at the edited row.
  CZL_ZPlacedObj* dropDown = Find(m_view->GetFlashFile(), "MOV_dropdown");
  ASSERT_NE(dropDown, nullptr);
  KIV::GMatrix drop, row0, row3;
  dropDown->GetMatrix(&drop);
  Row(0)->GetPlacedObject()->GetMatrix(&row0);
  // m[3][1] is the vertical part of a clip's translation. This is the drop-down's distance from
  // row 0 before any edit; if it stands 5 units below row 0 now, it must stand 5 below row 3 once
  // that row is edited.
  const float besideFirst = drop.m[3][1] - row0.m[3][1];
  ControllerOptionsInputInfo editing = FourRows();
  editing.editing = true;
  editing.editedRow = 3;
  m_view->Show(editing);
  Frames(2);
  EXPECT_TRUE(dropDown->IsVisible());
  EXPECT_TRUE(m_view->IsHintShown());
  dropDown->GetMatrix(&drop);
  Row(3)->GetPlacedObject()->GetMatrix(&row3);
  // Shows that the two rows really stand at different heights; without it the next check could
  // pass with a drop-down that had not moved.
  EXPECT_GT(row3.m[3][1], row0.m[3][1]);
  EXPECT_NEAR(drop.m[3][1] - row3.m[3][1], besideFirst, 0.01f);
}

// Events made by hand: the clip decides the row; a name alone matches every shown row; the page's
// own two events.
TEST_F(ControllerPageMovieTest, TheEventsClipTellsTheRowAndThePagesOwnEventsAreKept) {
  m_view->Show(FourRows());
  Frames(2);
  ZMovieEvent fromClip;
  fromClip.name = "BTN_Controller";
  fromClip.source = Row(1)->GetPlacedObject();
  EXPECT_EQ(m_view->OnMovieEventRecord(fromClip), -1) << "undecided: the menu's own transitions decide";
  EXPECT_EQ(m_actions.heard, (std::vector<std::string>{"START_EDIT 1"}));

  // The button after the last row asks for the device's default bindings; a hidden row asks nothing.
  m_actions.heard.clear();
  // The key rows take places 0 to 3, so the reset button is in place 4. It carries the same button
  // name as the key rows, and only the clip tells it apart.
  fromClip.source = Row(4)->GetPlacedObject();
  m_view->OnMovieEventRecord(fromClip);
  EXPECT_EQ(m_actions.heard, (std::vector<std::string>{"RESET_TO_DEFAULT"}));
  m_actions.heard.clear();
  // Row 5 lies past the reset button. It still has a clip, so the event has a valid source and it
  // is the row's hidden state that keeps it silent.
  fromClip.source = Row(5)->GetPlacedObject();
  m_view->OnMovieEventRecord(fromClip);
  EXPECT_TRUE(m_actions.heard.empty());

  // Without the device no key row shows: the reset button stands first and starts no edit.
  ControllerOptionsInputInfo missing = FourRows();
  // FourRows lists only the keyboard as a device, so key 0 matches none of the device rows. The
  // four key rows are still in the record, yet the view must leave them out.
  missing.selectedDevice = 0;
  m_view->Show(missing);
  Frames(2);
  ASSERT_EQ(m_view->GetResetRow(), 0);
  m_actions.heard.clear();
  fromClip.source = Row(0)->GetPlacedObject();
  m_view->OnMovieEventRecord(fromClip);
  EXPECT_EQ(m_actions.heard, (std::vector<std::string>{"RESET_TO_DEFAULT"}));
  m_view->Show(FourRows());
  Frames(2);

  m_actions.heard.clear();
  // The name is given in lower case and still matches. Row 2 is asked for as well although it
  // cannot be reassigned, so the view leaves that decision to the page; the reset button, which
  // shares the name, is left out.
  m_view->OnNamedMovieEvent("btn_controller");
  EXPECT_EQ(m_actions.heard, (std::vector<std::string>{"START_EDIT 0", "START_EDIT 1", "START_EDIT 2", "START_EDIT 3"}))
      << "without a clip every key row of that name";

  m_actions.heard.clear();
  EXPECT_EQ(m_view->OnNamedMovieEvent("cancel_modifications"), 0);
  EXPECT_EQ(m_actions.heard, (std::vector<std::string>{"REFRESH"}));
  m_actions.heard.clear();
  fromClip.name = "ADVANCED_SETTINGS";
  // The source is a key row's clip on purpose: the event's name is looked at first, so a clip
  // alone does not start an edit.
  fromClip.source = Row(1)->GetPlacedObject();
  m_view->OnMovieEventRecord(fromClip);
  EXPECT_TRUE(m_actions.heard.empty()) << "goes to the base handling only";

  // The movie's own transitions carry the clip to the view.
  m_actions.heard.clear();
  // No frame is run between the transition and the check, so the view must hear of it during this
  // very call.
  m_view->GetFlashFile()->GetTransitionManager()->AddTransition("BTN_Controller", Widgets::kButtonClipTransition,
                                                                Row(3)->GetPlacedObject(), CObjectId());
  EXPECT_EQ(m_actions.heard, (std::vector<std::string>{"START_EDIT 3"}));
}

// The selector's button holds the movie's pad focus.
bool DeviceFocused(ControllerOptionsView& view) {
  // A button without a clip, a clip without a navigation object or one without a manager counts as
  // not focused, so a caller gets a plain false and no crash.
  CZL_ZPlacedObj* clip = view.GetDeviceButton().GetPlacedObj();
  CZL_ZNavigationObj* navigation = clip != nullptr ? clip->AsNavigationObj() : nullptr;
  return navigation != nullptr && navigation->GetNavigationManager() != nullptr &&
         navigation->GetNavigationManager()->GetFocus() == static_cast<IZL_ZNavigable*>(navigation);
}

TEST_F(ControllerPageMovieTest, TheHelpLineFollowsTheFocusBetweenTheDeviceAndTheRows) {
  m_view->Show(FourRows());
  Frames(2);
  ASSERT_NE(m_view->GetDeviceButton().GetPlacedObj(), nullptr) << "the selector's button has its clip";
  ASSERT_TRUE(Row(0)->HasPadFocus());
  Press(ZL_POV_UP);
  ASSERT_TRUE(DeviceFocused(*m_view));
  EXPECT_EQ(m_view->GetHelpTextKey(), KIV::TString<char>("INPUT_DEVICE_SEL"));
  auto* help = dynamic_cast<Widgets::Label*>(m_view->FindChild("TXT_Help", false));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->GetText().GetKey(), CObjectId("INPUT_DEVICE_SEL"));
  // Checked without running a frame: the refresh itself must not pull the focus to the first key
  // row, as the first Show of the page does.
  m_view->Show(FourRows());
  EXPECT_TRUE(DeviceFocused(*m_view)) << "a refresh keeps the selector's focus";
  Press(ZL_POV_DOWN);
  EXPECT_TRUE(Row(0)->HasPadFocus());
  EXPECT_EQ(help->GetText().GetKey(), CObjectId("INPUT_BTN_REASSIGN"));
}

// The selector shows the chosen device's name between its arrows, an arrow only where a device
// lies that way, and leaves the page's left and right to the page; without devices it is disabled.
TEST_F(ControllerPageMovieTest, TheSelectorShowsTheChosenDeviceBetweenItsArrows) {
  ControllerOptionsInputInfo pads = FourRows();
  pads.selectedDevice = 1;  // the second pad: position 2 of the five
  for (int key = 0; key < 3; ++key) {
    ControllerDeviceRow pad;
    pad.deviceKey = key;
    // The keyboard has place 0, so pad key 1 stands at place 2 with name row 2. Places 1 and 3 are
    // taken too, which is why both arrows are expected.
    pad.position = key + 1;
    pad.nameTextKey = "INPUT_DEVICES_NAMES";
    pad.nameTextIndex = key + 1;
    pads.deviceRows.PushBack(pad);
  }
  m_view->Show(pads);
  Frames(2);
  CVEK_ZOLabelSwitch& selector = m_view->GetDeviceSwitch();
  ASSERT_NE(selector.GetLabel().GetPlacedObject(), nullptr) << "the page's own name field, not a row's";
  EXPECT_EQ(selector.GetLabel().GetPlacedObject()->GetParent(), m_view->GetDeviceButton().GetPlacedObj()->GetParent());
  EXPECT_EQ(selector.GetIndex(), 2);
  EXPECT_EQ(selector.GetLabel().GetText().GetKey(), CObjectId("INPUT_DEVICES_NAMES"));
  EXPECT_EQ(selector.GetLabel().GetText().GetRow(), 2);
  ASSERT_NE(selector.GetPreviousArrow().GetPlacedObj(), nullptr);
  ASSERT_NE(selector.GetNextArrow().GetPlacedObj(), nullptr);
  EXPECT_TRUE(selector.GetPreviousArrow().IsVisibleFlag());
  EXPECT_TRUE(selector.GetNextArrow().IsVisibleFlag());

  // The keyboard is the first place: nothing before it.
  m_view->Show(FourRows());
  EXPECT_EQ(selector.GetIndex(), 0);
  EXPECT_FALSE(selector.GetPreviousArrow().IsVisibleFlag());
  // The keyboard is the only device row here, yet the next arrow is expected to show: it does not
  // depend on a further device being in the record.
  EXPECT_TRUE(selector.GetNextArrow().IsVisibleFlag());
  // The pad's right is the page's: the switch itself does not step.
  Press(ZL_POV_RIGHT);
  EXPECT_EQ(selector.GetIndex(), 0);

  ControllerOptionsInputInfo none = FourRows();
  // The key rows stay in the record; only the devices go, so the disabled button and label come
  // from the empty device list alone.
  none.deviceRows.Clear();
  m_view->Show(none);
  EXPECT_EQ(m_view->GetDeviceButton().GetState(), CZL_ZOMultiStateObject::DISABLED);
  EXPECT_FALSE(selector.GetLabel().IsEnabled());
}

}  // namespace controller_page_movie_tests
