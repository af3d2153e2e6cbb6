#pragma once
// Holding a thread's log lines: while a buffer is set, the lines this thread's log contexts would
// print are appended to it instead (nullptr prints again). A worker's lines are so printed by the
// thread that orders them among its own.
#include <string>

#include "kiv/core/Types.h"

namespace KIV {
KIV_API void HoldLogLinesOfThisThread(std::string* into);
}  // namespace KIV
