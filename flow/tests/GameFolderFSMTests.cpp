// The sample menu machines as the game reads them: from their binary images in the game folder's
// archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/director/DirectorTables.h"
#include "app/director/GDController.h"
#include "flow/dialogs/DialogHelper.h"
#include "flow/dialogs/DialogManager.h"
#include "flow/dialogs/DialogStates.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/states/LayeredViewState.h"
#include "flow/states/State.h"
#include "genericlib/MemoryHelpers.h"
#include "savesystem/menu/SaveSystemState.h"
#include "flow/states/ContentLoadingState.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

#ifdef ZEPH_GAME_DIR

class GameFolderFSMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(ZEPH_GAME_DIR) / "Data.mix")) {
      GTEST_SKIP() << "the game folder is not built";
    }
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(ZEPH_GAME_DIR);
    m_moved = true;
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    MenuFSM::RegisterStateProperties();
    // The content-loading and save states, which the director registers with the base's states: the
    // main menu starts by mounting the content found, then reads the saved progression.
    CFSMFactory* factory = CFSMFactory::GetInstance();
    factory->BeginPropertyClasses();
    DLCLoadingState::RegisterClass(factory);
    SaveSystemState::RegisterClass(factory);
    factory->EndPropertyClasses();
  }
  void TearDown() override {
    if (!m_moved) return;
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    UnmountGameArchives();
    std::filesystem::current_path(m_previous);
  }
  // The shipped machines, read from their binary images as the game reads them.
  static bool LoadShippedMachines() {
    if (!MountGameArchives(nullptr)) return false;
    const KIV::uint32 options = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(options & ~CZL_AbsXmlMng::kOptionParseText);
    const bool loaded = CFSMFactory::GetInstance()->LoadDescriptorList("Data\\FSM\\FSMDescriptorList.xml");
    CZL_XmlMng::GetInstance()->SetOptions(options);
    return loaded;
  }
  std::filesystem::path m_previous;
  bool m_moved = false;
};

TEST_F(GameFolderFSMTest, TheSampleMenuMachinesLoadFromTheArchives) {
  ASSERT_TRUE(LoadShippedMachines());
  CFSMFactory* factory = CFSMFactory::GetInstance();
  // The start-up flow is made of the game's own states, which the director registers: the program
  // tests run it. The main menu starts on the content-loading state registered above.
  EXPECT_TRUE(factory->HasFSM(CObjectId("InitFlow")));
  for (const char* name : {"MainMenu"}) {
    ASSERT_TRUE(factory->HasFSM(CObjectId(name))) << name;
    MenuFSM* machine = factory->CreateMenuFSM(factory->FindFSM(name), nullptr, nullptr);
    ASSERT_NE(machine, nullptr) << name;
    EXPECT_NE(machine->FindStateById(machine->GetEntryPoint()), nullptr) << name << " has its entry state";
    MemDelete(machine);
  }
}

// Back from a race the game mode's menus play the menus' music again: the race's machine plays the
// game's music in the race, and a menu state that names no music keeps what plays. Each label a
// mode sends back from a race leads, through its saves and steps, to a page whose tags name it.
TEST_F(GameFolderFSMTest, ThePageAGameModeReturnsToFromARaceNamesTheMenusMusic) {
  ASSERT_TRUE(LoadShippedMachines());
  CFSMFactory* factory = CFSMFactory::GetInstance();
  struct Return {
    const char* machine;
    const char* label;  // what the mode's controller sends back from the race
    const char* page;   // where the player stands then
  };
  const Return returns[] = {
      {"QuickRaceGameModeConf", "GoToNextSession", "NextSession"},
      {"QuickRaceGameModeConf", "GoToWeekendEnd", "WeekendEnd"},
      {"QuickRaceGameModeConf", "GoToWeekendEndGameProgOnly", "WeekendEnd"},
      {"SplitScreenQuickRaceGMConf", "GoToNextSession", "SplitScreenNextSession"},
      {"SplitScreenQuickRaceGMConf", "GoToWeekendEnd", "SplitScreenWeekendEnd"},
      {"SplitScreenQuickRaceGMConf", "GoToWeekendEndGameProgOnly", "SplitScreenWeekendEnd"},
      {"TimeAttackGameModeConf", "GoToTimeAttackEnd", "TimeAttackEnd"},
      {"RealEventsGameModeConf", "GoToWeekendEnd", "RealEventsEnd"},
  };
  const CObjectId menuMusic("MenuMusic");
  for (const Return& r : returns) {
    MenuFSM* machine = factory->CreateMenuFSM(factory->FindFSM(r.machine), nullptr, nullptr);
    ASSERT_NE(machine, nullptr) << r.machine;
    const FSMLabel* label = machine->FindLabel(r.label);
    ASSERT_NE(label, nullptr) << r.machine << " " << r.label;
    State* state = machine->FindState(label->m_szStateName.c_str());
    // The saves and steps on the way go on by themselves.
    for (int step = 0; state != nullptr && step < 8; ++step) {
      State* next = nullptr;
      for (const State::TransitionRecord& t : state->GetTransitions()) {
        if (t.label == "PROCEED" || t.label == "PROCEED_MC") next = machine->FindState(t.target.c_str());
      }
      if (next == nullptr) break;
      state = next;
    }
    ASSERT_NE(state, nullptr) << r.machine << " " << r.label;
    EXPECT_STREQ(state->GetName(), r.page) << r.machine << " " << r.label;
    bool named = false;
    for (const CObjectId& tag : state->GetTags()) named = named || tag == menuMusic;
    EXPECT_TRUE(named) << r.machine << ": " << state->GetName() << " keeps the race's music";
    MemDelete(machine);
  }
}

// A saved weekend or season that can no longer be resumed asks the player: yes starts a new one (the
// headers are reset), no or a dialog closed unanswered leaves the mode. The state used to have no page,
// so the player stood on nothing.
TEST_F(GameFolderFSMTest, ASavedGameWhoseContentIsGoneAsksWhetherToStartANewOne) {
  ASSERT_TRUE(LoadShippedMachines());
  DialogManager* dialogs = DialogManager::GetInstance();
  ASSERT_NE(dialogs, nullptr);
  ASSERT_TRUE(dialogs->LoadDialogList("Data\\GenericDialogs.xml"));
  CFSMFactory* factory = CFSMFactory::GetInstance();
  for (const char* name : {"QuickRaceGameModeConf", "ChampionshipGameModeConf"}) {
    SCOPED_TRACE(name);
    MenuFSM* machine = factory->CreateMenuFSM(factory->FindFSM(name), nullptr, nullptr);
    ASSERT_NE(machine, nullptr);
    const FSMLabel* label = machine->FindLabel("GoToMissingSavedDLC");
    ASSERT_NE(label, nullptr);
    auto* state = dynamic_cast<DialogState*>(machine->FindState(label->m_szStateName.c_str()));
    ASSERT_NE(state, nullptr) << label->m_szStateName.c_str() << " is no dialog";
    const DialogManager::DialogEntry* dialog = dialogs->FindDialog(CObjectId(state->GetDialogName()));
    ASSERT_NE(dialog, nullptr) << state->GetDialogName() << " is not listed";
    const auto targetOf = [&](const char* response) -> std::string {
      const char* bound = state->FindBinding(CObjectId(response));
      if (bound == nullptr) return "unbound";
      for (const State::TransitionRecord& t : state->GetTransitions()) {
        if (t.label == bound) return t.target.c_str();
      }
      return std::string("no transition for ") + bound;
    };
    EXPECT_EQ(targetOf("YES"), "RESET_HEADERS");
    EXPECT_EQ(targetOf("NO"), "EXIT_BACK");
    EXPECT_EQ(targetOf("CLOSED_RESPONSE"), "EXIT_BACK");
    // Every choice of the dialog is bound, and its default (the pad's back) leaves.
    ASSERT_EQ(dialog->dialog.buttons.Count(), 2);
    for (const DialogButton& button : dialog->dialog.buttons) EXPECT_NE(state->FindBinding(button.response), nullptr);
    EXPECT_EQ(dialog->dialog.buttons[dialog->dialog.defaultButton].response, CObjectId("NO"));
    MemDelete(machine);
  }
}

// The time attack and the split-screen weekend go from their category page through the quick race's
// rider mode, official rider (or the custom rider's team) and track pages, whose OK starts the run or
// the weekend; each page's BACK goes back one page.
TEST_F(GameFolderFSMTest, TheTimeAttackAndTheSplitScreenWalkTheQuickRacesRiderAndTrackPages) {
  ASSERT_TRUE(LoadShippedMachines());
  CFSMFactory* factory = CFSMFactory::GetInstance();
  struct Mode {
    const char* machine;
    const char* first;  // the mode's category page
    const char* start;  // what the track page's OK leaves the machine with
  };
  const Mode modes[] = {{"TimeAttackGameModeConf", "TimeAttackSelection", "START_TIME_ATTACK"},
                        {"SplitScreenQuickRaceGMConf", "SplitScreenSelection", "PRE_START_WEEKEND"}};
  struct Step {
    const char* from;  // "" for the mode's category page
    const char* transition;
    const char* to;  // "" for the mode's start
  };
  const Step steps[] = {{"", "ACCEPT", "RiderModeSelection"},
                        {"RiderModeSelection", "ACCEPT", "OfficialRiderSelection"},
                        {"RiderModeSelection", "CUSTOM", "TeamSelection"},
                        {"OfficialRiderSelection", "ACCEPT", "TrackSelection"},
                        {"TeamSelection", "ACCEPT", "TrackSelection"},
                        {"TrackSelection", "ACCEPT", ""},
                        {"TrackSelection", "BACK", "OfficialRiderSelection"},
                        {"OfficialRiderSelection", "BACK", "RiderModeSelection"},
                        {"TeamSelection", "BACK", "RiderModeSelection"},
                        {"RiderModeSelection", "BACK", ""}};
  for (const Mode& mode : modes) {
    MenuFSM* machine = factory->CreateMenuFSM(factory->FindFSM(mode.machine), nullptr, nullptr);
    ASSERT_NE(machine, nullptr) << mode.machine;
    for (const Step& step : steps) {
      const std::string from = step.from[0] != '\0' ? step.from : mode.first;
      // Back from the rider mode page is the category page; on from the track page is the start.
      const std::string to = step.to[0] != '\0' ? step.to : (std::string(step.transition) == "BACK" ? mode.first : mode.start);
      State* state = machine->FindState(from.c_str());
      ASSERT_NE(state, nullptr) << mode.machine << " " << from;
      std::string target;
      for (const State::TransitionRecord& t : state->GetTransitions()) {
        if (t.label == step.transition) target = t.target.c_str();
      }
      EXPECT_EQ(target, to) << mode.machine << ": " << from << " " << step.transition;
    }
    MemDelete(machine);
  }
}

// The target of the state's transition on the label ("" when it has none).
std::string TargetOf(State* state, const char* label) {
  if (state == nullptr) return "";
  for (const State::TransitionRecord& t : state->GetTransitions()) {
    if (t.label == label) return t.target.c_str();
  }
  return "";
}

// An online quick race and an online championship on the shipped machines: each label the mode's
// controller sends as the host's lobby state moves shows its page; the wait for the race leaves for
// it, the director's race for the mode's qualifying and race labels runs its own machine from the
// loading to the race's exit (the championship's race through its standings), and back from the
// race the counters' page hands the lobby's state the choice of the next page.
TEST_F(GameFolderFSMTest, EachOnlineRaceModeGoesFromItsLobbyThroughItsRaceAndBackOnTheShippedMachines) {
  CGDController director;
  director.RegisterStatesAndBehaviours();
  ASSERT_TRUE(LoadShippedMachines());
  CFSMFactory* factory = CFSMFactory::GetInstance();
  struct Race {
    const char* label;  // the director's entry label
    const char* table;  // the results state's table page
    bool standings;     // the championship's standings follow the table
  };
  struct Mode {
    const char* machine;
    Race qualifying;
    Race race;
  };
  const Mode modes[] = {
      {"OnlineQuickRaceGMConf", {"ONLINE_QR_QUAL", "OL_QualifyResultController", false},
       {"ONLINE_QR_RACE", "OL_RaceResultController", false}},
      {"OnlineChampionshipGMConf", {"ONLINE_CH_QUAL", "OL_QualifyResultController", false},
       {"ONLINE_CH_RACE", "OL_RaceResultController", true}},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.machine);
    MenuFSM* mode = factory->CreateMenuFSM(factory->FindFSM(m.machine), nullptr, nullptr);
    ASSERT_NE(mode, nullptr);
    struct Page {
      const char* label;  // what the mode's controller sends
      const char* state;
      bool menuMusic;
    };
    const Page pages[] = {{"LobbyLabel", "OnlineLobby", false},
                          {"TrackSelectionLabel", "OnlineTrackVotingSelection", true},
                          {"TrackRandomLabel", "OnlineTrackVotingRandom", true},
                          {"LobbyPreRaceLabel", "OnlineLobbyPreRace", true},
                          {"GotoRaceExitLabel", "OnlineGoingToRace", false},
                          {"BackLevelUPLabel", "OnlineRaceRecap", true}};
    const CObjectId menuMusic("MenuMusic");
    for (const Page& page : pages) {
      SCOPED_TRACE(page.label);
      const FSMLabel* label = mode->FindLabel(page.label);
      ASSERT_NE(label, nullptr);
      State* state = mode->FindState(label->m_szStateName.c_str());
      ASSERT_NE(state, nullptr) << label->m_szStateName.c_str();
      EXPECT_STREQ(state->GetName(), page.state);
      bool named = false;
      for (const CObjectId& tag : state->GetTags()) named = named || tag == menuMusic;
      if (page.menuMusic) {
        EXPECT_TRUE(named) << page.state << " plays no menu music after the race";
      }
      // Every page of the match leaves the online menus when the match-making is lost.
      EXPECT_NE(mode->FindState(TargetOf(state, "ErrorMMLeave").c_str()), nullptr) << page.state;
    }
    // The wait leaves for the race; the counters' page leaves the next page to the lobby's state.
    EXPECT_EQ(TargetOf(mode->FindState("OnlineGoingToRace"), "PROCEED"), "EXIT_TO_RACE");
    EXPECT_TRUE(mode->IsExitTransition("EXIT_TO_RACE"));
    for (const char* label : {"PROCEED", "ONTIMEOUT"}) {
      EXPECT_EQ(TargetOf(mode->FindState("OnlineRaceRecap"), label), "DECIDE_TRANS_AFT_L_LOAD") << label;
    }
    EXPECT_TRUE(mode->IsExitTransition("DECIDE_TRANS_AFT_L_LOAD"));
    MemDelete(mode);

    // The qualifying and the race: what their states and pages answer, in the order they come; each
    // shows its own table.
    for (const Race& r : {m.qualifying, m.race}) {
      SCOPED_TRACE(r.label);
      const char* raceMenu = DirectorRaceMenuName(r.label);
      ASSERT_TRUE(factory->HasFSM(CObjectId(raceMenu))) << raceMenu;
      MenuFSM* race = factory->CreateMenuFSM(factory->FindFSM(raceMenu), nullptr, nullptr);
      ASSERT_NE(race, nullptr) << raceMenu;
      struct Step {
        const char* label;
        const char* to;  // the state it leads to, or the machine's exit
      };
      std::vector<Step> steps = {{"PROCEED", "OnlineRaceLoadingPage"}, {"PROCEED", "OnlineRaceSetup"},
                                 {"PROCEED", "OnlineRaceLoad"},        {"INIT_PHASE_1", "OnlineRacePrepare"},
                                 {"PROCEED", "OnlineRaceLoaded"},      {"PROCEED", "OnlineRaceLoadingEnd"},
                                 {"PROCEED", "OnlineRaceGrid"},        {"START_STAGE", "OnlineRaceLights"},
                                 {"START_RACE", "OnlineRaceRunning"},  {"FINISHED", "OnlineRaceResults"}};
      if (r.standings) {
        steps.push_back({"PROCEED", "OnlineChampStandings"});
        steps.push_back({"SKIP_CONSTRUCTOR", "OnlineRaceExit"});
      } else {
        steps.push_back({"PROCEED", "OnlineRaceExit"});
      }
      steps.push_back({"PROCEED", "EXIT_LEAVE_RACE"});
      State* at = race->FindStateById(race->GetEntryPoint());
      ASSERT_NE(at, nullptr);
      EXPECT_STREQ(at->GetName(), "OnlineRaceStart");
      for (const Step& step : steps) {
        ASSERT_NE(at, nullptr);
        const std::string to = TargetOf(at, step.label);
        EXPECT_EQ(to, step.to) << at->GetName() << " " << step.label;
        at = race->FindState(to.c_str());
      }
      EXPECT_TRUE(race->IsExitTransition("EXIT_LEAVE_RACE"));
      auto* results = dynamic_cast<LayeredViewState*>(race->FindState("OnlineRaceResults"));
      ASSERT_NE(results, nullptr);
      EXPECT_EQ(results->GetMainControllerClass(), CObjectId("OL_RaceResultsMainController"));
      ASSERT_EQ(results->GetDeclaredLayers().Count(), 1);
      EXPECT_STREQ(results->GetDeclaredLayers()[0].controllerName.c_str(), r.table);
      auto* standings = dynamic_cast<LayeredViewState*>(race->FindState("OnlineChampStandings"));
      EXPECT_EQ(standings != nullptr, r.standings);
      if (standings != nullptr) {
        ASSERT_EQ(standings->GetDeclaredLayers().Count(), 1);
        EXPECT_STREQ(standings->GetDeclaredLayers()[0].controllerName.c_str(), "OL_ChampRaceResultController");
        // Neither the constructors' choice nor a player who waits keeps the race from its exit.
        for (const char* label : {"PROCEED_TO_CONSTRUCTOR", "ONTIMEOUT"}) {
          EXPECT_EQ(TargetOf(standings, label), "OnlineRaceExit") << label;
        }
      }
      // The host settling the results of a player still on the track shows them as well.
      EXPECT_EQ(TargetOf(race->FindState("OnlineRaceRunning"), "RESULTS"), "OnlineRaceResults");
      // The online errors the race's controller sends end the race through its exit.
      for (const char* error : {"ErrorMMLeave", "ErrorSessionLeave"}) {
        const FSMLabel* label = race->FindLabel(error);
        ASSERT_NE(label, nullptr) << error;
        EXPECT_STREQ(label->m_szStateName.c_str(), "OnlineRaceExit") << error;
      }
      MemDelete(race);
    }
  }
}

// The player's menu during an online race and his way out of it: the menu stands over the race
// (which goes on for the others, so its end takes him to the table), back returns him to his bike,
// and on the grid, in the menu and on the table he leaves only through the leave-race confirmation,
// whose "YES" the page turns into the race's exit.
TEST_F(GameFolderFSMTest, AnOnlineRacesPlayerPausesComesBackOrLeavesAfterTheConfirmation) {
  CGDController director;
  director.RegisterStatesAndBehaviours();
  ASSERT_TRUE(LoadShippedMachines());
  CFSMFactory* factory = CFSMFactory::GetInstance();
  for (const char* entry : {"ONLINE_QR_QUAL", "ONLINE_QR_RACE"}) {
    SCOPED_TRACE(entry);
    MenuFSM* race = factory->CreateMenuFSM(factory->FindFSM(DirectorRaceMenuName(entry)), nullptr, nullptr);
    ASSERT_NE(race, nullptr);
    const std::string pauseName = TargetOf(race->FindState("OnlineRaceRunning"), "GOTO_PAUSE");
    auto* pause = dynamic_cast<LayeredViewState*>(race->FindState(pauseName.c_str()));
    ASSERT_NE(pause, nullptr) << "the race has no menu for its player";
    bool menuPage = false;
    for (const Layers::LayerRecord& layer : pause->GetDeclaredLayers()) {
      menuPage = menuPage || (layer.pageName.Equals("OnlineRacePausePage") && layer.controllerName.Equals("PauseDialogController"));
    }
    EXPECT_TRUE(menuPage) << "the online pause page under the pause menu's controller";
    struct Step {
      const char* label;
      const char* to;
    };
    for (const Step& step : {Step{"BACK", "OnlineRaceRunning"}, Step{"RESULTS", "OnlineRaceResults"},
                             Step{"LEAVE_RACE_CONFIRMED", "OnlineRaceExit"}}) {
      EXPECT_EQ(TargetOf(pause, step.label), step.to) << step.label;
    }
    EXPECT_EQ(TargetOf(race->FindState("OnlineRaceResults"), "CONFIRM_LEAVE_RACE"), "OnlineRaceExit");
    EXPECT_EQ(TargetOf(race->FindState("OnlineRaceGrid"), "LEAVE_RACE_CONFIRMED"), "OnlineRaceExit");
    // The confirmation: the grid's and the menu's pages ask on their "EXIT", the table's root sends
    // "LEAVE_RACE_DIALOG"; each asks the shipped leave-race dialog, whose "YES" goes back to the
    // page as "CONFIRM_LEAVE_RACE" and whose "NO" leaves him where he was.
    struct Asking {
      const char* state;
      bool pageTrigger;  // the page's "EXIT" opens it, else the root's label
    };
    for (const Asking& a : {Asking{"OnlineRaceGrid", true}, Asking{pauseName.c_str(), true}, Asking{"OnlineRaceResults", false}}) {
      SCOPED_TRACE(a.state);
      auto* state = dynamic_cast<LayeredViewState*>(race->FindState(a.state));
      ASSERT_NE(state, nullptr);
      const DialogHelper& dialogs = state->GetDialogs();
      const DialogHelper::Entry* asked = nullptr;
      if (a.pageTrigger) {
        const CObjectId* key = dialogs.FindByTrigger("EXIT");
        ASSERT_NE(key, nullptr) << "\"EXIT\" asks nothing";
        asked = dialogs.FindEntry(*key);
      } else {
        const std::string key = TargetOf(state, "LEAVE_RACE_DIALOG");
        EXPECT_TRUE(state->IsDeclaredName(key.c_str())) << "\"LEAVE_RACE_DIALOG\" leads to " << key;
        asked = dialogs.FindEntry(CObjectId(key.c_str()));
      }
      ASSERT_NE(asked, nullptr);
      EXPECT_TRUE(asked->dialog.Equals("LeaveRaceDialog"));
      const DialogHelper::ResponseBinding* yes = asked->responses.Find(CObjectId("YES"));
      ASSERT_NE(yes, nullptr);
      EXPECT_EQ(yes->kind, DialogHelper::kResultAction) << "the answer goes to the page, which sets the race's exit";
      EXPECT_TRUE(yes->target.Equals("CONFIRM_LEAVE_RACE"));
      EXPECT_EQ(asked->responses.Find(CObjectId("NO")), nullptr);
    }
    MemDelete(race);
  }
  // The dialog is shipped: yes or no, no by default.
  DialogManager* dialogs = DialogManager::GetInstance();
  ASSERT_NE(dialogs, nullptr);
  ASSERT_TRUE(dialogs->LoadDialogList("Data\\GenericDialogs.xml"));
  const DialogManager::DialogEntry* leave = dialogs->FindDialog(CObjectId("LeaveRaceDialog"));
  ASSERT_NE(leave, nullptr);
  ASSERT_EQ(leave->dialog.buttons.Count(), 2);
  EXPECT_EQ(leave->dialog.buttons[0].response, CObjectId("YES"));
  EXPECT_EQ(leave->dialog.buttons[leave->dialog.defaultButton].response, CObjectId("NO"));
}

#endif

}  // namespace
