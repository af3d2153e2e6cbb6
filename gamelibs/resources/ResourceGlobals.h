#pragma once
// Process-wide values of the game libraries that the application shell sets at start-up and when
// the game window gains or loses the focus. Any thread may read them.
#include "kiv/core/Types.h"

// Records a global state code. Code 0 also stores the value and counts one more pause (the game
// window lost the focus: the value is the background delay in milliseconds); the shell passes 1 and
// 50 when the window is activated again. The code starts at 1, the value at 50, the count at 0.
void SetGlobalStateCode(KIV::uint32 code, KIV::uint32 value);
KIV::uint32 GetGlobalStateCode();
KIV::uint32 GetGlobalStateValue();
KIV::uint32 GetGlobalStatePauseCount();

// The engine ids of the main thread and of the thread that ran the static initialisation (the same
// thread in the game); 0 until the shell sets them.
void SetMainThreadId(KIV::uint32 threadId);
void SetInitThreadId(KIV::uint32 threadId);
KIV::uint32 GetMainThreadId();
KIV::uint32 GetInitThreadId();

namespace ResourceManagement {
// The composed-texture size limit handed to the resource loads: 0 (no limit) unless the shell sets
// 512 for the low texture setting.
void SetComposedTextureSize(KIV::uint32 size);
KIV::uint32 GetComposedTextureSize();
}  // namespace ResourceManagement
