/*
 * Splits an affine matrix into translation, rotation, and a signed scale along its own set of
 * axes, and builds the matrix again from these parts. Decompose brings the upper 3 x 3 part to
 * column form, lets PolarDecomp find M = Q S and SpectDecomp find S = U K U^T, then has Snuggle
 * choose the form of U nearest the identity. The work is done in double and narrowed to float when
 * stored. ToMatrix multiplies the parts back in the same order, so both methods must keep the same
 * row and column convention.
 */
#include "animation/actor/AffineDecomposition.h"

#include <cmath>

namespace AnimKit {
namespace {

// Column-form 3 x 3 work matrices (translation handled apart).
using M3 = double[3][3];
// Serves as an absolute limit for a vanishing determinant, for the off-diagonal sum and for equal
// scales, and as a limit relative to the matrix norm when the polar iteration stops.
constexpr double kTolerance = 1e-6;
constexpr double kSqrtHalf = 0.7071067811865475244;
// W doubles as the index of the quaternion's fourth component and, in Snuggle, as the code for
// three equal scales.
enum { X = 0, Y = 1, Z = 2, W = 3 };

struct Q4 {
  double x, y, z, w;
};

// Quaternion product in the order of the column-form matrices: Mul(l, r) turns by r first and then
// by l.
Q4 Mul(const Q4& l, const Q4& r) {
  return {l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
          l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z};
}
Q4 Conj(const Q4& q) { return {-q.x, -q.y, -q.z, q.w}; }

void Copy(M3 out, const M3 in) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out[i][j] = in[i][j];
    }
  }
}
void Transpose(M3 out, const M3 in) {
  M3 t;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      t[i][j] = in[j][i];
    }
  }
  Copy(out, t);
}
// Collects the product in t, so out may be one of the inputs; ToMatrix relies on this.
void MatMul(const M3 a, const M3 b, M3 out) {
  M3 t;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    }
  }
  Copy(out, t);
}
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(const double* a, const double* b, double* out) {
  const double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}
// Largest absolute row sum (transpose: column sum).
double Norm(const M3 m, bool transpose) {
  double best = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double sum = transpose ? std::fabs(m[0][i]) + std::fabs(m[1][i]) + std::fabs(m[2][i])
                                 : std::fabs(m[i][0]) + std::fabs(m[i][1]) + std::fabs(m[i][2]);
    if (sum > best) {
      best = sum;
    }
  }
  return best;
}
double NormInf(const M3 m) { return Norm(m, false); }
double NormOne(const M3 m) { return Norm(m, true); }

// Each row is the cross product of the other two rows of m. The dot product of row 0 with the same
// row of m is therefore the determinant, and the result divided by it is the inverse transpose.
void AdjointTranspose(const M3 m, M3 out) {
  M3 t;
  Cross(m[1], m[2], t[0]);
  Cross(m[2], m[0], t[1]);
  Cross(m[0], m[1], t[2]);
  Copy(out, t);
}

// Gives the column of the element with the largest magnitude, or -1 when no element is above zero.
// DoRank1 and DoRank2 use the -1 to detect a lower rank.
int FindMaxCol(const M3 m) {
  double max = 0.0;
  int col = -1;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double a = std::fabs(m[i][j]);
      if (a > max) {
        max = a;
        col = j;
      }
    }
  }
  return col;
}

// Householder vector u that reflects v onto the z axis.
void MakeReflector(const double* v, double* u) {
  // v must not be zero, or the division below has no finite result. u and v may be the same array.
  // For v = (3, 0, 4) the length is 5 and u starts as (3, 0, 9); the reflection then sends v to
  // (0, 0, -5).
  double s = std::sqrt(Dot(v, v));
  u[0] = v[0];
  u[1] = v[1];
  // Adding the length with the sign of v[2] avoids cancellation when v already lies near the z
  // axis.
  u[2] = v[2] + (v[2] < 0.0 ? -s : s);
  // Scales u to squared length 2, so the reflection is simply I - u u^T and the Reflect functions
  // need no further factor.
  s = std::sqrt(2.0 / Dot(u, u));
  u[0] *= s;
  u[1] *= s;
  u[2] *= s;
}
// Multiplies by the reflection from the left, one column at a time; ReflectRows does the same from
// the right.
void ReflectCols(M3 m, const double* u) {
  for (int i = 0; i < 3; ++i) {
    const double s = u[0] * m[0][i] + u[1] * m[1][i] + u[2] * m[2][i];
    for (int j = 0; j < 3; ++j) {
      m[j][i] -= u[j] * s;
    }
  }
}
void ReflectRows(M3 m, const double* u) {
  for (int i = 0; i < 3; ++i) {
    const double s = Dot(u, m[i]);
    for (int j = 0; j < 3; ++j) {
      m[i][j] -= u[j] * s;
    }
  }
}
void SetIdentity(M3 m) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      m[i][j] = i == j ? 1.0 : 0.0;
    }
  }
}

// Finds an orthogonal Q for a matrix of rank 1 or 0. Two reflections move the one remaining value
// to m[2][2], its sign goes into Q, and the same reflections carry Q back. Rank 0 leaves the
// identity. q is written before m is read, so they must be different arrays.
void DoRank1(M3 m, M3 q) {
  SetIdentity(q);
  const int col = FindMaxCol(m);
  if (col < 0) {
    return;  // rank 0
  }
  double v1[3] = {m[0][col], m[1][col], m[2][col]};
  MakeReflector(v1, v1);
  ReflectCols(m, v1);
  double v2[3] = {m[2][0], m[2][1], m[2][2]};
  MakeReflector(v2, v2);
  ReflectRows(m, v2);
  if (m[2][2] < 0.0) {
    q[2][2] = -1.0;
  }
  ReflectCols(q, v1);
  ReflectRows(q, v2);
}

// Handles a singular matrix through its adjoint transpose, which is zero when the rank is below 2.
// Otherwise two reflections reduce m to its upper left 2 x 2 block, which is solved directly and
// reflected back.
void DoRank2(M3 m, const M3 madjT, M3 q) {
  const int col = FindMaxCol(madjT);
  if (col < 0) {
    DoRank1(m, q);
    return;
  }
  double v1[3] = {madjT[0][col], madjT[1][col], madjT[2][col]};
  MakeReflector(v1, v1);
  ReflectCols(m, v1);
  double v2[3];
  // The cross product of the first two rows is the direction that the reduced matrix sends to
  // zero; reflecting it onto z empties the third column.
  Cross(m[0], m[1], v2);
  MakeReflector(v2, v2);
  ReflectRows(m, v2);
  const double w = m[0][0];
  const double x = m[0][1];
  const double y = m[1][0];
  const double z = m[1][1];
  double c;
  double s;
  // The sign of the block's determinant decides between a rotation and a mirror. With x = y = 0, w
  // = 2 and z = 3, c becomes 1 and Q is the identity; with z = -3, c becomes -1 and Q is diag(1,
  // -1).
  if (w * z > x * y) {
    c = z + w;
    s = y - x;
    const double d = std::sqrt(c * c + s * s);
    c /= d;
    s /= d;
    q[0][0] = q[1][1] = c;
    q[1][0] = s;
    q[0][1] = -s;
  } else {
    c = z - w;
    s = y + x;
    const double d = std::sqrt(c * c + s * s);
    c /= d;
    s /= d;
    q[1][1] = c;
    q[0][0] = -c;
    q[0][1] = q[1][0] = s;
  }
  q[0][2] = q[2][0] = q[1][2] = q[2][1] = 0.0;
  q[2][2] = 1.0;
  ReflectCols(q, v1);
  ReflectRows(q, v2);
}

// M = Q S; returns det Q.
double PolarDecomp(const M3 m, M3 q, M3 s) {
  M3 mk;
  M3 madjTk;
  M3 ek;
  // The iteration runs on the transpose, so mk converges to the transpose of Q. That is why it is
  // transposed again for q but used directly for S.
  Transpose(mk, m);
  double mOne = NormOne(mk);
  double mInf = NormInf(mk);
  double det;
  double eOne;
  do {
    AdjointTranspose(mk, madjTk);
    det = Dot(mk[0], madjTk[0]);
    // Dividing by such a determinant would blow up the step, so the orthogonal factor is built
    // directly. The copy is needed because DoRank1 fills its output before reading its input.
    if (std::fabs(det) < kTolerance) {
      M3 work;
      Copy(work, mk);
      DoRank2(work, madjTk, mk);
      // The completed Q decides the sign, not the vanishing determinant of the input.
      M3 adj;
      AdjointTranspose(mk, adj);
      det = Dot(mk[0], adj[0]);
      break;
    }
    const double madjTOne = NormOne(madjTk);
    const double madjTInf = NormInf(madjTk);
    const double gamma = std::sqrt(std::sqrt((madjTOne * madjTInf) / (mOne * mInf)) / std::fabs(det));
    const double g1 = gamma * 0.5;
    const double g2 = 0.5 / (gamma * det);
    Copy(ek, mk);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        mk[i][j] = g1 * mk[i][j] + g2 * madjTk[i][j];
        ek[i][j] -= mk[i][j];
      }
    }
    eOne = NormOne(ek);
    mOne = NormOne(mk);
    mInf = NormInf(mk);
  } while (eOne > mOne * kTolerance);
  Transpose(q, mk);
  MatMul(mk, m, s);
  // Averages out the rounding differences, since SpectDecomp reads just one element of each
  // off-diagonal pair.
  for (int i = 0; i < 3; ++i) {
    for (int j = i; j < 3; ++j) {
      s[i][j] = s[j][i] = 0.5 * (s[i][j] + s[j][i]);
    }
  }
  return det;
}

// Column-form rotation to quaternion (trace based; the largest diagonal element when the trace is
// negative). The fourth diagonal element is 1 here, so no renormalisation applies.
Q4 QuatFromMatrix(const M3 m) {
  Q4 q{};
  const double tr = m[X][X] + m[Y][Y] + m[Z][Z];
  // With a trace of at least 0, w is at least 0.5 and can be divided by. A quarter turn about z
  // has trace 1, which gives w = z = 0.7071.
  if (tr >= 0.0) {
    double s = std::sqrt(tr + 1.0);
    q.w = s * 0.5;
    s = 0.5 / s;
    q.x = (m[Z][Y] - m[Y][Z]) * s;
    q.y = (m[X][Z] - m[Z][X]) * s;
    q.z = (m[Y][X] - m[X][Y]) * s;
    return q;
  }
  // Here w may be near zero, so the largest of x, y and z is computed first and the others are
  // divided by it. For diag(1, -1, -1) this gives x = 1 and w = 0, a half turn about x.
  int h = X;
  if (m[Y][Y] > m[X][X]) {
    h = Y;
  }
  if (m[Z][Z] > m[h][h]) {
    h = Z;
  }
  double* c[3] = {&q.x, &q.y, &q.z};
  const int i = h;
  const int j = (h + 1) % 3;
  const int k = (h + 2) % 3;
  double s = std::sqrt((m[i][i] - (m[j][j] + m[k][k])) + 1.0);
  *c[i] = s * 0.5;
  s = 0.5 / s;
  *c[j] = (m[i][j] + m[j][i]) * s;
  *c[k] = (m[k][i] + m[i][k]) * s;
  q.w = (m[k][j] - m[j][k]) * s;
  return q;
}

// Expects a unit quaternion; any other length would distort the matrix.
void MatrixFromQuat(const Q4& q, M3 m) {
  // Column form.
  m[0][0] = 1 - 2 * (q.y * q.y + q.z * q.z);
  m[0][1] = 2 * (q.x * q.y - q.w * q.z);
  m[0][2] = 2 * (q.x * q.z + q.w * q.y);
  m[1][0] = 2 * (q.x * q.y + q.w * q.z);
  m[1][1] = 1 - 2 * (q.x * q.x + q.z * q.z);
  m[1][2] = 2 * (q.y * q.z - q.w * q.x);
  m[2][0] = 2 * (q.x * q.z - q.w * q.y);
  m[2][1] = 2 * (q.y * q.z + q.w * q.x);
  m[2][2] = 1 - 2 * (q.x * q.x + q.y * q.y);
}

// Jacobi sweeps: S = U K U^T, returns K.
void SpectDecomp(const M3 s, M3 u, double k[3]) {
  static const int nxt[3] = {Y, Z, X};
  SetIdentity(u);
  double diag[3] = {s[X][X], s[Y][Y], s[Z][Z]};
  // Stored by the axis that is not involved: entry i belongs to the pair p, q of the other two
  // axes, so entry Z holds s[X][Y].
  double offD[3] = {s[Y][Z], s[Z][X], s[X][Y]};
  // Stops once the off-diagonal sum is negligible; 20 sweeps are the upper bound.
  for (int sweep = 20; sweep > 0; --sweep) {
    const double sm = std::fabs(offD[X]) + std::fabs(offD[Y]) + std::fabs(offD[Z]);
    if (sm < kTolerance) {
      break;
    }
    for (int i = Z; i >= X; --i) {
      const int p = nxt[i];
      const int q = nxt[p];
      const double fabsOffDi = std::fabs(offD[i]);
      const double g = 100.0 * fabsOffDi;
      if (fabsOffDi > 0.0) {
        const double h = diag[q] - diag[p];
        const double fabsh = std::fabs(h);
        double t;
        // The off-diagonal value no longer registers beside the diagonal difference, so the plain
        // quotient is accurate enough and theta need not be squared.
        if (fabsh + g == fabsh) {
          t = offD[i] / h;
        } else {
          // Takes the smaller of the two possible turns, at most 45 degrees. For diagonal values 2
          // and 2 with 1 beside them, theta is 0 and t is 1, so the diagonal becomes 1 and 3.
          const double theta = 0.5 * h / offD[i];
          t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
          if (theta < 0.0) {
            t = -t;
          }
        }
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double sn = t * c;
        const double tau = sn / (c + 1.0);
        const double ta = t * offD[i];
        offD[i] = 0.0;
        diag[p] -= ta;
        diag[q] += ta;
        // Saved because offD[q] is overwritten before offD[p] needs its former value.
        const double offDq = offD[q];
        offD[q] -= sn * (offD[p] + tau * offD[q]);
        offD[p] += sn * (offDq - tau * offD[p]);
        for (int j = Z; j >= X; --j) {
          const double a = u[j][p];
          const double b = u[j][q];
          u[j][p] -= sn * (b + tau * a);
          u[j][q] += sn * (a - tau * b);
        }
      }
    }
  }
  k[0] = diag[X];
  k[1] = diag[Y];
  k[2] = diag[Z];
}

bool Same(double a, double b) { return std::fabs(a - b) < kTolerance; }

// Among the equivalent forms of U, the quaternion closest to the identity; reorders K to match.
Q4 Snuggle(Q4 q, double k[3]) {
  // The fourth slot is scratch space for swap and cycle.
  double ka[4] = {k[0], k[1], k[2], 0.0};
  auto swap = [&](int i, int j) {
    ka[3] = ka[i];
    ka[i] = ka[j];
    ka[j] = ka[3];
  };
  // Forward turns (a, b, c) into (b, c, a), the other direction into (c, a, b). Scales must move
  // together with the axes chosen for p, or they would end up on the wrong ones.
  auto cycle = [&](bool forward) {
    if (forward) {
      ka[3] = ka[0];
      ka[0] = ka[1];
      ka[1] = ka[2];
      ka[2] = ka[3];
    } else {
      ka[3] = ka[2];
      ka[2] = ka[1];
      ka[1] = ka[0];
      ka[0] = ka[3];
    }
  };
  auto sgn = [](bool n, double v) { return n ? -v : v; };
  Q4 p{};
  int turn = -1;
  // Equal scales leave freedom in U: with two equal, a turn about the remaining axis does not
  // change the stretch, and with three equal no rotation does. turn names the odd axis, W stands
  // for all equal, and -1 means no freedom.
  if (Same(ka[X], ka[Y])) {
    turn = Same(ka[X], ka[Z]) ? W : Z;
  } else if (Same(ka[X], ka[Z])) {
    turn = Y;
  } else if (Same(ka[Y], ka[Z])) {
    turn = X;
  }
  if (turn >= 0) {
    const Q4 qxtoz{0, kSqrtHalf, 0, kSqrtHalf};
    const Q4 qytoz{kSqrtHalf, 0, 0, kSqrtHalf};
    const Q4 qppmm{0.5, 0.5, -0.5, -0.5};
    const Q4 qpppp{0.5, 0.5, 0.5, 0.5};
    const Q4 qmpmm{-0.5, 0.5, -0.5, -0.5};
    const Q4 qpppm{0.5, 0.5, 0.5, -0.5};
    const Q4 q0001{0, 0, 0, 1};
    const Q4 q1000{1, 0, 0, 0};
    // Brings the odd axis to z, so that one piece of code serves all three cases; qtoz is kept to
    // undo this at the end.
    Q4 qtoz;
    switch (turn) {
      case X:
        qtoz = qxtoz;
        q = Mul(q, qtoz);
        swap(X, Z);
        break;
      case Y:
        qtoz = qytoz;
        q = Mul(q, qtoz);
        swap(Y, Z);
        break;
      case Z:
        qtoz = q0001;
        break;
      default:
        // Times the caller's quaternion this gives the identity, the simplest choice when all
        // scales agree.
        return Conj(q);
    }
    q = Conj(q);
    // Half of the third row of q's rotation matrix. The largest entry shows which axis already
    // lies closest to z, and its sign which way it points.
    double mag[3] = {q.z * q.z + q.w * q.w - 0.5, q.x * q.z - q.y * q.w, q.y * q.z + q.x * q.w};
    bool neg[3];
    for (int i = 0; i < 3; ++i) {
      neg[i] = mag[i] < 0.0;
      if (neg[i]) {
        mag[i] = -mag[i];
      }
    }
    int win;
    if (mag[0] > mag[1]) {
      win = mag[0] > mag[2] ? 0 : 2;
    } else {
      win = mag[1] > mag[2] ? 1 : 2;
    }
    switch (win) {
      case 0:
        p = neg[0] ? q1000 : q0001;
        break;
      case 1:
        p = neg[1] ? qppmm : qpppp;
        cycle(false);
        break;
      default:
        p = neg[2] ? qmpmm : qpppm;
        cycle(true);
        break;
    }
    // Removes the remaining turn about z, which the equal scales leave open. t is the length of
    // the z and w part of qp, so the correction is a unit quaternion.
    const Q4 qp = Mul(q, p);
    const double t = std::sqrt(mag[win] + 0.5);
    p = Mul(p, Q4{0.0, 0.0, -qp.z / t, qp.w / t});
    p = Mul(qtoz, Conj(p));
  } else {
    double qa[4] = {q.x, q.y, q.z, q.w};
    double pa[4] = {0, 0, 0, 0};
    bool neg[4];
    bool par = false;
    for (int i = 0; i < 4; ++i) {
      neg[i] = qa[i] < 0.0;
      if (neg[i]) {
        qa[i] = -qa[i];
      }
      par ^= neg[i];
    }
    // Finds the largest component (hi) and the second largest (lo) by comparing within the pairs
    // 0, 1 and 2, 3; XOR with 1 gives the partner in a pair.
    unsigned lo = qa[0] > qa[1] ? 0 : 1;
    unsigned hi = qa[2] > qa[3] ? 2 : 3;
    if (qa[lo] > qa[hi]) {
      if (qa[lo ^ 1] > qa[hi]) {
        hi = lo;
        lo ^= 1;
      } else {
        std::swap(hi, lo);
      }
    } else if (qa[hi ^ 1] > qa[lo]) {
      lo = hi ^ 1;
    }
    // Each value measures how near q is to one kind of axis permutation: third turns (all),
    // quarter turns (two), and half turns or none (big). The largest leaves the smallest remaining
    // rotation.
    const double all = (qa[0] + qa[1] + qa[2] + qa[3]) * 0.5;
    const double two = (qa[hi] + qa[lo]) * kSqrtHalf;
    const double big = qa[hi];
    if (all > two) {
      if (all > big) {
        for (int i = 0; i < 4; ++i) {
          pa[i] = sgn(neg[i], 0.5);
        }
        // The parity of the negative signs tells in which direction the third turn permutes the
        // axes.
        cycle(par);
      } else {
        pa[hi] = sgn(neg[hi], 1.0);
      }
    } else if (two > big) {
      pa[hi] = sgn(neg[hi], kSqrtHalf);
      pa[lo] = sgn(neg[lo], kSqrtHalf);
      if (lo > hi) {
        std::swap(hi, lo);
      }
      // A quarter turn about axis lo exchanges the other two axes. For q = (0.1, 0.1, 0.7, 0.7) hi
      // is W and lo is Z, so hi becomes 0 and lo becomes 3 - 0 - 2 = 1, which swaps the x and y
      // scales.
      if (hi == W) {
        static const unsigned next[3] = {1, 2, 0};
        hi = next[lo];
        lo = 3 - hi - lo;
      }
      swap(static_cast<int>(hi), static_cast<int>(lo));
    } else {
      pa[hi] = sgn(neg[hi], 1.0);
    }
    // The conjugate of the chosen permutation, so that multiplying it onto q cancels that part.
    p = Q4{-pa[0], -pa[1], -pa[2], pa[3]};
  }
  k[0] = ka[X];
  k[1] = ka[Y];
  k[2] = ka[Z];
  return p;
}

MCore::Quaternion ToKit(const Q4& q) {
  return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

}  // namespace

void AffineDecomposition::Decompose(const MCore::Matrix& matrix) {
  // Column form: the transposed upper 3 x 3 part; the translation is the fourth row here.
  M3 a;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      a[i][j] = matrix.m[j][i];
    }
  }
  m_translation = matrix.GetTranslation();

  M3 q;
  M3 s;
  const double det = PolarDecomp(a, q, s);
  // A mirroring Q has no quaternion, so it is negated and the sign moves into the scale, as Q S =
  // (-Q)(-S). diag(-1, 1, 1) thus gives the rotation diag(1, -1, -1) and the scale (-1, -1, -1).
  if (det < 0.0) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        q[i][j] = -q[i][j];
      }
    }
    m_sign = -1.0f;
  } else {
    m_sign = 1.0f;
  }
  m_rotation = ToKit(QuatFromMatrix(q));

  M3 u;
  double k[3];
  SpectDecomp(s, u, k);
  Q4 uq = QuatFromMatrix(u);
  // Snuggle also reorders k in place, so the scale has to be read after this call.
  const Q4 p = Snuggle(uq, k);
  uq = Mul(uq, p);
  m_stretchRotation = ToKit(uq);
  m_scale = {static_cast<float>(k[0]) * m_sign, static_cast<float>(k[1]) * m_sign, static_cast<float>(k[2]) * m_sign};

  // A scale within about 0.001 of one counts as no stretch and is stored as exactly one.
  const MCore::Vector3 d = m_scale - MCore::Vector3(1.0f, 1.0f, 1.0f);
  if (d.SquareLength() <= 1e-6f) {
    m_stretchRotation = MCore::Quaternion();
    m_scale = {1.0f, 1.0f, 1.0f};
  } else {
    // A uniform scale is the same along any axes, so the stretch rotation is dropped. The limit is
    // wider than the one in Snuggle: 2 and 2.0005 differ there but count as equal here.
    const float d01 = m_scale.x - m_scale.y;
    const float d02 = m_scale.x - m_scale.z;
    if (d01 * d01 <= 1e-6f && d02 * d02 <= 1e-6f) {
      m_stretchRotation = MCore::Quaternion();
    }
  }
}

MCore::Matrix AffineDecomposition::ToMatrix() const {
  // Column form R U diag(scale) U^T (the sign is in the scale), then back to rows.
  const Q4 r{m_rotation.x, m_rotation.y, m_rotation.z, m_rotation.w};
  const Q4 uq{m_stretchRotation.x, m_stretchRotation.y, m_stretchRotation.z, m_stretchRotation.w};
  M3 rm;
  M3 um;
  M3 ut;
  MatrixFromQuat(r, rm);
  MatrixFromQuat(uq, um);
  Transpose(ut, um);
  M3 k;
  SetIdentity(k);
  k[0][0] = m_scale.x;
  k[1][1] = m_scale.y;
  k[2][2] = m_scale.z;
  M3 c;
  MatMul(um, k, c);
  // Output and input may overlap because MatMul works in a temporary.
  MatMul(c, ut, c);
  MatMul(rm, c, c);
  MCore::Matrix out;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Swapping the indices undoes the transposition done by Decompose.
      out.m[i][j] = static_cast<float>(c[j][i]);
    }
  }
  out.SetTranslation(m_translation);
  return out;
}

}  // namespace AnimKit
