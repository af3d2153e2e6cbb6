#pragma once
// Rigid-transform helpers of KIV::GMatrix kept apart from the matrix header.
#include "genericlib/math/GMatrix.h"

namespace KIV {

// Inverts a rigid transform (rows 0 to 2 orthonormal) in place: the 3x3 rotation is transposed and
// the translation becomes -(translation x transposed rotation). Column 3 is left as it was.
GMatrix& InvertRigid(GMatrix& matrix);

}  // namespace KIV
