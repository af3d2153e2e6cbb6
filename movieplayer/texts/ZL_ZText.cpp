/*
 * Answers hit tests, middle points and bounds for a static text from its rectangle, and owns the
 * text's records with the font references they hold. The hit-test and middle-point overloads that
 * take a placed object have it compute its world matrix first, then hand that matrix to the
 * overload that does the work. Hit tests combine the text matrix with the given one before calling
 * the stateless ZTextGeometry functions. Records are allocated once and may be trimmed later; the
 * destructor gives back the fonts still held.
 */
#include "movieplayer/texts/ZL_ZText.h"

#include <cmath>
#include <new>

#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"

namespace ZTextGeometry {

namespace {
// Points are row vectors with z taken as 0, so the translation is read from row 3.
KIV::GVector2 Apply(const KIV::GMatrix& m, float x, float y) {
  return KIV::GVector2{x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1]};
}
}  // namespace

bool RayHitsRect(const ZRect& rect, const KIV::GMatrix& m, const KIV::GVector3& origin,
                 const KIV::GVector3& direction, KIV::GVector3* out) {
  // The first corner is repeated at the end so that side i runs from corners[i] to corners[i + 1]
  // without wrapping the index.
  const KIV::GVector2 corners[5] = {Apply(m, rect.x0, rect.y0), Apply(m, rect.x1, rect.y0), Apply(m, rect.x1, rect.y1),
                                    Apply(m, rect.x0, rect.y1), Apply(m, rect.x0, rect.y0)};
  bool found = false;
  float best = 0.0f;
  for (int i = 0; i < 4; ++i) {
    KIV::GVector3 hit;
    if (!CZL_ZCharacter::SegmentIntersection(origin, direction, corners[i], corners[i + 1], &hit)) continue;
    if (out == nullptr) return true;
    const float dx = hit.x - origin.x, dy = hit.y - origin.y;
    // The squared distance in x and y is enough to rank the hits; z plays no part.
    const float d = dx * dx + dy * dy;
    if (!found || d < best) {
      best = d;
      *out = hit;
    }
    found = true;
  }
  return found;
}

bool PointInRect(const ZRect& rect, const KIV::GMatrix& m, const KIV::GVector2& point) {
  const float a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
  const float det = a * d - b * c;
  if (det == 0.0f || !std::isfinite(det)) return false;
  // Undoes the translation, then multiplies by the inverse of the 2x2 part. With scale 2 and
  // translation 10 on both axes, a point at 30 gives 20 * 2 / 4 = 10.
  const float px = point.x - m.m[3][0], py = point.y - m.m[3][1];
  const float x = (px * d - py * c) / det;
  const float y = (py * a - px * b) / det;
  return rect.x0 <= x && x <= rect.x1 && rect.y0 <= y && y <= rect.y1;
}

void MiddlePoint(const ZRect& rect, const KIV::GMatrix& m, KIV::GVector3* out) {
  if (out == nullptr) return;
  const KIV::GVector2 p = Apply(m, (rect.x0 + rect.x1) * 0.5f, (rect.y0 + rect.y1) * 0.5f);
  out->x = p.x;
  out->y = p.y;
  out->z = 0.0f;
}

ZRect MapByScaleAndTranslation(const ZRect& rect, const KIV::GMatrix& m) {
  float sx = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
  float sy = std::sqrt(m.m[1][0] * m.m[1][0] + m.m[1][1] * m.m[1][1] + m.m[1][2] * m.m[1][2]);
  if (m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0] < 0.0f) {
    sx = -sx;
    sy = -sy;
  }
  const float tx = m.m[3][0], ty = m.m[3][1];
  // A mirrored result has its edges in reverse order: length 2, translation 100 and x from 0 to 10
  // give 100 to 80.
  return ZRect{tx + sx * rect.x0, ty + sy * rect.y0, tx + sx * rect.x1, ty + sy * rect.y1};
}

}  // namespace ZTextGeometry

CZL_ZText::~CZL_ZText() {
  if (m_pRecords != nullptr) {
    UI::FontManager* fonts = UI::FontManager::GetInstance();
    for (KIV::uint32 i = 0; i < m_uRecordCount; ++i) {
      if (m_pRecords[i].font != nullptr && fonts != nullptr) fonts->ReleaseFont(m_pRecords[i].font->GetId());
    }
    delete[] m_pRecords;
  }
  m_pRecords = nullptr;
}

bool CZL_ZText::CreateTextRecords(KIV::uint32 count) {
  if (m_bRecordsMade) return false;
  // Set before the allocation, so a failed attempt is not repeated by a later call.
  m_bRecordsMade = true;
  m_uRecordCount = count;
  if (count == 0) return true;
  m_pRecords = new (std::nothrow) ZTextRecord[count];
  return m_pRecords != nullptr;
}

void CZL_ZText::TrimTextRecords(KIV::uint32 count) {
  if (m_pRecords == nullptr || count >= m_uRecordCount) return;
  UI::FontManager* fonts = UI::FontManager::GetInstance();
  // The dropped records must release their fonts here, because the destructor only walks up to the
  // lowered count. The array keeps its size.
  for (KIV::uint32 i = count; i < m_uRecordCount; ++i) {
    if (m_pRecords[i].font != nullptr && fonts != nullptr) fonts->ReleaseFont(m_pRecords[i].font->GetId());
    m_pRecords[i] = ZTextRecord();
  }
  m_uRecordCount = count;
}

bool CZL_ZText::Intersection(const KIV::GMatrix& matrix, const KIV::GVector3& origin, const KIV::GVector3& direction,
                             KIV::GVector3* out) {
  KIV::GMatrix m;
  m_matrix.Multiply(m, matrix);
  return ZTextGeometry::RayHitsRect(m_bounds, m, origin, direction, out);
}

bool CZL_ZText::Intersection(CZL_ZPlacedObj* object, const KIV::GVector3& origin, const KIV::GVector3& direction,
                             KIV::GVector3* out) {
  if (object == nullptr) return false;
  object->ComputeWorldMatrix();
  return Intersection(object->GetWorldMatrix(), origin, direction, out);
}

bool CZL_ZText::IsPointInside(const KIV::GMatrix& matrix, const KIV::GVector2& point) const {
  KIV::GMatrix m;
  m_matrix.Multiply(m, matrix);
  return ZTextGeometry::PointInRect(m_bounds, m, point);
}

bool CZL_ZText::IsPointInside(CZL_ZPlacedObj* object, const KIV::GVector2& point) {
  if (object == nullptr) return false;
  object->ComputeWorldMatrix();
  return IsPointInside(object->GetWorldMatrix(), point);
}

void CZL_ZText::GetMiddlePoint(const KIV::GMatrix& matrix, KIV::GVector3* out) {
  ZTextGeometry::MiddlePoint(m_bounds, matrix, out);
}

void CZL_ZText::GetMiddlePoint(CZL_ZPlacedObj* object, KIV::GVector3* out) {
  if (object == nullptr) return;
  object->ComputeWorldMatrix();
  GetMiddlePoint(object->GetWorldMatrix(), out);
}

void CZL_ZText::GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) {
  CommonBounds(object, m_bounds, out, extra);
}
