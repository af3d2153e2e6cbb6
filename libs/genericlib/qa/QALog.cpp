/*
 * Appends time-stamped messages to a file that is opened once, in the constructor, and stays null
 * outside QA mode or when opening fails. The start time is taken during static initialisation; it
 * names the file and is the zero point of each message's prefix. GetInstance builds the log on
 * first use, so the module path should be stored before that to appear in the header.
 */
#include "genericlib/qa/QALog.h"

#include <cstdarg>
#include <ctime>

#include "genericlib/qa/OfficialQAMode.h"
#include "os/FileSystemOs.h"

namespace {

int64_t QAClockSystemNow() { return static_cast<int64_t>(std::time(nullptr)); }

// Null is a constant initialiser, so the start time below can already be read through the clock.
QAClock::NowFunction g_qaClockNow = nullptr;

}  // namespace

void QAClock::SetNowFunction(NowFunction now) { g_qaClockNow = now; }

int64_t QAClock::Now() { return g_qaClockNow != nullptr ? g_qaClockNow() : QAClockSystemNow(); }

int64_t ProgramStartTime = QAClock::Now();
KIV::TString<char> ModulePathText("[Unknown]");

QALog& QALog::GetInstance() {
  static QALog log;
  return log;
}

std::string QALog::TimeText(int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  char text[64] = {};
  if (::ctime_r(&t, text) == nullptr) return std::string();
  std::string out(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string QALog::MakeFileName(int64_t startTime) {
  const std::time_t t = static_cast<std::time_t>(startTime);
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return std::string();
  char name[96];
  // tm_year counts from 1900 and tm_mon from 0: 5 March 2024 holds 124 and 2, which gives
  // "240305".
  std::snprintf(name, sizeof name, "%s_%02d%02d%02d_%s.txt", "..\\QALog", local.tm_year - 100, local.tm_mon + 1,
                local.tm_mday, "PC");
  return name;
}

QALog::QALog() {
  const std::string startText = TimeText(ProgramStartTime);
  if (IsOfficialQAMode(true)) {
    const std::string name = MakeFileName(ProgramStartTime);
    // Bytes are written as given: the messages carry their own CR LF.
    if (!name.empty()) m_file = std::fopen(os::ToHostSeparators(name).c_str(), "ab");
    if (m_file != nullptr) std::fputs("\r\n\r\n", m_file);
  }
  Printf("------------------- %s --------------------\r\n%s", startText.c_str(), ModulePathText.c_str());
}

QALog::~QALog() { Close(); }

void QALog::Close() {
  if (m_file != nullptr) std::fclose(m_file);
  // With the pointer cleared, a second Close does nothing and a later Printf returns early.
  m_file = nullptr;
}

void QALog::Printf(const char* format, ...) {
  if (m_file == nullptr || format == nullptr) return;
  std::fprintf(m_file, "[%.2f] ", std::difftime(static_cast<std::time_t>(QAClock::Now()),
                                                static_cast<std::time_t>(ProgramStartTime)));
  va_list args;
  va_start(args, format);
  std::vfprintf(m_file, format, args);
  va_end(args);
  std::fflush(m_file);
}
