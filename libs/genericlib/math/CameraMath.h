#pragma once
// Vector, quaternion and frame arithmetic of the camera code, also used well beyond it.
//
// Conventions: angles in radians; KIV::GMatrix is row-major and used with row vectors; a frame holds
// right (x), up (y) and forward (z) in rows 0 to 2 and the position in row 3, left-handed
// (right = up x forward); quaternions are (x, y, z, w) with the Hamilton product. The sines and cosines
// of the quaternion builders come from SinCos4, every other function uses the single-precision
// runtime functions, so results repeat bit for bit on a build. Nothing here allocates or keeps state.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"

// Two-component operations on KIV::GVector2; `self` is the vector the operation is called on.
namespace Vec2 {
KIV::GVector2& Add(const KIV::GVector2& self, KIV::GVector2& out, const KIV::GVector2& other);
KIV::GVector2& Sub(const KIV::GVector2& self, KIV::GVector2& out, const KIV::GVector2& other);
KIV::GVector2& Mul(const KIV::GVector2& self, KIV::GVector2& out, float s);
float Dot(const KIV::GVector2& self, const KIV::GVector2& other);
// In place.
KIV::GVector2& Scale(KIV::GVector2& self, float s);
// In place, by the reciprocal taken in double precision and rounded to float.
KIV::GVector2& Div(KIV::GVector2& self, float s);
}  // namespace Vec2

// (n sin(angle/2), cos(angle/2)) with n the normalised axis. A zero axis gives (0, 0, 0, cos(angle/2)),
// an axis whose squared length overflows gives NaN in x, y and z.
KIV::GQuaternion& AxisAngleToQuaternion(KIV::GQuaternion& out, const KIV::GVector3& axis, float angle);

namespace Quaternion {
// out = self . other; out may alias either operand.
KIV::GQuaternion& Multiply(const KIV::GQuaternion& self, KIV::GQuaternion& out, const KIV::GQuaternion& other);
}  // namespace Quaternion

// v = vector part of q (v, 0) q*, for a unit q; in place.
KIV::GVector3& RotateVectorByQuaternion(KIV::GVector3& v, const KIV::GQuaternion& q);

// Rotation about x (pitch), y (yaw) and z (roll); on row vectors: roll first, then pitch, then yaw.
KIV::GQuaternion& EulerToQuaternion(KIV::GQuaternion& out, float pitch, float yaw, float roll);
// Note the order: yaw first. The rotation matrix of EulerToQuaternion(pitch, yaw, roll), no translation.
KIV::GMatrix& EulerToMatrix(KIV::GMatrix& out, float yaw, float pitch, float roll);

namespace LookAtFrame {
// The frame at eye looking at target with up as the up hint; returns eye. The eye must differ from
// the target and up must not be parallel to the view direction.
const KIV::GVector3& Set(KIV::GMatrix& frame, const KIV::GVector3& eye, const KIV::GVector3& target,
                         const KIV::GVector3& up);
// Re-orthonormalises rows 0 to 2 keeping the right axis (this one) or the up axis (FromUp); the
// variant keeping forward is KIV::GMatrix::Orthonormalize. The position stays.
KIV::GMatrix& Orthonormalize(KIV::GMatrix& frame);
KIV::GMatrix& OrthonormalizeFromUp(KIV::GMatrix& frame);
}  // namespace LookAtFrame

// The point in the frame's local coordinates (rows 0 to 2 orthonormal): in place, or into out.
KIV::GVector3& TransformPointToLocal(KIV::GVector3& p, const KIV::GMatrix& frame);
KIV::GVector3& TransformPointToLocalCopy(const KIV::GVector3& p, KIV::GVector3& out, const KIV::GMatrix& frame);

// out = every element of m times s.
KIV::GMatrix& ScaleMatrix(const KIV::GMatrix& m, KIV::GMatrix& out, float s);
// out = a + (b - a) t, all 16 elements; the rows are not re-orthonormalised.
KIV::GMatrix& LerpMatrix(KIV::GMatrix& out, float t, const KIV::GMatrix& a, const KIV::GMatrix& b);
// The general 4x4 inverse, through a temporary.
KIV::GMatrix& InvertMatrixInPlace(KIV::GMatrix& m);

// v = v - n (v . n) for a unit n; in place.
KIV::GVector3& ProjectOntoPlane(KIV::GVector3& v, const KIV::GVector3& n);
// v x e, e the axis of v's smallest component in size (ties: y, then z, then x); not normalised.
KIV::GVector3& PerpendicularVector(KIV::GVector3& out, const KIV::GVector3& v);
// Direction turned spherically, length blended linearly. Nearly opposite vectors pass through a
// perpendicular midpoint; `nested` marks that inner half step (it then gives a).
KIV::GVector3& SlerpVector3Step(KIV::GVector3& out, float t, const KIV::GVector3& a, const KIV::GVector3& b,
                                bool nested);

// Cubic Hermite between p0 and p1 with tangents m0 and m1.
float HermiteScalar(float t, float p0, float m0, float p1, float m1);
KIV::GVector3& HermiteVector3(KIV::GVector3& out, float t, const KIV::GVector3& p0, const KIV::GVector3& m0,
                              const KIV::GVector3& p1, const KIV::GVector3& m1);

// |x|^p with the sign of x (a zero keeps its sign).
float SignedPow(float x, float p);
// a - b wrapped into [-pi, pi].
float WrapAngleDifference(float a, float b);
// b moved towards a by the square of what exceeds the dead zone on the square-root scale of the
// difference; b itself inside the dead zone.
float ApproachAngle(float a, float b, float deadZone);
// Linear in x and z, the height along t^exponent.
KIV::GVector3& LerpWithPoweredY(KIV::GVector3& out, const KIV::GVector3& p0, const KIV::GVector3& p1,
                                float exponent, float t);

// What SolveQuadratic found for a x^2 + b x + c = 0.
enum EQuadraticSolution : int {
  kQuadraticComplex = 0,  // roots = (real part, imaginary part)
  kQuadraticDouble = 1,   // roots = (r, r)
  kQuadraticTwo = 2,      // two real roots
  kQuadraticNone = 3,     // a and b both vanish: roots[0] = -FLT_MAX when b c > 0, else FLT_MAX
  kQuadraticLinear = 4,   // a vanishes: roots[0] = -c / b
};
int SolveQuadratic(float a, float b, float c, float roots[2]);

// Slerp2D: the two-component form of SlerpVector3Step (the midpoint of nearly opposite vectors is
// perpendicular to b - a).
KIV::GVector2 Slerp2D(const KIV::GVector2& a, const KIV::GVector2& b, float t);
// The part across the unit axis turns and changes length smoothly (Slerp2D), the part along it moves
// linearly.
KIV::GVector3 InterpolateAroundAxis(const KIV::GVector3& from, const KIV::GVector3& to, float t,
                                    const KIV::GVector3& axis);
// alpha - beta wrapped into [-pi, pi] (the same as WrapAngleDifference).
float AngleDifference(float alpha, float beta);
