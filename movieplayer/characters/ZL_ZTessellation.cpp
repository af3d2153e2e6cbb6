// Shape tessellation: fill paths flattened, coloured and ear-clipped into triangle lists; line paths
// widened into strips with mitred joints. Runs once per shape, from its Init.
#include "movieplayer/characters/ZL_ZTessellation.h"

#include <cmath>
#include <limits>

#include "movieplayer/characters/ZL_ZShape.h"
#include "ui/textures/SpriteEntry.h"

namespace ZTessellation {

// The tolerance holds per axis, so the points that match form a square around a, not a circle.
bool SamePoint(const KIV::GVector2& a, const KIV::GVector2& b) {
  return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint;
}

// Compares squared distances to spare the root. Both fill walks use this test to decide that a
// contour is back at its start.
bool Closes(const KIV::GVector2& first, const KIV::GVector2& point) {
  const float dx = point.x - first.x, dy = point.y - first.y;
  return dx * dx + dy * dy < kCloseDistance2;
}

}  // namespace ZTessellation

using ZTessellation::Closes;
using ZTessellation::SamePoint;

namespace {

KIV::GVector2 Add(const KIV::GVector2& a, float dx, float dy) { return KIV::GVector2{a.x + dx, a.y + dy}; }

float Dot(const KIV::GVector2& a, const KIV::GVector2& b) { return a.x * b.x + a.y * b.y; }

KIV::GVector2 Sub(const KIV::GVector2& a, const KIV::GVector2& b) { return KIV::GVector2{a.x - b.x, a.y - b.y}; }

float Length(const KIV::GVector2& a) { return std::sqrt(Dot(a, a)); }

// A float truncated to an integer, held inside the 32-bit range (huge gradient coordinates).
KIV::int64 Truncate(double v) {
  // Only NaN differs from itself. It becomes 0, since casting NaN or an out-of-range value to an
  // integer is undefined in C++.
  if (!(v == v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483648LL;
  return static_cast<KIV::int64>(v);
}

}  // namespace

// Keeps the three arrays in step, so index i names the same vertex in each. A full path refuses
// the point and stays as it is; the fill walk ignores the result and simply stops growing the
// path.
bool FillPath::Append(const KIV::GVector2& p) {
  if (points.Count() >= ZTessellation::kMaxPathPoints) return false;
  points.Append(p);
  texCoords.Append(KIV::GVector2{0.0f, 0.0f});
  colours.Append(0u);
  return true;
}

// ---- curves --------------------------------------------------------------------------------------

void QuadCurve::ComputeFlatness() {
  // Flatness is the distance from the control point to the chord as a segment: to the nearer end
  // when the control lies beyond it, else the perpendicular. With start (0, 0), control (5, 4) and
  // end (10, 0), along is 50 and d2 is 100, so 41 - 25 = 16 gives 4. A curve ending where it
  // starts has d = 0 and takes the first branch.
  const KIV::GVector2 d = Sub(end, start);
  const KIV::GVector2 fromEnd = Sub(control, end);
  const KIV::GVector2 fromStart = Sub(control, start);
  if (Dot(fromEnd, d) >= 0.0f) {
    flatness = Length(fromEnd);
  } else if (Dot(fromStart, d) <= 0.0f) {
    flatness = Length(fromStart);
  } else {
    const float along = Dot(fromStart, d);
    const float d2 = Dot(d, d);
    const float perpendicular2 = Dot(fromStart, fromStart) - (d2 > 0.0f ? along * along / d2 : 0.0f);
    // Rounding can push the difference slightly below zero for a control point on the chord, and
    // its root would then be NaN.
    flatness = std::sqrt(perpendicular2 > 0.0f ? perpendicular2 : 0.0f);
  }
}

// The deltas chain: from (0, 0) with control delta (5, 4) and anchor delta (5, -4), the end is
// (10, 0), not (5, -4).
void QuadCurve::Set(const KIV::GVector2& from, const KIV::GVector2& controlDelta, const KIV::GVector2& anchorDelta) {
  start = from;
  control = Add(from, controlDelta.x, controlDelta.y);
  end = Add(control, anchorDelta.x, anchorDelta.y);
  ComputeFlatness();
}

// Cuts the curve at its parameter midpoint by repeated averaging; the two halves together trace
// exactly the same curve. For (0, 0), (5, 4), (10, 0) they meet at (5, 2), and the flatness of
// each half falls from 4 to about 0.93, which is why repeated splitting soon ends.
void QuadCurve::Split(QuadCurve* first, QuadCurve* second) const {
  const KIV::GVector2 q0{(start.x + control.x) / 2.0f, (start.y + control.y) / 2.0f};
  const KIV::GVector2 q1{(control.x + end.x) / 2.0f, (control.y + end.y) / 2.0f};
  const KIV::GVector2 mid{(q0.x + q1.x) / 2.0f, (q0.y + q1.y) / 2.0f};
  first->start = start;
  first->control = q0;
  first->end = mid;
  first->ComputeFlatness();
  second->start = mid;
  second->control = q1;
  second->end = end;
  second->ComputeFlatness();
}

// Appends the end of each flat piece but not the start of the curve, which the caller already has.
// The last point appended is therefore the end of the curve, unless the array filled up before.
void QuadCurve::Flatten(const QuadCurve& curve, ZPathArray<KIV::GVector2>& out, float tolerance) {
  // Iterative, halves on a stack: a curve that never gets flat (NaN, infinities) stops at the
  // path's limit instead of recursing without end.
  QuadCurve stack[64];
  int depth = 0;
  stack[depth++] = curve;
  while (depth > 0) {
    const QuadCurve c = stack[--depth];
    // After the pop, depth is at most 61 when a split follows, so the two pushes stay within the
    // 64 entries. The self-comparison accepts a NaN flatness as flat.
    if (tolerance > c.flatness || depth >= 62 || !(c.flatness == c.flatness)) {
      if (!out.Append(c.end)) return;
      continue;
    }
    QuadCurve first, second;
    c.Split(&first, &second);
    // The second half goes on the stack first, so the first half is popped next and the points
    // come out in order from start to end.
    stack[depth++] = second;
    stack[depth++] = first;
  }
}

// ---- fills ---------------------------------------------------------------------------------------

void ApplyFillStyle(const FillStyle* style, FillPath& path) {
  // Without a style the path keeps what Append gave it: colour 0 and texture coordinates (0, 0). A
  // type not listed below does the same.
  if (style == nullptr) return;
  const int n = path.points.Count();
  const KIV::GMatrix& m = style->matrix;
  switch (style->type) {
    case FillStyle::kSolid:
      for (int i = 0; i < n; ++i) {
        path.colours[i] = style->colour;
        path.texCoords[i] = KIV::GVector2{0.0f, 0.0f};
      }
      break;
    case FillStyle::kLinearGradient:
    case FillStyle::kRadialGradient:
      for (int i = 0; i < n; ++i) {
        const float x = path.points[i].x, y = path.points[i].y;
        // Points are row vectors: rows 0 and 1 of the matrix scale and turn, row 3 moves. The
        // gradient is sampled at the path's vertices alone, so its detail depends on how many
        // points the path has.
        const double gx = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
        KIV::int64 ratio;
        if (style->type == FillStyle::kLinearGradient) {
          // Maps gx = 0 to the middle of the gradient: 16384 * 255 >> 15 is 127. For gx = 400, k
          // is -8000 and 24384 * 255 >> 15 is 189.
          const KIV::int64 k = Truncate(gx * -20.0);
          ratio = ((16384 - k) * 255) >> 15;
        } else {
          const double gy = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
          ratio = Truncate(std::sqrt(gx * gx + gy * gy) * 255.0) >> 15;
        }
        const KIV::uint8 r = static_cast<KIV::uint8>(ratio & 0xFF);
        path.colours[i] = style->gradient != nullptr ? style->gradient->GetColorAt(r) : 0u;
        path.texCoords[i] = KIV::GVector2{0.0f, 0.0f};
      }
      break;
    case FillStyle::kBitmapRepeat:
    case FillStyle::kBitmapClipped:
    case FillStyle::kBitmapRepeatHard:
    case FillStyle::kBitmapClippedHard:
      // The four bitmap types are treated alike here. The matrix gives source texture coordinates,
      // the vertex colour is opaque white, and the path only borrows the texture entry from the
      // style.
      for (int i = 0; i < n; ++i) {
        const float x = path.points[i].x, y = path.points[i].y;
        path.texCoords[i] = KIV::GVector2{x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1]};
        path.colours[i] = 0xFFFFFFFFu;
      }
      path.texture = style->texture;
      break;
    default:
      break;
  }
}

// Signed area by the shoelace sum, with prev trailing i by one and starting at the last point to
// include the closing edge. (0, 0), (4, 0), (4, 3) gives 6; the reverse order gives -6. The sign
// tells the winding.
float PolygonArea(const KIV::GVector2* points, int n) {
  float sum = 0.0f;
  for (int i = 0, prev = n - 1; i < n; prev = i++) sum += points[prev].x * points[i].y - points[i].x * points[prev].y;
  return sum * 0.5f;
}

// Tests whether the corner at vi can be cut off. u, vi and w are positions in v, whose entries
// index points, and v must run in the direction of positive area.
bool IsEar(const KIV::GVector2* points, const int* v, int nv, int u, int vi, int w) {
  const KIV::GVector2& p = points[v[u]];
  const KIV::GVector2& q = points[v[vi]];
  const KIV::GVector2& r = points[v[w]];
  // Twice the signed area of the corner triangle: reflex corners come out negative and collinear
  // ones near zero, and neither can be cut.
  if ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x) < 1e-10f) return false;
  for (int i = 0; i < nv; ++i) {
    if (i == u || i == vi || i == w) continue;
    const KIV::GVector2& t = points[v[i]];
    const float c1 = (r.x - q.x) * (t.y - q.y) - (r.y - q.y) * (t.x - q.x);
    const float c2 = (p.x - r.x) * (t.y - r.y) - (p.y - r.y) * (t.x - r.x);
    const float c3 = (q.x - p.x) * (t.y - p.y) - (q.y - p.y) * (t.x - p.x);
    // A point on an edge counts as inside. So does another vertex lying exactly on a corner of the
    // triangle, since the loop skips corners by position and not by coordinates.
    if (c1 >= 0.0f && c2 >= 0.0f && c3 >= 0.0f) return false;
  }
  return true;
}

// Appends three indices into points per triangle, n - 2 triangles when it succeeds. For the square
// (0, 0), (1, 0), (1, 1), (0, 1) the result is 3, 0, 1 and then 1, 2, 3.
bool EarClipTriangulate(const KIV::GVector2* points, int n, KIV::CGrowableArray<int>& out) {
  if (points == nullptr || n < 3) return false;
  KIV::CGrowableArray<int> v;
  v.Resize(n);
  const bool forward = PolygonArea(points, n) > 0.0f;
  // A polygon of negative area is walked backwards, because IsEar accepts corners of positive turn
  // only.
  for (int i = 0; i < n; ++i) v[i] = forward ? i : n - 1 - i;
  int nv = n;
  int vi = nv - 1;
  int guard = 2 * nv;
  while (nv > 2) {
    if (guard-- <= 0) return false;  // not a simple polygon: keep what was found
    int u = vi;
    if (u >= nv) u = 0;
    vi = u + 1;
    if (vi >= nv) vi = 0;
    int w = vi + 1;
    if (w >= nv) w = 0;
    if (IsEar(points, &v[0], nv, u, vi, w)) {
      out.PushBack(v[u]);
      out.PushBack(v[vi]);
      out.PushBack(v[w]);
      // Erasing leaves vi on the vertex after the one cut, so the search goes on from there.
      v.EraseAt(vi);
      --nv;
      // The guard counts tries since the last cut: two rounds over the remaining corners without
      // an ear end the loop.
      guard = 2 * nv;
    }
  }
  return true;
}

// ---- lines ---------------------------------------------------------------------------------------

void WidenPolyline(const LineStyle& style, LinePath& path) {
  // Bounds n, so the fixed source array below can hold every point.
  path.points.Truncate(ZTessellation::kMaxLinePoints);
  const int n = path.points.Count();
  if (n < 2) {
    path.points.Clear();
    return;
  }
  // The two halves add up to the full width for odd values too: width 5 gives 2 on one side and 3
  // on the other.
  const float a = static_cast<float>(style.width >> 1);
  const float b = static_cast<float>((style.width + 1) >> 1);
  KIV::GVector2 source[ZTessellation::kMaxLinePoints];
  // The path is rewritten in place with two points per source point, while a joint still needs its
  // original neighbours.
  for (int i = 0; i < n; ++i) source[i] = path.points[i];
  // Unit direction of segment i, valid for i up to n - 2. Coincident points give a zero vector
  // instead of a division by zero.
  const auto direction = [&](int i) {
    const KIV::GVector2 d = Sub(source[i + 1], source[i]);
    const float l = Length(d);
    return l > 0.0f ? KIV::GVector2{d.x / l, d.y / l} : KIV::GVector2{0.0f, 0.0f};
  };
  path.points.Clear();
  for (int i = 0; i < n; ++i) {
    KIV::GVector2 m;
    if (i == 0 || i == n - 1) {
      const KIV::GVector2 d = direction(i == 0 ? 0 : n - 2);
      m = KIV::GVector2{d.y, -d.x};
    } else {
      const KIV::GVector2 c = direction(i - 1);
      const KIV::GVector2 f = direction(i);
      const float h = c.y + f.y;
      // m lies where the line across the joint, of slope k and perpendicular to c + f, meets the
      // incoming edge's offset line y = s * x + i0. For c = (1, 0) and f = (0, 1), k is -1, s is 0
      // and i0 is -1, so m = (1, -1): longer than a unit normal, so that both segments keep their
      // width. Vertical edges have no slope s and are solved directly.
      const float k = h != 0.0f ? -(c.x + f.x) / h : 0.0f;
      if (c.x == 0.0f) {
        m = KIV::GVector2{c.y, h == 0.0f ? 0.0f : k * c.y};
      } else {
        const float s = c.y / c.x;
        const float i0 = -c.x - s * c.y;
        m.x = h == 0.0f ? 0.0f : i0 / (k - s);
        m.y = m.x * s + i0;
      }
      // A joint that folds back on itself has no finite miter: it takes the incoming normal.
      if (!std::isfinite(m.x) || !std::isfinite(m.y)) m = KIV::GVector2{c.y, -c.x};
    }
    const KIV::GVector2& p = source[i];
    // The two sides alternate, as a triangle strip needs; swapping them at some points would twist
    // the strip.
    path.points.Append(KIV::GVector2{p.x - a * m.x, p.y - a * m.y});
    path.points.Append(KIV::GVector2{p.x + b * m.x, p.y + b * m.y});
  }
}

// ---- the shape's walks ---------------------------------------------------------------------------

namespace {

// A view of the style array in force, either the shape's own or the latest one brought by a style
// change record. It owns nothing, so the records must live until the walk ends. Index 0 gives
// null, meaning no fill.
struct FillArrays {
  const FillStyle* styles;
  KIV::uint16 count;
  const FillStyle* Get(KIV::uint16 index) const {
    return index >= 1 && index <= count ? &styles[index - 1] : nullptr;
  }
};

struct LineArrays {
  const LineStyle* styles;
  KIV::uint16 count;
  const LineStyle* Get(KIV::uint16 index) const {
    return index >= 1 && index <= count ? &styles[index - 1] : nullptr;
  }
};

KIV::GVector2 StartPoint(const CZL_ZStyleChangeRecord* s) {
  return s->m_bHasMove != 0 ? KIV::GVector2{s->m_fMoveX, s->m_fMoveY} : KIV::GVector2{0.0f, 0.0f};
}

}  // namespace

// A dry run that sizes the array for BuildFillPaths, without flattening curves. A style change
// with no edges after it still counts, so the result can exceed the number of paths really built.
int CZL_ZShape::CountFillPaths() const {
  int count = 0;
  bool active = false, pending = false;
  KIV::GVector2 pen{0.0f, 0.0f}, start{0.0f, 0.0f};
  for (KIV::uint16 i = 0; i < m_uRecordCount; ++i) {
    const CZL_ZShapeRecord* record = m_ppRecords[i];
    if (record == nullptr) continue;
    if (record->GetType() == CZL_ZShapeRecord::kStyleChange) {
      const auto* s = static_cast<const CZL_ZStyleChangeRecord*>(record);
      if (pending) {
        ++count;
        pending = false;
      }
      const bool sets = (s->m_bHasFill0 != 0 && s->m_uFill0 != 0) || (s->m_bHasFill1 != 0 && s->m_uFill1 != 0);
      const bool none = s->m_bHasFill0 == 0 && s->m_bHasFill1 == 0;
      // A nonzero index in either fill switches filling on, a record that names neither fill keeps
      // the state, and one that names only zeros switches it off.
      active = sets || (none && active);
      if (active) {
        pending = true;
        pen = start = StartPoint(s);
      }
      continue;
    }
    if (!active) continue;
    if (record->GetType() == CZL_ZShapeRecord::kStraightEdge) {
      const auto* e = static_cast<const CZL_ZStraightEdgeRecord*>(record);
      pen = Add(pen, e->m_fDx, e->m_fDy);
    } else {
      const auto* c = static_cast<const CZL_ZCurvedEdgeRecord*>(record);
      pen = Add(pen, c->m_fControlDx + c->m_fAnchorDx, c->m_fControlDy + c->m_fAnchorDy);
    }
    pending = true;
    if (Closes(start, pen)) {
      ++count;
      pending = false;
    }
  }
  if (pending) ++count;
  return count;
}

int CZL_ZShape::BuildFillPaths(FillPath* paths, int max) const {
  int index = 0;
  bool open = false;
  FillArrays arrays{m_pFillStyles, m_uFillStyleCount};
  const FillStyle* fill0 = nullptr;
  const FillStyle* fill1 = nullptr;
  const FillStyle* current = nullptr;
  KIV::GVector2 pen{0.0f, 0.0f};
  if (paths == nullptr || max <= 0) return 0;
  // Finishes the current path and moves on; false once the last path is done.
  const auto finish = [&]() {
    ApplyFillStyle(current, paths[index]);
    ++index;
    open = false;
    return index < max;
  };
  // The point the next edge starts from. After a contour closes, the next path is still empty and
  // gets the pen as its first point, so edges can go on without a new style change.
  const auto last = [&]() -> KIV::GVector2 {
    FillPath& path = paths[index];
    if (path.points.Count() == 0) path.Append(pen);
    return path.points[path.points.Count() - 1];
  };
  for (KIV::uint16 i = 0; i < m_uRecordCount; ++i) {
    const CZL_ZShapeRecord* record = m_ppRecords[i];
    if (record == nullptr) continue;
    switch (record->GetType()) {
      case CZL_ZShapeRecord::kStyleChange: {
        const auto* s = static_cast<const CZL_ZStyleChangeRecord*>(record);
        // The finished path must get its colours before the code below replaces current, or it
        // would take the style of the next one.
        if (open && !finish()) return index;
        // The new array takes effect before the indices are looked up, since those in the same
        // record refer to it. A fill the record does not name keeps pointing into the earlier
        // array.
        if (s->HasNewFillStyles()) arrays = FillArrays{s->GetFillStyles(), s->GetFillStyleCount()};
        if (s->m_bHasFill0 != 0) fill0 = arrays.Get(s->m_uFill0);
        if (s->m_bHasFill1 != 0) fill1 = arrays.Get(s->m_uFill1);
        // Each contour is filled once, with one style: fill1 counts only when fill0 is null.
        current = fill0 != nullptr ? fill0 : fill1;
        if (current == nullptr) break;
        pen = StartPoint(s);
        FillPath& path = paths[index];
        if (path.points.Count() > 0) {
          path.points[0] = pen;
        } else {
          path.Append(pen);
        }
        break;
      }
      case CZL_ZShapeRecord::kStraightEdge: {
        if (current == nullptr) break;
        const auto* e = static_cast<const CZL_ZStraightEdgeRecord*>(record);
        const KIV::GVector2 point = Add(last(), e->m_fDx, e->m_fDy);
        pen = point;
        open = true;
        // The closing point is not stored, because the triangulation joins the last point to the
        // first by itself. A square drawn with four edges thus has four points.
        if (Closes(paths[index].points[0], point)) {
          if (!finish()) return index;
        } else {
          paths[index].Append(point);
        }
        break;
      }
      case CZL_ZShapeRecord::kCurvedEdge: {
        if (current == nullptr) break;
        const auto* c = static_cast<const CZL_ZCurvedEdgeRecord*>(record);
        open = true;
        QuadCurve curve;
        curve.Set(last(), KIV::GVector2{c->m_fControlDx, c->m_fControlDy}, KIV::GVector2{c->m_fAnchorDx, c->m_fAnchorDy});
        ZPathArray<KIV::GVector2> flat(32);
        QuadCurve::Flatten(curve, flat, ZTessellation::kCurveTolerance);
        FillPath& path = paths[index];
        // The last flattened point is the end of the curve; it is held back for the closing test
        // below, which decides whether it is stored.
        for (int k = 0; k + 1 < flat.Count(); ++k) {
          if (!SamePoint(flat[k], curve.start)) path.Append(flat[k]);
        }
        pen = curve.end;
        if (Closes(path.points[0], curve.end)) {
          if (!finish()) return index;
        } else if (!SamePoint(curve.end, curve.start)) {
          path.Append(curve.end);
        }
        break;
      }
    }
  }
  // A contour that never returned to its start is still filled, with the gap closed by a straight
  // edge.
  if (open) {
    ApplyFillStyle(current, paths[index]);
    ++index;
  }
  return index;
}

void CZL_ZShape::BuildFillMeshes(const FillPath* paths, int m) {
  delete[] m_pFillMeshes;
  m_pFillMeshes = nullptr;
  m_uFillMeshCount = 0;
  if (m <= 0) return;
  m_pFillMeshes = new ShapeMesh[m];
  m_uFillMeshCount = static_cast<KIV::uint16>(m);
  for (int i = 0; i < m; ++i) m_pFillMeshes[i].Triangulate(paths[i]);
  // Merging has to follow the triangulation of all meshes. It yields no vertices when their
  // textures differ, and then the merged mesh is not marked valid.
  m_merged.Merge(m_pFillMeshes, m);
  m_bMergedValid = m_merged.GetVertexCount() > 0 ? 1 : 0;
}

void CZL_ZShape::TessellateFills() {
  const int n = CountFillPaths();
  if (n <= 0) return;
  FillPath* paths = new FillPath[n];
  // n only sizes the array; m is the number of paths built, and the rest stay unused.
  const int m = BuildFillPaths(paths, n);
  BuildFillMeshes(paths, m);
  delete[] paths;
}

// Unlike fills, a line is not cut where it returns to its start: a path runs until the next style
// change, so a closed outline stays one strip.
int CZL_ZShape::CountLinePaths() const {
  int count = 0;
  bool active = false, pending = false;
  for (KIV::uint16 i = 0; i < m_uRecordCount; ++i) {
    const CZL_ZShapeRecord* record = m_ppRecords[i];
    if (record == nullptr) continue;
    if (record->GetType() == CZL_ZShapeRecord::kStyleChange) {
      const auto* s = static_cast<const CZL_ZStyleChangeRecord*>(record);
      if (pending) ++count;
      active = (s->m_bHasLine != 0 && s->m_uLine != 0) || (s->m_bHasLine == 0 && active);
      pending = active;
    } else if (active) {
      pending = true;
    }
  }
  if (pending) ++count;
  return count;
}

int CZL_ZShape::BuildLinePaths(LinePath* paths, int max) const {
  int index = 0;
  bool open = false;
  LineArrays arrays{m_pLineStyles, m_uLineStyleCount};
  const LineStyle* current = nullptr;
  KIV::GVector2 pen{0.0f, 0.0f};
  if (paths == nullptr || max <= 0) return 0;
  const auto finish = [&]() {
    // Widening waits until the path is complete, because each joint needs the segments on both
    // sides. It uses the style the path was drawn with, as current changes only afterwards.
    if (current != nullptr) WidenPolyline(*current, paths[index]);
    ++index;
    open = false;
    return index < max;
  };
  const auto last = [&]() -> KIV::GVector2 {
    LinePath& path = paths[index];
    if (path.points.Count() == 0) path.points.Append(pen);
    return path.points[path.points.Count() - 1];
  };
  for (KIV::uint16 i = 0; i < m_uRecordCount; ++i) {
    const CZL_ZShapeRecord* record = m_ppRecords[i];
    if (record == nullptr) continue;
    switch (record->GetType()) {
      case CZL_ZShapeRecord::kStyleChange: {
        const auto* s = static_cast<const CZL_ZStyleChangeRecord*>(record);
        if (open && !finish()) return index;
        if (s->HasNewLineStyles()) arrays = LineArrays{s->GetLineStyles(), s->GetLineStyleCount()};
        if (s->m_bHasLine != 0) current = arrays.Get(s->m_uLine);
        if (current == nullptr) break;
        pen = StartPoint(s);
        // A path not opened by an edge yet holds only an earlier start point: the new one replaces
        // it, so no stroke joins two moves.
        LinePath& path = paths[index];
        path.points.Clear();
        path.points.Append(pen);
        path.colour = current->colour;
        break;
      }
      case CZL_ZShapeRecord::kStraightEdge: {
        if (current == nullptr) break;
        const auto* e = static_cast<const CZL_ZStraightEdgeRecord*>(record);
        open = true;
        pen = Add(last(), e->m_fDx, e->m_fDy);
        paths[index].points.Append(pen);
        paths[index].colour = current->colour;
        break;
      }
      case CZL_ZShapeRecord::kCurvedEdge: {
        if (current == nullptr) break;
        const auto* c = static_cast<const CZL_ZCurvedEdgeRecord*>(record);
        open = true;
        QuadCurve curve;
        curve.Set(last(), KIV::GVector2{c->m_fControlDx, c->m_fControlDy}, KIV::GVector2{c->m_fAnchorDx, c->m_fAnchorDy});
        ZPathArray<KIV::GVector2> flat(32);
        QuadCurve::Flatten(curve, flat, ZTessellation::kCurveTolerance);
        // Here the end of the curve goes in with the other points, since lines have no closing
        // test to hold it back for.
        for (int k = 0; k < flat.Count(); ++k) {
          if (!SamePoint(flat[k], curve.start)) paths[index].points.Append(flat[k]);
        }
        pen = curve.end;
        paths[index].colour = current->colour;
        break;
      }
    }
  }
  if (open) {
    if (current != nullptr) WidenPolyline(*current, paths[index]);
    ++index;
  }
  return index;
}

void CZL_ZShape::TessellateLines() {
  const int n = CountLinePaths();
  if (n <= 0) return;
  LinePath* paths = new LinePath[n];
  const int m = BuildLinePaths(paths, n);
  delete[] m_pLineMeshes;
  m_pLineMeshes = m > 0 ? new ShapeMesh[m] : nullptr;
  m_uLineMeshCount = static_cast<KIV::uint16>(m > 0 ? m : 0);
  for (int i = 0; i < m; ++i) m_pLineMeshes[i].FromLinePath(paths[i]);
  delete[] paths;
}
