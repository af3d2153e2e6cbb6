/*
 * Filters, formats and writes log messages. The level functions and Log gather their arguments and
 * pass them to LogV, which asks IsPathEnabled whether the context's path is selected, formats into
 * a stack buffer, and sends one line to standard error or to a string set for the calling thread.
 * The filter rules are process-wide: the first query loads them under a lock, and later queries
 * read the published set without locking.
 */
#include "kiv/core/LogContext.h"
#include "kiv/core/LogHold.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace KIV {

namespace {

// One reading of the filter; never changed once published.
struct FilterRules {
  bool all = false;
  std::vector<std::string> prefixes;  // lower case, without a trailing '/'
};

struct LogFilter {
  std::mutex lock;
  // The rules in force, null until first read: published under the lock, read without it. Rules
  // replaced by a reload are kept, since a reader may still be looking at them.
  std::atomic<const FilterRules*> current{nullptr};
  // Holds the rules by pointer, so growth of the vector never moves a set that a reader is using.
  std::vector<std::unique_ptr<FilterRules>> readings;
};

LogFilter& Filter() {
  // Never deleted, so destructors of static objects can still log during exit.
  static LogFilter* filter = new LogFilter();  // lives for the whole process
  return *filter;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void ReadRules(FilterRules& rules) {
  const char* env = std::getenv("ZEPH_LOG");
  if (env == nullptr) return;
  std::string item;
  // The terminating zero is handled like a comma, so the last item is stored before the loop ends.
  // "/LIBS/, /Game" gives "/libs" and "/game".
  for (const char* c = env;; ++c) {
    if (*c == ',' || *c == '\0') {
      while (!item.empty() && (item.back() == ' ' || item.back() == '/')) item.pop_back();
      size_t start = item.find_first_not_of(' ');
      item = start == std::string::npos ? std::string() : item.substr(start);
      // Trimming turns a lone "/" into an empty item, so the character before the separator tells
      // it from an empty item such as the one in "a,,b", which is ignored.
      if (item == "all" || item == "*" || (item.empty() && c != env && *(c - 1) == '/')) {
        rules.all = true;
      } else if (!item.empty()) {
        rules.prefixes.push_back(item);
      }
      item.clear();
      if (*c == '\0') break;
    } else {
      item.push_back(LowerAscii(*c));
    }
  }
}

// The caller holds the lock. The rules are filled in before the release store, so a reader that
// acquires the pointer sees them complete.
void LoadFilterLocked(LogFilter& f) {
  FilterRules& rules = *f.readings.emplace_back(std::make_unique<FilterRules>());
  ReadRules(rules);
  f.current.store(&rules, std::memory_order_release);
}

bool MatchesPrefix(const std::string& prefix, const char* path) {
  size_t i = 0;
  for (; i < prefix.size(); ++i) {
    // Only the path is lowered, as the prefix already is. Testing for the path's end first keeps
    // the index inside it.
    if (path[i] == '\0' || LowerAscii(path[i]) != prefix[i]) return false;
  }
  // Whole segments only: "/LIBS" selects "/LIBS/X" but not "/LIBSX".
  return path[i] == '\0' || path[i] == '/';
}

const char* LevelName(LogContext::Level level) {
  switch (level) {
    case LogContext::kDebug: return "debug";
    case LogContext::kInfo: return "info";
    case LogContext::kWarning: return "warning";
    case LogContext::kError: return "error";
  }
  return "log";
}

// Null sends lines to standard error. The string belongs to whoever set it.
constinit thread_local std::string* t_heldLines = nullptr;

}  // namespace

LogContext::LogContext(const char* path) : m_path(path != nullptr ? path : "") {}

bool LogContext::IsPathEnabled(const char* path) {
  LogFilter& f = Filter();
  const FilterRules* rules = f.current.load(std::memory_order_acquire);
  if (rules == nullptr) {
    std::lock_guard<std::mutex> guard(f.lock);
    // Another thread may have loaded the rules while this one waited for the lock.
    if (f.current.load(std::memory_order_relaxed) == nullptr) LoadFilterLocked(f);
    rules = f.current.load(std::memory_order_relaxed);
  }
  if (rules->all) return true;
  if (path == nullptr) return false;
  for (const std::string& p : rules->prefixes) {
    if (MatchesPrefix(p, path)) return true;
  }
  return false;
}

void LogContext::ReloadFilter() {
  LogFilter& f = Filter();
  std::lock_guard<std::mutex> guard(f.lock);
  LoadFilterLocked(f);
}

bool LogContext::IsEnabled() const { return IsPathEnabled(m_path); }

void LogContext::LogV(Level level, const char* format, va_list args) const {
  if (!IsEnabled() || format == nullptr) return;
  char buffer[2048];
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  // Messages that end in their own line break get no second one (no blank line).
  size_t length = written < 0 ? 0 : static_cast<size_t>(written);
  // vsnprintf answers the untruncated length: a 3000-character message gives 3000, cut here to
  // 2047, the text the buffer really holds.
  if (length >= sizeof buffer) length = sizeof buffer - 1;
  while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) buffer[--length] = '\0';
  if (t_heldLines != nullptr) {
    t_heldLines->append("[").append(m_path).append("] ").append(LevelName(level)).append(": ").append(buffer).append("\n");
    return;
  }
  std::fprintf(stderr, "[%s] %s: %s\n", m_path, LevelName(level), buffer);
}

// The string must outlive its use here; passing null restores standard error.
void HoldLogLinesOfThisThread(std::string* into) { t_heldLines = into; }

void LogContext::Log(Level level, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  LogV(level, format, args);
  va_end(args);
}

#define KIV_LOG_LEVEL_FUNCTION(name, level)            \
  void LogContext::name(const char* format, ...) const { \
    va_list args;                                        \
    va_start(args, format);                              \
    LogV(level, format, args);                           \
    va_end(args);                                        \
  }
KIV_LOG_LEVEL_FUNCTION(Debug, kDebug)
KIV_LOG_LEVEL_FUNCTION(Info, kInfo)
KIV_LOG_LEVEL_FUNCTION(Warning, kWarning)
KIV_LOG_LEVEL_FUNCTION(Error, kError)
#undef KIV_LOG_LEVEL_FUNCTION

}  // namespace KIV
