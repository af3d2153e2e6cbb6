#include "app/helpers/ShellHelpers.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "net/NetMemoryPool.h"

float AbsFloat(float x) { return std::fabs(x); }

int AtomicDecrement(KIV::int32* counter) {
  return std::atomic_ref<KIV::int32>(*counter).fetch_sub(1, std::memory_order_seq_cst) - 1;
}

KIV::int32* CopyInt(KIV::int32* destination, const KIV::int32* source) {
  *destination = *source;
  return destination;
}

void SetFourWords(KIV::uint32* out, float x, KIV::uint32 a, KIV::uint32 b, KIV::uint32 c) {
  std::memcpy(&out[0], &x, sizeof x);
  out[1] = a;
  out[2] = b;
  out[3] = c;
}

void LockedBufferFree(LockedBufferVector& vector) {
  if (vector.begin != nullptr) NET::Free(vector.begin);
  vector.begin = nullptr;
  vector.end = nullptr;
  vector.capacity = nullptr;
}
