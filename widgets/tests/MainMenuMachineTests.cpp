// The main menu page of the game folder, built by the page factory over the real movie player: its
// state machine idles until the page is shown, holds the focus while scripted pad presses move the
// movie's focus down its buttons and back, hands the confirm to the focused button and leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/IZL_ZNavigationInput.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/behaviours/NavFocusBehaviour.h"
#include "widgets/controls/List.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/PageLayerAccess.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/fsm/FSMBehaviour.h"
#include "widgets/plugins/Plugin.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"
#include "widgets/tests/SamplePageSupport.h"

#if defined(ZEPH_GAME_DIR)

namespace main_menu_machine_tests {

namespace fs = std::filesystem;
using Widgets::View;
using Widgets::Descriptors::CPageFactory;

// Runs the real page frame by frame, with test classes at its edges: one supplies the data models,
// a scripted pad supplies the input, and two recorders keep the focus changes and the actions that
// come out. The fixture swaps process-wide state (working directory, XML options, page layer
// access) around the test and puts it back. The player must be given to the factory and the widget
// classes registered before the view is created; after that, things move on through player.Update.
// It is built only when ZEPH_GAME_DIR is defined.
class MenuDataViews : public Widgets::Descriptors::IPageLayerAccess {
 public:
  // The map owns the models. It is a member of the fixture, so they live until after TearDown has
  // put the previous layer access back.
  ~MenuDataViews() override {
    for (auto& entry : m_models) delete entry.second;
  }
  Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& id, const CObjectId& key) override {
    // A reference to the map's slot, so the assignment below stores the model: the same id and key
    // give the same model again. A null from the factory is stored too, and creation is tried
    // again at the next call.
    Widgets::DataView::IModel*& model = m_models[{id.ToUInt64(), key.ToUInt64()}];
    if (model == nullptr) model = CPageFactory::GetInstance()->CreateDataViewById(id);
    return model;
  }

 private:
  std::map<std::pair<KIV::uint64, KIV::uint64>, Widgets::DataView::IModel*> m_models;
};

using MenuPad = sample_page::ScriptedPad;

// The movie's focus as the page hears it.
class FocusLog : public Widgets::Plugin {
 public:
  explicit FocusLog(View* view) : Plugin("FocusLog", view) {}
  void OnFocusChanged(const ZNavigationFocus* focus) override {
    // Losing the focus, or a focus without a name, is logged as an empty string, since a
    // std::string cannot be built from a null pointer. The name is copied, so the log does not
    // depend on the focus object afterwards.
    focused.emplace_back(focus != nullptr && focus->name != nullptr ? focus->name : "");
  }
  std::vector<std::string> focused;
};

class MainMenuMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = fs::current_path();
    // The descriptor list is opened by a relative path, so the game folder has to be the working
    // directory before anything is loaded.
    fs::current_path(ZEPH_GAME_DIR);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ASSERT_TRUE(MountGameArchives(nullptr));
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(0);
    m_previousLayers = Widgets::Descriptors::GetPageLayerAccess();
    Widgets::Descriptors::SetPageLayerAccess(&m_layers);
  }
  void TearDown() override {
    Widgets::Descriptors::SetPageLayerAccess(m_previousLayers);
    // The player is a local of the test body and is already destroyed here; the factory must not
    // keep its address for later tests.
    if (CPageFactory* factory = CPageFactory::GetInstance()) factory->SetPlayer(nullptr);
    CZL_XmlMng::GetInstance()->SetOptions(m_options);
    fs::current_path(m_previous);
  }

  fs::path m_previous;
  int m_options = 0;
  MenuDataViews m_layers;
  Widgets::Descriptors::IPageLayerAccess* m_previousLayers = nullptr;
};

// Turns an id back into text by comparing it with the known names, so a failed check prints a
// state name; any other id prints "?".
std::string MenuStateName(const CObjectId& id) {
  for (const char* name : {"Idle", "Focus", "Leave"}) {
    if (id == CObjectId(name)) return name;
  }
  return "?";
}

// What the page hands its controller.
class MachineController : public IActionController {
 public:
  bool OnAction(const ActionName& action, const KIV::GVariant&, const CObjectId&) override {
    const std::string name = action.c_str();
    // Searching backwards from position 0 can match only at the start, so this drops names that
    // begin with "EVENT_" and keeps those that merely contain it. What is left are the choices the
    // test checks.
    if (name != "VIEW_DISPLAYED" && name.rfind("EVENT_", 0) != 0) heard.push_back(name);
    return true;
  }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  std::vector<std::string> heard;
};

TEST_F(MainMenuMachineTest, PadInputMovesTheFocusAndTheMachineGoesFromIdleToFocusToLeave) {
  CPageFactory* factory = CPageFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  CZL_ZPlayer player(nullptr);
  MenuPad pad;
  player.SetNavigationInput(&pad);
  factory->SetPlayer(&player);
  Widgets::RegisterWidgetClasses();
  ASSERT_TRUE(factory->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
  View* view = factory->CreateViewByName("MainMenuPage");
  ASSERT_NE(view, nullptr);
  auto* log = new FocusLog(view);
  ASSERT_TRUE(view->AddChild(log));
  MachineController controller;
  view->SetController(&controller);

  auto* machine = dynamic_cast<Widgets::FSMBehaviour*>(view->FindChild("MainMenuMachine", false));
  ASSERT_NE(machine, nullptr) << "the page's state machine";
  EXPECT_EQ(MenuStateName(machine->GetCurrentState()), "Idle");

  const float step = 1.0f / 60.0f;
  CZL_ZNavigationMng* navigation = view->GetFlashFile()->GetNavigationManager();
  ASSERT_NE(navigation, nullptr);
  // Stops at the first frame that lets the pad in. The limit of 240 frames, 4 s at 60 per second,
  // makes a page that never does so fail at the check below instead of hanging.
  for (int frame = 0; frame < 240 && navigation->IsNavigationDisabled(); ++frame) player.Update(step);
  ASSERT_FALSE(navigation->IsNavigationDisabled()) << "the page lets the pad in";
  for (int frame = 0; frame < 4; ++frame) player.Update(step);
  EXPECT_EQ(MenuStateName(machine->GetCurrentState()), "Focus") << "the page was shown";

  // One full press takes five frames: one with the key down, one with it released, and three with
  // no input for the page to react in.
  const auto press = [&](KIV::int32 code) {
    SInputMessage message;
    message.pad = 0;
    message.code = code;
    message.value = 127;
    pad.messages.push_back(message);
    player.Update(step);
    message.released = 1;
    message.value = 0;
    // Replaces the list instead of adding to it, so the press is not delivered again along with
    // the release.
    pad.messages = {message};
    player.Update(step);
    pad.messages.clear();
    for (int i = 0; i < 3; ++i) player.Update(step);
  };
  press(ZL_POV_DOWN);
  // Must stop the test when empty, because back() on an empty vector is undefined.
  ASSERT_FALSE(log->focused.empty());
  EXPECT_EQ(log->focused.back(), "CHAMPIONSHIP") << "down moves the focus to the second button";
  press(ZL_POV_UP);
  EXPECT_EQ(log->focused.back(), "PLAY") << "and up back";
  EXPECT_EQ(MenuStateName(machine->GetCurrentState()), "Focus");
  // Moving the focus alone chooses nothing, so anything heard later comes from OK.
  EXPECT_TRUE(controller.heard.empty());

  // OK: the machine hands the confirm to the focused button, whose choice reaches the controller,
  // and leaves; a second OK while it leaves chooses nothing more.
  press(ZL_BUTTON_OK);
  EXPECT_EQ(MenuStateName(machine->GetCurrentState()), "Leave");
  EXPECT_EQ(machine->GetPreviousState(), CObjectId("Focus"));
  press(ZL_BUTTON_OK);
  // Comparing the whole list also proves the second OK added nothing.
  EXPECT_EQ(controller.heard, std::vector<std::string>{"EXIT_TO_QUICKRACE"});
  // The controller is a local too, so the view lets go of it before the movie is closed.
  view->SetController(nullptr);
  player.CloseFlashFile(view->GetFlashFile()->GetFileNumber());
  EXPECT_EQ(player.GetOpenFileCount(), 0);
}

}  // namespace main_menu_machine_tests

#endif
