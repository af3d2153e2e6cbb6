/*
 * Fits an oriented box around a point set and tests points against such a box. The fit walks the
 * points three times: for their mean, for the covariance around it, and for the range of their
 * projections on the covariance's eigenvectors. Each pass skips non-finite points by the same
 * test, so the divisor, the axes and the ranges all describe the same points.
 */
#include "animation/mcore/OBB.h"

#include <cmath>

namespace MCore {
namespace {

bool IsFinite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Eigenvectors of a symmetric 3 x 3 matrix by cyclic Jacobi rotations; the columns of v.
void SymmetricEigenvectors(double a[3][3], double v[3][3]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      v[i][j] = i == j ? 1.0 : 0.0;
    }
  }
  for (int sweep = 0; sweep < 32; ++sweep) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    // The off-diagonal terms are nearly gone, so the columns of v have settled; the sweep limit
    // bounds the work otherwise.
    if (off < 1e-30) {
      return;
    }
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        // Already zero in effect, and the division below needs a non-zero a[p][q].
        if (std::fabs(a[p][q]) < 1e-300) {
          continue;
        }
        // Picks the smaller rotation angle that zeroes a[p][q]. With a[p][p] = a[q][q] = 2 and
        // a[p][q] = 1, theta is 0, t is 1 and c = s = 0.7071, which leaves 1 and 3 on the
        // diagonal.
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (int k = 0; k < 3; ++k) {
          const double akp = a[k][p];
          const double akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        // The row pass must follow with the same c and s: only both together keep the matrix
        // symmetric and its eigenvalues unchanged.
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k];
          const double aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p];
          const double vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
}

}  // namespace

void OBB::InitFromPoints(const Vector3* points, uint32_t count) {
  Init();
  double mean[3] = {0.0, 0.0, 0.0};
  uint32_t used = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!IsFinite(points[i])) {
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      mean[k] += points[i][k];
    }
    ++used;
  }
  // Leaves the empty box from Init and avoids dividing by zero.
  if (used == 0) {
    return;
  }
  for (double& m : mean) {
    m /= used;
  }
  double cov[3][3] = {};
  for (uint32_t i = 0; i < count; ++i) {
    if (!IsFinite(points[i])) {
      continue;
    }
    const double d[3] = {points[i].x - mean[0], points[i].y - mean[1], points[i].z - mean[2]};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        // Left as a sum, since dividing by the count would scale the eigenvalues but not turn the
        // eigenvectors.
        cov[r][c] += d[r] * d[c];
      }
    }
  }
  double axes[3][3];
  SymmetricEigenvectors(cov, axes);
  // Rows of the rotation are the axes; the third is the cross product so that it stays a rotation.
  Vector3 a0(static_cast<float>(axes[0][0]), static_cast<float>(axes[1][0]), static_cast<float>(axes[2][0]));
  Vector3 a1(static_cast<float>(axes[0][1]), static_cast<float>(axes[1][1]), static_cast<float>(axes[2][1]));
  a0.Normalize();
  // Takes out what a1 still has along a0 after rounding to float, so the two are perpendicular
  // before the cross product.
  a1 = (a1 - a0 * a0.Dot(a1)).Normalize();
  const Vector3 a2 = a0.Cross(a1).Normalized();
  const Vector3 axis[3] = {a0, a1, a2};
  float lo[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  float hi[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  for (uint32_t i = 0; i < count; ++i) {
    if (!IsFinite(points[i])) {
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      const float d = points[i].Dot(axis[k]);
      lo[k] = d < lo[k] ? d : lo[k];
      hi[k] = d > hi[k] ? d : hi[k];
    }
  }
  transform.Identity();
  for (int k = 0; k < 3; ++k) {
    transform.SetRow(k, axis[k]);
  }
  // Projections from 1 to 5 on an axis give a centre of 3 and a half extent of 2. A single point
  // gives zero extents, which still count as valid.
  center = axis[0] * ((lo[0] + hi[0]) * 0.5f) + axis[1] * ((lo[1] + hi[1]) * 0.5f) + axis[2] * ((lo[2] + hi[2]) * 0.5f);
  extents = Vector3((hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f);
}

bool OBB::Contains(const Vector3& p, float tolerance) const {
  if (!IsValid()) {
    return false;
  }
  const Vector3 d = p - center;
  for (int k = 0; k < 3; ++k) {
    // The tolerance widens each half extent: 2 with a tolerance of 0.5 accepts distances up to and
    // including 2.5.
    if (std::fabs(d.Dot(transform.GetRow(k))) > extents[k] + tolerance) {
      return false;
    }
  }
  return true;
}

}  // namespace MCore
