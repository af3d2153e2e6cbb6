// The login states: the login module's answers become the labels of the online menus; the wait
// dialog is shown while the login runs and gives up on "OK".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/dialogs/DialogManager.h"
#include "flow/macro/MacroController.h"
#include "flow/states/OnlineLoginStates.h"
#include "kiv/meta/GVariant.h"
#include "modules/online/OnlineModule.h"

namespace online_login_states_tests {

// Labels handled at once are stored bare, posted ones with "post " in front. An expected list of
// {"LOGIN_ERROR"} therefore also proves that the state called ProcessLabel and not PostLabel.
class LoginLabelRecorder : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { labels.push_back(std::string("post ") + label); }
  void ProcessLabel(const char* label) override { labels.push_back(label); }
  void SendAction(const char*) override {}
  std::vector<std::string> labels;
};

// A login here never ends by itself. The test calls Finish or Fail, which run the callbacks of the
// record that the state under test registered. Only one record is kept, so a state must remove its
// own before another one registers.
class FakeLogin : public ONLINE::ILoginModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  // Fills both back pointers of the record, as RemoveListener clears both.
  void AddListener(ONLINE::LoginListenerRecord* value) override {
    listener = value;
    value->m_pOwner = this;
    value->m_pListedIn = this;
  }
  // Only notes the arguments and answers startResult: 1 lets the login run, the 5 used below
  // refuses it. No callback is made from here.
  int Login(bool quiet, KIV::uint8 value, int, bool) override {
    ++starts;
    lastQuiet = quiet;
    accountless = value != 0;
    return startResult;
  }
  const char* GetErrorName(int) const override { return "DIALOG_OL_GENERIC_LOGIN_ERROR"; }
  bool IsSignedIn() override { return loggedIn; }
  int QueryProfile() override { return kind; }
  // Another record does not displace the current listener, but the pointers of the record passed
  // in are cleared either way.
  void RemoveListener(ONLINE::LoginListenerRecord* value) override {
    if (listener == value) listener = nullptr;
    value->m_pListedIn = nullptr;
    value->m_pOwner = nullptr;
  }
  // The login ends, as the module's sign-in result tells it.
  void Finish(int result) {
    // The callback members are pointers to callables, so both the record and the pointer are
    // tested before the call. Finishing with nobody listening does nothing.
    if (listener != nullptr && listener->m_pOnSuccess != nullptr) (*listener->m_pOnSuccess)(result);
  }
  void Fail(int code) {
    if (listener != nullptr && listener->m_pOnError != nullptr) (*listener->m_pOnError)(code);
  }
  ONLINE::LoginListenerRecord* listener = nullptr;
  int startResult = 1;
  int starts = 0;
  bool lastQuiet = false;
  bool accountless = false;
  bool loggedIn = false;
  int kind = 0;
};
const ClassID FakeLogin::s_ClassID("OnlineLoginTestLogin", &ONLINE::ILoginModule::s_ClassID);

// The three answers are independent: a download request does not make the data ready, the test
// sets that flag itself.
class FakeOnline : public OnlineModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool IsAntiCheatEnabled() override { return enabled; }
  // Counts the request even when disabled, and answers whether there is anything to download.
  bool DownloadAntiCheatData() override {
    ++downloads;
    return enabled;
  }
  bool IsAntiCheatDataReady() override { return ready; }
  bool enabled = true;
  bool ready = false;
  int downloads = 0;
};
const ClassID FakeOnline::s_ClassID("OnlineLoginTestOnline", &IOnlineModule::s_ClassID);

class OnlineLoginStateTest : public ::testing::Test {
 protected:
  // The dialog manager is a singleton that outlives a test, so it is destroyed before and after
  // each one; otherwise a wait dialog left by one test could show up in the next.
  void SetUp() override {
    KIV::TSingleton<DialogManager>::DestroyInstance();
    ASSERT_TRUE(m_controller.AddModule(&m_login));
    ASSERT_TRUE(m_controller.AddModule(&m_online));
  }
  // Takes the modules out while they are still alive: m_controller is declared before them and so
  // is destroyed after them. One test removes m_login itself, so this call also runs for a module
  // that is already gone.
  void TearDown() override {
    m_controller.RemoveModule(&m_login);
    m_controller.RemoveModule(&m_online);
    KIV::TSingleton<DialogManager>::DestroyInstance();
  }
  template <class T>
  void Ticks(T& state, int count) {
    for (int i = 0; i < count; ++i) state.Tick();
  }
  CMacroController m_controller{nullptr};
  FakeLogin m_login;
  FakeOnline m_online;
  LoginLabelRecorder m_machine;
};

// The login kind decides the status and the label; status 1 needs no anti-cheat data.
TEST_F(OnlineLoginStateTest, TheLoginKindGivesTheLabelOnceTheOnlineModuleIsReady) {
  struct Case {
    int kind;
    const char* label;
    bool waitsForOnline;
  };
  for (const Case& c : {Case{2, "LOGGED_IN_SILVER", false}, Case{1, "LOGGEDIN_NOCHAT", true},
                        Case{7, "LOGGED_IN", true}}) {
    SCOPED_TRACE(c.label);
    // The fixture is shared by the three cases, so whatever the previous one changed is put back
    // first.
    m_machine.labels.clear();
    m_online.ready = false;
    m_online.downloads = 0;
    m_login.kind = c.kind;
    m_login.starts = 0;
    CheckOnlineLoginState state(&m_machine, "Login", &m_controller);
    state.Enter();
    EXPECT_EQ(m_login.starts, 1);
    EXPECT_TRUE(m_login.lastQuiet) << "the states force the checks again";
    EXPECT_FALSE(state.GetWaitDialog().IsNone()) << "the wait dialog is up while the login runs";
    Ticks(state, 3);
    EXPECT_TRUE(m_machine.labels.empty()) << "the login has not ended";
    // The result 0 does not pick the label; the kind from QueryProfile does. The download is
    // requested inside this callback, since the count is checked before the next update.
    m_login.Finish(0);
    EXPECT_EQ(m_online.downloads, c.waitsForOnline ? 1 : 0);
    Ticks(state, 2);
    if (c.waitsForOnline) {
      EXPECT_TRUE(m_machine.labels.empty()) << "waiting for the anti-cheat data";
      m_online.ready = true;
      // One update after the data is ready is enough for the label.
      Ticks(state, 1);
    }
    EXPECT_EQ(m_machine.labels, std::vector<std::string>{c.label});
    // Copied before Leave, because afterwards the state no longer names its dialog and the manager
    // could not be asked about it.
    const DialogRequestId dialog = state.GetWaitDialog();
    state.Leave();
    // The state still gets updates after Leave; the checks on the dialog and the listener come
    // only after them.
    Ticks(state, 2);
    EXPECT_TRUE(state.GetWaitDialog().IsNone());
    EXPECT_FALSE(DialogManager::GetInstance()->IsQueued(dialog) || DialogManager::GetInstance()->IsShown(dialog))
        << "the exit closes the wait dialog";
    EXPECT_EQ(m_login.listener, nullptr) << "the exit removes the request";
  }
}

// Finish is never called here: with IsSignedIn true the label comes from the kind alone, within
// two updates.
TEST_F(OnlineLoginStateTest, APlayerAlreadyLoggedInShowsNoDialog) {
  m_login.loggedIn = true;
  m_login.kind = 2;
  CheckOnlineLoginState state(&m_machine, "Login", &m_controller);
  state.Enter();
  EXPECT_TRUE(state.GetWaitDialog().IsNone());
  Ticks(state, 2);
  EXPECT_EQ(m_machine.labels, std::vector<std::string>{"LOGGED_IN_SILVER"});
}

TEST_F(OnlineLoginStateTest, ARefusedLoginEndsAsNotLoggedIn) {
  // With a refused start no callback will ever come, so the state has to end by its own updates.
  m_login.startResult = 5;
  CheckOnlineLoginState state(&m_machine, "Login", &m_controller);
  state.Enter();
  EXPECT_TRUE(state.GetWaitDialog().IsNone()) << "no login runs: nothing to wait for";
  Ticks(state, 2);
  EXPECT_EQ(m_machine.labels, std::vector<std::string>{"LOGIN_ERROR"});
}

TEST_F(OnlineLoginStateTest, OkOnTheWaitDialogGivesUpWithALoginError) {
  CheckOnlineLoginState state(&m_machine, "Login", &m_controller);
  state.Enter();
  ASSERT_FALSE(state.GetWaitDialog().IsNone());
  Ticks(state, 3);
  EXPECT_TRUE(m_machine.labels.empty());
  // Puts the answer straight into the state's response object, in place of a button press. The
  // next update reads it.
  state.GetWaitResponse().SetResponse(CObjectId("OK"), KIV::GVariant());
  Ticks(state, 1);
  EXPECT_EQ(m_machine.labels, std::vector<std::string>{"LOGIN_ERROR"});
  Ticks(state, 3);
  EXPECT_EQ(m_machine.labels.size(), 1u) << "posted once";
}

// A sign-in that fails ends both states at their next update, without waiting for the player.
TEST_F(OnlineLoginStateTest, AFailedSignInEndsAsNotLoggedIn) {
  CheckOnlineLoginState check(&m_machine, "Login", &m_controller);
  check.Enter();
  ASSERT_FALSE(check.GetWaitDialog().IsNone());
  // The fake gives the same error name for every code, so the test depends on the failure and not
  // on its number.
  m_login.Fail(-987);
  Ticks(check, 1);
  EXPECT_EQ(m_machine.labels, std::vector<std::string>{"LOGIN_ERROR"});
  // The first state must let go of its record before the second enters, as the fake login holds
  // only one.
  check.Leave();
  Ticks(check, 2);
  EXPECT_TRUE(check.GetWaitDialog().IsNone());

  m_machine.labels.clear();
  OL_SkipMenuCheckOnlineLoginState skip(&m_machine, "SkipLogin", &m_controller);
  skip.Enter();
  m_login.Fail(-981);
  Ticks(skip, 1);
  EXPECT_EQ(m_machine.labels, std::vector<std::string>{"LOGIN_ERROR"});
  skip.Leave();
  Ticks(skip, 2);
  EXPECT_EQ(m_login.listener, nullptr);
}

// Without a login module nobody logs the player in.
TEST_F(OnlineLoginStateTest, WithoutALoginModuleThePlayerIsNotLoggedIn) {
  m_controller.RemoveModule(&m_login);
  CheckOnlineLoginState check(&m_machine, "Login", &m_controller);
  check.Enter();
  EXPECT_TRUE(check.GetWaitDialog().IsNone());
  Ticks(check, 2);
  OL_SkipMenuCheckOnlineLoginState skip(&m_machine, "SkipLogin", &m_controller);
  skip.Enter();
  Ticks(skip, 2);
  // The extra parentheses keep the preprocessor from splitting the braced list at its comma. Each
  // state adds one label.
  EXPECT_EQ(m_machine.labels, (std::vector<std::string>{"LOGIN_ERROR", "LOGIN_ERROR"}));
}

// The skip menu's login: its result is the kind; no dialog.
TEST_F(OnlineLoginStateTest, TheSkipMenuLoginTakesTheResultAsKind) {
  struct Case {
    int result;
    const char* label;
  };
  // Ready from the start, so only the login itself can hold the label back.
  m_online.ready = true;
  // m_login.kind stays 0 throughout, so the labels can only come from the result. The -3 shows
  // that a negative result passed to the success callback still counts as logged in.
  for (const Case& c : {Case{2, "LOGGED_IN_SILVER"}, Case{1, "LOGGEDIN_NOCHAT"}, Case{-3, "LOGGED_IN"}}) {
    SCOPED_TRACE(c.label);
    m_machine.labels.clear();
    OL_SkipMenuCheckOnlineLoginState state(&m_machine, "SkipLogin", &m_controller);
    state.Enter();
    EXPECT_FALSE(m_login.accountless) << "no debug setting asks for it";
    Ticks(state, 2);
    EXPECT_TRUE(m_machine.labels.empty());
    m_login.Finish(c.result);
    Ticks(state, 1);
    EXPECT_EQ(m_machine.labels, std::vector<std::string>{c.label});
    state.Leave();
    Ticks(state, 2);
    EXPECT_EQ(m_login.listener, nullptr);
  }
}

// The online manager, once installed, holds the status the states read and write.
class RecordingStatus : public IOnlineLoginStatusAccess {
 public:
  int GetLoginStatus() override { return status; }
  void SetLoginStatus(int value) override { status = value; }
  int status = 0;
};

TEST_F(OnlineLoginStateTest, TheOnlineManagerKeepsTheStatus) {
  RecordingStatus manager;
  // The manager is a local object, so the access is set back to null before the test ends; later
  // tests would otherwise reach a destroyed object.
  SetOnlineLoginStatusAccess(&manager);
  m_login.kind = 1;
  m_online.enabled = false;  // nothing to download for: ready at once
  CheckOnlineLoginState state(&m_machine, "Login", &m_controller);
  state.Enter();
  m_login.Finish(0);
  // Kind and status are numbered differently: kind 1 is stored as status 2, and already during the
  // callback, before any update.
  EXPECT_EQ(manager.status, 2);
  Ticks(state, 2);
  SetOnlineLoginStatusAccess(nullptr);
  EXPECT_EQ(m_machine.labels, std::vector<std::string>{"LOGGEDIN_NOCHAT"});
}

}  // namespace online_login_states_tests
