#pragma once
// The kit's log: level bits, a 4096-byte formatting buffer, callbacks that receive the text.
#include <cstdint>
#include <mutex>

#include "animation/mcore/Array.h"

namespace MCore {

enum LogLevel : uint32_t {
  LOGLEVEL_FATAL = 1,
  LOGLEVEL_ERROR = 2,
  LOGLEVEL_WARNING = 4,
  LOGLEVEL_INFO = 8,
  LOGLEVEL_DETAILEDINFO = 16,
  LOGLEVEL_DEBUG = 32,
  LOGLEVEL_ALL = 63,
};

class LogCallback {
 public:
  virtual ~LogCallback() = default;
  virtual void Log(const char* text, LogLevel level) = 0;
};

class LogManager {
 public:
  MCORE_MEMORYOBJECTCATEGORY(10)

  // Starts with fatal, error and warning enabled and the default callback, which writes to the "/ANIMKIT" log.
  LogManager();
  ~LogManager();

  // With 'owned' the manager deletes the callback when it is removed or at shutdown.
  void AddCallback(LogCallback* callback, bool owned);
  bool RemoveCallback(LogCallback* callback);
  void RemoveAllCallbacks();
  uint32_t GetNumCallbacks() const { return m_callbacks.GetLength(); }

  void SetLevelMask(uint32_t mask) { m_levelMask = mask; }
  uint32_t GetLevelMask() const { return m_levelMask; }
  bool IsEnabled(LogLevel level) const { return (m_levelMask & level) != 0; }

  void LogMessage(const char* text, LogLevel level);

 private:
  struct Entry {
    LogCallback* callback = nullptr;
    bool owned = false;
    bool operator==(const Entry& o) const { return callback == o.callback; }
  };
  Array<Entry> m_callbacks;
  uint32_t m_levelMask = LOGLEVEL_FATAL | LOGLEVEL_ERROR | LOGLEVEL_WARNING;
  std::recursive_mutex m_callbackMutex;
  std::recursive_mutex m_levelLocks[6];
};

// The kit-wide log manager; null while the base library is down.
LogManager* GetLogManager();

void LogFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogDetailedInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace MCore
