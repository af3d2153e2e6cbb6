#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "app/director/GDController.h"
#include "flow/factory/FSMFactory.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuFSM.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "modules/MainMenuMacroController.h"
#include "online/OnlineRaceMacroController.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/TextXmlFiles.h"

// A phase controller that records what the director asks of it and can refuse exits or map them.
class DirectorProbeController : public CMacroController {
 public:
  explicit DirectorProbeController(bool* destroyed) : CMacroController(nullptr), m_pDestroyed(destroyed) {}
  ~DirectorProbeController() override {
    if (m_pDestroyed != nullptr) *m_pDestroyed = true;
  }
  bool HandleMenuLabel(const char* label, FSMText64& out) override {
    calls.push_back(std::string("exit:") + label);
    if (refuse) return false;
    if (!mapTo.empty()) {
      out.Assign(mapTo.c_str());
      return true;
    }
    return CMacroController::HandleMenuLabel(label, out);
  }
  bool ClearExitTransition(const char* label) override {
    calls.push_back(std::string("entry:") + label);
    return CMacroController::ClearExitTransition(label);
  }
  void OnProfileChange() override { calls.push_back("profile"); }
  void OnInvite() override { calls.push_back("invite"); }

  bool refuse = false;
  std::string mapTo;
  std::vector<std::string> calls;

 private:
  bool* m_pDestroyed;
};

class DirectorControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOnlineControllerAlive(false);
    // A main menu machine to drive (the other phases run without one here).
    MenuFSM::RegisterStateProperties();
    ASSERT_TRUE(m_files.Begin(false));
    ASSERT_TRUE(CFSMFactory::GetInstance()->LoadDescriptorList("data/automation/FSMList.xml"));
    ASSERT_TRUE(m_director.BuildTopFSM());
    m_director.CFSMMachine::Init();
    Run();
  }
  void TearDown() override {
    SetOnlineControllerAlive(false);
    m_files.End();
  }

  void Run() {
    for (int i = 0; i < 64 && m_director.Tick(0.016f); ++i) {
    }
  }
  void Post(const char* label) {
    ASSERT_TRUE(m_director.SetEvent(label, 1, 0)) << label;
    Run();
  }
  FSMMenuState* Phase(const char* name) const { return static_cast<FSMMenuState*>(m_director.FindDirectorState(name)); }
  CFSMState* Current() const { return m_director.GetCurrentState(0); }
  // Gives the phase a probe controller (the phase owns it from then on).
  DirectorProbeController* Probe(const char* phase) {
    auto* probe = MemNew<DirectorProbeController>(&m_bProbeDestroyed);
    Phase(phase)->SetMacroController(probe);
    return probe;
  }

  CGDController m_director;
  bool m_bProbeDestroyed = false;
  xmltest::TextXmlFiles m_files;
};

TEST_F(DirectorControllerTest, TheIntroFlowRunsWithTheInitPhaseController) {
  FSMMenuState* intro = Phase("IntroFlow");
  ASSERT_EQ(Current(), intro);
  CMacroController* controller = intro->GetMacroController();
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(controller->GetClassID().IsA(CMacroController::s_ClassID));
  // The controller drives the init menu machine.
  EXPECT_EQ(controller->GetLabelHandler(), static_cast<IFSMLabelHandler*>(intro->GetMenuFSM()));
  EXPECT_EQ(controller->GetParameterHandler(), static_cast<IFSMParameterHandler*>(intro->GetMenuFSM()));
  // The intro flow keeps its controller when the main menu is entered.
  Post("EXIT_PROCEED");
  EXPECT_EQ(Current(), Phase("MainMenu"));
  EXPECT_EQ(intro->GetMacroController(), controller);
}

TEST_F(DirectorControllerTest, OnlineExitsKeepOrReleaseTheController) {
  Post("EXIT_PROCEED");
  Post("EXIT_TO_ONLINE");
  ASSERT_EQ(Current(), Phase("Online"));
  FSMMenuState* online = Phase("Online");
  DirectorProbeController* probe = Probe("Online");
  FSMText64 out;

  // A label that does not end the phase keeps controller and menu.
  EXPECT_TRUE(online->MapExitLabel("EXIT_TO_ONLINE_QR", out));
  EXPECT_STREQ(out.c_str(), "EXIT_TO_ONLINE_QR");
  EXPECT_EQ(online->GetMacroController(), probe);
  EXPECT_FALSE(online->IsReleasedOnExit());

  // A refused exit is not posted and releases nothing.
  probe->refuse = true;
  EXPECT_FALSE(online->MapExitLabel("EXIT_BACK", out));
  EXPECT_EQ(online->GetMacroController(), probe);
  EXPECT_FALSE(m_bProbeDestroyed);

  // An accepted "EXIT_BACK" ends the controller now and the menu at the exit.
  probe->refuse = false;
  EXPECT_TRUE(online->MapExitLabel("EXIT_BACK", out));
  EXPECT_STREQ(out.c_str(), "EXIT_BACK");
  EXPECT_TRUE(m_bProbeDestroyed);
  EXPECT_EQ(online->GetMacroController(), nullptr);
  EXPECT_TRUE(online->IsReleasedOnExit());
}

TEST_F(DirectorControllerTest, APhaseIsNotLeftCurrentWithoutItsController) {
  Post("EXIT_PROCEED");
  Post("EXIT_TO_QUICKRACE");
  ASSERT_EQ(Current(), Phase("GameModeConf"));
  FSMMenuState* mode = Phase("GameModeConf");
  DirectorProbeController* probe = Probe("GameModeConf");
  FSMText64 out;
  // The controller maps a releasing exit to a label the director does not take from this phase: the
  // exit is refused and the phase keeps its controller.
  probe->mapTo = "NOT_A_DIRECTOR_LABEL";
  EXPECT_FALSE(mode->MapExitLabel("EXIT_BACK", out));
  EXPECT_FALSE(m_bProbeDestroyed);
  EXPECT_EQ(mode->GetMacroController(), probe);
  // Leaving for the race keeps the mode's controller.
  probe->mapTo.clear();
  EXPECT_TRUE(mode->MapExitLabel("EXIT_TO_RACE", out));
  EXPECT_EQ(mode->GetMacroController(), probe);
  // Through the machine: the menu's exit reaches the director, which leaves the phase.
  mode->ProcessLabel("EXIT_BACK");
  Run();
  EXPECT_TRUE(m_bProbeDestroyed);
  EXPECT_EQ(mode->GetMacroController(), nullptr);
  EXPECT_EQ(Current(), Phase("MainMenu"));
}

TEST_F(DirectorControllerTest, EntryLabelsReachTheControllerOfTheMode) {
  Post("EXIT_PROCEED");
  Post("EXIT_TO_QUICKRACE");
  DirectorProbeController* probe = Probe("GameModeConf");
  Post("EXIT_TO_RACE");
  ASSERT_EQ(Current(), Phase("Race"));
  Post("EXIT_LEAVE_RACE");
  ASSERT_EQ(Current(), Phase("GameModeConf"));
  // The same controller is found again and hears the entry label.
  EXPECT_EQ(Phase("GameModeConf")->GetMacroController(), probe);
  ASSERT_FALSE(probe->calls.empty());
  EXPECT_EQ(probe->calls.back(), "entry:FromRace");
}

// An online race left after its errors: the game mode comes back with the entry label of the error
// (the host alone goes back to the lobby, a lost session or a service error leave it).
TEST_F(DirectorControllerTest, AnOnlineRaceLeftAfterAnErrorReturnsTheErrorsEntryLabel) {
  struct Case {
    const char* post;
    const char* entry;
  } cases[] = {{"ERROR_POST/Online/HostConnection/HostAlone", "entry:FromRace_ErrorHostAlone"},
               {"ERROR_POST/Online/HostConnection/Lost", "entry:FromRace_SessionError"},
               {"ERROR_POST/Online/Service", "entry:FromRace_Error"}};
  Post("EXIT_PROCEED");
  Post("EXIT_TO_QUICKRACE");
  DirectorProbeController* probe = Probe("GameModeConf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.post);
    Post("EXIT_TO_RACE_ONLINE_QR_RACE");
    ASSERT_EQ(Current(), Phase("Race"));
    EventRegistry::GetInstance()->RaiseEvent(c.post, nullptr, nullptr);
    // The race's menu leaves; the director asks the race's controller.
    Phase("Race")->ProcessLabel("EXIT_LEAVE_RACE");
    Run();
    ASSERT_EQ(Current(), Phase("GameModeConf"));
    ASSERT_FALSE(probe->calls.empty());
    EXPECT_EQ(probe->calls.back(), c.entry);
  }
}

TEST_F(DirectorControllerTest, AProfileChangeReentersTheMainMenuThroughItsController) {
  Post("EXIT_PROCEED");
  Post("EXIT_TO_ONLINE");
  ASSERT_EQ(Current(), Phase("Online"));
  Post("EXIT_BACK");
  ASSERT_EQ(Current(), Phase("MainMenu"));
  DirectorProbeController* probe = Probe("MainMenu");
  ASSERT_NE(Phase("MainMenu")->GetMenuFSM(), nullptr);
  probe->SetLabelHandler(Phase("MainMenu")->GetMenuFSM());
  // Re-entered with "EXIT_PROFILE" (from the online phase), the main menu's controller changes
  // profile instead of the menu going back.
  Post("EXIT_TO_ONLINE");
  ASSERT_EQ(Current(), Phase("Online"));
  Post("EXIT_PROFILE");
  EXPECT_EQ(Current(), Phase("MainMenu"));
  EXPECT_NE(std::find(probe->calls.begin(), probe->calls.end(), "profile"), probe->calls.end());
}

// "IsTextCheckEnabled" of the init menu: off outside QA mode; in QA mode the QA settings' switch, on
// when the key is missing.
TEST(DirectorTextCheckTest, FollowsTheQASwitchOnlyInOfficialQAMode) {
  namespace fs = std::filesystem;
  ASSERT_NE(CMixerFileSystem::Create(), nullptr);
  char pattern[] = "/tmp/zeph_textcheck_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path previous = fs::current_path();
  fs::current_path(pattern);
  fs::create_directories("data");
  // The marker is a plain file: an earlier game start may have left the archives as the default.
  SetDefaultFileDevice(kFileDeviceFolders);
  struct Case {
    const char* marker;  // null: no QA marker
    bool expected;
  } cases[] = {{nullptr, false},
               {"[CONFIG]\n", true},
               {"[CONFIG]\nENABLE_UI_QA_TEXTS_CHECK = false\n", false},
               {"[CONFIG]\nENABLE_UI_QA_TEXTS_CHECK = true\n", true}};
  for (const Case& c : cases) {
    ResetOfficialQAModeForTests();
    fs::remove("data/OfficQA.qaf");
    if (c.marker != nullptr) std::ofstream("data/OfficQA.qaf", std::ios::binary) << c.marker;
    EXPECT_EQ(CGDController::CInitState::IsTextCheckEnabled(), c.expected) << (c.marker ? c.marker : "none");
  }
  ResetOfficialQAModeForTests();
  fs::current_path(previous);
  std::error_code ec;
  fs::remove_all(pattern, ec);
}

// A re-entry with an invitation goes to the phase's controller, whether or not a menu machine drives
// it (the controller decides what it can do without one).
TEST_F(DirectorControllerTest, AnInviteReentryReachesTheControllerWithoutALabelHandler) {
  Post("EXIT_PROCEED");
  ASSERT_EQ(Current(), Phase("MainMenu"));
  ASSERT_NE(Phase("MainMenu")->GetMenuFSM(), nullptr);
  DirectorProbeController* probe = Probe("MainMenu");
  ASSERT_EQ(probe->GetLabelHandler(), nullptr);
  Post("EXIT_TO_ONLINE");
  ASSERT_EQ(Current(), Phase("Online"));
  Post("EXIT_INVITE");
  EXPECT_EQ(Current(), Phase("MainMenu"));
  EXPECT_NE(std::find(probe->calls.begin(), probe->calls.end(), "invite"), probe->calls.end());
}

// The main menu and every offline race get their own controllers; an online race's comes with the
// online sessions. A race's controller goes with the race.
TEST_F(DirectorControllerTest, TheMainMenuAndEachOfflineRaceCreateTheirControllers) {
  Post("EXIT_PROCEED");
  CMacroController* menu = Phase("MainMenu")->GetMacroController();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->GetClassID().IsA(CMainMenuMacroController::s_ClassID));
  EXPECT_EQ(menu->GetOlder(), Phase("IntroFlow")->GetMacroController()) << "in front of the start-up controller";

  Post("EXIT_TO_QUICKRACE");
  ASSERT_EQ(Current(), Phase("GameModeConf"));
  Post("EXIT_TO_RACE_QUICKRACE");
  ASSERT_EQ(Current(), Phase("Race"));
  CMacroController* race = Phase("Race")->GetMacroController();
  ASSERT_NE(race, nullptr);
  EXPECT_TRUE(race->GetClassID().IsA(OfflineRaceMacroController::s_ClassID));
  EXPECT_EQ(CMacroController::GetChainHead(), race);
  // The race's menu leaves; the director asks the race's controller.
  Phase("Race")->ProcessLabel("EXIT_LEAVE_RACE");
  Run();
  ASSERT_EQ(Current(), Phase("GameModeConf"));
  EXPECT_EQ(Phase("Race")->GetMacroController(), nullptr);
  EXPECT_NE(CMacroController::GetChainHead(), race);

  // An online race gets the online controller.
  Post("EXIT_TO_RACE_ONLINE_QR_RACE");
  ASSERT_EQ(Current(), Phase("Race"));
  CMacroController* online = Phase("Race")->GetMacroController();
  ASSERT_NE(online, nullptr);
  EXPECT_TRUE(online->GetClassID().IsA(OnlineRaceMacroController::s_ClassID));
  EXPECT_TRUE(online->GetClassID().IsA(BaseRaceMacroController::s_ClassID));
}

// The quit dialog opens over the main menu from its menu machine (which hands "QGE" over and goes
// idle) or straight from a page (the machine stays where it is). "NO" goes back to the main menu,
// which is not entered again: a machine that went idle is given back at the page it left and answers
// again; one that stayed is left as it was.
TEST_F(DirectorControllerTest, NoOnTheQuitDialogLeavesTheMainMenusMachineAnswering) {
  Post("EXIT_PROCEED");
  FSMMenuState* main = Phase("MainMenu");
  ASSERT_EQ(Current(), main);
  MenuFSM* menu = main->GetMenuFSM();
  ASSERT_NE(menu, nullptr);
  // Frames of the game: the menu machine moves in the phase's update.
  auto frames = [&] {
    for (int i = 0; i < 30; ++i) m_director.Tick(0.016f);
  };
  auto at = [&] { return std::string(menu->GetCurrentState() != nullptr ? menu->GetCurrentState()->GetName() : ""); };
  ASSERT_EQ(at(), "Root");
  struct Case {
    const char* how;
    const char* page;  // where the menu stands when the quit is asked
    bool fromMenu;     // the menu machine hands the quit over; else the page raises it on the director
  } cases[] = {{"from the menu", "Root", true}, {"from a page", "Options", false}, {"from a page", "Root", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " on " + c.page);
    if (at() != c.page) menu->ProcessLabel(c.page == std::string("Root") ? "BACK" : "GO_OPTIONS");
    frames();
    ASSERT_EQ(at(), c.page);
    if (c.fromMenu) {
      menu->ProcessLabel("QUIT");
    } else {
      ASSERT_TRUE(m_director.SetEvent("QGE", 1, 0));
    }
    frames();
    ASSERT_EQ(Current(), m_director.FindDirectorState("QuitDialog"));
    EXPECT_EQ(menu->GetCurrentState() == menu->GetIdleState(), c.fromMenu);
    ASSERT_TRUE(m_director.SetEvent("NO", 1, 0));
    frames();
    EXPECT_EQ(Current(), main);
    EXPECT_FALSE(m_director.IsQuitRequested());
    EXPECT_EQ(at(), c.page) << "the menu is back where it was";
  }
  // The menu answers: its own transitions, and a second quit that "YES" ends.
  menu->ProcessLabel("GO_OPTIONS");
  frames();
  EXPECT_EQ(at(), "Options");
  menu->ProcessLabel("BACK");
  frames();
  menu->ProcessLabel("QUIT");
  frames();
  ASSERT_EQ(Current(), m_director.FindDirectorState("QuitDialog"));
  ASSERT_TRUE(m_director.SetEvent("YES", 1, 0));
  frames();
  EXPECT_TRUE(m_director.IsQuitRequested());
}
