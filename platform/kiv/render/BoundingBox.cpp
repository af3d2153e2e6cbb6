#include "kiv/render/BoundingBox.h"

#include <cfloat>
#include <cmath>

namespace KIV {

void CAABoundingBox::Reset() {
  for (int i = 0; i < 3; ++i) {
    m_min[i] = FLT_MAX;
    m_max[i] = -FLT_MAX;
  }
}

void CAABoundingBox::Set(const float* min, const float* max) {
  for (int i = 0; i < 3; ++i) {
    m_min[i] = min[i];
    m_max[i] = max[i];
  }
}

void CAABoundingBox::AddPoint(const float* point) {
  for (int i = 0; i < 3; ++i) {
    if (point[i] < m_min[i]) m_min[i] = point[i];
    if (point[i] > m_max[i]) m_max[i] = point[i];
  }
}

void CAABoundingBox::Merge(const CAABoundingBox& other) {
  if (other.IsEmpty()) return;
  AddPoint(other.m_min);
  AddPoint(other.m_max);
}

void CAABoundingBox::GetCenter(float* out) const {
  for (int i = 0; i < 3; ++i) out[i] = IsEmpty() ? 0.0f : 0.5f * (m_min[i] + m_max[i]);
}

void CAABoundingBox::GetSize(float* out) const {
  for (int i = 0; i < 3; ++i) out[i] = IsEmpty() ? 0.0f : m_max[i] - m_min[i];
}

void CAABoundingBox::GetCorners(float out[8][3]) const {
  // x and y follow the square 0 (-,-), 1 (-,+), 2 (+,+), 3 (+,-); corners 4 to 7 repeat it at max z.
  static const int kX[4] = {0, 0, 1, 1};
  static const int kY[4] = {0, 1, 1, 0};
  for (int i = 0; i < 8; ++i) {
    out[i][0] = kX[i & 3] != 0 ? m_max[0] : m_min[0];
    out[i][1] = kY[i & 3] != 0 ? m_max[1] : m_min[1];
    out[i][2] = i >= 4 ? m_max[2] : m_min[2];
  }
}

CAABoundingBox CAABoundingBox::Transformed(const float* matrix) const {
  CAABoundingBox result;
  if (IsEmpty()) return result;
  // A corner's coordinate is ((x m[c] + y m[4 + c]) + z m[8 + c]) + m[12 + c], and each rounded product
  // and sum grows with its terms: the smallest corner takes every product at its smaller end, the
  // largest at its larger, so the same sum of the same products gives the bits the corners' walk would
  // find, without the eight corners (a rider's body box every frame). A zero sum (whose sign the walk's
  // order decides) and a sum that is not finite (the walk passes over NaN and leaves an edge at
  // FLT_MAX) take the walk.
  float low[3], high[3];
  bool plain = true;
  for (int c = 0; c < 3; ++c) {
    float small[3], large[3];
    for (int i = 0; i < 3; ++i) {
      const float a = m_min[i] * matrix[4 * i + c];
      const float b = m_max[i] * matrix[4 * i + c];
      small[i] = a < b ? a : b;
      large[i] = a < b ? b : a;
    }
    low[c] = small[0] + small[1] + small[2] + matrix[12 + c];
    high[c] = large[0] + large[1] + large[2] + matrix[12 + c];
    plain = plain && low[c] != 0.0f && high[c] != 0.0f && std::isfinite(low[c]) && std::isfinite(high[c]);
  }
  if (plain) {
    result.Set(low, high);
    return result;
  }
  float corners[8][3];
  GetCorners(corners);
  for (auto& corner : corners) {
    float moved[3];
    TransformPoint(matrix, corner, moved);
    result.AddPoint(moved);
  }
  return result;
}

bool CAABoundingBox::operator==(const CAABoundingBox& other) const {
  for (int i = 0; i < 3; ++i) {
    if (m_min[i] != other.m_min[i] || m_max[i] != other.m_max[i]) return false;
  }
  return true;
}

void TransformPoint(const float* m, const float* p, float* out) {
  float r[3];
  for (int c = 0; c < 3; ++c) r[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}

}  // namespace KIV
