// Official QA mode with the menu automation on: the real application runs on the game folder, the
// main menu's root screen opens its page as one of its layers, and the automation "MainMenuButtons" presses the
// page's buttons with pad 0 through the menu action map: the pad focus walks down every button to the quit one
// and its release takes the director into its quit dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "flow/fsm/FSMMachine.h"
#include "gamelibs/loading/ZE_GraphicResourceManager.h"
#include "gamelibs/resources/WorkingThread.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/input/InputManager.h"
#include "movieplayer/navigation/IZL_ZNavigable.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/views/ZL_ZPluginView.h"
#include "sound/library/ZL_AudioManager.h"
#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerGroup.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "flow/states/ControllerBehaviours.h"
#include "xmllib/ZL_XmlDoc.h"

#ifdef ZEPH_GAME_DIR

namespace {

namespace fs = std::filesystem;
using apptest::ScriptedGame;
constexpr int kFrames = 1500;


// What a player sees of one frame: the page's frame, the focused button and its state, and whether
// the quit dialog is open.
struct FrameLook {
  int pageFrame = -1;
  std::string focus;
  int state = -1;
  int quitDialog = 0;
  bool operator==(const FrameLook&) const = default;
};

// The main menu's root screen's main controller as the menu data names it, which also notes what the
// screen's main page (its layer at slot 2) shows at every frame's layer update.
std::vector<FrameLook> g_looks;
class LookingController : public EventToTransitionBehaviour {
 public:
  using EventToTransitionBehaviour::EventToTransitionBehaviour;
  void Update(float frameTime) override {
    EventToTransitionBehaviour::Update(frameTime);
    CZL_ZFlashFile* page = MainPage();
    if (page == nullptr) return;
    FrameLook look;
    look.quitDialog = g_bQuitDialogOpen;
    look.pageFrame = page->GetParser() != nullptr ? page->GetParser()->GetCurrentFrame() : -1;
    if (IZL_ZNavigable* focus = page->GetNavigationManager()->GetFocus()) {
      look.focus = focus->GetName();
      look.state = focus->GetState();
    }
    g_looks.push_back(look);
  }
  static CZL_ZFlashFile* MainPage() {
    Layers::LayerGroup* group = Layers::LayerManager::GetInstance()->GetCurrentGroup();
    Layers::ViewLayer* layer = group != nullptr ? group->GetActiveTable().Get(2) : nullptr;
    return layer != nullptr && layer->GetView() != nullptr ? layer->GetView()->GetFlashFile() : nullptr;
  }
};

std::string Describe(const std::vector<FrameLook>& run) {
  std::ostringstream out;
  for (size_t i = 0; i < run.size(); ++i) {
    out << i << ": " << run[i].pageFrame << " " << run[i].focus << "/" << run[i].state << " q" << run[i].quitDialog
        << "\n";
  }
  return out.str();
}

class MenuButtonsRun : public apptest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_previous = fs::current_path();
    // A QA installation beside the built game folder: its files, plus the QA marker and the
    // automations of the tests' data (as images, the way the game reads XML).
    char pattern[] = "/tmp/zeph_menu_buttons_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    for (const fs::directory_entry& entry : fs::directory_iterator(ZEPH_GAME_DIR)) {
      fs::create_symlink(entry.path(), m_root / entry.path().filename());
    }
    fs::create_directories(m_root / "data");
    fs::create_directories(m_root / "Debug" / "Automations");
    std::ofstream(m_root / "data" / "OfficQA.qaf") << "[CONFIG]\nENABLE_FSM_AUTOMATION = true\n";
    fs::current_path(m_root);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    const char* data = std::getenv("ZEPH_TEST_DATA");
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(MakeImage(fs::path(data) / "Debug" / "Automations" / "MainMenuButtons.xml",
                          "Debug/Automations/MainMenuButtons.xml"));
    std::ofstream("Debug/Automations/AutomationDescriptorList.xml")
        << "<DescriptorList><Descriptor file=\"Debug\\Automations\\MainMenuButtons.xml\"/></DescriptorList>";
    ASSERT_TRUE(MakeImage("Debug/Automations/AutomationDescriptorList.xml", "Debug/Automations/AutomationDescriptorList.xml"));
    ResetOfficialQAModeForTests();
    ASSERT_TRUE(IsOfficialQAMode(true));
    ASSERT_TRUE(MountGameArchives(nullptr));
  }
  void TearDown() override {
    UnmountGameArchives();
    if (CZL_AudioManager::GetInstance() != nullptr) CZL_AudioManager::DestroyInstance();
    ResetOfficialQAModeForTests();
    fs::current_path(m_previous);
    std::error_code ec;
    if (!m_root.empty()) fs::remove_all(m_root, ec);
    ShellTest::TearDown();
  }
  // The XML file copied to target (a game path, '/'-separated) and its image saved beside it.
  static bool MakeImage(const fs::path& source, const std::string& target) {
    if (fs::path(target) != source) {
      std::error_code ec;
      fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
      if (ec) return false;
    }
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    CZL_XmlDoc* doc = xml->OpenDocument(target.c_str(), true);
    if (doc == nullptr) return false;
    const bool made = xml->ParseDocument(doc, false) && doc->PrecomputeBinaryData(false, nullptr, 0) &&
                      doc->SaveBinaryData(nullptr);
    xml->Close(doc);
    return made;
  }

  // One run: the application started, the menu script on pad 0, then kFrames frames in which the
  // main menu's root screen opens its page. What the page showed each frame; quit tells whether the director's
  // quit dialog was open at the end.
  std::vector<FrameLook> Run(int* quit) {
    g_looks.clear();
    *quit = 0;
    // The screen layers outlive an application (the manager is the process's): a second run starts
    // with none of the first run's.
    Layers::LayerManager::GetInstance()->Reset();
    ScriptedGame game;
    EXPECT_TRUE(game.IsReady());
    if (!game.IsReady()) return {};
    // The input devices as the launcher registers them, a pad in slot 0, and the menus' pad script
    // as the game modules' controller scripts load it for pad 0.
    EXPECT_TRUE(game.Engine().RegisterInputDevice(KIV::kInputDeviceKindKeyboard));
    EXPECT_TRUE(game.Engine().RegisterInputDevice(KIV::kInputDeviceKindPad));
    KIV::CInputManager* input = game.Engine().GetInputManager();
    EXPECT_NE(input, nullptr);
    if (input == nullptr) return {};
    EXPECT_TRUE(input->ConnectPad(0));
    if (input->FindActionMap("FLINX_MENU_SCRIPT", 0) < 0) {
      EXPECT_GE(input->LoadActionMap("FLINX_MENU_SCRIPT", "Data\\JoyMenuScript.qdl", 0, nullptr), 0);
    }
    game.Frames(4);
    CFSMFactory::GetInstance()->RegisterViewController(&ViewController::Create<LookingController>,
                                                        EventToTransitionBehaviour::s_ClassID.GetId());
    game.Frames(kFrames);
    *quit = g_bQuitDialogOpen;
    // The graphic resources (the process's) serve this run's engine, not an earlier run's.
    EXPECT_EQ(ResourceManagement::ZE_GraphicResourceManager::GetInstance()->GetPool().GetEngine(), &game.Engine());
    EXPECT_FALSE(g_looks.empty()) << "the main menu's screen showed its page";
    EXPECT_EQ(LookingController::MainPage(), nullptr) << "the page played its exit and closed";
    return g_looks;
  }

  fs::path m_previous;
  fs::path m_root;
};

TEST_F(MenuButtonsRun, TheDownsWalkTheFocusOverEveryButtonToQuitAndOkOpensTheQuitDialogTheSameWayEachRun) {
  int quit = 0;
  const std::vector<FrameLook> first = Run(&quit);
  ASSERT_FALSE(first.empty());
  // The focus as it changes: the default button, then one step down for each press, in the page's
  // order: the game modes, the options, the quit.
  std::vector<std::string> focusPath;
  for (const FrameLook& look : first) {
    if (!look.focus.empty() && (focusPath.empty() || focusPath.back() != look.focus)) focusPath.push_back(look.focus);
  }
  EXPECT_EQ(focusPath, (std::vector<std::string>{"PLAY", "CHAMPIONSHIP", "TIMEATTACK", "REALEVENTS", "SPLITSCREEN",
                                                 "OPTIONS", "QGE"}))
      << Describe(first);
  // OK pressed the quit button down; its release raised "QGE" and the director entered its quit
  // dialog while the page played its exit.
  bool pressed = false;
  for (const FrameLook& look : first) pressed = pressed || (look.focus == "QGE" && look.state == IZL_ZNavigable::kDown);
  EXPECT_TRUE(pressed) << Describe(first);
  EXPECT_EQ(first.front().quitDialog, 0);
  EXPECT_EQ(quit, 1) << Describe(first);

  // Fixed steps and the same inputs: the second run matches the first frame for frame.
  g_bQuitDialogOpen = 0;
  int quitAgain = 0;
  const std::vector<FrameLook> second = Run(&quitAgain);
  EXPECT_EQ(second, first) << Describe(second);
  EXPECT_EQ(quitAgain, 1);
  // The game went with its engine: its resource worker stopped and the resources forgot the engine.
  EXPECT_FALSE(WorkingThread::GetInstance()->IsStarted());
  EXPECT_EQ(ResourceManagement::ZE_GraphicResourceManager::GetInstance()->GetPool().GetEngine(), nullptr);
}

}  // namespace

#endif
