#pragma once
// Small operations the world and its scenes share: byte colours, exact vector and matrix
// comparison, the merge of one resource manager into another and the environment-static test.
#include "kiv/core/Types.h"

namespace KIV {
class CManagerBase;
class CObject3d;
}  // namespace KIV

namespace RenderLib {

// Four bytes, red first in memory; Packed() has red in the low byte, then green, blue, alpha.
struct ByteColor {
  KIV::uint8 r = 0, g = 0, b = 0, a = 0;
  // Each channel in 0..1 (outside it is clamped: a wrapped byte would show another colour) times
  // 255.01, truncated.
  void SetFromFloats(float red, float green, float blue, float alpha);
  static ByteColor FromFloatColor(float red, float green, float blue, float alpha);
  KIV::uint32 Packed() const {
    return static_cast<KIV::uint32>(r) | (static_cast<KIV::uint32>(g) << 8) | (static_cast<KIV::uint32>(b) << 16) |
           (static_cast<KIV::uint32>(a) << 24);
  }
};

// 1 when x, y or z differ, 0 otherwise.
int Vector3NotEqual(const float* a, const float* b);
// The sixteen floats compared in order: the low byte is 1 only when all are equal; the high byte
// tells how the first differing pair compared (1: a below b, 2: a above, 3: unordered).
KIV::uint32 MatrixEquals16(const float* a, const float* b);
inline bool MatrixEquals(const float* a, const float* b) { return (MatrixEquals16(a, b) & 0xFFu) == 1u; }

// Every element of source that target lacks joins it, in source order (-1: no target; 1 otherwise,
// also for a null or empty source).
int MergeResources(KIV::CManagerBase* target, const KIV::CManagerBase* source);
// Every element of source leaves target where present (-1: no target; 1 otherwise).
int RemoveMergedResources(KIV::CManagerBase* target, const KIV::CManagerBase* source);

// False for an object whose property collection holds "EnvStatic".
bool IsNotEnvStaticObject(const KIV::CObject3d* object);

}  // namespace RenderLib
