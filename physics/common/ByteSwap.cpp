/*
 * Reverses the bytes of each value in place, one byte at a time; a second pass restores the input,
 * and a count of zero touches nothing. Bytes 11 22 33 44 become 44 33 22 11.
 */
#include "physics/common/ByteSwap.h"

void SwapBytes16Array(void* values, size_t count) {
  // Byte-wise: the values need not be aligned inside the caller's buffer.
  auto* bytes = static_cast<KIV::uint8*>(values);
  for (size_t i = 0; i < count; ++i, bytes += 2) {
    const KIV::uint8 b0 = bytes[0];
    bytes[0] = bytes[1];
    bytes[1] = b0;
  }
}

void SwapBytes32Array(void* values, size_t count) {
  auto* bytes = static_cast<KIV::uint8*>(values);
  for (size_t i = 0; i < count; ++i, bytes += 4) {
    const KIV::uint8 b0 = bytes[0];
    const KIV::uint8 b1 = bytes[1];
    bytes[0] = bytes[3];
    bytes[1] = bytes[2];
    bytes[2] = b1;
    bytes[3] = b0;
  }
}
