#pragma once
// Captures what the given log contexts print to standard error while it lives (or until Stop).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kiv/core/LogContext.h"

namespace NetTests {

class LogCapture {
 public:
  explicit LogCapture(const char* contexts) {
    setenv("ZEPH_LOG", contexts, 1);
    KIV::LogContext::ReloadFilter();
    testing::internal::CaptureStderr();
  }
  ~LogCapture() { Stop(); }
  std::string Stop() {
    if (m_running) {
      m_text = testing::internal::GetCapturedStderr();
      unsetenv("ZEPH_LOG");
      KIV::LogContext::ReloadFilter();
      m_running = false;
    }
    return m_text;
  }

 private:
  bool m_running = true;
  std::string m_text;
};

}  // namespace NetTests
