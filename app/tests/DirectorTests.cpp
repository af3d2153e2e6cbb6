/*
 * Drives a real director machine by posting labels, then checks the phase it lands in, the
 * parameters its transitions carry and the side effects on the way. The shared fixture builds the
 * machine, enters the intro flow and ticks after each label until nothing moves. From there a test
 * has to walk the phases in order, because a phase ignores labels it has no transition for. The
 * tests outside the fixture cover the label tables, registration, start-up, music choice and the
 * presentation step. Process-wide state, such as the online flag and the singletons, is set or
 * dropped by the tests that depend on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WindowAppBridge.h"
#include "app/director/DirectorObservers.h"
#include "app/director/DirectorTables.h"
#include "app/director/GDController.h"
#include "app/ZL_App.h"
#include "cameralib/CameraMng.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "modules/InitPhaseMacroController.h"
#include "renderlib/world/Base3dWorld.h"
#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/factory/FSMFactory.h"
#include "flow/tests/DialogTestSupport.h"
#include "sound/game/ZL_SoundManager.h"
#include "widgets/descriptors/PageFactory.h"


// Records the phases entered and left, through the director's menu-state publisher.
class DirectorPhaseRecorder : public FSMMenuStateEventsObserver {
 public:
  // The log gets the name of the menu machine, not of the phase state: entering the phase
  // "IntroFlow" is recorded as "+InitFlow".
  void OnMenuFSMEntered(const char* fsmName) override { log.push_back(std::string("+") + fsmName); }
  void OnMenuFSMExited(const char* fsmName) override { log.push_back(std::string("-") + fsmName); }
  std::vector<std::string> log;
};

class DirectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The online flag lives outside the director and changes where "EXIT_PROFILE" leads from the
    // game mode, so it is cleared before each test here and after it in TearDown.
    SetOnlineControllerAlive(false);
    ASSERT_TRUE(m_director.BuildTopFSM());
    // Subscribing has to come before the machine starts, or the entry into the first phase's menu
    // would be missing from the log.
    m_recording.Subscribe(&m_director.GetMenuStatePublisher());
    // The qualified name picks the base machine's start-up step. The director's own Init would
    // also build the machine, which BuildTopFSM has done already and which can only be done once.
    m_director.CFSMMachine::Init();
    Run();
  }
  void TearDown() override { SetOnlineControllerAlive(false); }

  // All the work happens in the loop condition: frames run until Tick reports that nothing is left
  // to do. The cap of 64 frames, about one second at 0.016 each, keeps a machine that never
  // settles from hanging the test; the check that follows then reports the wrong state.
  void Run() {
    for (int i = 0; i < 64 && m_director.Tick(0.016f); ++i) {
    }
  }
  // The assertion only says that the machine accepted the label. SetEvent also returns true for a
  // label the current phase has no transition for, so a test has to look at Current() to know
  // whether anything moved. A failed assertion leaves this helper, not the test that called it.
  void Post(const char* label) {
    ASSERT_TRUE(m_director.SetEvent(label, 1, 0)) << label;
    Run();
  }
  CFSMState* State(const char* name) const { return m_director.FindDirectorState(name); }
  CFSMState* Current() const { return m_director.GetCurrentState(0); }
  // Goes to the state through the director's own transitions.
  void GoToRace(const char* modeLabel, const char* raceLabel) {
    // Works only from the intro flow: "EXIT_PROCEED" enters the main menu, modeLabel the game mode
    // and raceLabel the race. Where it ends up is not checked here.
    Post("EXIT_PROCEED");
    Post(modeLabel);
    Post(raceLabel);
  }

  // Declaration order matters, since members are destroyed in reverse: the subscription goes
  // first, while both the recorder it points to and the director's publisher still exist.
  CGDController m_director;
  DirectorPhaseRecorder m_recorder;
  SubscriberHelper<FSMMenuStateEventsObserver> m_recording{&m_recorder};
};

TEST_F(DirectorTest, StartsInTheIntroFlowWithTheInitMenu) {
  EXPECT_EQ(Current(), State("IntroFlow"));
  EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"+InitFlow"}));
}

TEST_F(DirectorTest, IntroFlowExitsEnterTheMainMenuWithTheirParameters) {
  // Looking a transition up does not take it, so the machine is still in the intro flow when
  // "EXIT_INVITE" is posted below.
  const CFSMTransition* proceed = m_director.FindEventTransition("EXIT_PROCEED");
  ASSERT_NE(proceed, nullptr);
  EXPECT_EQ(proceed->m_pTarget, State("MainMenu"));
  // No parameter may appear as a null pointer or as an empty text; both count as none.
  EXPECT_TRUE(proceed->m_szParam == nullptr || std::string(proceed->m_szParam).empty());

  const CFSMTransition* invite = m_director.FindEventTransition("EXIT_INVITE");
  ASSERT_NE(invite, nullptr);
  EXPECT_EQ(invite->m_pTarget, State("MainMenu"));
  ASSERT_NE(invite->m_szParam, nullptr);
  EXPECT_STREQ(invite->m_szParam, "ENTER_INVITE");

  Post("EXIT_INVITE");
  EXPECT_EQ(Current(), State("MainMenu"));
  // The order is part of the check: the old phase's menu is left before the new one is entered.
  EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"+InitFlow", "-InitFlow", "+MainMenu"}));
}

TEST_F(DirectorTest, LabelsMatchIgnoringCase) {
  Post("exit_proceed");
  Post("Exit_To_Online");
  ASSERT_EQ(Current(), State("Online"));
  Post("exit_back");
  EXPECT_EQ(Current(), State("MainMenu"));
}

TEST_F(DirectorTest, AnUnknownLabelChangesNothing) {
  Post("EXIT_PROCEED");
  Post("EXIT_TO_RACE");  // the main menu has no such transition
  EXPECT_EQ(Current(), State("MainMenu"));
}

TEST_F(DirectorTest, GameModeProfileExitFollowsTheOnlineController) {
  struct Case {
    bool online;
    const char* target;
  } cases[] = {{false, "MainMenu"}, {true, "Online"}};
  for (const Case& c : cases) {
    // The game mode has "EXIT_PROFILE" rows to both targets and the flag decides which one is
    // found: MainMenu when it is false, Online when it is true.
    SetOnlineControllerAlive(c.online);
    const CFSMTransition* found = nullptr;
    // The first round starts in the intro flow. The second starts in the main menu, which has no
    // "EXIT_PROCEED" transition, so there the label is ignored and the walk goes on from the same
    // place.
    Post("EXIT_PROCEED");
    if (Current() != State("MainMenu")) Post("EXIT_PROCEED");
    Post("EXIT_TO_QUICKRACE");
    ASSERT_EQ(Current(), State("GameModeConf"));
    found = m_director.FindEventTransition("EXIT_PROFILE");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_pTarget, State(c.target)) << c.online;
    EXPECT_STREQ(found->m_szParam, "EXIT_PROFILE");
    Post("EXIT_PROFILE");
    EXPECT_EQ(Current(), State(c.target));
    // An online round ends one phase further on, so it is brought back to the main menu, where the
    // other round ends too.
    if (Current() == State("Online")) Post("EXIT_BACK");
  }
}

TEST_F(DirectorTest, RaceExitsReturnToTheGameModeWithFromRaceParameters) {
  GoToRace("EXIT_TO_QUICKRACE", "EXIT_TO_RACE");
  ASSERT_EQ(Current(), State("Race"));
  struct Case {
    const char* label;
    const char* parameter;
  } cases[] = {{"EXIT_PROFILE", "EXIT_PROFILE"},
               {"EXIT_INVITE", "EXIT_INVITE"},
               {"EXIT_LEAVE_RACE", "FromRace"},
               {"EXIT_ERROR", "FromRace_Error"},
               {"RETIRED_FROM_EVENT", "FromRace_RetiredFromEvent"},
               {"SKIP_SESSION", "FromRace_SkipSession"}};
  for (const Case& c : cases) {
    // Only looked up, so the race stays current for all the cases; it is left once, by the post
    // after the loop.
    const CFSMTransition* found = m_director.FindEventTransition(c.label);
    ASSERT_NE(found, nullptr) << c.label;
    EXPECT_EQ(found->m_pTarget, State("GameModeConf")) << c.label;
    EXPECT_STREQ(found->m_szParam, c.parameter);
  }
  Post("EXIT_LEAVE_RACE");
  EXPECT_EQ(Current(), State("GameModeConf"));
  // The mode stays in place: the entry from the race does not choose another menu.
  EXPECT_STREQ(static_cast<FSMMenuState*>(State("GameModeConf"))->GetFSMName(), "QuickRaceGameModeConf");
}

TEST_F(DirectorTest, EntryLabelsChooseTheMenusOfGameModeAndRace) {
  Post("EXIT_PROCEED");
  Post("EXIT_TO_SPLITSCREEN_QUICKRACE");
  auto* mode = static_cast<FSMMenuState*>(State("GameModeConf"));
  auto* race = static_cast<FSMMenuState*>(State("Race"));
  EXPECT_STREQ(mode->GetFSMName(), "SplitScreenQuickRaceGMConf");
  // The race's menu follows the parameter of the label taken, not the mode it was started from:
  // "EXIT_TO_RACE_SESSION" carries "RACE_SESSION", which gives "QuickRace" even under the
  // split-screen mode.
  Post("EXIT_TO_RACE_SESSION");
  ASSERT_EQ(Current(), race);
  EXPECT_STREQ(race->GetFSMName(), "QuickRace");
  Post("EXIT_LEAVE_RACE");
  Post("EXIT_TO_RACE_ONLINE_TD");
  EXPECT_STREQ(race->GetFSMName(), "OnlineRaceTD");
  Post("EXIT_LEAVE_RACE");
  Post("EXIT_TO_CHAMPIONSHIP");  // not a transition of the game mode: nothing happens
  Post("EXIT_TO_FREE_PRACTICE_CAREER");
  EXPECT_STREQ(race->GetFSMName(), "CareerChampFreePracticeSession");
  Post("EXIT_LEAVE_RACE");
  // This label carries no parameter. The race then falls back to "QuickRace" instead of keeping
  // the career menu of the entry before, whereas the game mode keeps its menu when it is entered
  // from the race.
  Post("EXIT_TO_RACE");
  EXPECT_STREQ(race->GetFSMName(), "QuickRace");
}

TEST(DirectorTablesTest, EntryLabelTables) {
  // Null, empty and unknown labels fall back to "QuickRace" and count as offline. Matching is
  // case-sensitive, unlike the director's event labels: "online_td" is unknown here. The two
  // functions answer separately: "ONLINE" has the menu "OnlineRace" and still does not count as an
  // online race label, so one answer cannot be derived from the other.
  struct RaceCase {
    const char* label;
    const char* menu;
    bool online;
  } races[] = {{"RACE_SESSION", "QuickRace", false},  {"ONLINE_TD", "OnlineRaceTD", true},
               {"", "QuickRace", false},              {nullptr, "QuickRace", false},
               {"online_td", "QuickRace", false},     {"ONLINE_QR_QUAL", "OnlineQualifyQR", true},
               {"RACE_SESSION_CAREER", "CareerChampQuickRace", false}, {"ONLINE", "OnlineRace", false}};
  for (const RaceCase& c : races) {
    EXPECT_STREQ(DirectorRaceMenuName(c.label), c.menu) << (c.label ? c.label : "(null)");
    EXPECT_EQ(IsDirectorOnlineRaceLabel(c.label), c.online) << (c.label ? c.label : "(null)");
  }
  const DirectorGameModeEntry* split = FindDirectorGameModeEntry("SPLITSCREEN_QUICKRACE");
  ASSERT_NE(split, nullptr);
  EXPECT_STREQ(split->menuName, "SplitScreenQuickRaceGMConf");
  // Split screen has a menu of its own but shares the controller class of the ordinary quick race.
  EXPECT_STREQ(split->controllerClass, FindDirectorGameModeEntry("QUICKRACE")->controllerClass);
  // "FromRace" has no entry, which fits the game mode keeping its menu when a race returns to it.
  // This lookup is case-sensitive as well.
  EXPECT_EQ(FindDirectorGameModeEntry("FromRace"), nullptr);
  EXPECT_EQ(FindDirectorGameModeEntry(""), nullptr);
  EXPECT_EQ(FindDirectorGameModeEntry("quickrace"), nullptr);
}

TEST_F(DirectorTest, CanGoToAnswersForTheGlobalQuitAndForSiblings) {
  // CanGoTo has three answers: 1 for the global quit, 2 for a transition of the current phase and
  // 0 when the label leads nowhere. The answer depends on the current phase, so "EXIT_BACK" gives
  // 0 in the main menu although the online phase has that exit.
  CZL_ZFSMTransitionBehaviour behaviour(&m_director);
  EXPECT_EQ(behaviour.CanGoTo("QGE"), 1) << "IntroFlow";
  EXPECT_EQ(behaviour.CanGoTo("NOT_A_LABEL"), 0);
  Post("EXIT_PROCEED");
  EXPECT_EQ(behaviour.CanGoTo("QGE"), 1) << "MainMenu";
  EXPECT_EQ(behaviour.CanGoTo("EXIT_TO_ONLINE"), 2);
  EXPECT_EQ(behaviour.CanGoTo("exit_to_online"), 2);
  EXPECT_EQ(behaviour.CanGoTo("EXIT_BACK"), 0);
  // RaiseLabel only hands the label to the machine; the phase changes in the ticks that follow.
  EXPECT_TRUE(behaviour.RaiseLabel("EXIT_TO_ONLINE"));
  Run();
  EXPECT_EQ(Current(), State("Online"));
  EXPECT_EQ(behaviour.CanGoTo("QGE"), 1) << "Online";

  // A behaviour without a machine refuses even the global quit instead of touching the null
  // pointer.
  CZL_ZFSMTransitionBehaviour none(nullptr);
  EXPECT_FALSE(none.RaiseLabel("QGE"));
  EXPECT_EQ(none.CanGoTo("QGE"), 0);
}

TEST_F(DirectorTest, QuitDialogOpensOverTheRaceAndAnswers) {
  GoToRace("EXIT_TO_QUICKRACE", "EXIT_TO_RACE");
  ASSERT_EQ(Current(), State("Race"));
  // The walk to the race filled the log. Emptied here, it shows only what the quit dialog causes,
  // and it has to stay empty because the dialog opens over the race without leaving it.
  m_recorder.log.clear();

  // The flag is global, so it is reset in case an earlier test left it set.
  g_bQuitDialogOpen = 0;
  Post("QGE");
  EXPECT_EQ(Current(), State("QuitDialog"));
  EXPECT_EQ(g_bQuitDialogOpen, 1);
  Post("NO");
  EXPECT_EQ(Current(), State("Race"));
  EXPECT_EQ(g_bQuitDialogOpen, 0) << "the dialog is gone";
  EXPECT_TRUE(m_recorder.log.empty()) << "the race is neither left nor re-entered";
  EXPECT_FALSE(m_director.IsQuitRequested());

  Post("QGE");
  Post("PLAYER_BACK");
  EXPECT_EQ(Current(), State("QuitDialog"));
  EXPECT_EQ(g_bQuitDialogOpen, 1) << "the dialog's own answer keeps it open";
  Post("YES");
  EXPECT_TRUE(m_director.IsQuitRequested());
  // "YES" closed the dialog but left the quit request standing, so a second "QGE" opens it again
  // and "NO" can be seen to withdraw that request.
  Post("QGE");
  Post("NO");
  EXPECT_FALSE(m_director.IsQuitRequested()) << "NO clears an earlier YES";
  EXPECT_TRUE(m_recorder.log.empty());
}

// The quit dialog asks the player through the dialog manager; the button pressed is raised on the
// director as its answer.
TEST_F(DirectorTest, QuitDialogAsksThroughTheDialogManager) {
  // Drops a manager left by an earlier test, so the question queue starts empty. The matching call
  // at the end runs while the fake views still exist.
  KIV::TSingleton<DialogManager>::DestroyInstance();
  dialogtest::FakeViews views;
  // The button is its position in the dialog: 0 is YES, 1 is NO and 2 is CANCEL.
  struct Case {
    int button;
    bool quits;
    bool stays;
  };
  // CANCEL first (it takes the question back as NO does: the dialog is closed on screen), then NO
  // and YES.
  for (const Case& c : {Case{2, false, false}, Case{1, false, false}, Case{0, true, false}}) {
    // No case expects the dialog to stay open, so this only acts after a failed check, to let the
    // next case start from outside the dialog.
    if (Current() == State("QuitDialog")) Post("NO");
    g_bQuitDialogOpen = 0;
    Post("QGE");
    ASSERT_EQ(Current(), State("QuitDialog"));
    // Gives the manager its turn to show the queued question; the fake view is fetched only after
    // that.
    DialogManager::GetInstance()->Update();
    dialogtest::FakeView* view = views.Last();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->dialog.buttons.Count(), 3) << "one button per expected answer";
    EXPECT_EQ(view->dialog.buttons[2].response, CObjectId("CANCEL"));
    view->Press(c.button);
    Run();  // the dialog state's update raises the answer
    Run();  // which the next frame takes
    EXPECT_EQ(m_director.IsQuitRequested(), c.quits) << c.button;
    EXPECT_EQ(Current() == State("QuitDialog"), c.stays) << c.button;
    // An answered question must also leave the manager's queue, or the next case would find it
    // still waiting.
    EXPECT_EQ(DialogManager::GetInstance()->GetQueuedCount(), 0);
  }
  KIV::TSingleton<DialogManager>::DestroyInstance();
}

TEST_F(DirectorTest, QuitIsRefusedWhenNotAllowed) {
  // A refused quit is still accepted by SetEvent, so Post passes, but the machine stays where it
  // is. CanGoTo agrees and answers 0 instead of the usual 1.
  m_director.SetQuitAllowed(false);
  Post("QGE");
  EXPECT_EQ(Current(), State("IntroFlow"));
  CZL_ZFSMTransitionBehaviour behaviour(&m_director);
  EXPECT_EQ(behaviour.CanGoTo("QGE"), 0);
}

TEST_F(DirectorTest, OnlineErrorExitsLeaveTheOnlinePhase) {
  Post("EXIT_PROCEED");
  Post("EXIT_TO_ONLINE");
  ASSERT_EQ(Current(), State("Online"));
  auto* online = static_cast<FSMMenuState*>(State("Online"));
  FSMText64 out;
  // The online phase has no transition for the three error labels, so they are translated to
  // "EXIT_BACK", which it does have. Nothing is posted here: MapExitLabel gives the translated
  // label and the machine does not move between the cases.
  struct Case {
    const char* label;
    const char* mapped;
  } cases[] = {{"EXIT_TO_ONLINE_QR", "EXIT_TO_ONLINE_QR"},
               {"EXIT_BACK", "EXIT_BACK"},
               {"EXIT_ERROR", "EXIT_BACK"},
               {"EXIT_TO_ONLINE_MENU_MM_ERROR", "EXIT_BACK"},
               {"EXIT_TO_ONLINE_MENU_SESSION_ERR", "EXIT_BACK"}};
  for (const Case& c : cases) {
    EXPECT_TRUE(online->MapExitLabel(c.label, out)) << c.label;
    EXPECT_STREQ(out.c_str(), c.mapped);
  }
}

// Invitations go to the controller of the phase that runs, and never to one that has gone.
TEST_F(DirectorTest, TheInvitationModuleFollowsThePhasesController) {
  // The invitation module belongs to the intro flow's controller. That controller is kept when the
  // main menu is entered, which is why the reference taken here can be used throughout the walk.
  auto* init = dynamic_cast<CInitPhaseMacroController*>(static_cast<FSMMenuState*>(State("IntroFlow"))->GetMacroController());
  ASSERT_NE(init, nullptr);
  InviteModule& invites = init->GetInviteModule();
  EXPECT_EQ(invites.GetTarget(), nullptr);
  EXPECT_TRUE(invites.IsSuspended());
  // Asks the phase for its controller each time rather than remembering a pointer, since a
  // controller can be released when its phase is left and another one made on the next entry.
  auto controllerOf = [this](const char* state) {
    return static_cast<FSMMenuState*>(State(state))->GetMacroController();
  };

  Post("EXIT_PROCEED");
  ASSERT_EQ(Current(), State("MainMenu"));
  // Needed before the comparison: the target starts as null, so two null pointers would otherwise
  // pass as a match.
  ASSERT_NE(controllerOf("MainMenu"), nullptr);
  EXPECT_EQ(invites.GetTarget(), controllerOf("MainMenu"));
  EXPECT_FALSE(invites.IsSuspended()) << "the main menu lets invitations through";

  Post("EXIT_TO_QUICKRACE");
  ASSERT_EQ(Current(), State("GameModeConf"));
  EXPECT_EQ(invites.GetTarget(), controllerOf("GameModeConf"));

  Post("EXIT_TO_RACE");
  ASSERT_EQ(Current(), State("Race"));
  EXPECT_EQ(invites.GetTarget(), controllerOf("Race"));
  Post("EXIT_LEAVE_RACE");
  ASSERT_EQ(Current(), State("GameModeConf"));
  // The race's controller goes with the race, so the target has to move back to the game mode's
  // controller, which was kept meanwhile.
  EXPECT_EQ(invites.GetTarget(), controllerOf("GameModeConf"));

  Post("EXIT_BACK");
  ASSERT_EQ(Current(), State("MainMenu"));
  EXPECT_EQ(invites.GetTarget(), controllerOf("MainMenu"));
  Post("EXIT_TO_ONLINE");
  ASSERT_EQ(Current(), State("Online"));
  EXPECT_EQ(invites.GetTarget(), controllerOf("Online"));
  Post("EXIT_BACK");
  ASSERT_EQ(Current(), State("MainMenu"));
  EXPECT_EQ(invites.GetTarget(), controllerOf("MainMenu"));
}

// The FSM factory keeps the last creator registered under an identifier.
struct RegistryProbe {
  // Tells which creator ran last: 0 for none, 1 for First, 2 for Second. The creators are static
  // functions without an object to write to, so they share this static value.
  static int& Called() {
    static int which = 0;
    return which;
  }
  // Both creators return null, because the test only asks which of them was called.
  static ViewController* First(const CObjectId&, const ViewControllerCreationArgs&) {
    Called() = 1;
    return nullptr;
  }
  static ViewController* Second(const CObjectId&, const ViewControllerCreationArgs&) {
    Called() = 2;
    return nullptr;
  }
};

TEST(ClassRegistryTest, TheFSMFactoryKeepsTheLastRegistration) {
  CFSMFactory* factory = CFSMFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  // The factory is shared by the whole process, so the identifier is one made up for this test and
  // does not replace a real creator.
  const CObjectId id("DirectorRegistryProbeController");
  factory->RegisterViewController(&RegistryProbe::First, id);
  factory->RegisterViewController(&RegistryProbe::Second, id);
  // Cleared after the registrations, so only the creator called by CreateViewController can set
  // it.
  RegistryProbe::Called() = 0;
  factory->CreateViewController(id, ViewControllerCreationArgs());
  EXPECT_EQ(RegistryProbe::Called(), 2);
}


TEST(DirectorInitTest, InitBuildsTheMachineAndTheFirstTickEntersTheIntroFlow) {
  CGDController director;
  // A director that has only been constructed has no current state; it takes Init and then the
  // ticks to reach the first phase.
  EXPECT_EQ(director.GetCurrentState(0), nullptr);
  EXPECT_TRUE(director.IsQuitAllowed());
  EXPECT_FALSE(director.IsQuitRequested());
  director.Init();
  EXPECT_TRUE(director.IsLockCreated());
  // Unlike the fixture's Run, this loop has no frame cap and relies on Tick returning false once
  // the machine has settled.
  while (director.Tick(0.016f)) {
  }
  EXPECT_EQ(director.GetCurrentState(0), director.FindDirectorState("IntroFlow"));
  EXPECT_FALSE(director.BuildTopFSM()) << "the machine is built once";
  director.SetQuitRequested();
  EXPECT_TRUE(director.IsQuitRequested());
}

// The framework's cycle runs first, so the game's cycle finds the framework's classes filled; the game's
// own data views come after its cycle.
TEST(DirectorInitTest, InitRegistersTheFrameworkClassesThenTheGamesPageClasses) {
  CGDController director;
  director.Init();
  // The factory is a singleton, so what the director's Init registered is looked up here and not
  // through the director.
  Widgets::Descriptors::CPageFactory* pages = Widgets::Descriptors::CPageFactory::GetInstance();
  ASSERT_NE(pages, nullptr);
  EXPECT_NE(pages->FindViewCreator(CObjectId("View")), nullptr);
  EXPECT_NE(pages->FindWidgetCreator(CObjectId("Label")), nullptr) << "the leaf controls are in the one table";
  EXPECT_NE(pages->FindPluginCreator(CObjectId("RangeIntValueBehaviour")), nullptr);
  EXPECT_NE(pages->FindDataViewCreator(CObjectId("TextsCheckDataView")), nullptr);
  const CPropertiesRegister::PropertyMap* range = pages->GetPropertiesRegister().FindMap(CObjectId("RangeIntValueBehaviour"));
  ASSERT_NE(range, nullptr);
  // Find returns a position, so 0 is a hit and only a negative value means that the property is
  // missing.
  EXPECT_GE(range->Find(CObjectId("Enabled")), 0);
  EXPECT_GE(range->Find(CObjectId("StepSize")), 0);
  EXPECT_LT(range->Find(CObjectId("Visible")), 0);
}

TEST(DirectorMusicObserverTest, MusicNamesStopMusicAndTheLastOfAList) {
  MusicObserver music;
  // Starts at a value none of the lookups below expects, so an index that was not written would
  // show.
  int index = 7;
  EXPECT_TRUE(music.FindMusic(CObjectId("StopMusic"), index));
  EXPECT_EQ(index, MusicObserver::kStopMusic);
  EXPECT_TRUE(music.FindMusic(CObjectId("LoadingMusic"), index));
  EXPECT_EQ(index, 12);
  EXPECT_FALSE(music.FindMusic(CObjectId("MainMenu"), index));
  // A miss writes the index too, with the same value as a real "StopMusic". Only the return value
  // tells an unknown name from a request to stop.
  EXPECT_EQ(index, MusicObserver::kStopMusic);

  const CObjectId list[] = {CObjectId("MenuMusic"), CObjectId("Unknown"), CObjectId("GameMusic")};
  // Unknown names are skipped and the last known one wins: "MenuMusic" is track 0, "Unknown" is
  // passed over and "GameMusic" gives 2.
  EXPECT_TRUE(music.ChooseMusic(list, 3, index));
  EXPECT_EQ(index, 2);
  const CObjectId none[] = {CObjectId("Unknown")};
  EXPECT_FALSE(music.ChooseMusic(none, 1, index));
}

TEST(DirectorMusicObserverTest, AStateChangeSetsTheSoundManagersAmbienceTrack) {
  MusicObserver music;
  const CObjectId list[] = {CObjectId("MenuMusic"), CObjectId("Unknown"), CObjectId("PodiumMusic")};
  // Has to stay ahead of GetInstance, which creates the manager; after that line the case without
  // a manager can no longer be reached.
  music.OnStateChanged(list, 3);  // no sound manager: nothing
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  music.OnStateChanged(list, 3);
  EXPECT_EQ(sound->GetAmbienceTrack(), 8) << "the last music named";
  const CObjectId unknown[] = {CObjectId("MainMenu")};
  music.OnStateChanged(unknown, 1);
  // A list without a known name leaves the track alone, so 8 stays from the call before.
  EXPECT_EQ(sound->GetAmbienceTrack(), 8);
  const CObjectId stop[] = {CObjectId("StopMusic")};
  music.OnStateChanged(stop, 1);
  EXPECT_EQ(sound->GetAmbienceTrack(), -1);
  // Removes the shared manager, so a later test that needs to start without one can do so.
  CZL_SoundManager::DestroyInstance();
}

// The director's menu-state events carry each entered menu state's tags to its music observer: a
// state that names a music brings it, one that names none keeps what plays, "StopMusic" stops it.
TEST_F(DirectorTest, AMenuStateEnteredPlaysTheMusicItsTagsName) {
  // The manager must exist before the events are published, since the observer does nothing
  // without one.
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  struct Entry {
    std::vector<const char*> tags;
    int track;  // after the entry
  };
  // The entries run in order on one sound manager, so a row that names no music expects the track
  // of the row before: "QuickRace" keeps 0 and the empty list keeps 2. In the last row "StopMusic"
  // comes after "MenuMusic" and wins, giving -1.
  const Entry entries[] = {
      {{"MainMenu", "MenuMusic"}, 0},
      {{"QuickRace"}, 0},
      {{"StopMusic"}, -1},
      {{"GameMusic", "Race"}, 2},
      {{}, 2},
      {{"MenuMusic", "StopMusic"}, -1},
  };
  for (const Entry& entry : entries) {
    FSMTagList tags;
    for (const char* tag : entry.tags) tags.PushBack(CObjectId(tag));
    FSMMenuStateEvent event;
    event.fsmName = "MainMenu";
    event.state = CObjectId("SomePage");
    // The event only points to the list, so the list has to live until Notify returns.
    event.toTags = &tags;
    // Published directly, without entering a menu. The director's own music observer receives it,
    // as the test subscribes none itself.
    m_director.GetMenuStatePublisher().Notify([&](FSMMenuStateEventsObserver& o) { o.OnStateEntered(event); });
    EXPECT_EQ(sound->GetAmbienceTrack(), entry.track) << (entry.tags.empty() ? "(no tags)" : entry.tags[0]);
  }
  CZL_SoundManager::DestroyInstance();
}

TEST_F(DirectorTest, TheRaceRefusesAnExitTheDirectorDoesNotTake) {
  GoToRace("EXIT_TO_QUICKRACE", "EXIT_TO_RACE");
  auto* race = static_cast<FSMMenuState*>(State("Race"));
  FSMText64 out;
  EXPECT_FALSE(race->MapExitLabel("EXIT_TO_ONLINE", out));
  // A refused exit must not mark the phase for release, because the race stays current and still
  // needs its menu. The mark appears only with the accepted exit below.
  EXPECT_FALSE(race->IsReleasedOnExit());
  EXPECT_TRUE(race->MapExitLabel("EXIT_LEAVE_RACE", out));
  EXPECT_STREQ(out.c_str(), "EXIT_LEAVE_RACE");
  EXPECT_TRUE(race->IsReleasedOnExit());
}

// Every row of every phase's table, walked through in the phase itself: the label finds its target
// and parameter, and the phase holds no row beyond them. (The game mode's profile and invite rows that
// lead to the online menu come first; with no online controller the ones to the main menu are found.)
TEST_F(DirectorTest, EveryPhaseHoldsExactlyItsTransitionRows) {
  struct Row {
    const char* label;
    const char* target;
    const char* parameter;  // null: none
  };
  struct Phase {
    const char* name;
    const char* enteredBy;  // from the phase before in this list; null for the first
    // Counts every transition of the phase, including rows a lookup cannot reach at the moment.
    // The game mode has 31 while 29 are listed: the other two are the profile and invite rows to
    // the main menu, hidden behind the online ones.
    int count;
    std::vector<Row> rows;
  };
  const Phase phases[] = {
      {"IntroFlow",
       nullptr,
       3,
       {{"EXIT_PROCEED", "MainMenu", nullptr},
        {"EXIT_PROFILE", "MainMenu", nullptr},
        {"EXIT_INVITE", "MainMenu", "ENTER_INVITE"}}},
      {"MainMenu",
       "EXIT_PROCEED",
       10,
       {{"EXIT_PROFILE", "IntroFlow", "EXIT_PROFILE"},
        {"EXIT_INVITE", "IntroFlow", "EXIT_INVITE"},
        {"EXIT_TO_INSTANT_ACTION", "GameModeConf", "QUICKRACE"},
        {"EXIT_TO_QUICKRACE", "GameModeConf", "QUICKRACE"},
        {"EXIT_TO_SPLITSCREEN_QUICKRACE", "GameModeConf", "SPLITSCREEN_QUICKRACE"},
        {"EXIT_TO_CHAMPIONSHIP", "GameModeConf", "CHAMPIONSHIP"},
        {"EXIT_TO_CAREER", "GameModeConf", "CAREER"},
        {"EXIT_TO_TIME_ATTACK", "GameModeConf", "TIME_ATTACK"},
        {"EXIT_TO_REALEVENTS", "GameModeConf", "REALEVENTS"},
        {"EXIT_TO_ONLINE", "Online", nullptr}}},
      {"Online",
       "EXIT_TO_ONLINE",
       7,
       {{"EXIT_PROFILE", "MainMenu", "EXIT_PROFILE"},
        {"EXIT_INVITE", "MainMenu", "EXIT_INVITE"},
        {"EXIT_TO_ONLINE_QR", "GameModeConf", "ONLINE_QUICKRACE"},
        {"EXIT_TO_ONLINE_TD", "GameModeConf", "ONLINE_TRACK_DOMINATION"},
        {"EXIT_TO_ONLINE_SS", "GameModeConf", "ONLINE_SPRINT_SEASON"},
        {"EXIT_TO_ONLINE_CH", "GameModeConf", "ONLINE_CHAMPIONSHIP"},
        {"EXIT_BACK", "MainMenu", nullptr}}},
      // Entered from the online menus, whose controller lives on behind the mode: a profile change
      // or an invite goes back to them.
      {"GameModeConf",
       "EXIT_TO_ONLINE_QR",
       31,
       {{"EXIT_PROFILE", "Online", "EXIT_PROFILE"},
        {"EXIT_INVITE", "Online", "EXIT_INVITE"},
        {"EXIT_ERROR", "MainMenu", nullptr},
        {"EXIT_BACK", "MainMenu", nullptr},
        {"EXIT_TO_ONLINE_MENU", "Online", "ONLINE_MENU"},
        {"EXIT_TO_ONLINE_MENU_QUICK_JOIN", "Online", "QUICK_JOIN"},
        {"EXIT_TO_ONLINE_MENU_RACES", "Online", "ONLINE_RACES"},
        {"EXIT_TO_RACE", "Race", nullptr},
        {"EXIT_TO_RACE_QUICKRACE", "Race", "QUICKRACE"},
        {"EXIT_TO_TIME_ATTACK", "Race", "TIME_ATTACK"},
        {"EXIT_TO_ONLINE_MENU_MM_ERROR", "Online", "EXIT_MM_ERROR"},
        {"EXIT_TO_ONLINE_MENU_SESSION_ERR", "Online", "EXIT_SESSION_ERROR"},
        {"EXIT_TO_FREE_PRACTICE", "Race", "FREE_PRACTICE"},
        {"EXIT_TO_QUALIF_UNIQUE", "Race", "QUALIFYING_UNIQUE"},
        {"EXIT_TO_RACE_SESSION", "Race", "RACE_SESSION"},
        {"EXIT_TO_RACE_ONLINE_QR_QUAL", "Race", "ONLINE_QR_QUAL"},
        {"EXIT_TO_RACE_ONLINE_QR_RACE", "Race", "ONLINE_QR_RACE"},
        {"EXIT_TO_RACE_ONLINE_CH_QUAL", "Race", "ONLINE_CH_QUAL"},
        {"EXIT_TO_RACE_ONLINE_CH_RACE", "Race", "ONLINE_CH_RACE"},
        {"EXIT_TO_RACE_ONLINE_SS", "Race", "ONLINE_SS"},
        {"EXIT_TO_RACE_ONLINE_TD", "Race", "ONLINE_TD"},
        {"EXIT_TO_RACE_CHAMPIONSHIP", "Race", "CHAMPIONSHIP"},
        {"EXIT_TO_FREE_PRACTICE_CHAMP", "Race", "FREE_PRACTICE_CHAMP"},
        {"EXIT_TO_QUALIF_UNIQUE_CHAMP", "Race", "QUALIFYING_UNIQUE_CHAMP"},
        {"EXIT_TO_RACE_SESSION_CHAMP", "Race", "RACE_SESSION_CHAMP"},
        {"EXIT_TO_FREE_PRACTICE_CAREER", "Race", "FREE_PRACTICE_CAREER"},
        {"EXIT_TO_QUALIF_UNIQUE_CAREER", "Race", "QUALIFYING_UNIQUE_CAREER"},
        {"EXIT_TO_RACE_SESSION_CAREER", "Race", "RACE_SESSION_CAREER"},
        {"EXIT_TO_RACE_SPLITSCREEN", "Race", "QUICKRACE"}}},
      {"Race",
       "EXIT_TO_RACE",
       10,
       {{"EXIT_PROFILE", "GameModeConf", "EXIT_PROFILE"},
        {"EXIT_INVITE", "GameModeConf", "EXIT_INVITE"},
        {"EXIT_LEAVE_RACE", "GameModeConf", "FromRace"},
        {"EXIT_ERROR", "GameModeConf", "FromRace_Error"},
        {"EXIT_SESSION_ERROR", "GameModeConf", "FromRace_SessionError"},
        {"EXIT_ERROR_HOST_ALONE", "GameModeConf", "FromRace_ErrorHostAlone"},
        {"FORCED_EXIT", "GameModeConf", "FromRace_Forced"},
        {"FORCED_EXIT_TO_MAIN", "GameModeConf", "FromRace_ForcedToMain"},
        {"RETIRED_FROM_EVENT", "GameModeConf", "FromRace_RetiredFromEvent"},
        {"SKIP_SESSION", "GameModeConf", "FromRace_SkipSession"}}},
  };
  for (const Phase& phase : phases) {
    // Each label is posted from the phase before it in the list, so the order of the list is also
    // the route through the director and cannot be changed freely.
    if (phase.enteredBy != nullptr) Post(phase.enteredBy);
    ASSERT_EQ(Current(), State(phase.name)) << phase.name;
    EXPECT_EQ(Current()->GetTransitionCount(), phase.count) << phase.name;
    for (const Row& row : phase.rows) {
      const CFSMTransition* found = m_director.FindEventTransition(row.label);
      ASSERT_NE(found, nullptr) << phase.name << " " << row.label;
      EXPECT_EQ(found->m_pTarget, State(row.target)) << phase.name << " " << row.label;
      // Brings a null parameter and an empty one to the same text, so the comparison also works
      // for rows without a parameter.
      const std::string parameter = found->m_szParam != nullptr ? found->m_szParam : "";
      EXPECT_EQ(parameter, row.parameter != nullptr ? row.parameter : "") << phase.name << " " << row.label;
      EXPECT_FALSE(found->m_bKeepReturn) << phase.name << " " << row.label;
    }
  }
}

TEST_F(DirectorTest, YesClosesTheDialogAndAfterItsOwnAnswerKeepsItOpen) {
  GoToRace("EXIT_TO_QUICKRACE", "EXIT_TO_RACE");
  m_recorder.log.clear();
  g_bQuitDialogOpen = 0;
  // "YES" straight away: the dialog's exit runs, the race below is neither left nor re-entered.
  Post("QGE");
  Post("YES");
  EXPECT_TRUE(m_director.IsQuitRequested());
  // Which state follows is left open; what counts is that the dialog is gone and its exit has
  // cleared the flag.
  EXPECT_NE(Current(), State("QuitDialog"));
  EXPECT_EQ(g_bQuitDialogOpen, 0);
  EXPECT_TRUE(m_recorder.log.empty());
}

// "PLAYER_BACK" keeps the dialog open and its back link (a self-transition does not make a state its
// own back link), so the answers after it behave as without it.
TEST_F(DirectorTest, AnswersAfterPlayerBackBehaveAsWithoutIt) {
  g_bQuitDialogOpen = 0;
  Post("QGE");
  Post("PLAYER_BACK");
  EXPECT_EQ(Current(), State("QuitDialog"));
  Post("NO");
  // "NO" goes to the state the dialog was opened over, here the intro flow. Had "PLAYER_BACK"
  // replaced the back link with the dialog itself, "NO" would end up in the dialog again.
  EXPECT_EQ(Current(), State("IntroFlow"));
  EXPECT_FALSE(m_director.IsQuitRequested());
  EXPECT_EQ(g_bQuitDialogOpen, 0);

  Post("QGE");
  Post("PLAYER_BACK");
  Post("YES");
  EXPECT_TRUE(m_director.IsQuitRequested());
  EXPECT_NE(Current(), State("QuitDialog"));
  EXPECT_EQ(g_bQuitDialogOpen, 0) << "the dialog's exit ran";
}

namespace director_menu_world {

// A menu world with a camera manager of its own.
struct MenuCameraWorld : RenderLib::Base3dWorld {
  // The name matters, because the director picks the menu world out of the engine's worlds by it.
  MenuCameraWorld() : Base3dWorld("MenuWorld") {}
  cameralib::CZL_CameraMng* GetCameraManager() override { return &cameras; }
  cameralib::CZL_CameraMng cameras;
};

// The presentation step runs the menu world's camera manager once the engine runs that world, and
// stops when the world leaves the engine.
TEST(DirectorPresentationTest, TheMenuWorldsCameraManagerRunsWhileTheEngineRunsIt) {
  KIV::CEngine engine;
  CZL_App app;
  app.SetEngine(&engine);
  // The app is a local object behind a global pointer, so the earlier pointer is kept and put back
  // at the end; otherwise it would point to a destroyed app.
  CZL_App* previous = CZL_App::GetApp();
  CZL_App::SetApp(&app);
  MenuCameraWorld world;
  world.Initialize(1);
  KIV::CCamera camera(0);
  camera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
  world.SetCurrentCamera(&camera, 0);
  RenderLib::Base3dWorld other("GameWorld");
  CGDController director;

  director.UpdatePresentation(0.0f, 0.25f);
  EXPECT_FLOAT_EQ(world.cameras.GetCameraData().m_fTotalTime, 0.0f) << "no menu world in the engine yet";
  // The other world goes in first, so a director that simply took the engine's first world would
  // fail the test.
  ASSERT_TRUE(engine.AddWorld(&other));
  ASSERT_TRUE(engine.AddWorld(&world));
  director.UpdatePresentation(0.25f, 0.25f);
  director.UpdatePresentation(0.5f, 0.25f);
  // Two steps of 0.25 give 0.5. The call made before the world was in the engine adds nothing, or
  // the total would be 0.75.
  EXPECT_FLOAT_EQ(world.cameras.GetCameraData().m_fTotalTime, 0.5f) << "found by its name, run every frame";
  EXPECT_EQ(other.GetCameraManager(), nullptr) << "a render world has none of its own";
  ASSERT_TRUE(engine.RemoveWorld(&world));
  director.UpdatePresentation(0.75f, 0.25f);
  EXPECT_FLOAT_EQ(world.cameras.GetCameraData().m_fTotalTime, 0.5f) << "a world the engine left is not run";

  // Local objects are destroyed in reverse order, the camera before the world and both worlds
  // before the engine. The links between them are therefore cut first, so none is left pointing to
  // a destroyed object.
  engine.RemoveWorld(&other);
  world.SetCurrentCamera(nullptr, 0);
  CZL_App::SetApp(previous);
}

}  // namespace director_menu_world
