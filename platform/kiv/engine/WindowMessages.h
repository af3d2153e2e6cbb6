#pragma once
// Window messages of the engine's window, with the numbers of the original platform so that the
// game's window hook reads them unchanged.
#include <cstdint>

#include "kiv/core/Types.h"

namespace KIV {

using WindowParam = std::uintptr_t;   // first message argument
using WindowLParam = std::intptr_t;   // second message argument
using WindowResult = std::intptr_t;

inline constexpr uint32 WM_ACTIVATE = 0x0006;
inline constexpr uint32 WM_CLOSE = 0x0010;
inline constexpr uint32 WM_SETCURSOR = 0x0020;
inline constexpr uint32 WM_KEYDOWN = 0x0100;
inline constexpr uint32 WM_KEYUP = 0x0101;
inline constexpr uint32 WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32 WM_SYSKEYUP = 0x0105;
inline constexpr uint32 WM_SYSCOMMAND = 0x0112;
inline constexpr uint32 WM_MOUSEMOVE = 0x0200;
inline constexpr uint32 WM_ENTERMENULOOP = 0x0211;
inline constexpr uint32 WM_EXITMENULOOP = 0x0212;
inline constexpr uint32 WM_ENTERSIZEMOVE = 0x0231;
inline constexpr uint32 WM_EXITSIZEMOVE = 0x0232;

// WM_CLOSE's first argument when the system asks the program to end (a termination signal) rather
// than the player closing the window.
inline constexpr WindowParam kCloseBySystem = 1;

// Low word of WM_ACTIVATE's first argument.
inline constexpr uint32 WA_INACTIVE = 0;
inline constexpr uint32 WA_ACTIVE = 1;
inline constexpr uint32 WA_CLICKACTIVE = 2;

// WM_SYSCOMMAND commands (compared after masking the low four bits).
inline constexpr uint32 SC_KEYMENU = 0xF100;
inline constexpr uint32 SC_SCREENSAVE = 0xF140;
inline constexpr uint32 SC_MONITORPOWER = 0xF170;

// Hit-test code of WM_SETCURSOR for the client area.
inline constexpr uint32 kHitTestClient = 1;

inline constexpr uint32 VK_RETURN = 0x0D;
inline constexpr uint32 VK_ESCAPE = 0x1B;

constexpr uint32 LoWord(WindowParam value) { return static_cast<uint32>(value & 0xFFFFu); }
constexpr uint32 HiWord(WindowParam value) { return static_cast<uint32>((value >> 16) & 0xFFFFu); }
constexpr WindowParam MakeWindowParam(uint32 low, uint32 high) {
  return static_cast<WindowParam>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
// Client coordinates packed as WM_MOUSEMOVE carries them (signed 16-bit each).
constexpr WindowLParam MakePointLParam(int x, int y) {
  return static_cast<WindowLParam>((static_cast<uint32>(x) & 0xFFFFu) |
                                   ((static_cast<uint32>(y) & 0xFFFFu) << 16));
}

}  // namespace KIV
