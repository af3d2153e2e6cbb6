/*
 * Prints title and text to standard error and returns a fixed answer chosen by the buttons.
 */
#include "os/MessageBoxOs.h"

#include <cstdio>

namespace os {

int ShowMessageBox(const char* title, const char* text, unsigned buttons) {
  std::fprintf(stderr, "[%s] %s\n", title != nullptr ? title : "", text != nullptr ? text : "");
  return buttons == kMessageBoxYesNo ? kAnswerYes : kAnswerOk;
}

}  // namespace os
