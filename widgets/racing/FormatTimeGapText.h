#pragma once
// The shown form of a signed time gap (to the rider ahead, to a record): a sign, minutes when there
// are any (or always, when asked), seconds and a fraction, through the texts "TIME_GAP_FORMAT_1"
// (with minutes) and "TIME_GAP_FORMAT_2" (without), which place the parameters "sign", "mm", "ss"
// and "ms".
#include "kiv/core/Types.h"

namespace TextLib {
class TextEntry;
}

// Fills entry with the gap of seconds: "ms" holds the first `decimals` of the three thousandths
// digits, right-aligned in a field of that width (none for 0). The key is set only when it changes,
// so a second call with the same layout replaces the parameters only.
void FormatTimeGapText(TextLib::TextEntry& entry, float seconds, KIV::uint32 decimals, bool alwaysShowMinutes);
