#pragma once
// Splitting a transform into scale, rotation and position and building one back (row vectors:
// rows 0 to 2 the scaled axes, row 3 the position).
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"

// The determinant of the matrix's 3x3 axis part.
float AxisDeterminant(const KIV::GMatrix& matrix);
// Scale = the axis rows' lengths, negated when the determinant is below -1e-8 and zero when it lies
// within 1e-8 of 0; rotation from the axes divided by their scale (a zero axis keeps the identity's
// row); position = row 3. Each output may be null.
void DecomposeMatrix(const KIV::GMatrix& matrix, KIV::GVector3* scale, KIV::GQuaternion* rotation,
                     KIV::GVector3* position);
KIV::GMatrix ComposeTransformMatrix(const KIV::GVector3& scale, const KIV::GQuaternion& rotation,
                                    const KIV::GVector3& position);
