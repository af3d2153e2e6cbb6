#pragma once
// A ray from an origin to an end point and its triangle test.
#include "animation/mcore/Vector.h"

namespace MCore {

struct Ray {
  Vector3 origin;
  Vector3 end;

  Ray() = default;
  Ray(const Vector3& o, const Vector3& e) : origin(o), end(e) {}
  // The hit between origin and end, with its point and barycentric u (towards b) and v (towards c);
  // the outputs may be null. Triangles seen edge-on miss.
  bool Intersects(const Vector3& a, const Vector3& b, const Vector3& c, Vector3* point, float* u, float* v) const {
    const Vector3 dir = end - origin;
    const Vector3 e1 = b - a;
    const Vector3 e2 = c - a;
    const Vector3 p = dir.Cross(e2);
    const float det = e1.Dot(p);
    if (std::fabs(det) < 1e-12f) {
      return false;
    }
    const float inv = 1.0f / det;
    const Vector3 s = origin - a;
    const float bu = s.Dot(p) * inv;
    if (!(bu >= 0.0f && bu <= 1.0f)) {
      return false;
    }
    const Vector3 q = s.Cross(e1);
    const float bv = dir.Dot(q) * inv;
    if (!(bv >= 0.0f && bu + bv <= 1.0f)) {
      return false;
    }
    const float t = e2.Dot(q) * inv;
    if (!(t >= 0.0f && t <= 1.0f)) {
      return false;
    }
    if (point) *point = origin + dir * t;
    if (u) *u = bu;
    if (v) *v = bv;
    return true;
  }
};

}  // namespace MCore
