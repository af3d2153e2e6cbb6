/*
 * Answers closest-point queries for triangles, segments and boxes, approximates the arc cosine,
 * and blends and places cameras. The triangle query sorts p into a corner, an edge or the
 * interior, and turns to an edge search when the area is zero. The box distance is measured to the
 * point ClosestPointOnBox finds.
 */
#include "gamelibs/util/Geometry.h"

#include <cmath>

#include "genericlib/math/CameraMath.h"
#include "kiv/render/OOBoundingBox.h"

namespace {

KIV::GVector3 Sub(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
KIV::GVector3 AddScaled(const KIV::GVector3& a, const KIV::GVector3& d, float s) {
  return {a.x + d.x * s, a.y + d.y * s, a.z + d.z * s};
}

// Closest point of segment ab to p as the weight of b (0 for a zero-length segment).
float SegmentParameter(const KIV::GVector3& a, const KIV::GVector3& b, const KIV::GVector3& p) {
  const KIV::GVector3 e = Sub(b, a);
  const float ee = e.Dot(e);
  if (!(ee > 0.0f)) return 0.0f;
  const float t = e.Dot(Sub(p, a)) / ee;
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// A triangle of zero area seen from inside: the nearest point of its three edges.
float DegenerateTriangle(const KIV::GVector3& a, const KIV::GVector3& b, const KIV::GVector3& c,
                         const KIV::GVector3& p, float weights[3]) {
  const KIV::GVector3* v[3] = {&a, &b, &c};
  // Negative means that no edge has been tried, so the first one is taken whatever its distance.
  float best = -1.0f;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const float t = SegmentParameter(*v[i], *v[j], p);
    const KIV::GVector3 q = AddScaled(*v[i], Sub(*v[j], *v[i]), t);
    const KIV::GVector3 d = Sub(p, q);
    const float sq = d.Dot(d);
    if (best < 0.0f || sq < best) {
      best = sq;
      weights[0] = weights[1] = weights[2] = 0.0f;
      // With i = 1 and t = 0.25 the weights become 0, 0.75, 0.25.
      weights[i] = 1.0f - t;
      weights[j] = t;
    }
  }
  return best;
}

}  // namespace

float FastAcos(float x) {
  if (std::fabs(x) < 0.6f) {
    const float s = x * x;
    const float inner = -0.16666667f - 0.075f * s;
    const float poly = s * inner - 1.0f;
    return x * poly + 1.5707964f;
  }
  // Also catches inputs that rounding has pushed past -1 or 1, for which std::acos would return
  // NaN.
  if (x < -0.9999f) return 3.1415927f;
  if (x > 0.9999f) return 0.0f;
  return std::acos(x);
}

float SqDistancePointTriangle(const KIV::GVector3& a, const KIV::GVector3& b, const KIV::GVector3& c,
                              const KIV::GVector3& p, float weights[3]) {
  const KIV::GVector3 ab = Sub(b, a);
  const KIV::GVector3 ac = Sub(c, a);
  const KIV::GVector3 ap = Sub(p, a);
  KIV::GVector3 q;
  const auto set = [&](float wa, float wb, float wc) {
    weights[0] = wa;
    weights[1] = wb;
    weights[2] = wc;
  };
  const float d1 = ab.Dot(ap);
  const float d2 = ac.Dot(ap);
  const KIV::GVector3 bp = Sub(p, b);
  const float d3 = ab.Dot(bp);
  const float d4 = ac.Dot(bp);
  // vc, vb and va are proportional to the weights of c, b and a for p projected onto the plane; a
  // negative one puts p beyond the edge opposite that corner.
  const float vc = d1 * d4 - d3 * d2;
  const KIV::GVector3 cp = Sub(p, c);
  const float d5 = ab.Dot(cp);
  const float d6 = ac.Dot(cp);
  const float vb = d5 * d2 - d1 * d6;
  const float va = d3 * d6 - d5 * d4;
  if (d1 <= 0.0f && d2 <= 0.0f) {
    q = a;
    set(1.0f, 0.0f, 0.0f);
  } else if (d3 >= 0.0f && d4 <= d3) {
    q = b;
    set(0.0f, 1.0f, 0.0f);
  } else if (vc < 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
    // The strict test on vc keeps out a == b, where d1 and d3 are both 0 and this would divide 0
    // by 0. With d1 = 1 and d3 = -3, v is 0.25.
    const float v = d1 / (d1 - d3);
    q = AddScaled(a, ab, v);
    set(1.0f - v, v, 0.0f);
  } else if (d6 >= 0.0f && d5 <= d6) {
    q = c;
    set(0.0f, 0.0f, 1.0f);
  } else if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
    const float w = d2 / (d2 - d6);
    q = AddScaled(a, ac, w);
    set(1.0f - w, 0.0f, w);
  } else if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
    const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    q = AddScaled(b, Sub(c, b), w);
    set(0.0f, 1.0f - w, w);
  } else {
    // The weights are divided by this sum; the finite check also turns away a sum so small that
    // its reciprocal overflows.
    const float sum = va + vb + vc;
    // Zero area: there is no interior, only the edges.
    if (sum == 0.0f || !std::isfinite(1.0f / sum)) return DegenerateTriangle(a, b, c, p, weights);
    const float n = 1.0f / sum;
    const float v = vb * n;
    const float w = vc * n;
    q = AddScaled(AddScaled(a, ab, v), ac, w);
    set(1.0f - v - w, v, w);
  }
  const KIV::GVector3 d = Sub(p, q);
  return d.Dot(d);
}

float SqDistancePointSegment(const KIV::GVector3& a, const KIV::GVector3& b, const KIV::GVector3& p) {
  const KIV::GVector3 e = Sub(b, a);
  const KIV::GVector3 f = Sub(p, a);
  const float t = e.Dot(f);
  // Also the way out for a zero-length segment, whose t is 0, so the division below never meets ee
  // = 0.
  if (t <= 0.0f) return f.Dot(f);
  const float ee = e.Dot(e);
  if (t >= ee) {
    const KIV::GVector3 g = Sub(p, b);
    return g.Dot(g);
  }
  // Pythagoras: the squared length of f less its squared projection on the segment. With e = (4,
  // 0, 0) and f = (1, 2, 0) this is 5 - 16 / 16 = 4.
  return f.Dot(f) - t * t / ee;
}

float SqDistancePointSegment2D(const KIV::GVector2& a, const KIV::GVector2& b, const KIV::GVector2& p) {
  const float ex = b.x - a.x, ey = b.y - a.y;
  const float fx = p.x - a.x, fy = p.y - a.y;
  const float t = ex * fx + ey * fy;
  const float ff = fx * fx + fy * fy;
  if (t <= 0.0f) return ff;
  const float ee = ex * ex + ey * ey;
  if (t >= ee) {
    const float gx = p.x - b.x, gy = p.y - b.y;
    return gx * gx + gy * gy;
  }
  return ff - t * t / ee;
}

void ClosestPointOnBox(const KIV::GVector3& p, const KIV::COOBoundingBox& box, KIV::GVector3& out) {
  const KIV::GVector3 r = Sub(p, box.GetCenter());
  KIV::GVector3 q = box.GetCenter();
  for (int i = 0; i < 3; ++i) {
    const KIV::GVector3& u = box.GetAxis(i);
    const float e = box.GetExtent(i);
    float d = u.Dot(r);
    // Extents count from the centre, so each axis is clamped to [-e, e]; a point inside keeps its
    // offsets and maps onto itself.
    if (d > e) d = e;
    if (d < -e) d = -e;
    q = AddScaled(q, u, d);
  }
  out = q;
}

float SqDistancePointBox(const KIV::GVector3& p, const KIV::COOBoundingBox& box) {
  KIV::GVector3 q;
  ClosestPointOnBox(p, box, q);
  const KIV::GVector3 d = Sub(p, q);
  return d.Dot(d);
}

void BlendCameraPose(float t, const CameraPose& a, const CameraPose& b, CameraPose& out) {
  // Built apart from out, so that out may be the same object as a or b.
  CameraPose result;
  result.position = AddScaled(a.position, Sub(b.position, a.position), t);
  SlerpVector3Step(result.direction, t, a.direction, b.direction, false);
  SlerpVector3Step(result.up, t, a.up, b.up, false);
  out = result;
}

void PlaceOnAxisCircle(KIV::GMatrix& frame, float hx, float hz, float cameraDistance, float targetDistance,
                       int side) {
  const float hh = hx * hx + hz * hz;
  if (cameraDistance <= 0.001f || hh <= 0.001f) return;
  const KIV::GVector3 position{frame.m[3][0], frame.m[3][1], frame.m[3][2]};
  const KIV::GVector3 forward{frame.m[2][0], frame.m[2][1], frame.m[2][2]};
  const KIV::GVector3 up{frame.m[1][0], frame.m[1][1], frame.m[1][2]};
  const KIV::GVector3 target = AddScaled(position, forward, targetDistance);
  const float k = (position.y - target.y) / cameraDistance;
  // No point of the circle lies at the frame's height.
  if (!(k * k <= 1.0f)) return;
  const float sign = side == 2 ? -1.0f : 1.0f;
  // Dividing by hh cancels the length of (hx, hz), which leaves the eye cameraDistance away from
  // the target. Distance 5 and height difference 3 give k = 0.6 and a horizontal offset of 4; for
  // hx = 2, hz = 0 that makes t = 2.
  const float t = sign * cameraDistance * std::sqrt((1.0f - k * k) / hh);
  const KIV::GVector3 eye{target.x + hx * t, position.y, target.z + hz * t};
  LookAtFrame::Set(frame, eye, target, up);
}
