#pragma once
// A convex body of the shadow code: the eight corners of a box, oriented or aligned with the world
// axes. The shadow-map manager fits the shadow camera around the interest body and keeps casters
// that can shade the receivers body.
#include "kiv/core/Types.h"
#include "kiv/render/OOBoundingBox.h"

namespace KIV {

class KIV_API SimpleConvexBody {
 public:
  static constexpr int kCorners = 8;
  SimpleConvexBody() = default;
  // Corner i takes the sign of bit 0 along x, bit 1 along y and bit 2 along z.
  void Set(const COOBoundingBox& box) {
    for (int i = 0; i < kCorners; ++i) {
      for (int c = 0; c < 3; ++c) {
        float v = Component(box.GetCenter(), c);
        for (int a = 0; a < 3; ++a) {
          const float sign = (i >> a) & 1 ? 1.0f : -1.0f;
          v += sign * box.GetExtent(a) * Component(box.GetAxis(a), c);
        }
        m_points[i][c] = v;
      }
    }
    m_valid = true;
  }
  void Set(const float minimum[3], const float maximum[3]) {
    for (int i = 0; i < kCorners; ++i) {
      for (int c = 0; c < 3; ++c) m_points[i][c] = (i >> c) & 1 ? maximum[c] : minimum[c];
    }
    m_valid = true;
  }
  void Reset() { m_valid = false; }
  bool IsValid() const { return m_valid; }
  const float* GetPoint(int i) const { return m_points[i < 0 || i >= kCorners ? 0 : i]; }
  // The mean of the corners.
  void GetCenter(float out[3]) const {
    for (int c = 0; c < 3; ++c) {
      float sum = 0.0f;
      for (const auto& p : m_points) sum += p[c];
      out[c] = sum / kCorners;
    }
  }

 private:
  static float Component(const GVector3& v, int c) { return c == 0 ? v.x : (c == 1 ? v.y : v.z); }
  float m_points[kCorners][3] = {};
  bool m_valid = false;
};

}  // namespace KIV
