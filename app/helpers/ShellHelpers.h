#pragma once
// Small helpers of the application shell that the UI library, race code and the network code call.
#include "kiv/core/Types.h"

// The absolute value of a float (a negative zero gives zero).
float AbsFloat(float x);
// Decrements the counter atomically and returns the new value.
int AtomicDecrement(KIV::int32* counter);
// Copies one 32-bit value; returns destination.
KIV::int32* CopyInt(KIV::int32* destination, const KIV::int32* source);
// Stores the float (its bits) and the three values into out[0] to out[3], in argument order.
void SetFourWords(KIV::uint32* out, float x, KIV::uint32 a, KIV::uint32 b, KIV::uint32 c);

// A vector whose storage comes from the network memory pool: first element, end of the elements and
// end of the storage.
struct LockedBufferVector {
  void* begin = nullptr;
  void* end = nullptr;
  void* capacity = nullptr;
};

// Gives the vector's storage back to the network pool (under the pool's lock) when it has any, and
// leaves the vector empty.
void LockedBufferFree(LockedBufferVector& vector);
