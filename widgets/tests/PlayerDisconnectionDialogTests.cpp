// The lost second controller's dialog over the shipped movie, dialog list, player settings and widget
// template: a start press on another pad takes over the second player's scripts and answers; the first
// player's back answers "GO_BACK"; other presses leave the dialog waiting.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/DialogManager.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/tests/MovieTestSupport.h"
#include "movieplayer/views/ZL_ZView.h"
#include "widgets/core/FastWidget.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/dialogs/PlayerDisconnectionDialog.h"
#include "xmllib/ZL_XmlDoc.h"

namespace disconnection_dialog_tests {

using namespace Widgets;

// Reads a whole file below the data folder, which is found relative to the test data folder. A
// file that cannot be opened gives an empty string and no message here, so a wrong path shows up
// only in a later step of SetUp or in a test.
std::string ReadShipped(const std::string& path) {
  std::ifstream in(std::string(ZEPH_WIDGETS_TEST_DATA) + "/../../../data/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The time the dialogs see. It moves only in Frame(), so the tests do not depend on how fast they
// run.
std::int64_t g_now = 0;
std::int64_t TestClock() { return g_now; }

struct SwapCount {
  void Heard() { ++count; }
  int count = 0;
};

// Builds the surroundings a dialog needs: a player on a real engine, the shipped data copied into
// the test's folder, the page factory and the dialog manager. The latter two are reached through
// GetInstance(), so TearDown has to take back the player they were given.
class DisconnectionDialogTest : public movietest::MovieFolderTest {
 protected:
  void SetUp() override {
    MovieFolderTest::SetUp();
    // The dialog hands pads over in the engine's input manager.
    delete m_player;
    // Goes into the base fixture's own pointer, after the player that SetUp made there has been
    // deleted, and is tied to this fixture's engine, whose action maps the tests read.
    m_player = new CZL_ZPlayer(&m_engine);
    g_now = 0;
    SetDialogClock(&TestClock);
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/PleaseWait.kzf", ReadShipped("Menu/PleaseWait.kzf.txt")));
    std::ofstream("ZOptions.xml") << ReadShipped("Data/ZOptions.xml");
    std::ofstream("GenericDialogs.xml") << ReadShipped("Data/GenericDialogs.xml");
    std::ofstream("Messages.xml") << ReadShipped("Data/UI/Messages.xml");
    // A descriptor list with a single entry, so that the factory loads the messages' templates
    // without the rest of the shipped pages.
    std::ofstream("list.xml") << "<List><Descriptor file=\"Messages.xml\"/></List>";
    CZL_ZPlayerCfg::Reset();
    CZL_ZPlayerCfg::LoadOptions("ZOptions.xml");
    // Done before the descriptor list is loaded, so that the widget classes are known when the
    // templates are read.
    RegisterWidgetClasses();
    m_factory = Descriptors::CPageFactory::GetInstance();
    m_factory->SetPlayer(m_player);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
    m_player->AttachCBView(&CreateDialogView);
    SetDialogPlayer(m_player);
    InstallDialogViewAccess();
    m_manager = DialogManager::GetInstance();
    m_manager->SetUIPlayer(m_player);
    ASSERT_TRUE(m_manager->LoadDialogList("GenericDialogs.xml"));
    ASSERT_TRUE(m_engine.RegisterInputDevice(4));  // the pads
    KIV::CInputManager* input = m_engine.GetInputManager();
    ASSERT_NE(input, nullptr);
    // Gives each swapped map an action map on devices 0 to 4. A swap needs both sides to exist,
    // and the cases below hand over pads as high as 3.
    for (const char* map : PlayerDisconnectionDialog::kSwappedMaps) {
      for (int device = 0; device < 5; ++device) ASSERT_NE(input->CreateActionMap(map, device), 0) << map;
    }
    m_swaps.Subscribe(PlayerDisconnectionDialog::kSwapEvent);
    m_swaps.Bind(&m_swapCount, &SwapCount::Heard);
  }
  // The listener leaves first, so closing dialogs cannot add to the count. The frames then let
  // open movies finish while the clock, the view access and the player are still installed; only
  // after that are those links cleared.
  void TearDown() override {
    m_swaps.Leave();
    // At most 20 frames, so a movie that never closes cannot hang the run.
    for (int i = 0; i < 20 && m_player->GetOpenFileCount() > 0; ++i) Frame();
    m_manager->SetUIPlayer(nullptr);
    UninstallDialogViewAccess();
    SetDialogPlayer(nullptr);
    SetDialogClock(nullptr);
    m_factory->SetPlayer(nullptr);
    CZL_ZPlayerCfg::Reset();
    MovieFolderTest::TearDown();
  }
  // One step of a thirtieth of a second. The dialog clock is moved before the player updates, so
  // views see the new time within the same frame.
  void Frame() {
    g_now += 33334;
    m_player->Update(1.0f / 30.0f);
  }
  // The game's request for the dialog, shown and standing (its pad let in).
  PlayerDisconnectionDialog* Show() {
    // The request alone opens nothing that this fixture can look at; the manager's Update follows
    // before the open files are counted. The result is null when there is not exactly one open
    // file or when its view is of another class, so callers must check it.
    m_request = m_manager->ShowMessageWithResponse(CObjectId("SecondPlayerDisconnection"), &m_response, nullptr,
                                                   nullptr, nullptr);
    m_manager->Update();
    if (m_player->GetOpenFileCount() != 1) return nullptr;
    auto* view = dynamic_cast<PlayerDisconnectionDialog*>(m_player->GetOpenFile(0)->GetView());
    Frame();
    Frame();
    return view;
  }
  int DeviceOfSecondPlayer(const char* map) const {
    const KIV::CInputManager* input = m_engine.GetInputManager();
    return input->GetMainPhysicalDevice(input->FindActionMap(map, PlayerDisconnectionDialog::kSecondPlayerDevice));
  }
  // The manager's Update takes up the answer first, then frames run until the movie is gone.
  // Without this the next Show() would count two open files and return null.
  void CloseAll() {
    m_manager->Update();
    for (int i = 0; i < 20 && m_player->GetOpenFileCount() > 0; ++i) Frame();
  }

  KIV::CEngine m_engine;
  Descriptors::CPageFactory* m_factory = nullptr;
  DialogManager* m_manager = nullptr;
  // The manager is given the address of this object with each request, so it is a member and lives
  // as long as the fixture.
  AsyncMessageResponse m_response;
  DialogRequestId m_request{};
  SwapCount m_swapCount;
  RegistryMethodHandler<SwapCount, void> m_swaps;
};

TEST_F(DisconnectionDialogTest, TheShippedDialogIsThisViewWithItsTemplateBoundToTheMovie) {
  PlayerDisconnectionDialog* view = Show();
  ASSERT_NE(view, nullptr) << "the dialog movie's view class";
  EXPECT_TRUE(view->GetClassID().IsA(DialogViewBase::StaticClassId()));
  ASSERT_NE(view->GetWidget(), nullptr) << "the template \"Player2DisconnectedTpl\"";
  EXPECT_STREQ(view->GetWidget()->GetName(), "MOV_WaitSplitScreen");
  EXPECT_NE(view->GetWidget()->GetPlacedObject(), nullptr);
  UIElement* text = view->GetWidget()->FindChild("TXT_PressStart", true);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(static_cast<FastWidget*>(text)->GetPlacedObject(), nullptr) << "the template's text on the movie's clip";
  EXPECT_TRUE(m_manager->IsShown(m_request));
  // Answers the dialog so that it closes within the test: the first player's back is the answer
  // that swaps no pads.
  view->OnInputPressed(ZInputRecordPack(0, PlayerDisconnectionDialog::kBackInput, 0));
  CloseAll();
}

// Each case shows a fresh dialog, sends one press and checks four things: whether the view counts
// as answered, which device the second player has, how often the swap event was heard and which
// answer reached the response.
TEST_F(DisconnectionDialogTest, OnlyAStartOnAnotherPadOrTheFirstPlayersBackAnswers) {
  struct Case {
    const char* name;
    int pad;
    KIV::uint8 code;
    const char* answer;  // null: the dialog keeps waiting
    int newDevice;       // the second player's device afterwards
  } cases[] = {
      {"start on the first pad", 0, PlayerDisconnectionDialog::kStartInput, nullptr, 1},
      {"back on the second pad", 1, PlayerDisconnectionDialog::kBackInput, nullptr, 1},
      {"another button on pad 3", 3, 12, nullptr, 1},
      {"back on the first pad", 0, PlayerDisconnectionDialog::kBackInput, "GO_BACK", 1},
      {"start on pad 3", 3, PlayerDisconnectionDialog::kStartInput, "PRESS_START", 3},
      {"the other start on pad 2", 2, PlayerDisconnectionDialog::kAlternativeStartInput, "PRESS_START", 2},
      {"start on the second pad", 1, PlayerDisconnectionDialog::kStartInput, "PRESS_START", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The response and the counter are shared by the cases, so what the previous one left must go
    // first.
    m_response.Reset();
    m_swapCount.count = 0;
    PlayerDisconnectionDialog* view = Show();
    ASSERT_NE(view, nullptr);
    view->OnInputPressed(ZInputRecordPack(static_cast<KIV::uint8>(c.pad), c.code, 0));
    EXPECT_EQ(view->IsAnswered(), c.answer != nullptr);
    for (const char* map : PlayerDisconnectionDialog::kSwappedMaps) EXPECT_EQ(DeviceOfSecondPlayer(map), c.newDevice) << map;
    // The event belongs to the start answer and not to a change of device: a start on pad 1 leaves
    // the second player on device 1 and is still heard once, while "GO_BACK" is not heard at all.
    EXPECT_EQ(m_swapCount.count, c.answer != nullptr && std::string(c.answer) == "PRESS_START" ? 1 : 0);
    // A dialog that is still waiting would stay open, so it is ended with the first player's back.
    // That is why such cases also expect "GO_BACK" below.
    if (c.answer == nullptr) view->OnInputPressed(ZInputRecordPack(0, PlayerDisconnectionDialog::kBackInput, 0));
    CloseAll();
    EXPECT_EQ(m_response.GetResponseId(), CObjectId(c.answer != nullptr ? c.answer : "GO_BACK"));
    // The next case starts from the second player on his own pad.
    if (c.newDevice != 1) {
      for (const char* map : PlayerDisconnectionDialog::kSwappedMaps) {
        // The same swap a second time undoes the first: after a start on pad 3, exchanging 1 and 3
        // puts device 1 back with the second player.
        m_engine.GetInputManager()->SwapDevice(map, 1, c.newDevice);
      }
    }
  }
}

}  // namespace disconnection_dialog_tests
