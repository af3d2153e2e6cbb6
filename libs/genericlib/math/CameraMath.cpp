/*
 * Does the vector, quaternion and frame arithmetic behind the camera functions, all of it on
 * values the caller passes in. Spherical blending in two and three dimensions goes through one
 * template, SlerpSeparately, which receives the rule for opposite vectors as a function pointer;
 * InterpolateAroundAxis splits its input into a planar part for Slerp2D and a height. Euler angles
 * become a quaternion first and a matrix from that. Several functions read their inputs into
 * locals before writing, and the in-place variants rely on that, so keep that order when editing.
 */
#include "genericlib/math/CameraMath.h"

#include <cfloat>
#include <cmath>

#include "genericlib/math/SinCos4.h"
#include "genericlib/math/MatrixInverse.h"

using KIV::GMatrix;
using KIV::GQuaternion;
using KIV::GVector2;
using KIV::GVector3;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

GVector3 Row(const GMatrix& m, int i) { return GVector3{m.m[i][0], m.m[i][1], m.m[i][2]}; }

void SetRow(GMatrix& m, int i, const GVector3& v, float w) {
  m.m[i][0] = v.x;
  m.m[i][1] = v.y;
  m.m[i][2] = v.z;
  m.m[i][3] = w;
}

GVector3 Sub(const GVector3& a, const GVector3& b) { return GVector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
GVector3 Scaled(const GVector3& v, float s) { return GVector3{v.x * s, v.y * s, v.z * s}; }
GVector3 Cross(const GVector3& a, const GVector3& b) {
  GVector3 out;
  a.Cross(out, b);
  return out;
}
GVector3 Normalized(GVector3 v) { return v.Normalize(); }

// The direction-and-length interpolation of SlerpVector3Step and Slerp2D over N components. The
// midpoint of nearly opposite vectors is the one thing that differs between the two: `midpoint`
// writes a vector perpendicular to the pair (not yet scaled).
template <int N>
void SlerpSeparately(float* out, float t, const float* a, const float* b, bool nested,
                     void (*midpoint)(float* m, const float* a, const float* b)) {
  // Captures nothing: N is a template parameter, so the same lambda serves both dimensions.
  const auto dot = [](const float* u, const float* v) {
    float s = 0.0f;
    for (int i = 0; i < N; ++i) s += u[i] * v[i];
    return s;
  };
  const auto lerp = [&]() {
    for (int i = 0; i < N; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
  };
  const float la = std::sqrt(dot(a, a));
  const float lb = std::sqrt(dot(b, b));
  // A vector this short has no usable direction, and dividing by its length would blow up, so the
  // components are blended directly.
  if (la < 1e-7f || lb < 1e-7f) {
    lerp();
    return;
  }
  float ua[N], ub[N];
  for (int i = 0; i < N; ++i) {
    ua[i] = a[i] / la;
    ub[i] = b[i] / lb;
  }
  float c = dot(ua, ub);
  // Rounding can carry the cosine of two unit vectors slightly past 1 in size, where acos returns
  // NaN.
  if (c < -1.0f) c = -1.0f;
  if (c > 1.0f) c = 1.0f;
  const float theta = std::acos(c);
  const float s = std::sin(theta);
  // The sine vanishes for nearly equal and for nearly opposite directions alike; below this limit
  // the division by s is avoided and the two cases are told apart further down.
  if (s >= 0.001f) {
    const float w0 = std::sin((1.0f - t) * theta) / s;
    const float w1 = std::sin(t * theta) / s;
    float d[N];
    for (int i = 0; i < N; ++i) d[i] = ua[i] * w0 + ub[i] * w1;
    // Direction and length are blended separately: d is brought back to unit length and given the
    // linear mean of the lengths. For a = (2, 0), b = (0, 4) and t = 0.5 both weights are 0.7071,
    // the scale is 3 and the result is about (2.12, 2.12), of length 3.
    const float scale = (la + (lb - la) * t) / std::sqrt(dot(d, d));
    for (int i = 0; i < N; ++i) out[i] = d[i] * scale;
    return;
  }
  // The sine is tiny here, so a positive dot product means nearly the same direction, and a
  // straight blend is close enough to the arc.
  if (dot(a, b) > 0.0f) {
    lerp();
    return;
  }
  // Stops the recursion after one level: a half step never builds another midpoint.
  if (nested) {
    for (int i = 0; i < N; ++i) out[i] = a[i];
    return;
  }
  // Nearly opposite: through a midpoint across the pair, of the mean length, in two half steps.
  float m[N];
  midpoint(m, a, b);
  const float scale = ((la + lb) * 0.5f) / std::sqrt(dot(m, m));
  for (int i = 0; i < N; ++i) m[i] *= scale;
  // Each half is stretched to a full [0, 1] range: t = 0.75 becomes 0.5 on the way from m to b,
  // and t = 0.25 becomes 0.5 on the way from a to m.
  if (t >= 0.5f) {
    SlerpSeparately<N>(out, 2.0f * t - 1.0f, m, b, true, midpoint);
  } else {
    SlerpSeparately<N>(out, 2.0f * t, a, m, true, midpoint);
  }
}

void Midpoint3(float* m, const float* a, const float* b) {
  const GVector3 h{(b[0] - a[0]) * 0.5f, (b[1] - a[1]) * 0.5f, (b[2] - a[2]) * 0.5f};
  GVector3 p;
  PerpendicularVector(p, h);
  m[0] = p.x;
  m[1] = p.y;
  m[2] = p.z;
}

// Half of b - a turned by a quarter turn, (x, y) to (y, -x). For a = (1, 0) and b = (-1, 0) it
// gives (0, 1), so the path passes through positive y.
void Midpoint2(float* m, const float* a, const float* b) {
  m[0] = (b[1] - a[1]) * 0.5f;
  m[1] = (a[0] - b[0]) * 0.5f;
}

// 0 for the y axis, 1 for z, 2 for x: the axis of the smallest component in size (ties in that order).
int SmallestAxis(const GVector3& v) {
  const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  if (ay <= ax && ay <= az) return 0;
  if (az <= ax && az <= ay) return 1;
  return 2;
}

}  // namespace

// ---- Two-component vectors ----

namespace Vec2 {

GVector2& Add(const GVector2& self, GVector2& out, const GVector2& other) {
  out.x = self.x + other.x;
  out.y = self.y + other.y;
  return out;
}

GVector2& Sub(const GVector2& self, GVector2& out, const GVector2& other) {
  out.x = self.x - other.x;
  out.y = self.y - other.y;
  return out;
}

GVector2& Mul(const GVector2& self, GVector2& out, float s) {
  out.x = self.x * s;
  out.y = self.y * s;
  return out;
}

float Dot(const GVector2& self, const GVector2& other) { return self.x * other.x + self.y * other.y; }

GVector2& Scale(GVector2& self, float s) {
  self.x *= s;
  self.y *= s;
  return self;
}

GVector2& Div(GVector2& self, float s) {
  const float r = static_cast<float>(1.0 / static_cast<double>(s));
  self.x *= r;
  self.y *= r;
  return self;
}

}  // namespace Vec2

// ---- Quaternions ----

GQuaternion& AxisAngleToQuaternion(GQuaternion& out, const GVector3& axis, float angle) {
  KIV::GVector4 s, c;
  const float half = angle * 0.5f;
  SinCos4(KIV::GVector4{half, half, half, half}, s, c);
  const float lengthSquared = axis.LengthSquared();
  GVector3 n;
  // Without this case an infinite squared length would give a factor of 0 and quietly turn the
  // axis into a zero one.
  if (std::isinf(lengthSquared)) {
    n.SetComponents(NAN, NAN, NAN);
  } else if (lengthSquared != 0.0f) {
    n = Scaled(axis, 1.0f / std::sqrt(lengthSquared));
  }
  out.x = n.x * s.x;
  out.y = n.y * s.x;
  out.z = n.z * s.x;
  out.w = c.x;
  return out;
}

namespace Quaternion {

GQuaternion& Multiply(const GQuaternion& p, GQuaternion& out, const GQuaternion& q) {
  // The whole product is built before out is written; RotateVectorByQuaternion passes the same
  // object as operand and result.
  const GQuaternion r{p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                      p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
  out = r;
  return out;
}

}  // namespace Quaternion

GVector3& RotateVectorByQuaternion(GVector3& v, const GQuaternion& q) {
  const GQuaternion pure{v.x, v.y, v.z, 0.0f};
  const GQuaternion conjugate{-q.x, -q.y, -q.z, q.w};
  GQuaternion r;
  Quaternion::Multiply(q, r, pure);
  Quaternion::Multiply(r, r, conjugate);
  v.SetComponents(r.x, r.y, r.z);
  return v;
}

// The expanded product yaw * pitch * roll of the three single-axis quaternions. One SinCos4 call
// serves all three half angles; its fourth lane is filler.
GQuaternion& EulerToQuaternion(GQuaternion& out, float pitch, float yaw, float roll) {
  KIV::GVector4 s, c;
  SinCos4(KIV::GVector4{pitch * 0.5f, yaw * 0.5f, roll * 0.5f, 0.0f}, s, c);
  const float sp = s.x, cp = c.x, sy = s.y, cy = c.y, sr = s.z, cr = c.z;
  out.x = cp * sy * sr + sp * cy * cr;
  out.y = cp * sy * cr - sp * cy * sr;
  out.z = cp * cy * sr - sp * sy * cr;
  out.w = cp * cy * cr + sp * sy * sr;
  return out;
}

GMatrix& EulerToMatrix(GMatrix& out, float yaw, float pitch, float roll) {
  GQuaternion q;
  EulerToQuaternion(q, pitch, yaw, roll);
  return q.ToMatrix(out);
}

// ---- Frames ----

namespace LookAtFrame {

const GVector3& Set(GMatrix& frame, const GVector3& eye, const GVector3& target, const GVector3& up) {
  const GVector3 forward = Normalized(Sub(target, eye));
  const GVector3 right = Normalized(Cross(up, forward));
  // Needs no normalising, since forward and right are already perpendicular unit vectors. Looking
  // along +z with up = +y gives right = +x and trueUp = +y.
  const GVector3 trueUp = Cross(forward, right);
  SetRow(frame, 0, right, 0.0f);
  SetRow(frame, 1, trueUp, 0.0f);
  SetRow(frame, 2, forward, 0.0f);
  SetRow(frame, 3, eye, 1.0f);
  return eye;
}

GMatrix& Orthonormalize(GMatrix& frame) { return frame.OrthonormalizeKeepingRow(0); }

GMatrix& OrthonormalizeFromUp(GMatrix& frame) { return frame.OrthonormalizeKeepingRow(1); }

}  // namespace LookAtFrame

GVector3& TransformPointToLocalCopy(const GVector3& p, GVector3& out, const GMatrix& frame) {
  // The difference is a separate vector so that out may be p itself, as in TransformPointToLocal.
  // The dot products multiply by the transposed rotation, which undoes it only while the rows are
  // orthonormal.
  const GVector3 d = Sub(p, Row(frame, 3));
  out.SetComponents(d.Dot(Row(frame, 0)), d.Dot(Row(frame, 1)), d.Dot(Row(frame, 2)));
  return out;
}

GVector3& TransformPointToLocal(GVector3& p, const GMatrix& frame) { return TransformPointToLocalCopy(p, p, frame); }

GMatrix& ScaleMatrix(const GMatrix& m, GMatrix& out, float s) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out.m[i][j] = m.m[i][j] * s;
  }
  return out;
}

GMatrix& LerpMatrix(GMatrix& out, float t, const GMatrix& a, const GMatrix& b) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out.m[i][j] = a.m[i][j] + (b.m[i][j] - a.m[i][j]) * t;
  }
  return out;
}

GMatrix& InvertMatrixInPlace(GMatrix& m) {
  GMatrix inverse;
  KIV::GVector4 determinant;
  MatrixInverse(inverse, determinant, m);
  m = inverse;
  return m;
}

// ---- Vectors and scalars ----

GVector3& ProjectOntoPlane(GVector3& v, const GVector3& n) {
  // Taken once, before v changes. With v = (1, 2, 3) and n = (0, 1, 0) it is 2 and v becomes (1,
  // 0, 3).
  const float d = v.Dot(n);
  v.SetComponents(v.x - n.x * d, v.y - n.y * d, v.z - n.z * d);
  return v;
}

GVector3& PerpendicularVector(GVector3& out, const GVector3& v) {
  static const GVector3 kAxes[3] = {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
  // The axis of the smallest component is the one furthest from parallel to v, so the cross
  // product has at least about 0.81 of v's length and vanishes only with v. For (0, 0, 2) the tie
  // goes to y and the result is (-2, 0, 0). The order of kAxes must match the indices of
  // SmallestAxis.
  return v.Cross(out, kAxes[SmallestAxis(v)]);
}

GVector3& SlerpVector3Step(GVector3& out, float t, const GVector3& a, const GVector3& b, bool nested) {
  const float fa[3] = {a.x, a.y, a.z};
  const float fb[3] = {b.x, b.y, b.z};
  float r[3];
  SlerpSeparately<3>(r, t, fa, fb, nested, Midpoint3);
  out.SetComponents(r[0], r[1], r[2]);
  return out;
}

float HermiteScalar(float t, float p0, float m0, float p1, float m1) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  // The weights of p0 and p1 add up to 1 for every t. At t = 0.5 the four weights are 0.5, 0.125,
  // 0.5 and -0.125.
  const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
  const float h10 = t3 - 2.0f * t2 + t;
  const float h01 = -2.0f * t3 + 3.0f * t2;
  const float h11 = t3 - t2;
  return h00 * p0 + h10 * m0 + h01 * p1 + h11 * m1;
}

GVector3& HermiteVector3(GVector3& out, float t, const GVector3& p0, const GVector3& m0, const GVector3& p1,
                         const GVector3& m1) {
  out.SetComponents(HermiteScalar(t, p0.x, m0.x, p1.x, m1.x), HermiteScalar(t, p0.y, m0.y, p1.y, m1.y),
                    HermiteScalar(t, p0.z, m0.z, p1.z, m1.z));
  return out;
}

// The power is taken of the absolute value because pow gives NaN for a negative base with a
// fractional exponent: x = -4 and p = 0.5 give -2.
float SignedPow(float x, float p) { return std::copysign(std::pow(std::fabs(x), p), x); }

float WrapAngleDifference(float a, float b) {
  // fmod leaves less than a full turn in size, with the sign of a - b, so one correction by a turn
  // is enough. For a = 3 and b = -3 the 6 becomes about -0.283.
  const float d = std::fmod(a - b, kTwoPi);
  if (d > kPi) return d - kTwoPi;
  if (d < -kPi) return d + kTwoPi;
  return d;
}

float ApproachAngle(float a, float b, float deadZone) {
  const float c = WrapAngleDifference(a, b);
  const float s = std::sqrt(std::fabs(c)) - deadZone;
  // Written as a negated test so that a NaN also returns b. With a = 1, b = 0 and a dead zone of
  // 0.5, s is 0.5 and the result 0.25; the result is not wrapped again.
  if (!(s > 0.0f)) return b;
  return c > 0.0f ? b + s * s : b - s * s;
}

GVector3& LerpWithPoweredY(GVector3& out, const GVector3& p0, const GVector3& p1, float exponent, float t) {
  out.SetComponents(p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * std::pow(t, exponent), p0.z + (p1.z - p0.z) * t);
  return out;
}

int SolveQuadratic(float a, float b, float c, float roots[2]) {
  if (std::fabs(a) >= 1e-6f) {
    const float d = b * b - 4.0f * a * c;
    // Discriminants within this small absolute band around zero count as zero and give the double
    // root.
    if (d > 2.3841858e-7f) {
      // Cancellation-free: q has the sign of b, so b + s never loses digits.
      float s = std::sqrt(d);
      if (b < 0.0f) s = -s;
      // q cannot be zero here, as b and s never have opposite signs and s is not zero. The roots
      // come unsorted: for x^2 - 3x + 2, s is -1 and q is 2, giving 2 and then 1.
      const float q = -(b + s) * 0.5f;
      roots[0] = q / a;
      roots[1] = c / q;
      return kQuadraticTwo;
    }
    if (d < -2.3841858e-7f) {
      roots[0] = -b / (2.0f * a);
      // For x^2 + 2x + 5 the discriminant is -16 and the roots are stored as -1 and 2, meaning -1
      // ± 2i. A negative a makes the stored imaginary part negative.
      roots[1] = std::sqrt(-d) / (2.0f * a);
      return kQuadraticComplex;
    }
    roots[0] = roots[1] = -b / (2.0f * a);
    return kQuadraticDouble;
  }
  roots[1] = 0.0f;
  if (std::fabs(b) >= 1e-6f) {
    roots[0] = -c / b;
    return kQuadraticLinear;
  }
  roots[0] = b * c > 0.0f ? -FLT_MAX : FLT_MAX;
  return kQuadraticNone;
}

// ---- Filter interpolation ----

GVector2 Slerp2D(const GVector2& a, const GVector2& b, float t) {
  const float fa[2] = {a.x, a.y};
  const float fb[2] = {b.x, b.y};
  float r[2];
  SlerpSeparately<2>(r, t, fa, fb, false, Midpoint2);
  return GVector2{r[0], r[1]};
}

// Builds a basis u, w across the axis, blends the planar coordinates there and adds the height
// back. The axis must be of unit length, or w and the heights come out scaled.
GVector3 InterpolateAroundAxis(const GVector3& from, const GVector3& to, float t, const GVector3& axis) {
  GVector3 u;
  switch (SmallestAxis(axis)) {
    case 0:
      u = Cross(GVector3{0.0f, 1.0f, 0.0f}, axis);
      break;
    case 1:
      u = Cross(axis, GVector3{0.0f, 0.0f, 1.0f});
      break;
    default:
      u = Cross(GVector3{1.0f, 0.0f, 0.0f}, axis);
      break;
  }
  u.Normalize();
  // Deriving w from the axis and u fixes the sense of turning, so the sign of u, which differs
  // between the cases above, does not affect the result.
  const GVector3 w = Cross(axis, u);
  const GVector2 s = Slerp2D(GVector2{from.Dot(u), from.Dot(w)}, GVector2{to.Dot(u), to.Dot(w)}, t);
  const float ha = from.Dot(axis);
  const float h = ha + (to.Dot(axis) - ha) * t;
  return GVector3{u.x * s.x + w.x * s.y + axis.x * h, u.y * s.x + w.y * s.y + axis.y * h,
                  u.z * s.x + w.z * s.y + axis.z * h};
}

float AngleDifference(float alpha, float beta) { return WrapAngleDifference(alpha, beta); }
