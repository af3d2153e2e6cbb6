/*
 * Ties a character's life to a reference count and a garbage list, and supplies the geometry
 * shared by the character kinds. AddRef initialises on first use and takes the character off the
 * list; the Release that brings the count to zero appends it, still initialised, so a later AddRef
 * can take it back. The geometry treats points as row vectors, with the translation in row 3 of
 * the matrix.
 */
#include "movieplayer/characters/ZL_ZCharacter.h"

#include <cmath>

#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/player/ZL_ZScreenMetrics.h"

namespace {
CZL_ZCharacter::CameraSource g_cameraSource = nullptr;
}  // namespace


CZL_ZCharacter::CZL_ZCharacter(CZL_ZCharacterMng* manager, KIV::uint32 id, Kind kind)
    : m_pManager(manager), m_uId(id), m_eKind(kind) {
  if (manager != nullptr) {
    SetListHead(manager->GetGarbageHead());
    // The derived constructor has not run yet, so the manager may store the pointer but must not
    // use derived members through it.
    manager->AddCharacter(this);
  }
}

CZL_ZCharacter::~CZL_ZCharacter() {
  // The derived part is already gone here, so a derived class must do its own cleanup in its own
  // destructor.
  if (m_bInitialised != 0) CZL_ZCharacter::Uninit();
  // A character is never destroyed while listed: its neighbours would keep its address.
  CZL_ZGarbage::Unlink();
}

void CZL_ZCharacter::Uninit() {
  m_bInitialised = 0;
  CZL_ZGarbage::Unlink();
}

void CZL_ZCharacter::Init() { m_bInitialised = 1; }

void CZL_ZCharacter::AddRef() {
  if (m_bInitialised == 0) Init();
  ++m_iRefCount;
  CZL_ZGarbage::Unlink();
}

void CZL_ZCharacter::Release() {
  --m_iRefCount;
  if (m_iRefCount == 0) AppendToList();
}

// For 1, -3, 2 the discriminant is 1 and the roots are 2 and 1; root1 is the larger only while a
// is positive. A linear equation gives the same root twice. On false, both outputs are untouched.
bool CZL_ZCharacter::SolveEquation2(float a, float b, float c, float* root1, float* root2) {
  if (a != 0.0f) {
    const float d = b * b - 4.0f * a * c;
    if (d < 0.0f) return false;
    const float s = std::sqrt(d);
    *root1 = (s - b) / (2.0f * a);
    *root2 = (-b - s) / (2.0f * a);
    return true;
  }
  if (b != 0.0f) {
    *root1 = *root2 = -c / b;
    return true;
  }
  return false;
}

// Works in x and y only, on a ray without an upper limit. From (0,0) along (1,0) against the edge
// (2,-1) to (2,1), the denominator is 2, t is 2 and s is 0.5, so the hit is (2,0).
bool CZL_ZCharacter::SegmentIntersection(const KIV::GVector3& start, const KIV::GVector3& direction,
                                         const KIV::GVector2& a, const KIV::GVector2& b, KIV::GVector3* out) {
  const float ex = b.x - a.x, ey = b.y - a.y;
  const float denominator = direction.x * ey - direction.y * ex;
  if (std::fabs(denominator) < 1e-6f) return false;
  const float wx = a.x - start.x, wy = a.y - start.y;
  const float t = (wx * ey - wy * ex) / denominator;
  const float s = (wx * direction.y - wy * direction.x) / denominator;
  if (t < 0.0f || s < 0.0f || s > 1.0f) return false;
  if (out != nullptr) {
    out->x = start.x + t * direction.x;
    out->y = start.y + t * direction.y;
    out->z = 0.0f;
  }
  return true;
}

void CZL_ZCharacter::SetCameraSource(CameraSource source) { g_cameraSource = source; }

bool CZL_ZCharacter::IsPointInProjectedRect(const KIV::GMatrix& world, const KIV::GVector2& point, const ZRect& rect) {
  KIV::GMatrix view = KIV::GMatrix::IDENTITY, projection = KIV::GMatrix::IDENTITY;
  if (g_cameraSource != nullptr) g_cameraSource(&view, &projection);
  KIV::GMatrix screen = KIV::GMatrix::IDENTITY;
  const float w = ZScreenMetrics::g_fReferenceWidth, h = ZScreenMetrics::g_fReferenceHeight;
  // Maps -1..1 to the reference size with y pointing down: y of 1 becomes 0 and y of -1 becomes h.
  screen.m[0][0] = w * 0.5f;
  screen.m[1][1] = -h * 0.5f;
  screen.m[3][0] = w * 0.5f;
  screen.m[3][1] = h * 0.5f;
  KIV::GMatrix m, t;
  // m and t take turns as output, so no product overwrites a matrix it is still reading.
  world.Multiply(m, view);
  m.Multiply(t, projection);
  t.Multiply(m, screen);
  const float xs[4] = {rect.x0, rect.x1, rect.x1, rect.x0};
  const float ys[4] = {rect.y0, rect.y0, rect.y1, rect.y1};
  KIV::GVector2 corners[4];
  for (int i = 0; i < 4; ++i) {
    const float x = xs[i] * m.m[0][0] + ys[i] * m.m[1][0] + m.m[3][0];
    const float y = xs[i] * m.m[0][1] + ys[i] * m.m[1][1] + m.m[3][1];
    float wv = xs[i] * m.m[0][3] + ys[i] * m.m[1][3] + m.m[3][3];
    // A corner with w of zero has no projected position, so the test gives up.
    if (wv == 0.0f) return false;
    corners[i].x = x / wv;
    corners[i].y = y / wv;
  }
  return PointInPolygon(corners, 4, point.x, point.y);
}

void CZL_ZCharacter::CommonBounds(CZL_ZPlacedObj* object, const ZRect& own, ZRect* out, const KIV::GMatrix* extra) {
  ZRect bounds = own;
  if (object != nullptr) {
    for (CZL_ZPlacedObj* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
      CZL_ZCharacter* character = child->GetCharacter();
      if (character == nullptr) continue;
      ZRect childBounds;
      // The child applies its own matrix, so its box arrives in this object's space and can be
      // joined before this object's matrix is applied. The extra matrix is used once, at the top.
      character->GetBounds(child, &childBounds, nullptr);
      bounds = RectUnion(bounds, childBounds);
    }
  }
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  if (object != nullptr && object->HasOwnMatrix()) m = object->GetLocalMatrix();
  if (extra != nullptr) m.MultiplyInPlace(*extra);
  *out = TransformRect(bounds, m);
}

bool PointInPolygon(const KIV::GVector2* polygon, int count, float x, float y) {
  bool inside = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const KIV::GVector2& a = polygon[i];
    const KIV::GVector2& b = polygon[j];
    // Each edge crossed to the right of the point flips the answer. The first test also rules out
    // horizontal edges, which would divide by zero.
    if (((a.y > y) != (b.y > y)) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

ZRect RectUnion(const ZRect& a, const ZRect& b) {
  // Only a box with neither width nor height is empty; it is skipped so that a default box does
  // not pull the union to the origin.
  const bool aEmpty = a.x1 - a.x0 == 0.0f && a.y1 - a.y0 == 0.0f;
  const bool bEmpty = b.x1 - b.x0 == 0.0f && b.y1 - b.y0 == 0.0f;
  if (aEmpty && bEmpty) return ZRect();
  if (aEmpty) return b;
  if (bEmpty) return a;
  return ZRect{std::fmin(a.x0, b.x0), std::fmin(a.y0, b.y0), std::fmax(a.x1, b.x1), std::fmax(a.y1, b.y1)};
}

ZRect TransformRect(const ZRect& r, const KIV::GMatrix& m) {
  if (r.x1 - r.x0 == 0.0f && r.y1 - r.y0 == 0.0f) return ZRect();
  const float xs[4] = {r.x0, r.x1, r.x1, r.x0};
  const float ys[4] = {r.y0, r.y0, r.y1, r.y1};
  ZRect out;
  for (int i = 0; i < 4; ++i) {
    const float x = xs[i] * m.m[0][0] + ys[i] * m.m[1][0] + m.m[3][0];
    const float y = xs[i] * m.m[0][1] + ys[i] * m.m[1][1] + m.m[3][1];
    if (i == 0) {
      // The first corner seeds the box; starting from the default would wrongly include the
      // origin. A rotated rectangle yields its enclosing upright box.
      out = ZRect{x, y, x, y};
    } else {
      out.x0 = std::fmin(out.x0, x);
      out.y0 = std::fmin(out.y0, y);
      out.x1 = std::fmax(out.x1, x);
      out.y1 = std::fmax(out.y1, y);
    }
  }
  return out;
}
