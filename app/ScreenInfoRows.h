#pragma once
// ScreenInfoRows: the four rows of the testers' on-screen information and the QA log's line about the
// build, read from the "INFO" and "CONFIGURE" sections of "data/ScreenInfo.qaf". The two dates
// ("CORVANE", "SUB", day/month/year) show as day counts from today: positive once the date is past,
// negative while it is still to come.
#include <cstdint>
#include <string>

class CZL_IniFile;

class ScreenInfoRows {
 public:
  static constexpr int kRowCount = 4;

  // `now`: calendar seconds (the local date of it is today). A date that does not read as
  // day/month/year is reported (naming the file and key) and shown as no date.
  void Read(CZL_IniFile& info, int64_t now);

  const std::string& GetRow(int index) const { return m_rows[index]; }
  const std::string& GetLogLine() const { return m_logLine; }

  // Days from 1970-01-01 to that date of the proleptic Gregorian calendar.
  static int64_t DaysFromCivil(int year, int month, int day);

 private:
  std::string m_rows[kRowCount];
  std::string m_logLine;
};
