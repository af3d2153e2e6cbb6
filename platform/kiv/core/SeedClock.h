#pragma once
// The time that seeds the game's random sequences (sound variations, cloth, menu pictures, data-view
// colours), in microseconds: the performance counter, or the installed source. A reproducible run
// installs the engine's fixed clock, so that it draws the same sequences every time.
#include "kiv/core/Types.h"

namespace KIV {

using SeedClockSource = int64 (*)();
// Null goes back to the performance counter.
KIV_API void SetSeedClockSource(SeedClockSource source);
KIV_API int64 SeedTimeMicroseconds();

}  // namespace KIV
