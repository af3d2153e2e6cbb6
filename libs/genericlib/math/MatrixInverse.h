#pragma once
// General 4x4 inversion by cofactors, used wherever a frame may carry scale or shear.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"

// inverse = adjugate(m) / det(m); the determinant goes to all four lanes of determinant. A singular
// matrix is not detected: the result then holds infinities or NaNs. inverse must not be m.
KIV::GMatrix& MatrixInverse(KIV::GMatrix& inverse, KIV::GVector4& determinant, const KIV::GMatrix& m);

// det(m) by cofactor expansion, in all four lanes.
KIV::GVector4 MatrixDeterminant(const KIV::GMatrix& m);

// destination = inverse of source, through a copy, so both may be the same matrix.
KIV::GMatrix& MatrixInverseTo(const KIV::GMatrix& source, KIV::GMatrix& destination);
