/*
 * Carries a kit message from LogError and its siblings through LogV, which filters and formats it,
 * to LogManager::LogMessage, which passes the text to the registered callbacks. The manager
 * belongs to the core object, so messages sent before Initialize or after Shutdown are dropped.
 */
#include "animation/mcore/Log.h"

#include <cstdarg>
#include <cstdio>

#include "kiv/core/LogContext.h"

namespace MCore {
namespace {

const KIV::LogContext g_animKitLog("/ANIMKIT");

// Default target of the kit's messages: the engine log context "/ANIMKIT".
class LogContextCallback : public LogCallback {
 public:
  MCORE_MEMORYOBJECTCATEGORY(10)
  void Log(const char* text, LogLevel level) override {
    KIV::LogContext::Level l = KIV::LogContext::kInfo;
    // Fatal (1) and error (2) share the engine's error level; info and detailed info match no
    // branch and keep kInfo.
    if (level <= LOGLEVEL_ERROR) {
      l = KIV::LogContext::kError;
    } else if (level == LOGLEVEL_WARNING) {
      l = KIV::LogContext::kWarning;
    } else if (level == LOGLEVEL_DEBUG) {
      l = KIV::LogContext::kDebug;
    }
    // The text is already formatted, so it goes in as an argument: a '%' in it must not be read as
    // a format again.
    g_animKitLog.Log(l, "%s", text);
  }
};

void LogV(LogLevel level, const char* format, va_list args) {
  LogManager* manager = GetLogManager();
  // Tested before formatting, so a disabled level costs no vsnprintf. LogMessage itself does not
  // look at the mask.
  if (!manager || !manager->IsEnabled(level)) {
    return;
  }
  char buffer[4096];
  // Longer messages are cut to 4095 characters and the terminating zero.
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  manager->LogMessage(buffer, level);
}

}  // namespace

LogManager::LogManager() : m_callbacks(10) { AddCallback(new LogContextCallback(), true); }

LogManager::~LogManager() { RemoveAllCallbacks(); }

void LogManager::AddCallback(LogCallback* callback, bool owned) {
  if (callback) {
    std::lock_guard<std::recursive_mutex> guard(m_callbackMutex);
    m_callbacks.Add(Entry{callback, owned});
  }
}

bool LogManager::RemoveCallback(LogCallback* callback) {
  bool removed = false;
  Entry entry{};
  {
    std::lock_guard<std::recursive_mutex> guard(m_callbackMutex);
    // Entries compare by callback pointer alone, so the false given here also finds an owned one.
    const int32_t i = m_callbacks.Find(Entry{callback, false});
    if (i >= 0) {
      entry = m_callbacks[static_cast<uint32_t>(i)];
      m_callbacks.Remove(static_cast<uint32_t>(i));
      removed = true;
    }
  }
  // Deleted after the lock is released, so the callback's destructor does not run under
  // m_callbackMutex.
  if (removed && entry.owned) {
    delete entry.callback;
  }
  return removed;
}

void LogManager::RemoveAllCallbacks() {
  while (!m_callbacks.IsEmpty()) {
    RemoveCallback(m_callbacks.GetLast().callback);
  }
  m_callbacks.Free();
}

void LogManager::LogMessage(const char* text, LogLevel level) {
  // One lock per level: messages of a level reach the callbacks one at a time.
  uint32_t slot = 0;
  // Turns the level bit into its position: warning (4) stops at slot 2, debug (32) at slot 5, the
  // last of the six locks.
  while (slot < 5 && (1u << slot) < static_cast<uint32_t>(level)) {
    ++slot;
  }
  std::lock_guard<std::recursive_mutex> guard(m_levelLocks[slot]);
  for (const Entry& e : m_callbacks) {
    e.callback->Log(text, level);
  }
}

#define MCORE_DEFINE_LOG(FUNCTION, LEVEL)   \
  void FUNCTION(const char* format, ...) {  \
    va_list args;                           \
    va_start(args, format);                 \
    LogV(LEVEL, format, args);              \
    va_end(args);                           \
  }
MCORE_DEFINE_LOG(LogFatal, LOGLEVEL_FATAL)
MCORE_DEFINE_LOG(LogError, LOGLEVEL_ERROR)
MCORE_DEFINE_LOG(LogWarning, LOGLEVEL_WARNING)
MCORE_DEFINE_LOG(LogInfo, LOGLEVEL_INFO)
MCORE_DEFINE_LOG(LogDetailedInfo, LOGLEVEL_DETAILEDINFO)
MCORE_DEFINE_LOG(LogDebug, LOGLEVEL_DEBUG)
#undef MCORE_DEFINE_LOG

}  // namespace MCore
