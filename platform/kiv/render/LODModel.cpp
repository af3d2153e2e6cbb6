#include "kiv/render/LODModel.h"

#include <cmath>
#include <cstring>

namespace KIV {

void MultiplyMatrix(const float* a, const float* b, float* out) {
  float result[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      result[r * 4 + c] = sum;
    }
  }
  std::memcpy(out, result, sizeof result);
}

bool InvertMatrix(const float* m, float* out) {
  double a[4][8];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m[r * 4 + c];
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (std::fabs(a[pivot][col]) < 1e-12) return false;
    if (pivot != col) {
      for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
    }
    const double scale = a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] /= scale;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double f = a[r][col];
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = static_cast<float>(a[r][c + 4]);
  }
  return true;
}

void CLODModel3d::GetWorldMatrix(float* out) const {
  std::memcpy(out, GetLocalMatrix(), 16 * sizeof(float));
  for (const CObject3d* up = GetParent(); up != nullptr; up = up->GetParent()) MultiplyMatrix(out, up->GetLocalMatrix(), out);
}

}  // namespace KIV
