#pragma once
// Sine and cosine of four angles at once, for the rotation builders of the camera code.
#include "genericlib/math/GVector.h"

// Each angle (radians) loses its nearest whole number of turns (ties to even; angles of 2^23 turns or
// more are used as they are), then twelve Taylor terms of each series are summed in single precision.
// The results are the same on every machine.
void SinCos4(const KIV::GVector4& angles, KIV::GVector4& sines, KIV::GVector4& cosines);
