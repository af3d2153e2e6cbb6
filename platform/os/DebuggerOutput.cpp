/*
 * Writes text to standard error and flushes it at once.
 */
#include "os/DebuggerOutput.h"

#include <cstdio>

namespace os {

void WriteDebuggerOutput(const char* text) {
  if (text == nullptr) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

}  // namespace os
