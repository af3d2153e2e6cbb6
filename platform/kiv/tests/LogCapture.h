#pragma once
// Captures what the log prints to standard error under a given ZEPH_LOG filter. The filter is set
// for the helper's life and the previous one put back when it goes, however the test ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kiv/core/LogContext.h"

namespace kivtest {

class LogCapture {
 public:
  explicit LogCapture(const char* filter) {
    const char* previous = std::getenv("ZEPH_LOG");
    m_hadFilter = previous != nullptr;
    if (m_hadFilter) m_previous = previous;
    ::setenv("ZEPH_LOG", filter, 1);
    KIV::LogContext::ReloadFilter();
    testing::internal::CaptureStderr();
  }
  ~LogCapture() {
    if (m_capturing) testing::internal::GetCapturedStderr();
    if (m_hadFilter) {
      ::setenv("ZEPH_LOG", m_previous.c_str(), 1);
    } else {
      ::unsetenv("ZEPH_LOG");
    }
    KIV::LogContext::ReloadFilter();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Ends the capture and gives what was printed since the helper was made.
  std::string Take() {
    m_capturing = false;
    return testing::internal::GetCapturedStderr();
  }

 private:
  std::string m_previous;
  bool m_hadFilter = false;
  bool m_capturing = true;
};

}  // namespace kivtest
