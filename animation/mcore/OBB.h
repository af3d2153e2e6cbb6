#pragma once
// An oriented bounding box: a rotation (its rows are the box axes), half extents along those axes
// and a centre, fitted around a point set by the principal axes of the points.
#include <cstdint>

#include "animation/mcore/Matrix.h"
#include "animation/mcore/Vector.h"

namespace MCore {

struct OBB {
  Matrix transform;
  Vector3 extents{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  Vector3 center;

  // Identity rotation, negative extents, centre at the origin.
  void Init() { *this = OBB(); }
  bool IsValid() const { return extents.x >= 0.0f && extents.y >= 0.0f && extents.z >= 0.0f; }
  // The empty box for no points; non-finite points are left out.
  void InitFromPoints(const Vector3* points, uint32_t count);
  bool Contains(const Vector3& p, float tolerance) const;
};

}  // namespace MCore
