#pragma once
// Named log scopes.
//
// Every source unit owns LogContext objects named by a path ("/LIBS/EVENT_REGISTRY",
// "/GAME/ONLINE/MENU"). Nothing is printed unless the environment variable ZEPH_LOG lists path
// prefixes, separated by commas: ZEPH_LOG=/LIBS,/GAME/ONLINE prints every context whose path starts
// with "/LIBS" or "/GAME/ONLINE" (case-insensitive, whole path segments), ZEPH_LOG=/ or ZEPH_LOG=all
// prints everything. Messages go to standard error as "[path] level: text".
//
// ZEPH_LOG is read once, the first time any context asks.
#include <cstdarg>

#include "kiv/core/Types.h"

namespace KIV {

class KIV_API LogContext {
 public:
  enum Level { kDebug = 0, kInfo = 1, kWarning = 2, kError = 3 };

  explicit LogContext(const char* path);
  LogContext(const LogContext&) = delete;
  LogContext& operator=(const LogContext&) = delete;

  const char* GetPath() const { return m_path; }
  bool IsEnabled() const;

  void Log(Level level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void LogV(Level level, const char* format, va_list args) const;
  void Debug(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void Info(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void Warning(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void Error(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  // Re-reads ZEPH_LOG (tests that change the environment call it).
  static void ReloadFilter();
  // True when a context of this path would print.
  static bool IsPathEnabled(const char* path);

 private:
  const char* m_path;  // static text, kept by pointer
};

}  // namespace KIV
