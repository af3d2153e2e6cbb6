#pragma once
// KIV::CAABoundingBox: an axis-aligned box, empty until a point or a box is added.
//
// Corner order (the engine's): 0 (-,-,-), 1 (-,+,-), 2 (+,+,-), 3 (+,-,-), 4 (-,-,+), 5 (-,+,+),
// 6 (+,+,+), 7 (+,-,+): corner 3 - corner 0 runs along x, corner 1 - corner 0 along y and
// corner 4 - corner 0 along z.
#include "kiv/core/Types.h"

namespace KIV {

class KIV_API CAABoundingBox {
 public:
  CAABoundingBox() { Reset(); }
  CAABoundingBox(const float* min, const float* max) { Set(min, max); }

  void Reset();
  void Set(const float* min, const float* max);
  bool IsEmpty() const { return m_min[0] > m_max[0] || m_min[1] > m_max[1] || m_min[2] > m_max[2]; }
  void AddPoint(const float* point);
  // An empty box adds nothing.
  void Merge(const CAABoundingBox& other);
  const float* GetMin() const { return m_min; }
  const float* GetMax() const { return m_max; }
  void GetCenter(float* out) const;
  void GetSize(float* out) const;
  void GetCorners(float out[8][3]) const;
  // The box around the eight corners moved by a row-vector 4 x 4 matrix (empty stays empty).
  CAABoundingBox Transformed(const float* matrix) const;
  bool operator==(const CAABoundingBox& other) const;

 private:
  float m_min[3];
  float m_max[3];
};

// p (a row vector, w = 1) times the 4 x 4 row-major matrix.
KIV_API void TransformPoint(const float* matrix, const float* p, float* out);

}  // namespace KIV
