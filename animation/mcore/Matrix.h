#pragma once
// The kit's 4 x 4 matrix: floats row by row, row vectors multiplied from the left, translation in the
// fourth row; A x B applies A first. The layout and the product are the engine's GMatrix.
#include "animation/mcore/QuaternionLanes.h"
#include "animation/mcore/Vector.h"
#include "genericlib/math/GMatrix.h"

namespace MCore {

struct Matrix : KIV::GMatrix {
  Matrix() { Identity(); }
  Matrix& Identity() {
    static_cast<KIV::GMatrix&>(*this) = KIV::GMatrix::IDENTITY;
    return *this;
  }
  // Inline so that the identity a new matrix starts from is never stored: every element is written.
  // The rotation rows are KIV::QuaternionToMatrix's, made in lanes.
  static Matrix FromQuatTrans(const Quaternion& q, const Vector3& t) {
    Matrix r;
    __m128 r0, r1, r2;
    RotationRowsLanes(_mm_loadu_ps(&q.x), r0, r1, r2);
    _mm_store_ps(r.m[0], r0);
    _mm_store_ps(r.m[1], r1);
    _mm_store_ps(r.m[2], r2);
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    r.m[3][3] = 1.0f;
    return r;
  }
  static Matrix FromScaleRotTrans(const Vector3& s, const Quaternion& q, const Vector3& t);

  Matrix operator*(const Matrix& b) const {
    Matrix r;
    Multiply(r, b);
    return r;
  }
  Vector3 GetTranslation() const { return {m[3][0], m[3][1], m[3][2]}; }
  void SetTranslation(const Vector3& t) { m[3][0] = t.x; m[3][1] = t.y; m[3][2] = t.z; }
  Vector3 GetRow(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
  void SetRow(int r, const Vector3& v) { m[r][0] = v.x; m[r][1] = v.y; m[r][2] = v.z; }
  // (p, 1) x M and (v, 0) x M.
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 TransformVector(const Vector3& v) const;
  Matrix Transposed() const;
  // General inverse (cofactors); a singular matrix gives the identity.
  Matrix Inversed() const;
  float CalcDeterminant() const;
  // The rotation of the upper 3 x 3 part (orthonormal rows assumed).
  Quaternion GetRotation() const;
  bool IsNear(const Matrix& o, float epsilon) const;
};

}  // namespace MCore
