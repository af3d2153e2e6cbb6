// The online main page and the login page over the real login module and profile manager: the
// sign-in that fails at once with the shipped back-end settings (no host), the one a local server
// accepts, the QA switch that skips it, and the closing of the login error's dialog.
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

#include "flow/macro/MacroController.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "net/CRN_System.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_PCProfileMng.h"
#include "net/PC_TUSTask.h"
#include "net/tests/LoopbackServer.h"
#include "online/LoginModule.h"
#include "raknet/TCPInterface.h"
#include "screens/online/OL_LoginMainController.h"
#include "screens/online/OL_MainPageController.h"
#include "screens/tests/PageTestSupport.h"

namespace online_login_pages_tests {

namespace fs = std::filesystem;
using NetTests::LoopbackServer;
using NetTests::Reply;
using ONLINE::LoginModule;

// One row in the column layout Linux uses for /proc/net/route. Destination and mask are both zero,
// which makes it the default route, and flag value 3 combines "up" and "gateway". The tests read
// this table instead of the machine's own, so their outcome does not depend on the network of the
// host that runs them.
constexpr const char* kRoutes =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
// The length of 2 matches the two-character body "{}"; change both together, or the reader will
// wait for more bytes or cut the body.
const std::string kAccepted = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";

// Another listener of the login module: what a started sign-in told.
struct Witness {
  // Both functors end in Tell, and the two error slots share one functor, so "told" keeps the
  // codes in order of arrival whichever slot fired. The record holds pointers to this object's own
  // members, so a Witness must not be copied or moved once it is built.
  Witness() {
    record.m_pOnSuccess = &success;
    record.m_pOnError = &error;
    record.m_pOnSecondError = &error;
  }
  void Tell(int code) { told.push_back(code); }
  std::vector<int> told;
  KIV::GFunctor1C<Witness, int> success{this, &Witness::Tell};
  KIV::GFunctor1C<Witness, int> error{this, &Witness::Tell};
  ONLINE::LoginListenerRecord record;
};

// A game folder as the working folder with the shipped "Data/BackEnd.ini", a default route, the
// player's profile active, and the main menu's controller with the login module it makes.
class LoginPageTest : public ::testing::Test {
 protected:
  // The order matters: the working folder and its settings file are in place before the profile
  // manager and the login module are made, and the module joins the menu last, because the pages
  // reach it through the menu.
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    m_old = fs::current_path();
    // The process id keeps test processes that run at the same time out of each other's folder.
    m_dir = fs::temp_directory_path() / ("zeph_loginpage_" + std::to_string(::getpid()));
    // "Data" and "data" are separate folders where names are case-sensitive: the settings go into
    // the first, the QA marker into the second. An existing folder is no error for
    // create_directories, so a file system that ignores case works too.
    fs::create_directories(m_dir / "Data");
    fs::create_directories(m_dir / "data");
    fs::create_directories(m_dir / "user");
    fs::current_path(m_dir);
    std::ifstream shipped(std::string(ZEPH_SAMPLE_DATA) + "/BackEnd.ini");
    ASSERT_TRUE(shipped.good());
    std::ofstream(m_dir / "Data" / "BackEnd.ini") << shipped.rdbuf();
    std::ofstream(m_dir / "route") << kRoutes;
    LoginModule::SetRouteTableFile((m_dir / "route").c_str());
    SetUserStorageFolder((m_dir / "user").c_str());
    MainDataArchiveModified = false;
    ResetOfficialQAModeForTests();
    // Dropping any earlier instance first makes the next call build a new manager, so no sign-in
    // carries over from the test before.
    CZL_ProfileMng::DestroyInstance();
    m_profiles = static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0));
    m_profiles->GetPCProfile()->SetAccountData("rider", "rider@example.org", "s3cret");
    m_profiles->SetActiveUser(0);
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "D0C62A1F74B3E8A0"));
    ASSERT_TRUE(RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET));
    SetBackEndDevId("Trelmo");
    SetBackEndAppId("TrelmoApp");
    m_login = std::make_unique<LoginModule>();
    m_menu.AddModule(m_login.get());
  }
  void TearDown() override {
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    // The menu is a fixture member and outlives this function, so it must let go of the module
    // before the module is destroyed.
    m_menu.RemoveModule(m_login.get());
    m_login.reset();
    CZL_ProfileMng::DestroyInstance();
    RakNet::CRN_System::Destroy();
    LoginModule::SetRouteTableFile(nullptr);
    ResetOfficialQAModeForTests();
    SetUserStorageFolder("");
    // The process steps out of the test folder before the folder is deleted; later tests would
    // otherwise start in a directory that no longer exists.
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  // Pages made within one test are given the same m_params object, so a second call rewrites the
  // value in the object the first page was handed. The result may be null, which callers check.
  pagetest::PagePtr MakeLoginPage(bool requireLogin) {
    SetViewParam(m_params, "RequireLogin", Bool(requireLogin));
    pagetest::PagePtr page = pagetest::MakePage("OL_LoginMainController", &m_menu, &m_sink);
    if (page != nullptr) page->SetParams(&m_params);
    return page;
  }
  static KIV::GVariant Bool(bool value) {
    KIV::GVariant variant;
    variant.SetBool(value);
    return variant;
  }
  // Opening the stream truncates the file, so nothing of the shipped settings remains. The stream
  // is a local, and its destructor has flushed the text to disk by the time the caller goes on.
  void WriteHost(const std::string& host) {
    std::ofstream(m_dir / "Data" / "BackEnd.ini")
        << "[BACKEND]\nSTATS_HOST = " << host << "\nUSER_STORAGE_KEY_1 = Sorrel\nUSER_STORAGE_KEY_2 = Gantry\n";
  }
  void QaMarker(const char* text) { std::ofstream(m_dir / "data" / "OfficQA.qaf") << text; }
  // One update runs before the condition is first tested, so even a condition that already holds
  // gets a frame. The sleep leaves real time for the server's reply. After five seconds the loop
  // gives up silently, and the caller's own expectations report the failure.
  void RunFrames(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    m_profiles->Update();
    while (!done() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      m_profiles->Update();
    }
  }

  fs::path m_old, m_dir;
  CZL_PCProfileMng* m_profiles = nullptr;
  std::unique_ptr<LoginModule> m_login;
  CMacroController m_menu{nullptr};
  pagetest::LabelSink m_sink;
  ViewParams m_params;
};

TEST_F(LoginPageTest, TheMainPageIsAMenuListThatLeavesItsActionsToTheState) {
  pagetest::PagePtr page = pagetest::MakePage("OL_MainPageController", &m_menu, &m_sink);
  ASSERT_NE(page, nullptr);
  const ClassID& id = page->GetClassID();
  EXPECT_EQ(id.GetId(), CObjectId("OL_MainPageController"));
  EXPECT_TRUE(id.IsA(CObjectId("OL_MenuListBaseController")));
  EXPECT_TRUE(id.IsA(CObjectId("OL_BaseController")));
  EXPECT_TRUE(id.IsA(ViewControllerClassId()));
  page->OnEnter();
  // Its rows are the movie's buttons: their actions become transitions through the state's own
  // behaviours, never through the page.
  for (const char* action : {"QUICK_MATCH", "CREATE_MATCH", "SEARCH_MATCH", "BACK"}) pagetest::Act(*page, action);
  EXPECT_TRUE(m_sink.labels.empty());
  EXPECT_EQ(m_login->GetListenerCount(), 0) << "the main page signs nobody in";
}

// The shipped settings name no statistics host: the sign-in fails at once with the service dialog.
// The page keeps waiting until that dialog has been closed.
TEST_F(LoginPageTest, WithTheShippedSettingsThePageWaitsForTheErrorDialogToClose) {
  // Both values must end the same way; the one difference expected is whether the module reports
  // errors. The passes share the fixture, hence the clearing of the labels.
  for (bool requireLogin : {true, false}) {
    m_sink.labels.clear();
    Witness witness;
    // The witness joins before the page, so the count of 2 below is witness plus page, and 1
    // remains once the page is gone.
    m_login->AddListener(&witness.record);
    pagetest::PagePtr page = MakeLoginPage(requireLogin);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(m_login->GetListenerCount(), 2) << "listening from its construction";
    page->OnEnter();
    // No update has run since OnEnter, so the code must have arrived during that call.
    EXPECT_EQ(witness.told, std::vector<int>{LoginModule::kErrorServiceTemporarilyDown}) << "failed at once";
    EXPECT_EQ(m_login->ReportsErrors(), requireLogin) << "the descriptor's \"RequireLogin\"";
    EXPECT_FALSE(m_login->IsSignedIn());
    EXPECT_STREQ(m_login->GetErrorName(LoginModule::kErrorServiceTemporarilyDown), "DIALOG_OL_SERVICE_TEMP_DOWN");
    // A few updates give a delayed transition the chance to show itself.
    for (int i = 0; i < 5; ++i) m_profiles->Update();
    EXPECT_TRUE(m_sink.labels.empty()) << "a failure alone moves nothing";
    EventRegistry::GetInstance()->RaiseEvent(OL_LoginMainController::kErrorClosedEvent, nullptr, nullptr);
    EXPECT_EQ(m_sink.labels, pagetest::Labels{"PROCEED"});
    page.reset();
    EXPECT_EQ(m_login->GetListenerCount(), 1) << "the page's record left with it";
    m_login->RemoveListener(&witness.record);
    // Raised with the page already destroyed: a handler left behind would add a second label or
    // touch freed memory.
    EventRegistry::GetInstance()->RaiseEvent(OL_LoginMainController::kErrorClosedEvent, nullptr, nullptr);
    EXPECT_EQ(m_sink.labels.size(), 1u) << "a closed page hears no more";
  }
}

TEST_F(LoginPageTest, ASignInTheServerAcceptsProceedsOnceAndASignedInProfileProceedsAtOnce) {
  LoopbackServer server(Reply(kAccepted));
  // SetUp has already built the login module by now, so this works because the host is read later
  // than that.
  WriteHost(server.Host());
  pagetest::PagePtr page = MakeLoginPage(true);
  ASSERT_NE(page, nullptr);
  page->OnEnter();
  EXPECT_TRUE(m_sink.labels.empty()) << "nothing before the reply";
  RunFrames([&] { return !m_profiles->IsUploadPending(); });
  EXPECT_TRUE(m_login->IsSignedIn());
  EXPECT_EQ(m_sink.labels, pagetest::Labels{"PROCEED"});
  EXPECT_EQ(server.Requests().size(), 1u);

  // Entered again while signed in: the module answers during the entry, without a second sign-in.
  pagetest::PagePtr again = MakeLoginPage(true);
  m_sink.labels.clear();
  // The first page goes before the second is entered, so the label recorded next can come from the
  // second page alone.
  page.reset();
  again->OnEnter();
  EXPECT_EQ(m_sink.labels, pagetest::Labels{"PROCEED"});
  EXPECT_FALSE(m_profiles->IsUploadPending());
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(LoginPageTest, TheQaSwitchSkipsTheSignInOnlyWhenItIsThereAndTrue) {
  struct Case {
    const char* name;
    const char* marker;  // null: no QA installation
    bool skipped;
  };
  const Case cases[] = {
      {"skip true", "[ONLINE]\nSKIP_LOGIN = true\n", true},
      {"skip false", "[ONLINE]\nSKIP_LOGIN = false\n", false},
      {"no key", "[CONFIG]\nENABLE_FSM_AUTOMATION = true\n", false},
      {"not QA mode", nullptr, false},
  };
  for (const Case& c : cases) {
    // Removing a file that does not exist just returns false, so the first pass needs no special
    // case.
    fs::remove(m_dir / "data" / "OfficQA.qaf");
    if (c.marker != nullptr) QaMarker(c.marker);
    // The reset follows the change of marker, so that each pass is judged by its own file and not
    // by a state kept from the previous one.
    ResetOfficialQAModeForTests();
    m_sink.labels.clear();
    Witness witness;
    m_login->AddListener(&witness.record);
    pagetest::PagePtr page = MakeLoginPage(false);
    ASSERT_NE(page, nullptr) << c.name;
    page->OnEnter();
    EXPECT_EQ(m_sink.labels, c.skipped ? pagetest::Labels{"PROCEED"} : pagetest::Labels{}) << c.name;
    // The shipped settings fail a started sign-in at once.
    EXPECT_EQ(witness.told, c.skipped ? std::vector<int>{} : std::vector<int>{LoginModule::kErrorServiceTemporarilyDown})
        << c.name;
  }
}

TEST_F(LoginPageTest, WithoutALoginModuleThePageNeitherListensNorSignsIn) {
  // This has to precede the making of the page, which registers with the module in its
  // construction. The module object itself stays alive, so its listener count can still be read.
  m_menu.RemoveModule(m_login.get());
  pagetest::PagePtr page = MakeLoginPage(true);
  ASSERT_NE(page, nullptr);
  page->OnEnter();
  EXPECT_EQ(m_login->GetListenerCount(), 0);
  EXPECT_TRUE(m_sink.labels.empty());
  EventRegistry::GetInstance()->RaiseEvent(OL_LoginMainController::kErrorClosedEvent, nullptr, nullptr);
  EXPECT_EQ(m_sink.labels, pagetest::Labels{"PROCEED"}) << "the dialog's closing still moves the menu on";
}

}  // namespace online_login_pages_tests
