/*
 * Turns the build values of an ini file into four display rows and one log line. Read fetches each
 * text with its own fallback, then converts the two dates and today's local date to day numbers
 * through DaysFromCivil and subtracts them. Counting whole calendar days this way keeps the hour
 * of the day out of the result. A date that cannot be used leaves a blank in its row and does not
 * stop the others.
 */
#include "app/ScreenInfoRows.h"

#include <cstdio>
#include <ctime>

#include "flow/worlds/OnScreenInfoView.h"
#include "genericlib/ini/ZL_IniFile.h"
#include "kiv/core/LogContext.h"

namespace {

const KIV::LogContext& ScreenInfoLog() {
  static const KIV::LogContext log("/APP/SCREEN_INFO");
  return log;
}

// The size is cut to the 128-byte buffer, so a larger request from a caller cannot write past it.
std::string ReadText(CZL_IniFile& info, const char* section, const char* key, int size, const char* fallback) {
  char buffer[128];
  if (size > static_cast<int>(sizeof(buffer))) size = static_cast<int>(sizeof(buffer));
  if (!info.GetString(section, key, buffer, size)) return fallback;
  return buffer;
}

// The days from `date` ("d/m/y") to today; false when the text is empty or no date.
bool DaysSince(const std::string& date, const char* key, int64_t today, int& days) {
  if (date.empty()) return false;
  int day = 0, month = 0, year = 0;
  char extra = 0;
  // The trailing %c catches text after the year: "3/4/2024x" converts four items instead of three
  // and is refused.
  if (std::sscanf(date.c_str(), "%d/%d/%d%c", &day, &month, &year, &extra) != 3 || month < 1 || month > 12 ||
      day < 1 || day > 31 || year < 1 || year > 9999) {
    ScreenInfoLog().Error("%s: [INFO] %s: \"%s\" is no day/month/year date; the row shows none",
                          OnScreenInfoView::kMarkerFile, key, date.c_str());
    return false;
  }
  days = static_cast<int>(today - ScreenInfoRows::DaysFromCivil(year, month, day));
  return true;
}

std::string Format(const char* format, const char* a, const char* b = "") {
  char buffer[320];
  std::snprintf(buffer, sizeof(buffer), format, a, b);
  return buffer;
}

// The sign is shown for positive counts too, padded to four characters: 5 gives "  +5" and -12
// gives " -12".
std::string DayCount(const char* format, bool given, int days) {
  if (!given) return " ";
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), format, days);
  return buffer;
}

}  // namespace

int64_t ScreenInfoRows::DaysFromCivil(int year, int month, int day) {
  // The year is taken to start in March, which puts the leap day at its end; January and February
  // therefore belong to the year before.
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (month + 9) % 12;
  // For April mp is 1, and (153 + 2) / 5 gives the 31 days of March before it.
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1 March 2000 has era 5 and doe 0, so 5 * 146097 - 719468 gives day 11017.
  return era * 146097 + doe - 719468;
}

void ScreenInfoRows::Read(CZL_IniFile& info, int64_t now) {
  const std::string release = ReadText(info, "INFO", "CORVANE", 32, "");
  const std::string submission = ReadText(info, "INFO", "SUB", 32, "");
  const std::string version = ReadText(info, "INFO", "VERSION", 32, " ");
  const std::string lockit = ReadText(info, "INFO", "LOCKIT", 32, "");
  const std::string third = ReadText(info, "INFO", "TXT_ROW_3", 128, " ");
  bool hidePlatform = false;
  if (!info.GetBool("CONFIGURE", "HIDE_PLATFORM", hidePlatform)) hidePlatform = false;

  const std::time_t seconds = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int64_t today = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  int releaseDays = 0, submissionDays = 0;
  const bool hasRelease = DaysSince(release, "CORVANE", today, releaseDays);
  const bool hasSubmission = DaysSince(submission, "SUB", today, submissionDays);

  m_logLine = "PC " + version + " (" + lockit + " " + third + ")";
  m_rows[0] = Format("%s   SUB:%s", DayCount("ZL:%+4d", hasRelease, releaseDays).c_str(),
                     DayCount("%+4d", hasSubmission, submissionDays).c_str());
  m_rows[1] = version;
  const char* platform = hidePlatform ? " " : "PC";
  m_rows[2] = lockit.empty() ? std::string(platform) : Format("%s LOCKIT %s", platform, lockit.c_str());
  m_rows[3] = third;
}
