#pragma once
// The member steps that layering two after-effect configurations is made of.
#include "genericlib/math/GColor.h"

namespace RenderLib {
namespace afx_layering {

// A flag is never cleared by layering: either layer switches it on.
inline void Or(bool& mine, bool other) { mine = mine || other; }
// mine + (other - mine) * t, in double precision.
inline void Lerp(float& mine, float other, float t) {
  const double a = mine;
  mine = static_cast<float>(a + (static_cast<double>(other) - a) * static_cast<double>(t));
}
inline void Lerp(KIV::GColor& mine, const KIV::GColor& other, float t) { mine = KIV::GColor::Lerp(mine, other, t); }

}  // namespace afx_layering
}  // namespace RenderLib
