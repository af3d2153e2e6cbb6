#pragma once
// The launcher's message boxes. There is no window system here: a message is written to standard
// error as "[caption] text" and answered with OK, the default and only button the launcher's boxes
// carry.
#include <functional>
#include <string>
#include <string_view>

#include "kiv/core/LogContext.h"

namespace Vestibule {

enum LauncherMessageFlags : unsigned {
  kMessageOk = 0x00,
  kMessageIconError = 0x10,
  kMessageIconWarning = 0x30,
  kMessageIconInformation = 0x40,
};

inline constexpr int kMessageAnswerOk = 1;

// The caption of boxes that name the library.
inline constexpr const char16_t* kLauncherCaption = u"Vestibule";

int LauncherMessageBox(std::u16string_view text, std::u16string_view caption, unsigned flags);

// Every box shown goes to this sink too (tests watch it); an empty function removes it.
using LauncherMessageSink =
    std::function<void(const std::u16string& text, const std::u16string& caption, unsigned flags)>;
void SetLauncherMessageSink(LauncherMessageSink sink);

// The launcher's log context.
const KIV::LogContext& LauncherLog();

}  // namespace Vestibule
