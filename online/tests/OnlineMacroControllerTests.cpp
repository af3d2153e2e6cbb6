// The online menus' controller: the labels it sends its menu machine for each entry of the online
// state, profile changes and invites, the online section's error context, the errors it turns
// into "ErrorMMLeave", and what its lifetime tells the director and the online manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/director/GDController.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/tests/DbTestSupport.h"
#include "flow/controllers/ViewController.h"
#include "flow/factory/FSMFactory.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/PackageRecords.h"
#include "flow/modes/GameModeSupport.h"
#include "gamedata/options/Options.h"
#include "flow/menu/MenuInterfaces.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/MainMenuMacroController.h"
#include "modules/ModuleInterfaces.h"
#include "modules/OnlineMatchParamsModule.h"
#include "modules/OnlineSaveModules.h"
#include "modules/errors/BlockingDialogErrorHandler.h"
#include "flow/dialogs/DialogManager.h"
#include "modules/errors/ErrorModule.h"
#include "modules/errors/ErrorContext.h"
#include "modules/errors/NoUIErrorHandler.h"
#include "modules/online/InviteModule.h"
#include "online/ILoginModule.h"
#include "online/LoginOnlineAccess.h"
#include "online/OLMenuFSM.h"
#include "online/OnlineMacroController.h"
#include "online/OnlineManagerBase.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlineOverlayController.h"
#include "online/OnlineQuickRaceMacroController.h"

namespace online_macro_controller_tests {

using Log = std::vector<std::string>;

// The menu machine as the controller drives it: every call is written down.
class RecordingMenu : public IFSMLabelHandler, public IFSMParameterHandler, public IFSMTransitionHandler {
 public:
  // The log is borrowed from the caller and written through this pointer, so it has to outlive the
  // menu and whatever controller still calls the menu while being destroyed.
  explicit RecordingMenu(Log* log) : m_log(log) {}
  // The prefix is part of what the tests compare: "jump", "post jump", "post" and "process" keep
  // an immediate change apart from one left for the machine's next update.
  void JumpToLabel(const char* label) override { m_log->push_back(std::string("jump ") + label); }
  void PostJumpLabel(const char* label) override { m_log->push_back(std::string("post jump ") + label); }
  void SetParameter(const char* name, bool value) override {
    m_log->push_back(std::string("set ") + name + (value ? " true" : " false"));
  }
  // Hands out the same member on each call, so a test can recognise the machine's parameters by
  // address, as the exit package test does with its "FSMParams" record.
  FSMParameterList& GetParameters() override { return m_parameters; }
  void PostLabel(const char* label) override { m_log->push_back(std::string("post ") + label); }
  void ProcessLabel(const char* label) override { m_log->push_back(std::string("process ") + label); }
  void SendAction(const char* action) override { m_log->push_back(std::string("action ") + action); }

 private:
  Log* m_log;
  FSMParameterList m_parameters;
};

// The interface's class is given as the parent, which lets a module search that asks for
// IErrorModule::s_ClassID accept this fake. The other fake modules below are declared the same
// way.
const ClassID kErrorsClass("OnlineTestErrorModule", &IErrorModule::s_ClassID);
class Errors : public IErrorModule {
 public:
  explicit Errors(Log* log) : m_log(log) {}
  const ClassID& GetClassID() const override { return kErrorsClass; }
  void AttachHandler(ErrorHandler*) override {}
  void DetachHandler(ErrorHandler*) override {}
  // Contexts are kept as plain pointers in the order they join. The fake does not own them, so a
  // context has to take itself out before it dies.
  void AddContext(IErrorContext* context) override { contexts.push_back(context); }
  void RemoveContextById(const CObjectId&) override {}
  // The log entry is written even when the context was not in the list, so the tests check both
  // the emptied list and the entry.
  void RemoveContext(IErrorContext* context) override {
    std::erase(contexts, context);
    m_log->push_back("context removed");
  }
  void Pause() override {}
  void RaiseError(const CObjectId&) override {}
  // Holding errors back is logged with its direction, because the tests care whether the
  // suppression is switched on or lifted as well as when.
  void SetIgnoreHandlerNotifications(bool ignore) override { m_log->push_back(ignore ? "suppress on" : "suppress off"); }
  void Resume() override { m_log->push_back("resume"); }
  std::vector<IErrorContext*> contexts;

 private:
  Log* m_log;
};

const ClassID kInvitesClass("OnlineTestInviteModule", &IInviteModule::s_ClassID);
class Invites : public InviteModule {
 public:
  const ClassID& GetClassID() const override { return kInvitesClass; }
  void Suspend() override {}
  void Resume() override {}
  // Read at the moment an invite is handled, so a test can flip the flag between two calls on the
  // same controller.
  bool IsForOtherUser() const override { return otherProfile; }
  bool otherProfile = false;
};

const ClassID kLoginClass("OnlineTestLoginModule", &ONLINE::ILoginModule::s_ClassID);
class FakeLogin : public ONLINE::ILoginModule {
 public:
  const ClassID& GetClassID() const override { return kLoginClass; }
  void AddListener(ONLINE::LoginListenerRecord*) override {}
  // Answers a positive value, so no login through this fake counts as refused. The refused login
  // test uses the main menu's real login module, where a refusal is a code below zero.
  int Login(bool, KIV::uint8, int, bool) override { return 1; }
  const char* GetErrorName(int) const override { return ""; }
  bool IsSignedIn() override { return signedIn; }
  int QueryProfile() override { return 0; }
  void RemoveListener(ONLINE::LoginListenerRecord*) override {}
  bool signedIn = true;
};

const ClassID kMusicClass("OnlineTestMusic", &IMusicGame::s_ClassID);
class Music : public IMusicGame {
 public:
  explicit Music(Log* log) : m_log(log) {}
  const ClassID& GetClassID() const override { return kMusicClass; }
  // The track number goes into the entry, so a start with a different track fails the comparison
  // as surely as no music at all.
  void Play(int track) override { m_log->push_back("music " + std::to_string(track)); }
  void Stop() override {}
  void Resume() override {}

 private:
  Log* m_log;
};

// The online manager, counting its resets.
class Manager : public ONLINE::OnlineManagerBase {
 public:
  // The base gets no match-maker, which is enough here: the controller's tests need the manager's
  // observers and resets, not a connection.
  explicit Manager(Log* log) : OnlineManagerBase(nullptr, 0, 0), m_log(log) {}
  // Logged before the base does its work, so the entry marks when the controller asked for the
  // reset in relation to its menu calls.
  void Reset() override {
    m_log->push_back("manager reset");
    OnlineManagerBase::Reset();
  }
  void PostUpdate(float) override {}
  // No session can come from this manager, so a controller that ends finds none running and takes
  // the path that resets the manager.
  ONLINE::OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}

 private:
  Log* m_log;
};

// The main menu's controller with the modules the online controller looks for behind it, and the
// installed online manager.
class OnlineControllerTest : public ::testing::Test {
 protected:
  // The modules are in place before a test calls Make(), because the controller is made without a
  // package and joins the error module during its construction. The manager is installed here too,
  // since the controller starts observing it when it is made.
  void SetUp() override {
    mainMenu.AddModule(&errors);
    mainMenu.AddModule(&invites);
    mainMenu.AddModule(&login);
    mainMenu.AddModule(&music);
    ONLINE::SetLoginOnlineManager(&manager);
  }
  // The manager is a member of the fixture, so the global pointer to it is cleared before the
  // fixture is destroyed.
  void TearDown() override { ONLINE::SetLoginOnlineManager(nullptr); }

  // A controller attached to the recording menu, its construction's calls forgotten.
  std::unique_ptr<OnlineMacroController> Make() {
    auto controller = std::make_unique<OnlineMacroController>(nullptr);
    // The handlers are set after construction, so nothing the constructor does can reach the
    // recording menu. Entries from the fakes can still be there, which is why the log is emptied
    // next.
    controller->SetLabelHandler(&menu);
    controller->SetParameterHandler(&menu);
    log.clear();
    return controller;
  }

  // Declared first because the menu, the fakes and the manager hold its address. Members are
  // destroyed in reverse order, so the log outlives them all.
  Log log;
  RecordingMenu menu{&log};
  CMacroController mainMenu{nullptr};
  Errors errors{&log};
  Invites invites;
  FakeLogin login;
  Music music{&log};
  Manager manager{&log};
};

TEST_F(OnlineControllerTest, EachEntryLabelSendsItsMenuLabelLiftsTheSuppressionAndClearsTheExit) {
  struct Case {
    const char* entry;
    Log expected;
  };
  // The expected logs give the order too. For "EXIT_MM_ERROR" the manager is reset before the jump
  // to "ErrorMMLeave", and the suppression is lifted last. "ONLINE_RACES" and the empty label have
  // no jump, yet they still lift the suppression.
  const Case cases[] = {
      {"ONLINE_MENU", {"jump BackMainPageLabel", "suppress off"}},
      {"EXIT_SESSION_ERROR", {"jump BackMainPageLabel", "suppress off"}},
      {"EXIT_MM_ERROR", {"manager reset", "jump ErrorMMLeave", "suppress off"}},
      {"QUICK_JOIN", {"jump BackQuickJoinLabel", "suppress off"}},
      {"ONLINE_RACES", {"suppress off"}},
      {"", {"suppress off"}},
  };
  auto controller = Make();
  for (const Case& test : cases) {
    FSMText64 out;
    // Leaves an exit transition behind, so that the check for an empty one at the end of the round
    // has something to prove.
    ASSERT_TRUE(controller->HandleMenuLabel("EXIT_TO_ONLINE_QR", out));
    log.clear();
    // The director's entry-label call.
    EXPECT_TRUE(controller->ClearExitTransition(test.entry)) << test.entry;
    // The whole log is compared, so an extra call or a changed order fails as well as a missing
    // one.
    EXPECT_EQ(log, test.expected) << test.entry;
    EXPECT_STREQ(controller->GetExitTransition().c_str(), "") << test.entry;
  }
}

// The online pages and the save states find the online module and the save support along the
// chain; a save holds the online errors until it ends.
TEST_F(OnlineControllerTest, TheControllerOwnsTheOnlineModuleAndTheSaveSupportThatSuspendsIt) {
  // The module searches below start at the controller itself; the comparison with its getters
  // shows that they end at its own members and not at some other module on the chain.
  auto controller = Make();
  auto* online = static_cast<IOnlineModule*>(controller->FindModule(IOnlineModule::s_ClassID));
  auto* save = static_cast<IOnlineSaveSupport*>(controller->FindModule(IOnlineSaveSupport::s_ClassID));
  ASSERT_EQ(online, &controller->GetOnlineModule());
  ASSERT_EQ(save, &controller->GetSaveSupport());
  EXPECT_FALSE(online->IsAntiCheatEnabled()) << "no anti-cheat blob until the service asks for it";
  EXPECT_TRUE(online->AreStatsWritesEnabled());
  // BeginSave and EndSave have to come in pairs: the first switches the online module off, and the
  // second gives it back.
  save->BeginSave();
  EXPECT_FALSE(online->IsOnlineEnabled());
  save->EndSave();
  EXPECT_TRUE(online->IsOnlineEnabled());
  controller.reset();
  EXPECT_EQ(mainMenu.FindModule(IOnlineModule::s_ClassID), nullptr) << "gone with its controller";
}

// The overlay lives with the online menus' controller; the game mode's race tells it when the
// player races and when he is back.
TEST_F(OnlineControllerTest, TheOverlayLivesWithTheOnlineMenusAndKnowsWhenTheGameModeRaces) {
  // Registered before the controller is made, so the factory knows the page controllers by the
  // time the overlay's view controller is looked at.
  RegisterOnlinePageControllers(CFSMFactory::GetInstance());
  auto controller = Make();
  auto* overlay = static_cast<IOnlineOverlayModule*>(controller->FindModule(IOnlineOverlayModule::s_ClassID));
  ASSERT_EQ(overlay, &controller->GetOverlayModule());
  EXPECT_NE(dynamic_cast<OnlineOverlayController*>(controller->GetOverlayModule().GetController()), nullptr);
  EXPECT_STREQ(controller->GetOverlayModule().GetViewName(), "OnlineOverlay");
  {
    // The mode gets a scope of its own because its destruction is part of the test. It reaches the
    // overlay without being handed the online controller.
    OnlineQuickRaceMacroController mode(nullptr);
    FSMText64 out;
    mode.ExitToRace(out);
    EXPECT_TRUE(controller->GetOverlayModule().IsInRace());
    // Coming back under an error label ends the race for the overlay just as an ordinary return
    // would, so a failed race cannot leave the flag set.
    mode.OnEnterLabel("FromRace_Error");
    EXPECT_FALSE(controller->GetOverlayModule().IsInRace());
    // Raises the flag a second time, so that it is the mode's destruction and not the label above
    // that has to clear it.
    mode.ExitToRace(out);
    EXPECT_TRUE(controller->GetOverlayModule().IsInRace());
  }
  EXPECT_FALSE(controller->GetOverlayModule().IsInRace()) << "the game mode's end takes the race with it";
  controller.reset();
  EXPECT_EQ(mainMenu.FindModule(IOnlineOverlayModule::s_ClassID), nullptr);
}

TEST_F(OnlineControllerTest, StartPlaysTheMenuMusicAndTurnsTheSkipMenuParametersOff) {
  auto controller = Make();
  // Start sends the music first and then both parameters as false. A value of true left from an
  // earlier visit would otherwise still be in the machine's parameters.
  controller->Start();
  EXPECT_EQ(log, Log({"music 0", "set IsOnlineSkipMenu false", "set IsOnlineSkipMenuHost false"}));
}

TEST_F(OnlineControllerTest, AProfileChangeStartsTheOnlineManagerOver) {
  auto controller = Make();
  // A change that has already happened jumps at once and resets the manager afterwards, with no
  // suppression. The request further down resets first, suppresses errors and only posts its jump.
  controller->OnProfileChange();
  EXPECT_EQ(log, Log({"jump ProfileChangeLabel", "manager reset"}));
  log.clear();
  // Asked for from the menus: the lost service is expected, so its errors are held back.
  controller->OnProfileChangeRequest();
  EXPECT_EQ(log, Log({"manager reset", "suppress on", "post jump ProfileChangeLabel"}));
  log.clear();
  // Unlike the profile request, an invite request leaves the manager alone: the log has no reset,
  // just the suppression and the posted jump.
  controller->OnInviteRequest();
  EXPECT_EQ(log, Log({"suppress on", "post jump InviteRequestLabel"}));
}

TEST_F(OnlineControllerTest, AnInviteIsProcessedOnlyForTheSignedInProfile) {
  struct Case {
    bool otherProfile;
    bool signedIn;
    Log expected;
  };
  // Both conditions have to hold. The single row with the right profile and a signed-in user
  // resumes the errors and processes the invite; the other three fall back to asking for it.
  const Case cases[] = {
      {false, true, {"resume", "jump ProcessInviteLabel"}},
      // The base request: no suppression, the invite asked for first.
      {true, true, {"post jump InviteRequestLabel"}},
      {false, false, {"post jump InviteRequestLabel"}},
      {true, false, {"post jump InviteRequestLabel"}},
  };
  auto controller = Make();
  // One controller serves all rows, so the result has to follow the modules' present answers and
  // not something remembered from construction.
  for (const Case& test : cases) {
    invites.otherProfile = test.otherProfile;
    login.signedIn = test.signedIn;
    log.clear();
    controller->OnInvite();
    EXPECT_EQ(log, test.expected) << "other profile " << test.otherProfile << ", signed in " << test.signedIn;
  }
}

TEST_F(OnlineControllerTest, TheErrorContextHasOneHandlerPerOnlineErrorAndJoinsTheErrorModule) {
  {
    auto controller = Make();
    ErrorContext& context = controller->GetErrorContext();
    EXPECT_EQ(context.GetId(), CObjectId("OnlineErrorContext"));
    EXPECT_EQ(context.GetModule(), &errors);
    // Compares the full list, so the context has to be there exactly once and alone.
    ASSERT_EQ(errors.contexts, std::vector<IErrorContext*>({&context}));
    // Two errors share a dialog text; every identifier has its own handler.
    EXPECT_EQ(context.GetHandlerCount(), 19);
    // Walks the controller's own table, so a row added there is checked here too, while the fixed
    // count above has to be raised by hand.
    for (const auto& row : OnlineMacroController::kErrorDialogs) {
      ErrorHandler* handler = context.FindById(CObjectId(row.error));
      ASSERT_NE(handler, nullptr) << row.error;
      auto* dialog = dynamic_cast<BlockingDialogErrorHandler*>(handler);
      // A row without a text stands for an error handled with no dialog: it needs a handler that
      // is a NoUIErrorHandler and not a dialog one.
      if (row.text == nullptr) {
        EXPECT_EQ(dialog, nullptr) << row.error;
        EXPECT_NE(dynamic_cast<NoUIErrorHandler*>(handler), nullptr) << row.error;
        continue;
      }
      ASSERT_NE(dialog, nullptr) << row.error;
      EXPECT_EQ(dialog->GetDialog(), CObjectId("OL_DIALOG_ERROR")) << row.error;
      EXPECT_STREQ(dialog->GetTextKey(), row.text) << row.error;
    }
    auto* kicked = dynamic_cast<BlockingDialogErrorHandler*>(context.FindById(CObjectId("Error_Online_Kicked_Timeout")));
    ASSERT_NE(kicked, nullptr);
    EXPECT_STREQ(kicked->GetTextKey(), "DIALOG_OL_HOST_CONN_TIMEOUT");
    EXPECT_EQ(context.FindById(CObjectId("Error_Login_GenericError")), nullptr) << "not an online-section error";
    // Emptied just before the scope ends, so the entry looked for below can come only from the
    // controller's destruction.
    log.clear();
  }
  // The context leaves the module with its controller.
  EXPECT_TRUE(errors.contexts.empty());
  // Searched for and not compared as a whole log, because the controller's end also writes other
  // entries, such as the manager's reset.
  EXPECT_NE(std::find(log.begin(), log.end(), "context removed"), log.end());
}

// Fires the event of one path with no sender and no data. The node is acquired and released as a
// pair. A failed ASSERT here returns from this helper only, so the calling test would go on.
void Raise(const char* path) {
  EventRegistry* registry = EventRegistry::GetInstance();
  ASSERT_NE(registry, nullptr);
  EventRegistry::EventNode* node = registry->AcquireNode(path, 0, false);
  ASSERT_NE(node, nullptr);
  node->Fire(nullptr, nullptr);
  registry->ReleaseNode(node);
}

TEST_F(OnlineControllerTest, ALoginOrServiceErrorInTheOnlineMenusPostsTheMatchMakingLeave) {
  auto controller = Make();
  // One label is expected for each raised path, so a controller that heard an event twice would
  // show up as a third entry.
  Raise("ERROR_POST/Login");
  Raise("ERROR_POST/Online/Service");
  // Posted, for the machine's next update.
  EXPECT_EQ(log, Log({"post ErrorMMLeave", "post ErrorMMLeave"}));
  log.clear();
  {
    // A game mode's controller handles its errors itself.
    CMacroController gameMode(nullptr);
    Raise("ERROR_POST/Login");
    EXPECT_TRUE(log.empty());
  }
  // Raised after the game mode is gone, so the silence comes from the path and not from another
  // controller being in front.
  Raise("ERROR_POST/Other");
  EXPECT_TRUE(log.empty());
  controller.reset();
  log.clear();
  Raise("ERROR_POST/Login");
  EXPECT_TRUE(log.empty()) << "the gone controller left its events";
}

// The whole way of a refused login in the online menus: the main menu's error module raises the
// login error of the code, its "LoginErrors" dialog asks for "OL_DIALOG_ERROR", and once the player
// closes it the online controller hears "ERROR_POST/Login/..." and leaves the match-making.
TEST(OnlineLoginError, ARefusedLoginIsShownByTheMainMenusDialogAndItsClosingTakesTheOnlineMenusOut) {
  // The log and the menu stand outside the scope because the controllers may still write to them
  // while they are destroyed at its end.
  Log log;
  RecordingMenu menu{&log};
  {
    CMainMenuMacroController mainMenu(nullptr);
    auto* errors = static_cast<ErrorModule*>(FindModuleOf<IErrorModule>(&mainMenu));
    ASSERT_NE(errors, nullptr);
    // Made after the main menu's controller, whose error module it joins, and therefore destroyed
    // before it. That order lets its context leave a module that still exists.
    OnlineMacroController online(nullptr);
    online.SetLabelHandler(&menu);
    online.SetParameterHandler(&menu);
    EXPECT_EQ(errors->GetContexts().size(), 2u) << "the online menus' context joins the main menu's";
    auto* login = FindModuleOf<ONLINE::ILoginModule>(&mainMenu);
    ASSERT_NE(login, nullptr);
    log.clear();
    // The test counts on the login being refused on the machine that runs it; a code of zero or
    // more stops it at the next line.
    const int code = login->Login(false, 0, 0, true);
    ASSERT_LT(code, 0) << "no network or no profile here";
    // The negative code is turned into an error identifier, and the handler is looked up in the
    // main menu's login context, not in the online one.
    auto* dialog = dynamic_cast<BlockingDialogErrorHandler*>(
        mainMenu.GetLoginErrorContext().FindById(ErrorModule::LoginErrorOf(code)));
    ASSERT_NE(dialog, nullptr) << code;
    ASSERT_FALSE(dialog->GetRequest().IsNone()) << "its dialog is asked for";
    CObjectId shown;
    // The handler keeps just a request; the dialog manager tells which dialog that request stands
    // for.
    EXPECT_TRUE(DialogManager::GetInstance()->GetDialogOfRequest(dialog->GetRequest(), shown));
    EXPECT_EQ(shown, CObjectId("OL_DIALOG_ERROR"));
    EXPECT_TRUE(log.empty()) << "nothing leaves before the dialog is closed";

    // Plays the player's part by hand. Closing gives up the request and raises the event that
    // makes the online controller post its leave.
    dialog->OnMessageEvent("DialogClosed");
    EXPECT_TRUE(dialog->GetRequest().IsNone());
    EXPECT_EQ(log, Log({"post ErrorMMLeave"}));
  }
  // The dialog manager is shared by the whole process, so messages left open are closed here
  // before other tests run.
  DialogManager::GetInstance()->CloseAllMessages();
}

TEST_F(OnlineControllerTest, ItsLifetimeIsTheDirectorsFlagAndItsEndResetsTheManagerOutsideARace) {
  EXPECT_FALSE(IsOnlineControllerAlive());
  auto controller = Make();
  EXPECT_TRUE(IsOnlineControllerAlive());
  EXPECT_TRUE(IsOnlineControllerAliveCondition(nullptr));
  // Counts one observer, so the controller registers itself once. The count of zero after the
  // reset shows that it also takes itself out.
  EXPECT_EQ(manager.GetObserverCount(), 1) << "listens to the online manager";
  controller.reset();
  EXPECT_FALSE(IsOnlineControllerAlive());
  EXPECT_EQ(manager.GetObserverCount(), 0);
  // No session: the manager starts over.
  EXPECT_NE(std::find(log.begin(), log.end(), "manager reset"), log.end());

  // A manager that goes first is not touched when the controller goes.
  std::unique_ptr<OnlineMacroController> second;
  {
    Manager gone(&log);
    ONLINE::SetLoginOnlineManager(&gone);
    second = Make();
    EXPECT_EQ(gone.GetObserverCount(), 1);
    second.reset();
    EXPECT_EQ(gone.GetObserverCount(), 0);
    // This controller outlives its manager. The manager is uninstalled on the next line, before
    // the scope destroys it, so the controller's end finds no installed manager to call.
    second = Make();
    ONLINE::SetLoginOnlineManager(nullptr);
  }
  // Drops the entries of the earlier controllers' ends, whose resets were expected and would spoil
  // the search below.
  log.clear();
  second.reset();
  EXPECT_EQ(std::find(log.begin(), log.end(), "manager reset"), log.end()) << "no manager installed: none reset";
  ONLINE::SetLoginOnlineManager(&manager);
}

TEST_F(OnlineControllerTest, TheMenusReadWhetherTheOnlineControllerLives) {
  CMainMenuMacroController::MainMenuInfo info;
  // The controller finds this record by its path and writes the flag on construction and
  // destruction, so the entry has to be in the registry before Make().
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Menu.MainMenuInfo", &info, CMainMenuMacroController::MainMenuInfo::GetMetadata()));
  auto controller = Make();
  EXPECT_EQ(info.m_bisOnlineMCExist, 1);
  controller.reset();
  EXPECT_EQ(info.m_bisOnlineMCExist, 0);
  // The record is a local variable, so its entry is taken out before the test returns and the
  // address becomes stale.
  KIV::MetadataRegistry::RemoveEntry("Menu.MainMenuInfo");
  // Without the main menu's entry nothing is written, and nothing fails.
  controller = Make();
  EXPECT_TRUE(IsOnlineControllerAlive());
}

// The match creation and search pages find their module on the online menus' controller: entering one
// registers its option fillers there, and the controller's end takes them with it.
TEST_F(OnlineControllerTest, TheMatchPagesRegisterTheirFillersWithTheControllersModule) {
  auto controller = Make();
  auto* module = static_cast<IOnlineMatchParamsModule*>(controller->FindModule(IOnlineMatchParamsModule::s_ClassID));
  ASSERT_NE(module, nullptr);
  RegisterOnlinePageControllers(CFSMFactory::GetInstance());
  struct Case {
    const char* page;
    const char* registered;
    const char* notRegistered;
  };
  // The second round is the stricter one: "NumberOfRaces" was registered by the create page in the
  // first round and has to be gone once the search page has entered.
  for (const Case& c : {Case{"OL_CreateMatchController", "NumberOfRaces", "MaxRetirementRate"},
                        Case{"OL_SearchMatchController", "MaxRetirementRate", "NumberOfRaces"}}) {
    ViewControllerCreationArgs args;
    // The page gets its macro controller here, and through it the module in which it registers its
    // fillers.
    args.macroController = controller.get();
    ViewController* page = CFSMFactory::GetInstance()->CreateViewController(CObjectId(c.page), args);
    ASSERT_NE(page, nullptr) << c.page;
    page->OnEnter();
    EXPECT_NE(module->GetFiller(CObjectId("LobbyMode")), nullptr) << c.page;
    EXPECT_NE(module->GetFiller(CObjectId(c.registered)), nullptr) << c.page;
    EXPECT_EQ(module->GetFiller(CObjectId(c.notRegistered)), nullptr) << c.page << ": the page before dropped its fillers";
    // The test owns the page it had created. Deleting it before the next round is what makes it
    // drop its fillers while the module is still alive.
    MemDelete(page);
  }
  // Takes the page controllers registered above out of the shared factory, so later tests start
  // from a new one.
  KIV::TSingleton<CFSMFactory>::DestroyInstance();
}

// The main menu's package as the director hands it to the online state, over a database of two tracks.
class OnlineTrackTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    WriteTable("Data/DB/DB_Tracks.xml", R"(<Track Key="TRK_ALDORIA_HILLS"/><Track Key="TRK_KNOWN"/>)");
    // The track table is written first, because creating and loading the database reads it from
    // this folder.
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
    // The order is fixed: declare the records, allocate the package, then store into it. A record
    // declared after the allocation would have no room.
    DeclarePackageRecord(&package, "Options", GameData::Options::GetMetadata());
    DeclarePackageRecord(&package, "PlayerChoice", GameData::PlayerChoice::GetMetadata());
    package.Allocate();
    StorePackageRecord(&package, "Options", &options);
    StorePackageRecord(&package, "PlayerChoice", &menuChoice);
  }

  // The package stores the addresses of these two records, so they are declared before it and
  // destroyed after it.
  GameData::Options options;
  GameData::PlayerChoice menuChoice;
  DynamicMetadataClass package{"MainMenuPackage"};
};

TEST_F(OnlineTrackTest, AStoredTrackTheDatabaseDoesNotKnowGivesWayToTheDefaultTrack) {
  struct Case {
    const char* stored;
    const char* expected;
  };
  // An empty identifier is treated like the unknown "TRK_GONE": both become "TRK_ALDORIA_HILLS".
  // "TRK_KNOWN" is in the table and stays, so the replacement is not made blindly.
  const Case cases[] = {{"", "TRK_ALDORIA_HILLS"}, {"TRK_GONE", "TRK_ALDORIA_HILLS"}, {"TRK_KNOWN", "TRK_KNOWN"}};
  for (const Case& test : cases) {
    menuChoice.TrackId = CObjectId(test.stored);
    // Made anew for each row, because the stored track is checked while the controller is
    // constructed.
    OnlineMacroController controller(&package);
    EXPECT_EQ(controller.GetPlayerChoice().TrackId, CObjectId(test.expected)) << test.stored;
    EXPECT_EQ(menuChoice.TrackId, CObjectId(test.stored)) << "the main menu's choice is a copy's source only";
    EXPECT_EQ(controller.GetOptions(), &options);
  }
}

TEST_F(OnlineTrackTest, TheOnlineGameModeFindsTheControllersRecordsInThePackageItLeavesWith) {
  OnlineMacroController controller(&package);
  Log log;
  RecordingMenu menu(&log);
  controller.SetParameterHandler(&menu);
  DynamicMetadataClass exit("OnlineExitPackage");
  // The controller declares its own records in the leaving package, so the caller allocates after
  // this call and stores after that, in the same order as in the fixture.
  controller.DeclareExitTransitionProperty(&exit);
  exit.Allocate();
  FSMText64 out;
  // Chooses the exit before the package is stored, so that there is a transition name for the
  // package to carry.
  ASSERT_TRUE(controller.HandleMenuLabel("EXIT_TO_ONLINE_QR", out));
  controller.StoreExitTransition(&exit, nullptr);
  // The comparisons are by address: the game mode works on the controller's own records, so the
  // controller has to live as long as the package is read.
  EXPECT_EQ(ReadPackageRecord(&exit, "Options"), &options);
  EXPECT_EQ(ReadPackageRecord(&exit, "PlayerChoice"), &controller.GetPlayerChoice());
  EXPECT_EQ(ReadPackageRecord(&exit, "FSMParams"), &menu.GetParameters());
  EXPECT_EQ(ReadPackageRecord(&exit, "RaceOptions"), nullptr) << "the main menu handed none";
  EXPECT_STREQ(GameModes::ReadSavedExitTransition(&exit), "EXIT_TO_ONLINE_QR");
}

TEST(OLMenuFSMTests, TheOnlineMenuMachineIsAMenuMachineOfItsOwnClass) {
  OLMenuFSM* machine = static_cast<OLMenuFSM*>(OLMenuFSM::Create("OnlineMenu", nullptr, nullptr));
  ASSERT_NE(machine, nullptr);
  // Compares addresses, so a machine that merely inherited MenuFSM's class identifier would fail.
  // The next check makes sure the class is still derived from it.
  EXPECT_EQ(&machine->GetClassID(), &OLMenuFSM::s_ClassID);
  EXPECT_TRUE(OLMenuFSM::s_ClassID.IsA(MenuFSM::s_ClassID));
  MemDelete(machine);
}

}  // namespace online_macro_controller_tests
