#pragma once
// BoundedPointRing: the last `capacity` points of a skid trail and a sphere around them. Points
// overwrite the oldest once the ring is full.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/BoundingSphere.h"

class BoundedPointRing {
 public:
  struct Point {
    float v[3] = {0.0f, 0.0f, 0.0f};
  };

  // A ring of capacity 0 (not resized yet) ignores the point.
  void Add(const float point[3], bool refit);
  // Every point back to zero, the sphere to centre 0 and radius 1.
  void Resize(KIV::uint32 capacity);
  void Reset();
  // The sphere around every point of the ring.
  void Refit();
  void RequestRefit() { m_bRefitRequested = true; }
  void Free();

  KIV::uint32 GetCapacity() const { return m_uiCapacity; }
  KIV::uint32 GetWriteIndex() const { return m_uiWriteIndex; }
  const KIV::CBoundingSphere& GetSphere() const { return m_Sphere; }
  const Point& GetPoint(KIV::uint32 index) const { return m_Points[static_cast<int>(index)]; }

 private:
  KIV::uint32 m_uiCapacity = 0;
  KIV::uint32 m_uiWriteIndex = 0;
  KIV::CGrowableArray<Point> m_Points;
  KIV::CBoundingSphere m_Sphere;
  bool m_bRefitRequested = false;
};
