// Official QA mode and the QA log: the marker file, the log's name from the start date, the header of
// each start and the elapsed-time prefixes, with an injected clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "FileTestSupport.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "genericlib/qa/QALog.h"

namespace {

namespace fs = std::filesystem;

// 14 December 2013, 12:00 UTC.
constexpr int64_t kQaStart = 1387022400;
// The injected time. A test moves it by hand to let seconds pass; SetUp puts it back to kQaStart.
int64_t g_qaNow = kQaStart;
int64_t QaTestNow() { return g_qaNow; }

// The working folder is <root>/game; the log goes to <root>.
class QaLog : public filetest::FileLayerTest {
 public:
  void SetUp() override {
    FileLayerTest::SetUp();
    fs::create_directories("game");
    // The log's name starts with "..", so it is resolved against the working folder. From
    // <root>/game it lands in <root>, where LogText looks.
    fs::current_path("game");
    const char* tz = std::getenv("TZ");
    // An unset TZ and an empty one are different states; the flag lets TearDown unset the variable
    // instead of leaving it empty.
    m_hadTz = tz != nullptr;
    // Copied, because the pointer from getenv may no longer be valid after setenv.
    if (m_hadTz) m_tz = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    m_savedStart = ProgramStartTime;
    ProgramStartTime = kQaStart;
    g_qaNow = kQaStart;
    QAClock::SetNowFunction(QaTestNow);
    // The QA mode is decided once and then kept, so the answer of an earlier test would otherwise
    // carry over into this one.
    ResetOfficialQAModeForTests();
  }
  void TearDown() override {
    ResetOfficialQAModeForTests();
    QAClock::SetNowFunction(nullptr);
    ProgramStartTime = m_savedStart;
    if (m_hadTz) {
      ::setenv("TZ", m_tz.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    FileLayerTest::TearDown();
  }
  // 131214 is year, month and day of kQaStart. Tests that move the clock stay within that day, so
  // they share this one file.
  std::string LogText() const { return ReadHost(m_root + "/QALog_131214_PC.txt"); }
  // Starts with [0.00], so it fits a log opened at the very second of ProgramStartTime.
  static std::string Header(int64_t start) {
    return "\r\n\r\n[0.00] ------------------- " + QALog::TimeText(start) + " --------------------\r\n" +
           ModulePathText.c_str();
  }

  int64_t m_savedStart = 0;
  bool m_hadTz = false;
  std::string m_tz;
};

TEST_F(QaLog, WithoutTheMarkerNothingIsWritten) {
  EXPECT_FALSE(IsOfficialQAMode(true));
  QALog log;
  EXPECT_FALSE(log.IsOpen());
  log.Printf("Race started");
  EXPECT_FALSE(fs::exists(m_root + "/QALog_131214_PC.txt"));
  // Decided once: a marker that appears later changes nothing.
  Write("data/OfficQA.qaf", "[CONFIG]\n");
  EXPECT_FALSE(IsOfficialQAMode(true));
}

TEST_F(QaLog, TheMarkerIsLookedForOnlyByACheckingCall) {
  Write("data/OfficQA.qaf", "[CONFIG]\nDEFAULT_INPUT_IS_PAD = true\n");
  // A call without the check neither looks for the marker nor fixes the answer, since the checking
  // call below still finds it.
  EXPECT_FALSE(IsOfficialQAMode(false)) << "no look without the check";
  EXPECT_TRUE(QASettingsIni.IsEmpty());
  EXPECT_TRUE(IsOfficialQAMode(true));
  EXPECT_TRUE(IsOfficialQAMode(false));
  bool pad = false;
  EXPECT_TRUE(QASettingsIni.GetBool("CONFIG", "DEFAULT_INPUT_IS_PAD", pad));
  EXPECT_TRUE(pad);
  fs::remove("data/OfficQA.qaf");
  EXPECT_TRUE(IsOfficialQAMode(true)) << "the answer stays";
}

TEST_F(QaLog, EachStartAppendsItsHeaderAndMessagesCarryTheElapsedSeconds) {
  EXPECT_EQ(QALog::MakeFileName(kQaStart), "..\\QALog_131214_PC.txt");
  // Shows the padding: year 2000, month 1 and day 1 become "000101".
  EXPECT_EQ(QALog::MakeFileName(946684800), "..\\QALog_000101_PC.txt") << "1 January 2000";
  Write("data/OfficQA.qaf", "[CONFIG]\n");
  {
    QALog first;
    ASSERT_TRUE(first.IsOpen());
    EXPECT_EQ(LogText(), Header(kQaStart)) << "flushed at once";
    // 75 seconds after ProgramStartTime, hence the "[75.00]" expected in the text.
    g_qaNow = kQaStart + 75;
    first.Printf("%s\r\n", "Race started");
  }
  // A later start of the same day.
  ProgramStartTime = g_qaNow = kQaStart + 3600;
  {
    QALog second;
    ASSERT_TRUE(second.IsOpen());
    second.Close();
    EXPECT_FALSE(second.IsOpen());
    // Printf on a closed log is dropped; the comparison of the whole file below would show any
    // stray text.
    second.Printf("not written");
  }
  // Both headers in one file prove that the second start appended and did not overwrite.
  EXPECT_EQ(LogText(), Header(kQaStart) + "[75.00] Race started\r\n" + Header(kQaStart + 3600));
}

TEST_F(QaLog, TheProgramsLogIsMadeOnce) {
  QALog& log = QALog::GetInstance();
  EXPECT_EQ(&log, &QALog::GetInstance());
  EXPECT_STREQ(ModulePathText.c_str(), "[Unknown]");
}

}  // namespace
