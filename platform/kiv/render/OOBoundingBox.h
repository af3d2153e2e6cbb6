#pragma once
// An oriented bounding box: a centre, three unit axes and the half extent along each of them.
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

namespace KIV {

class KIV_API COOBoundingBox {
 public:
  // A point box at the origin with the world axes.
  COOBoundingBox();
  COOBoundingBox(const GVector3& center, const GVector3& xAxis, const GVector3& yAxis, const GVector3& zAxis,
                 float xExtent, float yExtent, float zExtent);

  const GVector3& GetCenter() const { return m_center; }
  const GVector3& GetXAxis() const { return m_axes[0]; }
  const GVector3& GetYAxis() const { return m_axes[1]; }
  const GVector3& GetZAxis() const { return m_axes[2]; }
  float GetXExtent() const { return m_extents[0]; }
  float GetYExtent() const { return m_extents[1]; }
  float GetZExtent() const { return m_extents[2]; }
  // Axis and extent by index 0 (x) to 2 (z).
  const GVector3& GetAxis(int i) const { return m_axes[i]; }
  float GetExtent(int i) const { return m_extents[i]; }

 private:
  GVector3 m_center;
  GVector3 m_axes[3];
  float m_extents[3];
};

}  // namespace KIV
