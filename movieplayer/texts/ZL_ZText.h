#pragma once
// CZL_ZText: the static text character of DefineText and DefineText2. It keeps its records (a
// dictionary key with its resolved text, a font, a colour and an offset each), its bounds and its text
// matrix. It draws nothing (movies show their texts through edit texts) but takes part in hit tests,
// bounds and pad-navigation geometry like every character.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/Types.h"
#include "movieplayer/characters/ZL_ZCharacter.h"

class CZL_ZTextDictionary;
namespace UI {
class Font;
}

struct ZTextRecord {
  CZL_ZTextDictionary* dictionary = nullptr;
  CObjectId key;
  const char16_t* text = nullptr;  // the dictionary's
  UI::Font* font = nullptr;        // one reference
  KIV::uint32 colour = 0xFFFFFFFFu;
  KIV::int16 x = 0;
  KIV::int16 y = 0;
  KIV::int16 height = 0;
};

class CZL_ZText : public CZL_ZCharacter {
 public:
  CZL_ZText(CZL_ZCharacterMng* manager, KIV::uint32 id) : CZL_ZCharacter(manager, id, kText) {}
  // Gives the records' fonts back to the font manager.
  ~CZL_ZText() override;

  // Allocates count records once; false (and no records, the count kept) when that fails or was done.
  bool CreateTextRecords(KIV::uint32 count);
  // Keeps the first count records (fewer were read than the tag announced).
  void TrimTextRecords(KIV::uint32 count);
  ZTextRecord* GetRecord(KIV::uint32 index) { return index < m_uRecordCount && m_pRecords != nullptr ? &m_pRecords[index] : nullptr; }
  KIV::uint32 GetRecordCount() const { return m_uRecordCount; }
  bool HasRecords() const { return m_pRecords != nullptr; }
  void SetBounds(const ZRect& bounds) { m_bounds = bounds; }
  const ZRect& GetTextBounds() const { return m_bounds; }
  void SetTextMatrix(const KIV::GMatrix& m) { m_matrix = m; }
  const KIV::GMatrix& GetTextMatrix() const { return m_matrix; }

  bool NeedsFrame() override { return false; }
  bool IsDrawable() override { return false; }
  void Frame(CZL_ZPlacedObj*, float) override {}
  void Draw(CZL_ZPlacedObj*) override {}
  bool NeedsPostFrame() override { return false; }
  void PostFrame(CZL_ZPlacedObj*) override {}
  bool Intersection(const KIV::GMatrix& matrix, const KIV::GVector3& origin, const KIV::GVector3& direction,
                    KIV::GVector3* out) override;
  bool Intersection(CZL_ZPlacedObj* object, const KIV::GVector3& origin, const KIV::GVector3& direction,
                    KIV::GVector3* out) override;
  bool IsPointInside(CZL_ZPlacedObj* object, const KIV::GVector2& point) override;
  bool IsPointInside(const KIV::GMatrix& matrix, const KIV::GVector2& point) const;
  void GetMiddlePoint(const KIV::GMatrix& matrix, KIV::GVector3* out) override;
  void GetMiddlePoint(CZL_ZPlacedObj* object, KIV::GVector3* out) override;
  void GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) override;

 private:
  ZRect m_bounds;
  KIV::GMatrix m_matrix = KIV::GMatrix::IDENTITY;
  KIV::uint32 m_uRecordCount = 0;
  ZTextRecord* m_pRecords = nullptr;
  bool m_bRecordsMade = false;
};

namespace ZTextGeometry {
// The ray against the four sides of the rectangle under m ((x0,y0), (x1,y0), (x1,y1), (x0,y1)). Without
// out: true at the first side met. With out: the hit nearest to the ray start (the earlier side on a
// tie).
bool RayHitsRect(const ZRect& rect, const KIV::GMatrix& m, const KIV::GVector3& origin,
                 const KIV::GVector3& direction, KIV::GVector3* out);
// The point mapped back through m lies in the rectangle, edges included; false for a matrix that
// flattens the plane.
bool PointInRect(const ZRect& rect, const KIV::GMatrix& m, const KIV::GVector2& point);
void MiddlePoint(const ZRect& rect, const KIV::GMatrix& m, KIV::GVector3* out);
// The rectangle mapped by the scale and translation of m only (row lengths, both negated for a
// mirroring matrix).
ZRect MapByScaleAndTranslation(const ZRect& rect, const KIV::GMatrix& m);
}  // namespace ZTextGeometry
