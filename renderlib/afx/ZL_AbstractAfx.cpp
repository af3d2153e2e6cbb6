/*
 * Works out how far an after effect leans towards its lit values.
 */
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace RenderLib {

float LitInterpolationFactor(bool useLuminance, float luminanceWeight, float lightFactor, bool useRange, float minimum,
                             float maximum) {
  if (!useLuminance) return lightFactor;
  if (!useRange) return luminanceWeight * lightFactor;
  float n = 0.0f;
  if (maximum == minimum) {
    n = luminanceWeight < minimum ? 0.0f : 1.0f;
  } else {
    // With a range of 0.2 to 0.8, a weight of 0.5 gives 0.5.
    n = (luminanceWeight - minimum) / (maximum - minimum);
    if (n > 1.0f) n = 1.0f;
    // Written as a negation so that a NaN also becomes 0.
    if (!(n > 0.0f)) n = 0.0f;
  }
  return n * lightFactor;
}

}  // namespace RenderLib
