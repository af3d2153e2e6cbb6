#pragma once
// The QA log: a plain-text log that a QA installation (official QA mode) writes in the folder above
// the working folder, one file per day of starts ("..\QALog_YYMMDD_PC.txt", the local date of the
// program's start), appended to by every start. Outside QA mode it writes nothing.
//
// Every message starts with the seconds since the program's start ("[75.00] ") and is flushed at
// once, so that the file is complete when the program stops abruptly.
#include <cstdint>
#include <cstdio>
#include <string>

#include "kiv/core/TString.h"

// The calendar clock the log reads (seconds since 1970); tests put their own in.
namespace QAClock {
using NowFunction = int64_t (*)();
// Null puts the system's clock back.
void SetNowFunction(NowFunction now);
int64_t Now();
}  // namespace QAClock

// The calendar time of the program's start, taken before the program's entry.
extern int64_t ProgramStartTime;
// The program file's full path: "[Unknown]" until the program's entry stores it.
extern KIV::TString<char> ModulePathText;

class QALog {
 public:
  // The program's log, made on first use; its file is closed at exit.
  static QALog& GetInstance();

  // Opens the day's file when official QA mode holds, and writes the start's header: two empty lines,
  // then the start time and the program's path.
  QALog();
  ~QALog();
  QALog(const QALog&) = delete;
  QALog& operator=(const QALog&) = delete;

  // Nothing without a file.
  __attribute__((format(printf, 2, 3))) void Printf(const char* format, ...);
  void Close();
  bool IsOpen() const { return m_file != nullptr; }

  // "..\QALog_YYMMDD_PC.txt" for the local date of `startTime`.
  static std::string MakeFileName(int64_t startTime);
  // The calendar text of a time (the C library's, without its line end).
  static std::string TimeText(int64_t time);

 private:
  std::FILE* m_file = nullptr;
};
