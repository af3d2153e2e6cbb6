// The testers' information rows read from "data/ScreenInfo.qaf": the dates as day counts from today,
// the version, the platform with the lock-kit and the testers' own row.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "app/ScreenInfoRows.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/ini/ZL_IniFile.h"
#include "kiv/tests/TempFolderTest.h"

namespace {

// Each test gets its own temporary folder. Read writes the given settings there as an ini file,
// loads it and builds the rows for a fixed today, 4 January 2027, so the expected day counts don't
// depend on the clock.
class ScreenInfoRowsTest : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    EnterTempFolder("/tmp/zeph_screen_info_XXXXXX");
  }
  void TearDown() override { LeaveTempFolder(); }

  ScreenInfoRows Read(const std::string& settings) {
    Write("ScreenInfo.qaf", settings);
    CZL_IniFile ini;
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value.
    EXPECT_TRUE(ini.Load("ScreenInfo.qaf"));
    ScreenInfoRows rows;
    rows.Read(ini, Noon(2027, 1, 4));
    return rows;
  }
  // Local noon of that day, so that the local date is that day in any time zone.
  static int64_t Noon(int year, int month, int day) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 4 January 2027 becomes 127, 0, 4.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // -1 lets mktime work out whether daylight saving applies on that day.
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
  }
};

TEST(ScreenInfoDays, CountsDaysAcrossMonthsLeapYearsAndTheEpoch) {
  EXPECT_EQ(ScreenInfoRows::DaysFromCivil(1970, 1, 1), 0);
  // 2000 is a leap year as a multiple of 400, so 29 February lies between; 2100 is not.
  EXPECT_EQ(ScreenInfoRows::DaysFromCivil(2000, 3, 1) - ScreenInfoRows::DaysFromCivil(2000, 2, 28), 2);
  EXPECT_EQ(ScreenInfoRows::DaysFromCivil(2100, 3, 1) - ScreenInfoRows::DaysFromCivil(2100, 2, 28), 1);
  EXPECT_EQ(ScreenInfoRows::DaysFromCivil(1969, 12, 31), -1);
}

TEST_F(ScreenInfoRowsTest, TheFourRowsShowDayCountsVersionPlatformAndTheTestersRow) {
  struct Case {
    const char* name;
    const char* settings;
    const char* rows[4];
    const char* log;
  };
  // Past dates count up and coming ones down: 25/12/2026 gives +10, 14/1/2027 gives -10. A missing
  // or malformed date leaves its count out, and an empty text shows as one space. HIDE_PLATFORM
  // blanks the platform row but not the log line's "PC". The 40-character version is cut to 31.
  const Case cases[] = {
      {"both dates, a lock-kit",
       "[INFO]\nCORVANE = 25/12/2026\nSUB = 14/1/2027\nVERSION = 1.02\nLOCKIT = 7\nTXT_ROW_3 = nightly\n",
       {"ZL: +10   SUB: -10", "1.02", "PC LOCKIT 7", "nightly"},
       "PC 1.02 (7 nightly)"},
      {"nothing given", "[INFO]\n", {"    SUB: ", " ", "PC", " "}, "PC   (  )"},
      {"platform hidden, today's date",
       "[INFO]\nSUB = 4/1/2027\n[CONFIGURE]\nHIDE_PLATFORM = 1\n",
       {"    SUB:  +0", " ", " ", " "},
       "PC   (  )"},
      {"dates that are none", "[INFO]\nCORVANE = 2027-01-04\nSUB = 31/13/2026\nLOCKIT = 12\n",
       {"    SUB: ", " ", "PC LOCKIT 12", " "}, "PC   (12  )"},
      {"long texts cut", "[INFO]\nVERSION = 0123456789012345678901234567890123456789\n",
       {"    SUB: ", "0123456789012345678901234567890", "PC", " "}, "PC 0123456789012345678901234567890 (  )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenInfoRows rows = Read(c.settings);
    for (int i = 0; i < ScreenInfoRows::kRowCount; ++i) EXPECT_EQ(rows.GetRow(i), c.rows[i]) << "row " << i;
    EXPECT_EQ(rows.GetLogLine(), c.log);
  }
}

}  // namespace
