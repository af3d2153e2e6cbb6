// The login module over the real profile manager: its preconditions, the sign-in against a local
// HTTP server, the outcome told to the listed records, and the login add-on task that runs a
// back-end task once the login succeeded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "net/CRN_System.h"
#include "net/PC_TUSTask.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_PCProfileMng.h"
#include "net/tests/LogCapture.h"
#include "net/tests/LoopbackServer.h"
#include "online/LoginModule.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/RNLoginAddonTask.h"
#include "os/NetworkRoute.h"
#include "raknet/TCPInterface.h"

namespace login_module_tests {

namespace fs = std::filesystem;
using NetTests::LoopbackServer;
using NetTests::Reply;
using ONLINE::LoginAddonTaskBase;
using ONLINE::LoginListenerRecord;
using ONLINE::LoginModule;

constexpr const char* kSigningKey = "D0C62A1F74B3E8A0";
// The tests write this table in the layout of Linux's /proc/net/route: tab-separated columns, with
// addresses, flags and mask in hexadecimal.
constexpr const char* kRouteHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// Destination and mask are both zero, which makes this the default route. Flags 0003 combine the
// up bit (1) with the gateway bit (2); the "default route down" case below keeps the gateway bit
// and drops the up bit, giving 0002.
constexpr const char* kDefaultRoute = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
// This route is up (flags 0001) but has a destination and a mask of its own, so it must not count
// as a way out of the local network.
constexpr const char* kLocalRoute = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// Content-Length has to match the body: 2 for the two characters "{}".
const std::string kAccepted = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";

// A listener record whose callbacks write what they are told into a shared log.
class Listener {
 public:
  // The record is given pointers to functors inside this same object, so a Listener must stay
  // where it was built while it is listed. The log is borrowed and has to outlive it.
  explicit Listener(std::vector<std::string>* log, std::string name = "")
      : m_log(log), m_name(std::move(name)) {
    record.m_pOnSuccess = &m_success;
    record.m_pOnError = &m_error;
    record.m_pOnSecondError = &m_second;
  }
  LoginListenerRecord record;

 private:
  // The name and the outcome word bring their own trailing space, so a listener named "first "
  // told of a success with code 0 writes "first success 0".
  void Tell(const char* what, int code) { m_log->push_back(m_name + what + std::to_string(code)); }
  void OnSuccess(int code) { Tell("success ", code); }
  void OnError(int code) { Tell("error ", code); }
  void OnSecond(int code) { Tell("second ", code); }

  std::vector<std::string>* m_log;
  std::string m_name;
  KIV::GFunctor1C<Listener, int> m_success{this, &Listener::OnSuccess};
  KIV::GFunctor1C<Listener, int> m_error{this, &Listener::OnError};
  KIV::GFunctor1C<Listener, int> m_second{this, &Listener::OnSecond};
};

// A back-end request that ends after a number of steps.
class FakeBackEndTask : public ONLINE::BackEndTask {
 public:
  // With steps = 2 the first Step() leaves the task running and the second moves it to endState.
  // Further steps are still logged but no longer change the state, which lets a test count how
  // often the task is stepped.
  FakeBackEndTask(std::vector<std::string>* log, int steps, int endState) : m_log(log), m_steps(steps), m_end(endState) {}
  // An optional hook that runs inside Start(), for looking at the surroundings at that very
  // moment.
  std::function<void()> onStart;
  void Start() override {
    m_log->push_back("task start");
    // Calling an empty std::function throws, and most tests set no hook.
    if (onStart) onStart();
  }
  int GetState() const override { return m_state; }
  void Step() override {
    m_log->push_back("task step");
    if (--m_steps <= 0 && m_state == kRunning) m_state = m_end;
  }
  void Stop() override { m_log->push_back("task stop"); }

 private:
  std::vector<std::string>* m_log;
  int m_steps;
  int m_end;
  int m_state = kRunning;
};

// Logs the code of each notification and drops the sender and the last argument. It can share one
// log with a fake back-end task, so that the order of notes and task calls can be compared.
class NoteLog : public IObject {
 public:
  explicit NoteLog(std::vector<std::string>* log) : m_log(log) {}
  void OnNotify(IObject*, int code, int) override { m_log->push_back("note " + std::to_string(code)); }

 private:
  std::vector<std::string>* m_log;
};

// A platform task that only records that the queue reached it.
class MarkTask : public PlatformTask {
 public:
  // Finishes straight from Start(), so the flag is the one trace it leaves.
  int Start() override {
    started = true;
    return kFinished;
  }
  int Poll() override { return kFinished; }
  int Execute() override { return kFinished; }
  void OnSucceeded() override {}
  void OnFailed(KIV::int32) override {}
  bool started = false;
};

// The least that makes the base class concrete. It has no session to offer and is used only to
// watch the login level when the module is destroyed.
class LoginTestManager : public ONLINE::OnlineManagerBase {
 public:
  LoginTestManager() : OnlineManagerBase(nullptr, 1, 2) {}
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}
};

// A game folder as the working folder (its "Data/BackEnd.ini" names the statistics host the case
// sets), a routing table of the test's own, the profile manager as the director makes it with the
// player's profile active, and the module as the main menu makes it.
class LoginModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    m_old = fs::current_path();
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    m_dir = fs::temp_directory_path() / ("zeph_login_" + std::to_string(::getpid()));
    fs::create_directories(m_dir / "Data");
    fs::create_directories(m_dir / "user");
    // The settings file is looked up as "Data/BackEnd.ini" relative to the working folder, so the
    // process moves into the test's folder. The former one is kept in m_old for TearDown().
    fs::current_path(m_dir);
    // The starting point is no host and a working default route; a test that wants a server or a
    // missing route rewrites these files later.
    WriteSettings("");
    WriteRoutes(true);
    LoginModule::SetRouteTableFile((m_dir / "route").c_str());
    SetUserStorageFolder((m_dir / "user").c_str());
    // This flag is global and outlives a test, so it is cleared here and again in TearDown().
    MainDataArchiveModified = false;
    MakeProfiles();
    m_module = std::make_unique<LoginModule>();
  }
  void TearDown() override {
    // The module goes first, while the profile manager it works with still exists. After that the
    // global settings are put back, and the working folder is left before it is deleted.
    m_module.reset();
    CZL_ProfileMng::DestroyInstance();
    RakNet::CRN_System::Destroy();
    LoginModule::SetRouteTableFile(nullptr);
    MainDataArchiveModified = false;
    SetUserStorageFolder("");
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  // Replaces the manager with a new one, so a sign-in from an earlier case does not carry over.
  // Pointers taken from the old manager are dead afterwards; m_profiles is refreshed here.
  void MakeProfiles() {
    CZL_ProfileMng::DestroyInstance();
    m_profiles = static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0));
    m_profiles->GetPCProfile()->SetAccountData("rider", "rider@example.org", "s3cret");
    m_profiles->SetActiveUser(0);
  }
  void WriteSettings(const std::string& host) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a login can read it. Opening it this way also discards the previous content.
    std::ofstream(m_dir / "Data" / "BackEnd.ini")
        << "[BACKEND]\nSTATS_HOST = " << host << "\nUSER_STORAGE_KEY_1 = Sorrel\nUSER_STORAGE_KEY_2 = Gantry\n";
  }
  // Without the default route the table is still well formed and holds the local route, so a
  // failing login is due to the missing default and not to an empty file.
  void WriteRoutes(bool withDefault) {
    std::ofstream(m_dir / "route") << kRouteHeader << (withDefault ? kDefaultRoute : "") << kLocalRoute;
  }
  void StartBackEnd() {
    // The system has to be created before its instance is used below. An ASSERT in this helper
    // leaves the helper only, and the test itself runs on with the failure recorded.
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", kSigningKey));
    // Port 0 leaves the choice of the local port to the system, so that tests do not compete for a
    // fixed one.
    ASSERT_TRUE(RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET));
    SetBackEndDevId("Trelmo");
    SetBackEndAppId("TrelmoApp");
  }
  // Frames of the profile manager until the condition holds (at most 5 s of wall time).
  void RunFrames(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // One update always runs before the condition is first checked, so work that was just queued
    // gets a chance to begin. Running out of time is not reported here: callers have to check the
    // result themselves.
    m_profiles->Update();
    while (!done() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      m_profiles->Update();
    }
  }
  // Signs the profile in against an accepting server.
  void SignIn() {
    // The server lives only as long as this helper. Afterwards the settings still name its host,
    // but nobody answers there, so tests that go on from here rely on the sign-in already made.
    LoopbackServer server(Reply(kAccepted));
    WriteSettings(server.Host());
    // A return of 1 means that the sign-in was started; its outcome comes later, through the
    // manager's updates. The first argument makes a login quiet and the last one chooses whether
    // errors are reported.
    ASSERT_EQ(m_module->Login(false, 0, 0, true), 1);
    RunFrames([&] { return !m_profiles->IsUploadPending(); });
    ASSERT_TRUE(m_module->IsSignedIn());
  }

  fs::path m_old, m_dir;
  CZL_PCProfileMng* m_profiles = nullptr;
  std::unique_ptr<LoginModule> m_module;
};

TEST(NetworkRouteTest, OnlyADefaultRouteThatIsUpCounts) {
  const fs::path file = fs::temp_directory_path() / ("zeph_routes_" + std::to_string(::getpid()));
  struct Case {
    const char* name;
    std::string table;
    bool expected;
  };
  // The rows differ in one respect at a time: the default route is present, absent or down, or the
  // table has no routes. The last row mixes too few columns, a blank line and a lone zero field,
  // which must be passed over without a match.
  const Case cases[] = {
      {"default route", std::string(kRouteHeader) + kLocalRoute + kDefaultRoute, true},
      {"local network only", std::string(kRouteHeader) + kLocalRoute, false},
      {"default route down", std::string(kRouteHeader) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", false},
      {"header only", kRouteHeader, false},
      {"not a table", "eth0 zz 00 1\n\n00000000\n", false},
  };
  for (const Case& c : cases) {
    std::ofstream(file, std::ios::trunc) << c.table;
    EXPECT_EQ(os::HasDefaultRoute(file.c_str()), c.expected) << c.name;
  }
  // Removing the file turns the same path into the unreadable case checked next.
  fs::remove(file);
  EXPECT_FALSE(os::HasDefaultRoute(file.c_str())) << "a table that cannot be read";
  EXPECT_FALSE(os::HasDefaultRoute(nullptr));
}

TEST_F(LoginModuleTest, ErrorCodesNameTheDialogThatShowsThem) {
  // Several codes share a dialog, such as -991 and -990. The last four rows show the fallback: 0
  // and 1, which Login() returns when the player is already signed in or the sign-in was started,
  // also get the generic name.
  const std::pair<int, const char*> names[] = {
      {-1000, "DIALOG_OL_ALREADY_SIGNIN"},     {-998, "DIALOG_OL_NO_PROFILE"},
      {-997, "DIALOG_OL_CONF_PROFILE"},        {-996, "DIALOG_OL_INVALID_PROFILE"},
      {-995, "DIALOG_OL_INVALID_EMAIL"},       {-994, "DIALOG_OL_INVALID_PWD"},
      {-993, "DIALOG_OL_PSN_INVALID_NICK"},    {-991, "DIALOG_OL_PSN_AUTH_ERROR"},
      {-990, "DIALOG_OL_PSN_AUTH_ERROR"},      {-989, "DIALOG_OL_LOGIN_SIGNIN_GEN_ERR"},
      {-984, "DIALOG_OL_LOGIN_SIGNIN_GEN_ERR"}, {-988, "DIALOG_OL_SERVICE_DOWN"},
      {-987, "DIALOG_OL_SERVICE_TEMP_DOWN"},   {-986, "DIALOG_OL_PSN_ACCOUNT_CLOSED"},
      {-985, "DIALOG_OL_PSN_ACCOUNT_SUSPEND"}, {-983, "DIALOG_OL_PSN_AGE_RESTRICTION"},
      {-981, "DIALOG_OL_LOGIN_CABLE"},         {-979, "DIALOG_OL_SHA1_FAILED"},
      {-978, "OL_ACCOUNT_ERROR"},              {-999, "DIALOG_OL_GENERIC_LOGIN_ERROR"},
      {-982, "DIALOG_OL_GENERIC_LOGIN_ERROR"}, {0, "DIALOG_OL_GENERIC_LOGIN_ERROR"},
      {1, "DIALOG_OL_GENERIC_LOGIN_ERROR"},
  };
  for (const auto& [code, dialog] : names) EXPECT_STREQ(m_module->GetErrorName(code), dialog) << code;
}

// Each precondition fails the login at once, in its order, before anything is sent.
TEST_F(LoginModuleTest, PreconditionsFailInTheirOrderBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    bool route;
    bool activeUser;
    bool archiveModified;
    int code;
  };
  // Each row leaves the later conditions broken too, so the code shows which check came first. Row
  // one has no route, no profile and a modified archive, yet must give the network error; row two
  // repairs the route and must give the profile error.
  const Case cases[] = {
      {"no default route (the profile is not looked at)", false, false, true, LoginModule::kErrorNoNetwork},
      {"no current profile", true, false, true, LoginModule::kErrorNoProfile},
      {"main archive failed its check", true, true, true, LoginModule::kErrorArchiveCheck},
  };
  // The server would accept a sign-in, so a request sent too early would show up in its list at
  // the end.
  LoopbackServer server(Reply(kAccepted));
  WriteSettings(server.Host());
  StartBackEnd();
  for (const Case& c : cases) {
    WriteRoutes(c.route);
    if (c.activeUser) {
      m_profiles->SetActiveUser(0);
    } else {
      m_profiles->ClearActiveUser();
    }
    MainDataArchiveModified = c.archiveModified;
    std::vector<std::string> told;
    Listener listener(&told);
    m_module->AddListener(&listener.record);
    EXPECT_EQ(listener.record.m_pOwner, m_module.get());
    EXPECT_EQ(m_module->Login(false, 0, 0, true), c.code) << c.name;
    // The listener is told inside Login() itself: no update of the manager runs in this loop.
    EXPECT_EQ(told, std::vector<std::string>{"error " + std::to_string(c.code)}) << c.name;
    EXPECT_EQ(listener.record.m_pOwner, nullptr) << c.name << ": the outcome was reported";
    EXPECT_FALSE(m_profiles->IsUploadPending()) << c.name;
    EXPECT_FALSE(m_module->IsSignedIn()) << c.name;
  }
  MainDataArchiveModified = false;
  EXPECT_TRUE(server.Requests().empty());
}

// The profile manager's answer to the sign-in reaches every listed record, once.
TEST_F(LoginModuleTest, SignInResultsReachTheListeners) {
  struct Case {
    const char* name;
    std::string reply;
    const char* told;
    bool signedIn;
  };
  // Codes 400 and 404 both count as an invalid profile (-996), while 500 gives -978 and 403,
  // standing for other replies, gives -987.
  const Case cases[] = {
      {"accepted", kAccepted, "success 0", true},
      {"bad request", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n", "error -996", false},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", "error -996", false},
      {"server error", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", "error -978", false},
      {"other reply", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", "error -987", false},
  };
  StartBackEnd();
  for (const Case& c : cases) {
    // The accepted case leaves the player signed in, and the next Login() would then return 0
    // instead of 1. A new manager starts signed out, while the module stays the same throughout
    // the loop.
    MakeProfiles();
    LoopbackServer server(Reply(c.reply));
    WriteSettings(server.Host());
    std::vector<std::string> told;
    Listener first(&told, "first "), second(&told, "second ");
    m_module->AddListener(&first.record);
    m_module->AddListener(&second.record);
    ASSERT_EQ(m_module->Login(false, 0, 0, true), 1) << c.name;
    m_module->Login(false, 0, 0, true);  // asked again while it runs: one answer all the same
    EXPECT_TRUE(told.empty()) << c.name << ": nothing is known before the reply";
    RunFrames([&] { return !m_profiles->IsUploadPending(); });
    EXPECT_EQ(told, (std::vector<std::string>{std::string("first ") + c.told, std::string("second ") + c.told})) << c.name;
    EXPECT_EQ(m_module->IsSignedIn(), c.signedIn) << c.name;
    // Login() was called twice, so a single request shows that the second call joined the sign-in
    // already running.
    EXPECT_EQ(server.Requests().size(), 1u) << c.name;
    // The module no longer listens to the profile manager once it has told the outcome.
    m_profiles->Notify(CZL_ProfileMng::kEventUploadAccepted, -1);
    // An accepted event sent by hand after the outcome must add no line, so the count stays at one
    // per listener.
    EXPECT_EQ(told.size(), 2u) << c.name;
  }
}

TEST_F(LoginModuleTest, ASignedInPlayerIsToldAtOnceUnlessTheLoginIsQuiet) {
  StartBackEnd();
  SignIn();
  std::vector<std::string> told;
  Listener listener(&told);
  m_module->AddListener(&listener.record);
  // Here 0 means that nothing had to be started, and the listener hears of the success before the
  // call returns.
  EXPECT_EQ(m_module->Login(false, 4, 0, true), 0);
  EXPECT_EQ(told, std::vector<std::string>{"success 0"});
  EXPECT_FALSE(m_profiles->IsUploadPending()) << "no second sign-in";
  EXPECT_EQ(m_module->QueryProfile(), 0);

  // A quiet login goes through the checks again.
  told.clear();
  // Taking the route away makes the difference visible: a login that still took the short way
  // would return 0 and report success, whereas one that repeats the checks fails with -981.
  WriteRoutes(false);
  EXPECT_EQ(m_module->Login(true, 4, 0, true), LoginModule::kErrorNoNetwork);
  EXPECT_EQ(told, std::vector<std::string>{"error -981"});
  EXPECT_TRUE(m_module->IsQuiet());
  // The second argument can be read back: SignIn() passed 0, the calls here passed 4.
  EXPECT_EQ(m_module->GetLastValue(), 4);
}

// The shipped settings name no host: the sign-in fails at once with the service dialog, never waits,
// and the account's password is in no log line.
TEST_F(LoginModuleTest, WithTheShippedSettingsTheLoginFailsAtOnceWithTheServiceDialog) {
  std::ifstream shipped(std::string(ZEPH_SAMPLE_DATA) + "/BackEnd.ini");
  ASSERT_TRUE(shipped.good());
  // Replaces the empty-host file from SetUp() with the shipped one, so this test also fails if the
  // shipped settings ever lead somewhere else.
  std::ofstream(m_dir / "Data" / "BackEnd.ini") << shipped.rdbuf();
  StartBackEnd();
  std::vector<std::string> told;
  Listener listener(&told);
  m_module->AddListener(&listener.record);
  NetTests::LogCapture logs("/GAME/ONLINE");
  // The return value says started although the failure has already been reported by the time the
  // call returns. Callers must therefore take the outcome from the listener and not from a 1.
  EXPECT_EQ(m_module->Login(false, 0, 0, true), 1) << "the sign-in was started";
  const std::string text = logs.Stop();
  EXPECT_EQ(told, std::vector<std::string>{"error -987"});
  EXPECT_STREQ(m_module->GetErrorName(-987), "DIALOG_OL_SERVICE_TEMP_DOWN");
  EXPECT_FALSE(m_profiles->IsUploadPending());
  // Further frames must not bring a late second report.
  for (int i = 0; i < 5; ++i) m_profiles->Update();
  EXPECT_EQ(told.size(), 1u);
  EXPECT_NE(text.find("DIALOG_OL_SERVICE_TEMP_DOWN"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
}

// With every listener slot of the profile manager taken the sign-in's answer could never arrive: the
// login fails at once instead of waiting for it.
TEST_F(LoginModuleTest, WithNoListenerSlotLeftTheLoginFailsAtOnce) {
  StartBackEnd();
  struct Quiet : CZL_ProfileNotify {
    uint8_t OnProfileEvent(uint32_t, int32_t) override { return 0; }
  } others[5];
  // The mask has all bits set. Each registration must succeed, otherwise a slot might stay free
  // and the test would prove nothing.
  for (Quiet& other : others) ASSERT_TRUE(m_profiles->AddListener(&other, 0xFFFFFFFFu));
  std::vector<std::string> told;
  Listener listener(&told);
  m_module->AddListener(&listener.record);
  // Unlike a sign-in that was started and then failed, this returns the error itself and not 1,
  // because nothing was started.
  EXPECT_EQ(m_module->Login(false, 0, 0, true), -987);
  EXPECT_EQ(told, std::vector<std::string>{"error -987"});
  EXPECT_FALSE(m_profiles->IsUploadPending()) << "nothing sent that nobody would hear";
  // These listeners are locals, so they are taken off before they go out of scope while the
  // manager lives on until TearDown().
  for (Quiet& other : others) m_profiles->RemoveListener(&other);
}

TEST_F(LoginModuleTest, WithoutReportingErrorsTheSecondCallbackIsToldAndTheRecordStaysOwned) {
  WriteRoutes(false);
  std::vector<std::string> told;
  Listener listener(&told);
  m_module->AddListener(&listener.record);
  EXPECT_EQ(m_module->Login(false, 0, 0, false), LoginModule::kErrorNoNetwork);
  EXPECT_EQ(told, std::vector<std::string>{"second -981"});
  // A login that reports errors clears the owner; this one leaves it set, so the same record hears
  // the next login without being added again.
  EXPECT_EQ(listener.record.m_pOwner, m_module.get());
  EXPECT_FALSE(m_module->ReportsErrors());
  EXPECT_EQ(m_module->Login(false, 0, 0, true), LoginModule::kErrorNoNetwork);
  EXPECT_EQ(told, (std::vector<std::string>{"second -981", "error -981"}));
}

TEST_F(LoginModuleTest, RecordsAreListedOnceAndLeaveTheListWhateverGoesFirst) {
  WriteRoutes(false);
  std::vector<std::string> told;
  Listener a(&told, "a "), c(&told, "c ");
  auto b = std::make_unique<Listener>(&told, "b ");
  m_module->AddListener(&a.record);
  m_module->AddListener(&a.record);
  m_module->AddListener(&b->record);
  m_module->AddListener(&c.record);
  EXPECT_EQ(m_module->GetListenerCount(), 3);
  // Leaving and joining again moves a record to the end: a, b, c becomes b, c, a, and with b
  // destroyed the order is c, a.
  m_module->RemoveListener(&a.record);
  m_module->AddListener(&a.record);
  b.reset();  // a record destroyed while listed leaves the list
  EXPECT_EQ(m_module->GetListenerCount(), 2);
  m_module->Login(false, 0, 0, true);
  EXPECT_EQ(told, (std::vector<std::string>{"c error -981", "a error -981"})) << "in listing order";

  // The module goes first: its records are let go and the online manager hears it.
  LoginTestManager manager;
  // Starting from the logged-in level makes the drop caused by the module's destruction visible.
  manager.SetLoginUser(ONLINE::OnlineManagerBase::kLoggedIn);
  ONLINE::SetLoginOnlineManager(&manager);
  m_module.reset();
  // The manager is a local, so the global pointer to it is cleared before it goes out of scope.
  ONLINE::SetLoginOnlineManager(nullptr);
  // Reporting an outcome clears m_pOwner but leaves the record listed, so m_pListedIn is the field
  // that shows the module's end released it.
  EXPECT_EQ(a.record.m_pListedIn, nullptr);
  EXPECT_EQ(c.record.m_pOwner, nullptr);
  EXPECT_EQ(manager.GetLoginLevel(), ONLINE::OnlineManagerBase::kNotLoggedIn);
}

// A listener that takes another record off the list while it is told: the removed one is skipped.
TEST_F(LoginModuleTest, AListenerMayChangeTheListWhileItIsTold) {
  WriteRoutes(false);
  std::vector<std::string> told;
  auto later = std::make_unique<Listener>(&told, "later ");
  struct Remover {
    std::unique_ptr<Listener>* victim;
    // Destroys the whole second Listener, whose record then leaves the list while Login() is still
    // going through it. A loop that had fetched its next record beforehand would touch freed
    // memory.
    void Run(int) { victim->reset(); }
  } remover{&later};
  KIV::GFunctor1C<Remover, int> removeLater(&remover, &Remover::Run);
  LoginListenerRecord first;
  first.m_pOnError = &removeLater;
  m_module->AddListener(&first);
  m_module->AddListener(&later->record);
  EXPECT_EQ(m_module->Login(false, 0, 0, true), LoginModule::kErrorNoNetwork);
  EXPECT_TRUE(told.empty());
  // The first record stays listed although its outcome was reported.
  EXPECT_EQ(m_module->GetListenerCount(), 1);
}

// ---- the login add-on task

class LoginAddonTaskTest : public LoginModuleTest {
 protected:
  // The wrapper has to exist before the back-end task can be put into it. The module and the note
  // log are passed as plain pointers to what the fixture owns.
  std::shared_ptr<ONLINE::RNLoginAddonTask> MakeTask(std::shared_ptr<FakeBackEndTask> backEnd) {
    auto task = std::make_shared<ONLINE::RNLoginAddonTask>();
    task->CreateTaskWrapper();
    task->GetRNTaskWrapper()->SetTask(std::move(backEnd));
    task->SetLoginModule(m_module.get());
    task->AddObserver(&m_notes);
    return task;
  }
  bool QueueIdle() const {
    // Both halves are needed: a task just pushed is queued but not yet current, and the last task
    // running is current with nothing queued behind it.
    return m_profiles->GetTaskQueue().GetCurrentTask() == nullptr && m_profiles->GetTaskQueue().GetQueuedCount() == 0;
  }
  std::vector<std::string> m_log;
  // Notes and back-end calls land in the same log. In the tests below code 1 comes before the task
  // starts, 3 ends a success, 4 ends a failure and 0 answers a missing profile.
  NoteLog m_notes{&m_log};
};

TEST_F(LoginAddonTaskTest, LogsInFirstThenRunsItsTaskToTheEnd) {
  StartBackEnd();
  LoopbackServer server(Reply(kAccepted));
  WriteSettings(server.Host());
  auto backEnd = std::make_shared<FakeBackEndTask>(&m_log, 2, ONLINE::BackEndTask::kFinished);
  size_t requestsAtStart = 0;
  // Counts the requests at the moment the task starts; a count taken after the run could not tell
  // which came first.
  backEnd->onStart = [&] { requestsAtStart = server.Requests().size(); };
  auto task = MakeTask(backEnd);
  EXPECT_TRUE(task->ReportsErrors());
  m_profiles->GetTaskQueue().Push(task);
  RunFrames([&] { return QueueIdle(); });
  EXPECT_EQ(requestsAtStart, 1u) << "the sign-in was sent before the task started";
  // The step that sees the task finished steps it once more.
  EXPECT_EQ(m_log, (std::vector<std::string>{"note 1", "task start", "task step", "task step", "task step", "note 3"}));
  EXPECT_EQ(task->GetState(), LoginAddonTaskBase::kDone);
  EXPECT_TRUE(m_module->IsSignedIn());

  // A later login of someone else does not start the finished task again.
  m_log.clear();
  // The player is signed in by now, so this login succeeds at once, and the success must not reach
  // the finished task as a new start signal.
  m_module->Login(false, 0, 0, true);
  EXPECT_TRUE(m_log.empty());
  task->RemoveObserver(&m_notes);
  // The stop is logged only if this was the last reference, so it also shows that the queue has
  // let go of the task.
  task.reset();
  EXPECT_EQ(m_log, std::vector<std::string>{"task stop"}) << "the wrapper stops its task";
  EXPECT_EQ(m_module->GetListenerCount(), 0);
}

// A failed login skips the back-end task and ends the task, so that the queue goes on.
TEST_F(LoginAddonTaskTest, AFailedLoginSkipsTheTaskAndFreesTheQueue) {
  struct Case {
    const char* name;
    bool route;
    std::string reply;  // empty: the shipped settings, no host
  };
  // The first row has a server that would accept, so the missing route alone causes the failure.
  // The second has no host in the settings, and the third is turned down by the server's reply.
  const Case cases[] = {
      {"no network", false, kAccepted},
      {"no host", true, ""},
      {"refused profile", true, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"},
  };
  StartBackEnd();
  for (const Case& c : cases) {
    // The previous case's task is destroyed at the end of its pass and can still write to the
    // shared log, so the log is emptied here.
    m_log.clear();
    WriteRoutes(c.route);
    LoopbackServer server(Reply(c.reply));
    WriteSettings(c.reply.empty() ? "" : server.Host());
    auto task = MakeTask(std::make_shared<FakeBackEndTask>(&m_log, 1, ONLINE::BackEndTask::kFinished));
    auto next = std::make_shared<MarkTask>();
    m_profiles->GetTaskQueue().Push(task);
    // The marker waits behind the failing task, so its start proves that the queue was freed.
    m_profiles->GetTaskQueue().Push(next);
    RunFrames([&] { return QueueIdle(); });
    EXPECT_TRUE(next->started) << c.name;
    // Calling front() on an empty vector is undefined, so an empty log ends the test here.
    ASSERT_FALSE(m_log.empty()) << c.name;
    EXPECT_EQ(m_log.front(), "note 4") << c.name;
    // With start position 0, rfind compares only the beginning of the line, which makes this a
    // prefix test.
    for (const std::string& line : m_log) EXPECT_EQ(line.rfind("task start", 0), std::string::npos) << c.name;
    EXPECT_EQ(task->GetState(), LoginAddonTaskBase::kFailedNetwork) << c.name;
    task->RemoveObserver(&m_notes);
  }
}

TEST_F(LoginAddonTaskTest, ATaskThatNeedsAProfileFailsAtOnceWithoutOne) {
  auto task = MakeTask(std::make_shared<FakeBackEndTask>(&m_log, 1, ONLINE::BackEndTask::kFinished));
  task->SetNeedsProfile(true);
  m_profiles->GetTaskQueue().Push(task);
  // A single update is enough: the task leaves the queue without trying to sign in, and its state
  // stays kIdle instead of becoming a failure.
  m_profiles->Update();
  EXPECT_TRUE(QueueIdle());
  EXPECT_EQ(m_log, std::vector<std::string>{"note 0"});
  EXPECT_EQ(task->GetState(), LoginAddonTaskBase::kIdle);
  task->RemoveObserver(&m_notes);
}

TEST_F(LoginAddonTaskTest, AFailingBackEndTaskFailsTheTask) {
  StartBackEnd();
  // Being signed in beforehand takes the login out of the picture, so the failure can only come
  // from the back-end task.
  SignIn();
  auto task = MakeTask(std::make_shared<FakeBackEndTask>(&m_log, 1, ONLINE::BackEndTask::kFailed));
  m_profiles->GetTaskQueue().Push(task);
  RunFrames([&] { return QueueIdle(); });
  // One step ends the fake task and a second one follows in which the end is seen. The note is the
  // same 4 as for a failed login; the state kTaskFailed tells the two apart.
  EXPECT_EQ(m_log, (std::vector<std::string>{"note 1", "task start", "task step", "task step", "note 4"}));
  EXPECT_EQ(task->GetState(), LoginAddonTaskBase::kTaskFailed);
  task->RemoveObserver(&m_notes);
}

}  // namespace login_module_tests
