#pragma once
// Helpers of the tests that step a world beside the library's own and compare the two as words.
#include <LinearMath/btTransform.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace world_test_support {

// A transform at a point, turned by `yaw` about the up axis.
inline btTransform At(float x, float y, float z, float yaw = 0.0f) {
  btTransform t;
  t.setIdentity();
  t.setOrigin(btVector3(x, y, z));
  t.setRotation(btQuaternion(btVector3(0, 1, 0), yaw));
  return t;
}

// Appends the bytes of `data` (a whole number of words) to `out`.
inline void PutWords(std::vector<uint32_t>& out, const void* data, size_t size) {
  const size_t at = out.size();
  out.resize(at + size / 4);
  std::memcpy(out.data() + at, data, size);
}

inline void PutVector(std::vector<uint32_t>& out, const btVector3& v) { PutWords(out, &v, 3 * sizeof(btScalar)); }

}  // namespace world_test_support
