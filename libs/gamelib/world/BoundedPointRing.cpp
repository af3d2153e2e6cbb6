/*
 * Keeps a fixed number of recent points and a sphere that encloses them. Add overwrites the slot
 * at the write index and either grows the sphere or refits it; Resize must have succeeded first.
 */
#include "gamelib/world/BoundedPointRing.h"

#include <algorithm>
#include <cmath>

void BoundedPointRing::Add(const float point[3], bool refit) {
  if (m_uiCapacity == 0 || m_Points.Count() < static_cast<int>(m_uiCapacity)) return;
  Point& slot = m_Points[static_cast<int>(m_uiWriteIndex)];
  for (int i = 0; i < 3; ++i) slot.v[i] = point[i];
  // Wraps to the oldest slot: with capacity 4 the index runs 0, 1, 2, 3, 0.
  m_uiWriteIndex = (m_uiWriteIndex + 1) % m_uiCapacity;
  if (refit || m_bRefitRequested) {
    m_bRefitRequested = false;
    Refit();
  } else {
    // Growing is cheap but never forgets overwritten points; a refit shrinks the sphere again.
    m_Sphere.Grow(point);
  }
}

void BoundedPointRing::Resize(KIV::uint32 capacity) {
  m_uiCapacity = 0;
  // Out of memory: the ring stays unusable.
  if (m_Points.Count() < static_cast<int>(capacity) && !m_Points.Resize(static_cast<int>(capacity))) return;
  m_uiCapacity = capacity;
  Reset();
}

void BoundedPointRing::Reset() {
  for (int i = 0; i < m_Points.Count(); ++i) m_Points[i] = Point();
  m_uiWriteIndex = 0;
  m_Sphere.Set(0.0f, 0.0f, 0.0f, 1.0f);
}

void BoundedPointRing::Refit() {
  const int count = static_cast<int>(m_uiCapacity);
  if (count == 0) return;
  float lo[3], hi[3];
  for (int c = 0; c < 3; ++c) lo[c] = hi[c] = m_Points[0].v[c];
  for (int i = 1; i < count; ++i) {
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], m_Points[i].v[c]);
      hi[c] = std::max(hi[c], m_Points[i].v[c]);
    }
  }
  float centre[3];
  // The centre is the middle of the bounding box and the radius reaches the farthest point: x
  // values 0 and 4 give centre 2, radius 2.
  for (int c = 0; c < 3; ++c) centre[c] = 0.5f * (lo[c] + hi[c]);
  float radius = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float dx = m_Points[i].v[0] - centre[0], dy = m_Points[i].v[1] - centre[1], dz = m_Points[i].v[2] - centre[2];
    radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  m_Sphere.Set(centre[0], centre[1], centre[2], radius);
}

void BoundedPointRing::Free() {
  m_Points.Free();
  m_uiCapacity = 0;
  m_uiWriteIndex = 0;
}
