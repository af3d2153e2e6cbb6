/*
 * Tracks a point moving over a triangle mesh, keeping the index of the triangle under it, a
 * private copy of that triangle and a position. The walks share one scheme: from the start they
 * follow a straight segment to the target, crossing one edge per pass, until the target's triangle
 * is reached, a border or refusal stops them, or no edge can be crossed. Binding a triangle
 * changes the copy alone, so the walks refresh the normal, track value and material afterwards.
 * Saved and streamed states hold the index, not the triangle, which is copied again from the
 * current map on loading.
 */
#include "physics/terrain/AdjMapFollower.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "net/BitStream.h"
#include "physics/terrain/MaterialsCatalog.h"

using KIV::GVector2;
using KIV::GVector3;

namespace {

// The road surfaces a restricted walk enters without a pass callback.
constexpr const char* kRoadSurfaces[] = {"TARMAC", "TARMAC1", "TARMAC2", "TARMACPIT", "CORDOLO", "CORDOLO3D", "WET", "TUNNEL"};

// The bits are copied unchanged, so the float can travel as an integer field without a conversion
// or a pointer cast that breaks aliasing rules.
KIV::uint32 FloatBits(float f) {
  KIV::uint32 bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

// The comparisons let NaN through unchanged; the quad code therefore returns early on small
// divisors before it clamps.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Twice the signed area of a, b and the point; zero on the line through a and b. With a (0, 0) and
// b (0, 1), the point (0.25, 0.25) gives 0 * 0.25 - 1 * 0.25 = -0.25, which is the inner side.
float Side(const CZL_AdjVertex& a, const CZL_AdjVertex& b, float x, float z) {
  return (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x);
}

// The three edges in turn, the first one the point lies outside of ending the test.
inline bool Holds(const CZL_StcTriangle& triangle, const CZL_AdjMap& map, float x, float z) {
  // Relies on the winding for which inner points give negative sides, as in (0, 0), (0, 1), (1,
  // 0). Zero is accepted, so a point on a shared edge lies in both triangles and a search gives
  // whichever it tests first.
  const CZL_AdjVertex& v0 = map.GetVertex(triangle.vertices[0]);
  const CZL_AdjVertex& v1 = map.GetVertex(triangle.vertices[1]);
  if (Side(v0, v1, x, z) > 0.0f) return false;
  const CZL_AdjVertex& v2 = map.GetVertex(triangle.vertices[2]);
  if (Side(v1, v2, x, z) > 0.0f) return false;
  return !(Side(v2, v0, x, z) > 0.0f);
}

// Judges by the material record (flag bits 6-15), not by the material index in bits 16-25. Names
// must match exactly, case included, and a triangle without a record is no road.
bool IsRoadSurface(int triangleIndex, const CZL_AdjMap* map) {
  const CollisionLib::TerrainMaterial* record = map->GetMaterialRecord(map->GetTriangle(triangleIndex).MaterialRecordIndex());
  if (record == nullptr) return false;
  for (const char* name : kRoadSurfaces) {
    if (std::strcmp(record->physicsName, name) == 0) return true;
  }
  return false;
}

}  // namespace

CZL_AdjMapFollower::CZL_AdjMapFollower() { RefreshSurface(); }

// Turns the pointer into an index by its distance from the map's array, so a triangle from
// elsewhere, such as a local copy, is not bound. The surface values are not refreshed here.
CZL_AdjMapFollower::CZL_AdjMapFollower(const CZL_StcTriangle* triangle, const GVector3& position, CZL_AdjMap* map)
    : m_bSmoothing(1) {
  m_pTerrain = map;
  m_position = position;
  if (map != nullptr && triangle != nullptr && triangle >= map->GetTriangles() &&
      triangle < map->GetTriangles() + map->GetTriangleCount()) {
    Bind(int(triangle - map->GetTriangles()));
  }
}

CZL_AdjMapFollower::~CZL_AdjMapFollower() = default;

// The kind check is what makes the static_cast valid. Code below treats a null result as having no
// terrain, whether no terrain is set or it is of another kind.
CZL_AdjMap* CZL_AdjMapFollower::GetMap() const {
  return m_pTerrain != nullptr && m_pTerrain->GetKind() == CollisionLib::kAdjTerrainKind ? static_cast<CZL_AdjMap*>(m_pTerrain)
                                                                                        : nullptr;
}

// An index outside the map becomes -1 and leaves the old triangle copy in place, so the index, not
// the copy, tells whether a triangle is bound. Position and surface values stay as they were.
void CZL_AdjMapFollower::Bind(int triangleIndex) {
  const CZL_AdjMap* map = GetMap();
  if (map == nullptr || triangleIndex < 0 || triangleIndex >= map->GetTriangleCount()) {
    m_iTriangleIndex = -1;
    return;
  }
  m_iTriangleIndex = triangleIndex;
  m_triangle = map->GetTriangle(triangleIndex);
}

// Needed whenever the index was set directly, since the copy then still belongs to the previous
// triangle. It also turns an index that the current map does not have into -1.
void CZL_AdjMapFollower::ReloadTriangle() { Bind(m_iTriangleIndex); }

// Bounds the walks by the mesh size, so neighbour links that lead round in a circle cannot keep
// one running for ever.
int CZL_AdjMapFollower::StepLimit() const {
  const CZL_AdjMap* map = GetMap();
  return map != nullptr ? map->GetTriangleCount() : 0;
}

// Works from the triangle copy, so it must follow Bind. Without a triangle the track value becomes
// the no-ground value, while the normal and flag still come from the last copy and the material
// keeps its last value.
void CZL_AdjMapFollower::RefreshSurface() {
  m_normal = {m_triangle.a, m_triangle.b, m_triangle.c};
  const CZL_AdjMap* map = GetMap();
  m_trackValue = (map != nullptr && m_iTriangleIndex != -1) ? map->GetTrackValue(m_iTriangleIndex) : CollisionLib::kNoGroundValue;
  m_surfaceFlag = (m_triangle.flags & CZL_StcTriangle::kSurfaceFlag) != 0 ? 1 : 0;
  if (IsOnTerrain() && map != nullptr) m_pMaterial = map->GetEntryMaterial(m_triangle.MaterialIndex());
}

bool CZL_AdjMapFollower::IsInsideTriangle(float x, float z) const {
  const CZL_AdjMap* map = GetMap();
  if (map == nullptr || m_iTriangleIndex == -1) return false;
  return Holds(m_triangle, *map, x, z);
}

// The result's y member holds the z coordinate, as in the other two-component points here.
GVector2 CZL_AdjMapFollower::Centroid() const {
  const CZL_AdjMap* map = GetMap();
  GVector2 c;
  if (map == nullptr || m_iTriangleIndex == -1) return c;
  float sx = 0.0f, sz = 0.0f;
  for (KIV::uint32 v : m_triangle.vertices) {
    sx += map->GetVertex(v).x;
    sz += map->GetVertex(v).z;
  }
  c.x = sx * 0.33333334f;
  c.y = sz * 0.33333334f;
  return c;
}

// Turns the edge a quarter turn towards the inside: from (0, 0) to (0, 1) gives (1, 0, 0). A
// zero-length edge gives a zero vector instead of a division by zero. Needs a bound triangle, as
// the map is not checked.
GVector3 CZL_AdjMapFollower::InwardNormal(int edge) const {
  const CZL_AdjMap* map = GetMap();
  const CZL_AdjVertex& a = map->GetVertex(m_triangle.vertices[edge]);
  const CZL_AdjVertex& b = map->GetVertex(m_triangle.vertices[(edge + 1) % 3]);
  GVector3 n{b.z - a.z, 0.0f, a.x - b.x};
  const float length = std::sqrt(n.x * n.x + n.z * n.z);
  if (length > 0.0f) {
    n.x /= length;
    n.z /= length;
  }
  return n;
}

// The fallback for a walk that lost its way: the centroid is certain to lie in the bound triangle,
// so the next walk can start from there. The height is the plane's, without quad smoothing.
void CZL_AdjMapFollower::PutOnCentroid() {
  const GVector2 c = Centroid();
  m_position = {c.x, m_triangle.HeightAt(c.x, c.y), c.y};
}

float CZL_AdjMapFollower::GetHeightAt(float x, float z) const {
  if (m_bSmoothing == 0 || !m_triangle.IsQuad()) return m_triangle.HeightAt(x, z);
  return QuadHeight(x, z);
}

// The triangle and its neighbour across edge 0 form the quadrilateral K N L M: K, L, M the lower
// triangle's vertices 0, 1, 2, N the upper's vertex 2. The height blends the corners bilinearly
// between the opposite sides K-N and M-L.
float CZL_AdjMapFollower::QuadHeight(float x, float z) const {
  const float planeHeight = m_triangle.HeightAt(x, z);
  const CZL_AdjMap* map = GetMap();
  if (map == nullptr || m_iTriangleIndex == -1 || m_triangle.IsBorder(0)) return planeHeight;
  const int other = int(m_triangle.links[0]);
  // Ordering the pair by index gives the same K, L, M, N whichever of the two triangles the
  // follower is on, so the height does not jump when it crosses the shared edge K-L.
  const CZL_StcTriangle& lower = other < m_iTriangleIndex ? map->GetTriangle(other) : m_triangle;
  const CZL_StcTriangle& upper = other < m_iTriangleIndex ? m_triangle : map->GetTriangle(other);
  const CZL_AdjVertex K = map->GetVertex(lower.vertices[0]);
  const CZL_AdjVertex L = map->GetVertex(lower.vertices[1]);
  const CZL_AdjVertex M = map->GetVertex(lower.vertices[2]);
  const CZL_AdjVertex N = map->GetVertex(upper.vertices[2]);
  const CZL_AdjVertex corners[4] = {K, L, M, N};
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      // Two corners at the same place leave no proper quadrilateral to solve, so the plane's
      // height is used.
      if (corners[i].x == corners[j].x && corners[i].z == corners[j].z) return planeHeight;
    }
  }
  const float hK = lower.HeightAt(K.x, K.z), hL = lower.HeightAt(L.x, L.z), hM = lower.HeightAt(M.x, M.z);
  const float hN = upper.HeightAt(N.x, N.z);
  // With u running from K to N and v from K to M, the point satisfies p = u v g - u e2 - v e1.
  // Eliminating u leaves a v^2 + b v + c = 0, whose coefficients are computed below.
  const GVector2 p{x - K.x, z - K.z};
  const GVector2 e1{K.x - M.x, K.z - M.z};
  const GVector2 e2{K.x - N.x, K.z - N.z};
  const GVector2 g{K.x + L.x - M.x - N.x, K.z + L.z - M.z - N.z};
  float u = 0.0f, r = 0.0f, v = 0.0f;
  const float a = g.y * e1.x - g.x * e1.y;
  // Nearly zero when sides K-M and N-L are parallel; the equation is then no longer quadratic and
  // the other branch solves it geometrically.
  if (std::fabs(a) >= 0.1f) {
    const float b = p.x * g.y - e2.y * e1.x - p.y * g.x + e2.x * e1.y;
    const float c = p.y * e2.x - p.x * e2.y;
    // Rounding can push the discriminant slightly below zero; the max keeps the square root from
    // giving NaN.
    const float root = std::sqrt(std::max(0.0f, b * b - 4.0f * a * c));
    // The sign is chosen so that b and the root add up rather than cancel. One solution is then q
    // / 2a and the other 2c / q. For K (0, 0), L (4, 4), M (2, 0), N (0, 2) and the point (1.5,
    // 1.5): a = -4, b = -4, c = 3, root = 8, q = 12. The first v is -1.5, outside the quad; the
    // second is 6 / 12 = 0.5, and u is 0.5.
    const float q = b >= 0.0f ? -b - root : root - b;
    bool found = false;
    v = q / (2.0f * a);
    // The margin of 0.001 admits points that rounding puts just outside an edge; clamping then
    // brings v back before u is derived from it.
    if (v >= -0.001f && v <= 1.001f) {
      v = Clamp01(v);
      const float den = v * g.x - e2.x;
      if (std::fabs(den) >= 1e-6f) {
        u = (p.x + v * e1.x) / den;
        found = u >= -0.001f && u <= 1.001f;
      }
    }
    if (!found) {
      // q is zero only when b and the root both are, and the second solution would divide by it.
      if (q == 0.0f) return planeHeight;
      v = Clamp01(2.0f * c / q);
      const float den = v * g.x - e2.x;
      if (std::fabs(den) < 1e-6f) return planeHeight;
      u = (p.x + v * e1.x) / den;
    }
    // In the bilinear solution the point's line cuts both sides K-N and M-L at the same fraction.
    r = u;
  } else {
    // Lines of constant u all run parallel to K-M here, so u follows directly from two cross
    // products. E is the point at u on K-N, and the ray from E through the point is cut with M-L
    // to give r.
    const float det = e2.x * e1.y - e2.y * e1.x;
    if (std::fabs(det) < 0.001f) return planeHeight;
    u = (p.y * e1.x - p.x * e1.y) / det;
    const GVector2 E{K.x + u * (N.x - K.x), K.z + u * (N.z - K.z)};
    const GVector2 d{x - E.x, z - E.y};
    // Within 0.01 of side K-N the ray has no reliable direction. With v at 0 the M-L side has no
    // weight, so r does not matter.
    if (d.x * d.x + d.y * d.y < 0.0001f) {
      v = 0.0f;
      r = u;
    } else {
      const GVector2 me{M.x - E.x, M.z - E.y};
      const GVector2 lm{L.x - M.x, L.z - M.z};
      const float rden = lm.y * d.x - lm.x * d.y;
      if (rden == 0.0f) return planeHeight;
      r = (d.y * me.x - d.x * me.y) / rden;
      // Dividing along the larger component of d avoids a divisor near zero when the ray is almost
      // parallel to an axis.
      const float vden = std::fabs(d.y) > std::fabs(d.x) ? lm.y * r + me.y : lm.x * r + me.x;
      if (vden == 0.0f) return planeHeight;
      v = (std::fabs(d.y) > std::fabs(d.x) ? d.y : d.x) / vden;
    }
  }
  // The fractions are limited so that the result stays between the corner heights instead of
  // extrapolating beyond them.
  u = Clamp01(u);
  r = Clamp01(r);
  v = Clamp01(v);
  // At u = r = v = 0.5 each corner counts a quarter: heights 0 at K, 4 at N, 2 at M and 6 at L
  // give 3.
  return (hK * (1.0f - u) + hN * u) * (1.0f - v) + (hM * (1.0f - r) + hL * r) * v;
}

// Takes the position off an edge so that the next walk starts inside the triangle. Nearer to the
// centroid than step it goes half the way, so it cannot overshoot. Only x and z change; callers
// must compute the height afterwards.
void CZL_AdjMapFollower::PullTowardsCentre(float step) {
  if (m_iTriangleIndex != -1 && GetMap() != nullptr) {
    const GVector2 c = Centroid();
    float dx = c.x - m_position.x, dz = c.y - m_position.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > step) {
      dx *= step / length;
      dz *= step / length;
    } else {
      dx *= 0.5f;
      dz *= 0.5f;
    }
    // Moves of 0.001 or less are dropped; the point is then already practically at the centroid.
    if (dx * dx + dz * dz > 1e-6f) {
      m_position.x += dx;
      m_position.z += dz;
    }
  }
  RefreshSurface();
}

// Cuts the segment from the current position to (x, z) with the edge; both fractions must lie in 0
// to 1. From (1, 1) to (-1, 1) across the edge (0, 0)-(0, 2), denom is -4 and t and s are 0.5,
// giving (0, 1). A movement of no length has denom 0 and crosses nothing.
bool CZL_AdjMapFollower::FindCrossing(int edge, float x, float z, GVector2& at) const {
  const CZL_AdjMap* map = GetMap();
  const CZL_AdjVertex& A = map->GetVertex(m_triangle.vertices[edge]);
  const CZL_AdjVertex& B = map->GetVertex(m_triangle.vertices[(edge + 1) % 3]);
  const float fx = B.x - A.x, fz = B.z - A.z;
  // Dividing by the edge's larger extent keeps the parallel test from depending on how long the
  // edge is.
  const float scale = std::max(std::fabs(fx), std::fabs(fz));
  if (scale <= 1e-6f) return false;
  const float dx = x - m_position.x, dz = z - m_position.z;
  const float denom = dx * fz - dz * fx;
  if (std::fabs(denom / scale) < 1e-6f) return false;  // parallel
  const float wx = A.x - m_position.x, wz = A.z - m_position.z;
  const float t = (wx * fz - wz * fx) / denom;  // along the movement
  const float s = (wx * dz - wz * dx) / denom;  // along the edge
  if (s < 0.0f || s > 1.0f || t < 0.0f || t > 1.0f) return false;
  at.x = m_position.x + t * dx;
  at.y = m_position.z + t * dz;
  return true;
}

// Tests the direction against the shared edge as the neighbour winds it, accepting movement
// inwards or along the edge. At a corner, where several edges report a crossing, this rejects
// those the segment does not really pass through.
bool CZL_AdjMapFollower::MovesInto(int neighbour, int neighbourEdge, float dx, float dz) const {
  const CZL_AdjMap* map = GetMap();
  const CZL_StcTriangle& n = map->GetTriangle(neighbour);
  const CZL_AdjVertex& A = map->GetVertex(n.vertices[neighbourEdge]);
  const CZL_AdjVertex& B = map->GetVertex(n.vertices[(neighbourEdge + 1) % 3]);
  return (B.x - A.x) * dz - (B.z - A.z) * dx <= 0.0f;
}

// Passes at most one edge. After kMoved the triangle and entryEdge have changed but the position
// has not, so the next crossing is still sought on the whole segment. After kBorder the position
// is on the edge and the triangle is unchanged.
CZL_AdjMapFollower::StepResult CZL_AdjMapFollower::Step(float x, float z, int& entryEdge, int* edgeOut, GVector2* crossing) {
  for (int e = 0; e < 3; ++e) {
    // The edge just entered through still cuts the segment, so without this the walk could step
    // straight back.
    if (e == entryEdge) continue;
    GVector2 at;
    if (!FindCrossing(e, x, z, at)) continue;
    if (m_triangle.IsBorder(e)) {
      if (crossing != nullptr) *crossing = at;
      m_position.x = at.x;
      m_position.z = at.y;
      m_borderNormal = InwardNormal(e);
      if (edgeOut != nullptr) *edgeOut = e;
      return StepResult::kBorder;
    }
    const int neighbour = int(m_triangle.links[e]);
    const int neighbourEdge = m_triangle.NeighbourEdge(e);
    if (!MovesInto(neighbour, neighbourEdge, x - m_position.x, z - m_position.z)) continue;
    if (crossing != nullptr) *crossing = at;
    if (edgeOut != nullptr) *edgeOut = e;
    Bind(neighbour);
    entryEdge = neighbourEdge;
    return StepResult::kMoved;
  }
  return StepResult::kLost;
}

// True only when a border stopped the walk. Reaching the target, getting lost and finding no
// triangle all give false; m_lastWalkEnd tells a reached target from the rest.
bool CZL_AdjMapFollower::MoveTo(const GVector3& point) {
  CZL_AdjMap* map = GetMap();
  m_lastWalkEnd = WalkEnd::kLost;
  if (map == nullptr) return false;
  if (m_iTriangleIndex == -1 && !LocateAt(point.x, point.z, map)) {
    // LocateAt puts a point off the terrain at height 0, so this is still position height minus
    // the asked height.
    m_heightDifference = 0.0f - point.y;
    m_iBorderMaterial = -1;
    RefreshSurface();
    return false;
  }
  int entryEdge = -1;
  const GVector3 start = m_position;
  for (int steps = 0; steps <= StepLimit(); ++steps) {
    if (IsInsideTriangle(point.x, point.z)) {
      m_position = {point.x, GetHeightAt(point.x, point.z), point.z};
      m_heightDifference = m_position.y - point.y;
      m_iBorderMaterial = -1;
      RefreshSurface();
      m_lastWalkEnd = WalkEnd::kReached;
      return false;
    }
    int edge = -1;
    const StepResult result = Step(point.x, point.z, entryEdge, &edge, nullptr);
    if (result == StepResult::kMoved) {
      m_position = start;  // the walk follows the one segment from where it started
      continue;
    }
    if (result == StepResult::kBorder) {
      // Links from 0xFFF00 on encode the material: 0xFFF03 gives 3. The height is taken after the
      // pull because x and z change in it.
      const int borderMaterial = int(m_triangle.links[edge] - CZL_StcTriangle::kBorderLink);
      PullTowardsCentre(kCentreStep);
      m_position.y = GetHeightAt(m_position.x, m_position.z);
      m_heightDifference = m_position.y - point.y;
      m_iBorderMaterial = borderMaterial;
      RefreshSurface();
      m_lastWalkEnd = WalkEnd::kBorder;
      return true;
    }
    break;
  }
  PutOnCentroid();
  m_heightDifference = m_position.y - point.y;
  m_iBorderMaterial = -1;
  RefreshSurface();
  return false;
}

bool CZL_AdjMapFollower::Locate(const GVector3& point) {
  CZL_AdjMap* map = GetMap();
  return map != nullptr && LocateAt(point.x, point.z, map);
}

// Gives the lowest index whose area holds the point, in a linear search over the map. The height
// is the plane's even on a quad; the walks apply the smoothing.
bool CZL_AdjMapFollower::LocateAt(float x, float z, CZL_AdjMap* map) {
  m_pTerrain = map;
  const int count = map != nullptr ? map->GetTriangleCount() : 0;
  // The triangles are tested where the map keeps them; only the one found is bound. A search that
  // finds none leaves the last triangle's copy, as binding each in turn would.
  if (const CZL_AdjMap* adj = GetMap(); adj != nullptr && count > 0) {
    const CZL_StcTriangle* triangles = adj->GetTriangles();
    for (int t = 0; t < count; ++t) {
      if (!Holds(triangles[t], *adj, x, z)) continue;
      Bind(t);
      m_position = {x, m_triangle.HeightAt(x, z), z};
      return true;
    }
    m_triangle = triangles[count - 1];
  }
  m_iTriangleIndex = -1;
  m_position = {x, 0.0f, z};
  return false;
}

// An index outside the map leaves the follower unbound and its position untouched. Binding comes
// first because the centroid and height are read from the copy.
void CZL_AdjMapFollower::PlaceOnTriangle(int triangleIndex, CZL_AdjMap* map) {
  m_pTerrain = map;
  Bind(triangleIndex);
  if (m_iTriangleIndex == -1) return;
  const GVector2 c = Centroid();
  Initalize({c.x, m_triangle.HeightAt(c.x, c.y), c.y}, triangleIndex);
}

// The point is taken as given, without a test that it lies in the triangle; WalkTo and
// WalkOnAllowed move to the centroid first if it does not.
void CZL_AdjMapFollower::Initalize(const GVector3& point, int triangleIndex) {
  Bind(triangleIndex);
  m_position = point;
}

// True when stopped by a border, by a surface hit with stopAtSurface, or by the callback answering
// 2. Only a border writes edgeOut.
bool CZL_AdjMapFollower::WalkTo(const GVector3& point, int* edgeOut, WalkCallback callback, void* userData,
                                bool stopAtSurface) {
  if (GetMap() == nullptr || m_iTriangleIndex == -1) return false;
  if (!IsInsideTriangle(m_position.x, m_position.z)) PutOnCentroid();
  int entryEdge = -1;
  const GVector3 start = m_position;
  // Position height minus the height difference gives back the height last asked for: on ground at
  // 5 with a difference of 2, the probe starts at 3.
  const GVector3 probe{start.x, start.y - m_heightDifference, start.z};
  for (int steps = 0; steps <= StepLimit(); ++steps) {
    // Asked for each triangle, the first included, before the target is tested. 0 goes on; any
    // other answer ends the walk at once, with the surface values not refreshed.
    if (callback != nullptr) {
      const int answer = callback(userData, this, point);
      if (answer != 0) return answer == 2;
    }
    if (IsInsideTriangle(point.x, point.z)) {
      m_position = {point.x, GetHeightAt(point.x, point.z), point.z};
      m_iBorderMaterial = -1;
      m_heightDifference = m_position.y - point.y;
      RefreshSurface();
      return false;
    }
    int edge = -1;
    const StepResult result = Step(point.x, point.z, entryEdge, &edge, nullptr);
    if (result == StepResult::kLost) break;
    if (result == StepResult::kBorder) {
      if (edgeOut != nullptr) *edgeOut = edge;
      const int borderMaterial = int(m_triangle.links[edge] - CZL_StcTriangle::kBorderLink);
      PullTowardsCentre(kCentreStep);
      m_position.y = GetHeightAt(m_position.x, m_position.z);
      m_heightDifference = m_position.y - point.y;
      m_iBorderMaterial = borderMaterial;
      RefreshSurface();
      return true;
    }
    m_position = start;
    if (stopAtSurface) {
      // Where the segment from the probe point to the target meets the new triangle's plane.
      const float dx = point.x - probe.x, dy = point.y - probe.y, dz = point.z - probe.z;
      // How fast the segment approaches the plane; near zero it runs parallel and has no single
      // hit. For a plane at height 2 and a segment falling from 4 to 0, rate is -4 and t is -(4 -
      // 2) / -4 = 0.5. The starting triangle's plane is not tested, as this runs after a passage.
      const float rate = m_triangle.a * dx + m_triangle.b * dy + m_triangle.c * dz;
      if (std::fabs(rate) >= 1e-6f) {
        const float t = -(m_triangle.a * probe.x + m_triangle.b * probe.y + m_triangle.c * probe.z + m_triangle.d) / rate;
        const GVector3 hit{probe.x + t * dx, probe.y + t * dy, probe.z + t * dz};
        if (t >= 0.0f && t <= 1.0f && IsInsideTriangle(hit.x, hit.z)) {
          m_position = hit;
          m_heightDifference = 0.0f;
          m_iBorderMaterial = -1;
          m_borderNormal = {m_triangle.a, m_triangle.b, m_triangle.c};
          RefreshSurface();
          return true;
        }
      }
    }
  }
  PutOnCentroid();
  m_iBorderMaterial = -1;
  m_heightDifference = m_position.y - point.y;
  RefreshSurface();
  return false;
}

// Like WalkTo, but each neighbour must be admitted by pass or, without one, be a road surface. A
// refused neighbour stops the walk just as a border does, so m_iBorderMaterial is -1 in both
// cases.
bool CZL_AdjMapFollower::WalkOnAllowed(const GVector3& point, int* edgeOut, CZL_AdjMap::PassCallback pass) {
  const CZL_AdjMap* map = GetMap();
  if (map == nullptr || m_iTriangleIndex == -1) return false;
  if (!IsInsideTriangle(m_position.x, m_position.z)) PutOnCentroid();
  int entryEdge = -1;
  const GVector3 start = m_position;
  for (int steps = 0; steps <= StepLimit(); ++steps) {
    if (IsInsideTriangle(point.x, point.z)) {
      m_position = {point.x, GetHeightAt(point.x, point.z), point.z};
      m_heightDifference = m_position.y - point.y;
      m_iBorderMaterial = -1;
      RefreshSurface();
      return false;
    }
    bool stopped = false;
    bool moved = false;
    for (int e = 0; e < 3 && !stopped && !moved; ++e) {
      if (e == entryEdge) continue;
      GVector2 at;
      if (!FindCrossing(e, point.x, point.z, at)) continue;
      if (!m_triangle.IsBorder(e)) {
        const int neighbour = int(m_triangle.links[e]);
        const int neighbourEdge = m_triangle.NeighbourEdge(e);
        if (!MovesInto(neighbour, neighbourEdge, point.x - m_position.x, point.z - m_position.z)) continue;
        const bool allowed = pass != nullptr ? pass(neighbour, map) != 0 : IsRoadSurface(neighbour, map);
        // When refused, control falls through to the stop below with the current triangle still
        // bound, which the centroid and inward normal there depend on.
        if (allowed) {
          Bind(neighbour);
          entryEdge = neighbourEdge;
          m_position = start;
          moved = true;
          continue;
        }
      }
      // Stop 0.001 inside the edge, towards the centroid.
      const GVector2 c = Centroid();
      float dx = c.x - at.x, dz = c.y - at.y;
      const float length = std::sqrt(dx * dx + dz * dz);
      if (length > 0.001f) {
        dx *= 0.001f / length;
        dz *= 0.001f / length;
      }
      m_position.x = at.x + dx;
      m_position.z = at.y + dz;
      m_borderNormal = InwardNormal(e);
      if (edgeOut != nullptr) *edgeOut = e;
      stopped = true;
    }
    if (stopped) {
      m_position.y = GetHeightAt(m_position.x, m_position.z);
      m_heightDifference = m_position.y - point.y;
      m_iBorderMaterial = -1;
      RefreshSurface();
      return true;
    }
    if (!moved) break;
  }
  PutOnCentroid();
  m_heightDifference = m_position.y - point.y;
  m_iBorderMaterial = -1;
  RefreshSurface();
  return false;
}

// ReadState takes the fields in this same order, so the two must change together. Index and
// material -1 travel as 0xFFFFFFFF and come back as -1.
void CZL_AdjMapFollower::WriteState(NET::BitStream& stream) const {
  // Nine 32-bit fields (the position's three among them) in one run.
  NET::FieldRun<9> run(stream);
  run.UInt32(KIV::uint32(m_iTriangleIndex));
  run.UInt32(FloatBits(m_heightDifference));
  run.UInt32(KIV::uint32(m_iBorderMaterial));
  run.Reals({m_position.x, m_position.y, m_position.z});
  run.UInt32(FloatBits(m_borderNormal.x));
  run.UInt32(FloatBits(m_borderNormal.y));
  run.UInt32(FloatBits(m_borderNormal.z));
}

// The terrain is not in the stream: the follower must already have its map, or the index read
// becomes -1.
void CZL_AdjMapFollower::ReadState(const NET::BitStream& stream) {
  m_iTriangleIndex = KIV::int32(stream.ReadUInt32());
  m_heightDifference = stream.ReadFloat();
  m_iBorderMaterial = KIV::int32(stream.ReadUInt32());
  ReadPosition(stream, m_position);
  m_borderNormal.x = stream.ReadFloat();
  m_borderNormal.y = stream.ReadFloat();
  m_borderNormal.z = stream.ReadFloat();
  ReloadTriangle();
  if (const CZL_AdjMap* map = GetMap(); map != nullptr && m_iTriangleIndex != -1) {
    m_pMaterial = map->GetEntryMaterial(m_triangle.MaterialIndex());
  }
}

void CZL_AdjMapFollower::WriteCompressed(NET::BitStream& stream) const {
  stream.WriteUInt32(KIV::uint32(m_iTriangleIndex));
  // Sixteen bits over a range of 200 give steps of about 0.003. The range and bit count must match
  // those in ReadCompressed.
  stream.WriteQuantizedFloat(m_heightDifference, -100.0f, 100.0f, 16);
  stream.WriteUInt32(KIV::uint32(m_iBorderMaterial));
  WritePositionCompressed(stream);
  stream.WriteQuantizedFloat(m_borderNormal.x, -1.0f, 1.0f, 16);
  stream.WriteQuantizedFloat(m_borderNormal.y, -1.0f, 1.0f, 16);
  stream.WriteQuantizedFloat(m_borderNormal.z, -1.0f, 1.0f, 16);
}

void CZL_AdjMapFollower::ReadCompressed(const NET::BitStream& stream) {
  m_iTriangleIndex = KIV::int32(stream.ReadUInt32());
  m_heightDifference = stream.ReadQuantizedFloat(-100.0f, 100.0f, 16);
  m_iBorderMaterial = KIV::int32(stream.ReadUInt32());
  ReadPositionCompressed(stream, m_position);
  m_borderNormal.x = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
  m_borderNormal.y = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
  m_borderNormal.z = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
  ReloadTriangle();
  if (const CZL_AdjMap* map = GetMap(); map != nullptr && m_iTriangleIndex != -1) {
    m_pMaterial = map->GetEntryMaterial(m_triangle.MaterialIndex());
  }
}

CollisionLib::TerrainFollowerState& CZL_AdjMapFollower::SaveState(CollisionLib::TerrainFollowerState& state) const {
  state.triangleIndex = m_iTriangleIndex;
  state.position = m_position;
  state.borderNormal = m_borderNormal;
  state.heightDifference = m_heightDifference;
  // The state holds 16 bits, in which -1 for no border keeps its value.
  state.borderMaterial = KIV::int16(m_iBorderMaterial);
  return state;
}

void CZL_AdjMapFollower::LoadState(const CollisionLib::TerrainFollowerState& state) {
  m_iTriangleIndex = state.triangleIndex;
  m_position = state.position;
  m_borderNormal = state.borderNormal;
  m_heightDifference = state.heightDifference;
  m_iBorderMaterial = state.borderMaterial;
  ReloadTriangle();
}

// A follower of another type, or this one itself, changes nothing. The triangle copy is taken over
// directly, so no Bind is needed; the height difference, border normal and surface values are not
// copied.
void CZL_AdjMapFollower::CopyFrom(const CollisionLib::TerrainFollower& other) {
  const auto* adj = dynamic_cast<const CZL_AdjMapFollower*>(&other);
  if (adj == nullptr || adj == this) return;
  m_pTerrain = adj->m_pTerrain;
  m_position = adj->m_position;
  m_triangle = adj->m_triangle;
  m_iTriangleIndex = adj->m_iTriangleIndex;
  m_iBorderMaterial = -1;
}

// The terrain pointer stays, so a later MoveTo can search the same map again. The index is cleared
// before the refresh so that the track value becomes the no-ground value.
void CZL_AdjMapFollower::Reset() {
  m_iTriangleIndex = -1;
  m_position = {};
  m_heightDifference = 0.0f;
  RefreshSurface();
}
