// The application object's own helpers: the account strings, the debug settings of QA mode, the
// exit request and the multisample mapping.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppTestSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "net/CRN_System.h"
#include "raknet/TCPInterface.h"

namespace {

namespace fs = std::filesystem;
using apptest::ShellTest;

class AppObject : public ShellTest {};

// A stored account field: the text and its terminator inverted, then zeros inverted, and a marker.
void StoreInverted(char (&field)[65], const char* text) {
  std::memset(field, 0, sizeof field);
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < 64; ++i) {
    const unsigned char byte = i < length ? static_cast<unsigned char>(text[i]) : 0;
    // 'r' (0x72) is stored as 0x8D and the terminator as 0xFF. ASCII text therefore never stores a
    // 0 byte, which leaves a first byte of 0 free to mean an empty field.
    field[i] = static_cast<char>(~byte);
  }
  field[64] = 1;
}

TEST_F(AppObject, UnscrambleInvertsTheStoredBytes) {
  char field[65];
  StoreInverted(field, "rider@example.org");
  char out[63];
  EXPECT_TRUE(CZL_App::Unscramble(out, sizeof out, field));
  EXPECT_STREQ(out, "rider@example.org");

  // An empty field (first byte 0) is an empty text.
  field[0] = '\0';
  // The old text shows that the empty result is really written, not merely left over.
  std::strcpy(out, "x");
  EXPECT_TRUE(CZL_App::Unscramble(out, sizeof out, field));
  EXPECT_STREQ(out, "");
}

TEST_F(AppObject, UnscrambleStaysWithinItsBounds) {
  char field[65];
  // 63 characters do not fit a 63-byte buffer with the terminator.
  StoreInverted(field, std::string(63, 'p').c_str());
  char out[63];
  // Seeded so that the check below proves a refused call still empties the buffer.
  std::strcpy(out, "x");
  EXPECT_FALSE(CZL_App::Unscramble(out, sizeof out, field));
  EXPECT_STREQ(out, "");
  // 63 characters and the terminator need exactly 64 bytes, so one byte more than the refused
  // buffer is enough.
  char wide[64];
  EXPECT_TRUE(CZL_App::Unscramble(wide, sizeof wide, field));
  EXPECT_EQ(std::string(wide), std::string(63, 'p'));

  // No terminator within the 64 stored bytes: nothing is read beyond them.
  for (int i = 0; i < 64; ++i) field[i] = static_cast<char>(~'q');
  // The byte after the 64 also decodes to a letter, so a read running past the end would not
  // happen to stop on a terminator there.
  field[64] = static_cast<char>(~'r');
  // 128 bytes are more than the stored text could need, so the refusal comes from the missing
  // terminator and not from the size of the buffer.
  char big[128];
  EXPECT_FALSE(CZL_App::Unscramble(big, sizeof big, field));
  EXPECT_STREQ(big, "");
  EXPECT_FALSE(CZL_App::Unscramble(nullptr, 10, field));
}

TEST_F(AppObject, DebugIniArgument) {
  struct Case {
    const char* line;
    bool found;
    const char* file;
  };
  for (const Case& c : {Case{"zeph -ini my.ini -window", true, "my.ini"}, Case{"zeph -ini my.ini", true, "my.ini"},
                        Case{"zeph -window", false, ""}, Case{"zeph -ini", false, ""}, Case{"zeph -ini ", false, ""},
                        Case{"zeph -ini x", true, "x"}, Case{"", false, ""}}) {
    // The preset name shows that a failed search clears the output: "-ini" with nothing or only a
    // blank after it must leave an empty name, not "old".
    std::string file = "old";
    EXPECT_EQ(FindDebugIniArgument(c.line, file), c.found) << c.line;
    EXPECT_EQ(file, c.file) << c.line;
  }
  std::string file;
  EXPECT_FALSE(FindDebugIniArgument(nullptr, file));
}

TEST_F(AppObject, ProgramCommandLine) {
  const char* argv[] = {"zeph", "--frames", "3", "-ini", "a.ini"};
  SetProgramCommandLine(5, argv);
  EXPECT_EQ(GetProgramCommandLine(), "zeph --frames 3 -ini a.ini");
  // A count of 0 empties the stored line without touching the null array. DebugIniTest::TearDown
  // uses this call so that no later test sees an "-ini" argument.
  SetProgramCommandLine(0, nullptr);
  EXPECT_EQ(GetProgramCommandLine(), "");
}

TEST_F(AppObject, MultiSampleMapping) {
  struct Case {
    int quality, level;
  };
  // Qualities 2, 4 and 6 give levels 1, 2 and 3. The values outside that range, 8 and -2, fall
  // back to 0 instead of being clamped to the nearest level.
  for (const Case& c : {Case{0, 0}, Case{2, 1}, Case{4, 2}, Case{6, 3}, Case{8, 0}, Case{-2, 0}}) {
    EXPECT_EQ(MapMultiSampleQuality(c.quality), c.level) << c.quality;
  }
}

TEST_F(AppObject, RequestExitKeepsANonZeroCode) {
  CZL_App app;
  EXPECT_FALSE(app.IsQuitRequested());
  EXPECT_TRUE(app.RequestExit(0));
  EXPECT_EQ(app.GetExitCode(), 0);
  EXPECT_TRUE(app.RequestExit(3));
  EXPECT_EQ(app.GetExitCode(), 3);
  // The order 0, 3, 0 matters: the last request is still accepted, but its zero must not replace
  // the 3 already kept.
  EXPECT_TRUE(app.RequestExit(0));
  EXPECT_EQ(app.GetExitCode(), 3);
  EXPECT_TRUE(app.IsExitRequested());
  EXPECT_TRUE(app.IsQuitRequested());
}

// QA mode reads the debug settings named on the command line, or "Var.ini", with its chained file.
class DebugIniTest : public ShellTest {
 protected:
  // Each test runs in its own new folder as the current directory, because the settings and the QA
  // marker are opened by relative paths. The previous directory is saved before the change so that
  // TearDown can return to it.
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    char pattern[] = "/tmp/zeph_qa_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_previous = fs::current_path();
    fs::current_path(m_root);
    fs::create_directories("data");
    // The QA marker and the settings are plain files: an earlier game start may have left the
    // archives as the default device.
    SetDefaultFileDevice(kFileDeviceFolders);
    // The QA state and DebugIni outlive a single test, so both are cleared here and again in
    // TearDown.
    ResetOfficialQAModeForTests();
    DebugIni.Clear();
  }
  void TearDown() override {
    ResetOfficialQAModeForTests();
    DebugIni.Clear();
    SetProgramCommandLine(0, nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    // The test folder is left before it is deleted. The error_code form of remove_all reports a
    // failure without throwing, so the base TearDown still runs.
    fs::current_path(m_previous);
    std::error_code ec;
    fs::remove_all(m_root, ec);
    ShellTest::TearDown();
  }
  static void Write(const char* name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
  static std::string Value(const char* key) {
    char value[64] = "";
    return DebugIni.GetString("CONFIG", key, value, sizeof value) ? std::string(value) : std::string("<none>");
  }

  std::string m_root;
  fs::path m_previous;
};

TEST_F(DebugIniTest, OnlyInQAMode) {
  // The file is there but the marker data/OfficQA.qaf is not, so an empty DebugIni can only be due
  // to the mode.
  Write("Var.ini", "[CONFIG]\nFROM = var\n");
  CZL_App app;
  app.LoadDebugIni();
  EXPECT_TRUE(DebugIni.IsEmpty());
}

TEST_F(DebugIniTest, FileNamedOnTheCommandLine) {
  Write("data/OfficQA.qaf", "[CONFIG]\n");
  Write("Var.ini", "[CONFIG]\nFROM = var\n");
  // FROM differs between the two files and so tells which one was read. FILENAME under INI_LOAD
  // names the chained file, and CHAINED exists only there.
  Write("my.ini", "[CONFIG]\nFROM = mine\n[INI_LOAD]\nFILENAME = more.ini\n");
  Write("more.ini", "[MORE]\nCHAINED = yes\n");
  const char* argv[] = {"zeph", "-ini", "my.ini", "-window"};
  SetProgramCommandLine(4, argv);
  CZL_App app;
  app.LoadDebugIni();
  EXPECT_EQ(Value("FROM"), "mine");
  char chained[8] = "";
  EXPECT_TRUE(DebugIni.GetString("MORE", "CHAINED", chained, sizeof chained));
  EXPECT_STREQ(chained, "yes");
  // Loading must leave plain folders as the default device.
  EXPECT_EQ(GetDefaultFileDevice(), kFileDeviceFolders);
}

TEST_F(DebugIniTest, VarIniWithoutTheArgument) {
  Write("data/OfficQA.qaf", "[CONFIG]\n");
  Write("Var.ini", "[CONFIG]\nFROM = var\n");
  const char* argv[] = {"zeph", "-window"};
  SetProgramCommandLine(2, argv);
  CZL_App app;
  app.LoadDebugIni();
  EXPECT_EQ(Value("FROM"), "var");
}

// The request-signing key is a setting of the game's data, checked before use.
class SigningKeyTest : public DebugIniTest {};

TEST_F(SigningKeyTest, ReadAndChecked) {
  fs::create_directories("Data");
  SetDefaultFileDevice(kFileDeviceFolders);
  // One byte more than the key length, for the terminator.
  char key[CZL_App::kRequestSigningKeyLength + 1];
  EXPECT_FALSE(CZL_App::LoadRequestSigningKey(key, sizeof key)) << "no settings file";
  EXPECT_STREQ(key, "");

  struct Case {
    const char* value;
    bool valid;
  };
  // 16 hexadecimal digits of either case are accepted and returned as written. The others fail for
  // having 15 digits, 17 digits, a 'G', and no text at all.
  for (const Case& c : {Case{"0123456789abcdEF", true}, Case{"0123456789ABCDE", false},
                        Case{"0123456789ABCDEF0", false}, Case{"0123456789ABCDEG", false}, Case{"", false}}) {
    Write("Data/BackEnd.ini", std::string("[BACKEND]\nREQUEST_SIGNING_KEY = ") + c.value + "\n");
    // Refilled for each case, so a refused value must clear the key and cannot leave the previous
    // one behind.
    std::strcpy(key, "stale");
    EXPECT_EQ(CZL_App::LoadRequestSigningKey(key, sizeof key), c.valid) << c.value;
    EXPECT_STREQ(key, c.valid ? c.value : "") << c.value;
  }
  Write("Data/BackEnd.ini", "[BACKEND]\nREQUEST_SIGNING_KEY = 0123456789ABCDEF\n");
  // The setting is valid here; the buffer alone is one byte short, with no room for the
  // terminator.
  char small[CZL_App::kRequestSigningKeyLength];
  EXPECT_FALSE(CZL_App::LoadRequestSigningKey(small, sizeof small));
}

// The application makes the back-end system object with the game id and the key, once, and it goes
// with the application.
TEST_F(SigningKeyTest, BackEndSystemHoldsTheKeyForTheApplicationsLife) {
  fs::create_directories("Data");
  SetDefaultFileDevice(kFileDeviceFolders);
  Write("Data/BackEnd.ini", "[BACKEND]\nREQUEST_SIGNING_KEY = 0123456789ABCDEF\n");
  // Precondition: an instance left by an earlier test would make the checks below look at the
  // wrong object.
  ASSERT_EQ(RakNet::CRN_System::GetInstance(), nullptr);
  {
    // The inner scope ends the application's life before the last check, which expects the system
    // object to be gone with it.
    CZL_App app;
    app.InitBackEnd();
    RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
    ASSERT_NE(system, nullptr);
    EXPECT_STREQ(system->GetGameId(), "Trelmo");
    EXPECT_STREQ(system->GetSigningKey(), "0123456789ABCDEF");
    EXPECT_STREQ(GetBackEndDevId(), "Trelmo");
    EXPECT_STREQ(GetBackEndAppId(), "TrelmoApp");
    ASSERT_NE(system->GetTCPInterface(), nullptr);
    EXPECT_NE(system->GetHTTPConnection(), nullptr);
    EXPECT_FALSE(system->GetTCPInterface()->IsStarted()) << "the session starts it, not the application";
    ASSERT_NE(app.GetOnlineServiceManager(), nullptr);
    EXPECT_EQ(app.GetOnlineServiceManager()->GetService(), nullptr) << "no RESTful service on PC";
    // A second call must keep the same object, since pointers taken from GetInstance would
    // otherwise be left behind.
    app.InitBackEnd();
    EXPECT_EQ(RakNet::CRN_System::GetInstance(), system) << "made once";
  }
  EXPECT_EQ(RakNet::CRN_System::GetInstance(), nullptr);
}

#ifdef ZEPH_GAME_DIR
TEST_F(SigningKeyTest, ShippedSetting) {
  // Leaves the temporary folder for the game's own, where the archives are; TearDown goes back to
  // the saved directory and removes the temporary one.
  fs::current_path(ZEPH_GAME_DIR);
  ASSERT_TRUE(MountGameArchives(nullptr));
  char key[CZL_App::kRequestSigningKeyLength + 1];
  EXPECT_TRUE(CZL_App::LoadRequestSigningKey(key, sizeof key));
  EXPECT_STREQ(key, "D0C62A1F74B3E8A0");
  // The shipped game names no online service: nothing it does goes online.
  char host[RakNet::CRN_System::kMaxHost + 1];
  EXPECT_FALSE(RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kStatistics, host, sizeof host));
  EXPECT_FALSE(RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kMatchMaking, host, sizeof host));
  UnmountGameArchives();
}
#endif

}  // namespace
