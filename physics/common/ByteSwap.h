#pragma once
// In-place byte-order swaps of arrays of 16-bit and 32-bit values, for data written on a machine of
// the other byte order (the save stream uses them for elements of 2 and 4 bytes).
#include <cstddef>

#include "kiv/core/Types.h"

// Exchanges bytes 0 and 1 of each of the count values.
void SwapBytes16Array(void* values, size_t count);
// Reverses bytes 0 to 3 of each of the count values.
void SwapBytes32Array(void* values, size_t count);
