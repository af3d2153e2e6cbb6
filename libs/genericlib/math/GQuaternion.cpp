#include "genericlib/math/GQuaternion.h"

#include <cmath>

#include "genericlib/math/GMatrix.h"
#include "genericlib/math/MathHelpers.h"

namespace KIV {

// The components are read once: out's floats may alias this one's as far as the compiler knows.
GMatrix& GQuaternion::ToMatrix(GMatrix& out) const { return QuaternionToMatrix(x, y, z, w, out); }

GQuaternion GQuaternion::Slerp(const GQuaternion& q0, const GQuaternion& q1, float t) {
  float d = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
  // q and -q are the same rotation: take the one on the shorter arc.
  float sign = 1.0f;
  if (d < 0.0f) {
    sign = -1.0f;
    d = -d;
  }
  float w0;
  float w1;
  if (d < 0.99999f) {
    const float sinOmega = std::sqrt(1.0f - d * d);
    const float omega = Atan2Vec4(GVector4{sinOmega, 0.0f, 0.0f, 0.0f}, GVector4{d, 1.0f, 1.0f, 1.0f}).x;
    const GVector4 sines = SinVec4(GVector4{(1.0f - t) * omega, t * omega, 0.0f, 0.0f});
    w0 = sines.x / sinOmega;
    w1 = sines.y / sinOmega;
  } else {
    // Nearly equal: the sines would lose all precision, blend linearly.
    w0 = 1.0f - t;
    w1 = t;
  }
  w1 *= sign;
  return GQuaternion{w0 * q0.x + w1 * q1.x, w0 * q0.y + w1 * q1.y, w0 * q0.z + w1 * q1.z, w0 * q0.w + w1 * q1.w};
}

}  // namespace KIV
