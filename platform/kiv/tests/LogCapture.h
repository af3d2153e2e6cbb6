#pragma once
// Helpers that set the ZEPH_LOG filter for their life and put the previous one back when they go,
// however the test ends; LogCapture also captures what the log prints to standard error meanwhile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kiv/core/LogContext.h"

namespace kivtest {

class LogFilter {
 public:
  explicit LogFilter(const char* filter) {
    const char* previous = std::getenv("ZEPH_LOG");
    m_hadFilter = previous != nullptr;
    if (m_hadFilter) m_previous = previous;
    ::setenv("ZEPH_LOG", filter, 1);
    KIV::LogContext::ReloadFilter();
  }
  ~LogFilter() {
    if (m_hadFilter) {
      ::setenv("ZEPH_LOG", m_previous.c_str(), 1);
    } else {
      ::unsetenv("ZEPH_LOG");
    }
    KIV::LogContext::ReloadFilter();
  }
  LogFilter(const LogFilter&) = delete;
  LogFilter& operator=(const LogFilter&) = delete;

 private:
  std::string m_previous;
  bool m_hadFilter = false;
};

class LogCapture {
 public:
  explicit LogCapture(const char* filter) : m_filter(filter) { testing::internal::CaptureStderr(); }
  ~LogCapture() {
    if (m_capturing) testing::internal::GetCapturedStderr();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Ends the capture and gives what was printed since the helper was made.
  std::string Take() {
    m_capturing = false;
    return testing::internal::GetCapturedStderr();
  }

 private:
  const LogFilter m_filter;  // made before the capture starts, put back after it ends
  bool m_capturing = true;
};

}  // namespace kivtest
