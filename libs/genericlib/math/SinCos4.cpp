#include "genericlib/math/SinCos4.h"

#include "genericlib/math/MathHelpers.h"

void SinCos4(const KIV::GVector4& angles, KIV::GVector4& sines, KIV::GVector4& cosines) {
  // The math helpers hold the same reduction and series; one copy of the constants serves both.
  const KIV::GVector4 s = SinVec4(angles);
  const KIV::GVector4 c = CosVec4(angles);
  sines = s;
  cosines = c;
}
