/*
 * Turns a DefineShape tag into a CZL_ZShape in the movie's dictionary. ParseTag reads the id and
 * bounds, then the fill and line tables through ReadFillStyle and ReadLineStyle, and leaves the
 * edges and style changes to ReadRecords, which may meet further style tables inside the records.
 * All of them draw on one Kzf::Reader, so fields must be read in body order, even those whose
 * value is dropped. Counts are compared with the bytes left before arrays are sized by them, and
 * r.Ok() is asked before values are put to use. Styles and records are numbered from 1.
 */
#include "movieplayer/parser/ZL_ZBinShape.h"

#include <cmath>

#include "movieplayer/characters/ZL_ZBitmap.h"
#include "movieplayer/characters/ZL_ZShape.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"

namespace {

// The inverse of the 2D affine part (rows 0, 1 and 3); false for a matrix that flattens the plane.
bool Inverse2D(const KIV::GMatrix& m, KIV::GMatrix* out) {
  // Points are row vectors here, with the translation in row 3. A matrix that scales by 2 and
  // moves x by 10 inverts to a scale of 0.5 and a move of -5.
  const float a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
  const float det = a * d - b * c;
  // The finite test also catches NaN, which compares unequal to zero. *out is untouched on
  // failure, so callers keep the value they put there.
  if (det == 0.0f || !std::isfinite(det)) return false;
  KIV::GMatrix r = KIV::GMatrix::IDENTITY;
  r.m[0][0] = d / det;
  r.m[0][1] = -b / det;
  r.m[1][0] = -c / det;
  r.m[1][1] = a / det;
  // The inverse translation is the old one sent through the already inverted 2x2 part and negated,
  // so r's upper rows must be filled first.
  r.m[3][0] = -(m.m[3][0] * r.m[0][0] + m.m[3][1] * r.m[1][0]);
  r.m[3][1] = -(m.m[3][0] * r.m[0][1] + m.m[3][1] * r.m[1][1]);
  *out = r;
  return true;
}

// Bits of a style change record's kind byte. Each set bit means that its fields follow, in the
// order of these constants.
constexpr KIV::uint8 kMoveTo = 0x04, kFill0 = 0x08, kFill1 = 0x10, kLine = 0x20, kNewStyles = 0x40;

}  // namespace

bool CZL_ZBinShape::ReadFillStyle(Kzf::Reader& r, FillStyle* out) {
  const KIV::uint8 type = r.U8();
  switch (type) {
    case 0x00:
      out->type = FillStyle::kSolid;
      out->colour = r.Color();
      break;
    case 0x10:
    case 0x12: {
      const KIV::GMatrix m = r.Matrix();
      Kzf::Gradient gradient;
      const bool read = r.GradientRecord(&gradient);
      // Leaves before the type is set or a gradient is allocated, so a broken gradient leaves *out
      // as it came in.
      if (!read || !r.Ok()) return false;
      out->type = type == 0x10 ? FillStyle::kLinearGradient : FillStyle::kRadialGradient;
      // The file's matrix leads from the gradient to the shape; the style stores the way back,
      // from a shape point to the gradient.
      if (!Inverse2D(m, &out->matrix)) {
        ZPlayerLog().Warning("%s: a gradient fill whose matrix has no inverse", m_pFile->GetName());
        out->matrix = KIV::GMatrix::IDENTITY;
      }
      out->gradient = new CZL_ZGradient();
      out->gradient->SetNumber(gradient.count);
      for (int i = 0; i < gradient.count; ++i) {
        out->gradient->GetRecords()[i].ratio = gradient.entries[i].ratio;
        out->gradient->GetRecords()[i].colour = gradient.entries[i].color;
      }
      break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43: {
      const KIV::uint16 bitmapId = r.U16();
      const KIV::GMatrix m = r.Matrix();
      if (!r.Ok()) return false;
      // Bitmap fills keep their type byte, 0x40 to 0x43, as the style's type. The type and
      // identity matrix are set before the lookups, so the breaks below still leave a bitmap
      // style, with no texture assigned.
      out->type = static_cast<KIV::int32>(type);
      out->matrix = KIV::GMatrix::IDENTITY;
      if (bitmapId == 0xFFFF) break;
      CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
      // The lookup happens while parsing, so the bitmap must already stand in the dictionary when
      // the shape's tag is read.
      CZL_ZCharacter* character = characters != nullptr ? characters->GetCharacter(bitmapId) : nullptr;
      if (character == nullptr || character->GetKind() != CZL_ZCharacter::kBitmap) {
        ZPlayerLog().Warning("%s: a bitmap fill names %u, which is no bitmap", m_pFile->GetName(), bitmapId);
        break;
      }
      auto* bitmap = static_cast<CZL_ZBitmap*>(character);
      KIV::GMatrix inverse = KIV::GMatrix::IDENTITY;
      // On failure inverse stays the identity and the fill goes on with the bitmap's scale alone.
      if (!Inverse2D(m, &inverse)) {
        ZPlayerLog().Warning("%s: a bitmap fill whose matrix has no inverse", m_pFile->GetName());
      }
      KIV::GMatrix scale = KIV::GMatrix::IDENTITY;
      // Brings bitmap pixels to the range 0 to 1: in a bitmap 64 wide, pixel 32 becomes 0.5. A
      // size of zero gives a scale of 0 instead of a division by zero.
      scale.m[0][0] = bitmap->GetWidth() > 0 ? 1.0f / bitmap->GetWidth() : 0.0f;
      scale.m[1][1] = bitmap->GetHeight() > 0 ? 1.0f / bitmap->GetHeight() : 0.0f;
      inverse.Multiply(out->matrix, scale);
      out->texture = bitmap->GetTexture();
      break;
    }
    default:
      out->type = FillStyle::kNone;
      break;
  }
  return r.Ok();
}

bool CZL_ZBinShape::ReadLineStyle(Kzf::Reader& r, bool wide, LineStyle* out) {
  out->width = r.U16();
  // The wide form has 20 more bytes between width and colour: 2 + 20 + 4 = 26, against 2 + 4 = 6.
  if (wide) r.Skip(20);
  out->colour = r.Color();
  return r.Ok();
}

void CZL_ZBinShape::ReadRecords(Kzf::Reader& r, CZL_ZShape* shape, KIV::uint16 count) {
  KIV::uint16 kept = 0;
  // Callers pass count less one, at most 65534, so i can step past count without wrapping to 0.
  for (KIV::uint16 i = 1; i <= count; ++i) {
    const KIV::uint8 kind = r.U8();
    if (!r.Ok()) break;
    CZL_ZShapeRecord* record = nullptr;
    // The top two bits choose the record: 0xC0 and above is a straight edge, 0x80 to 0xBF a curve,
    // and below 0x80 a style change whose lower bits are flags.
    if (kind >= 0xC0) {
      const float dx = r.Float(), dy = r.Float();
      if (r.Ok()) record = new CZL_ZStraightEdgeRecord(dx, dy);
    } else if (kind >= 0x80) {
      const float cx = r.Float(), cy = r.Float(), ax = r.Float(), ay = r.Float();
      if (r.Ok()) record = new CZL_ZCurvedEdgeRecord(cx, cy, ax, ay);
    } else {
      auto* s = new CZL_ZStyleChangeRecord();
      if ((kind & kMoveTo) != 0) {
        s->m_fMoveX = r.Float();
        s->m_fMoveY = r.Float();
        // A move whose two values are both zero counts as no move, though its bytes are consumed.
        s->m_bHasMove = s->m_fMoveX != 0.0f || s->m_fMoveY != 0.0f ? 1 : 0;
      }
      if ((kind & kFill0) != 0) {
        s->m_bHasFill0 = 1;
        s->m_uFill0 = r.U16();
      }
      if ((kind & kFill1) != 0) {
        s->m_bHasFill1 = 1;
        s->m_uFill1 = r.U16();
      }
      if ((kind & kLine) != 0) {
        s->m_bHasLine = 1;
        s->m_uLine = r.U16();
      }
      if ((kind & kNewStyles) != 0) {
        const KIV::uint16 fills = r.U16();
        // Each fill style takes at least its type byte: a count beyond the body is damage.
        if (r.Ok() && fills <= r.Remaining()) {
          s->CreateFillStyle(fills);
          for (KIV::uint16 f = 1; f <= fills && r.Ok(); ++f) ReadFillStyle(r, s->GetFillStyle(f));
        } else {
          r.Fail();
        }
        const KIV::uint16 lines = r.U16();
        // Style tables inside records use the 6-byte line style for every tag code, hence the
        // fixed divisor and the false below.
        if (r.Ok() && lines <= r.Remaining() / 6) {
          s->CreateLineStyle(lines);
          for (KIV::uint16 l = 1; l <= lines && r.Ok(); ++l) ReadLineStyle(r, false, s->GetLineStyle(l));
        } else {
          r.Fail();
        }
      }
      if (r.Ok()) {
        record = s;
      } else {
        // The half-read record has not reached the shape yet, so it is freed here; record stays
        // null and ends the loop.
        delete s;
      }
    }
    if (record == nullptr) break;
    shape->SetShapeRecord(i, record);
    kept = i;
  }
  // Records are stored without gaps, so kept is both the last good index and the new length.
  if (kept < count) {
    ZPlayerLog().Error("%s: shape %u holds %u of its %u records", m_pFile->GetName(), shape->GetId(), kept, count);
    shape->SetRecordCount(kept);
  }
}

bool CZL_ZBinShape::ParseTag(const Kzf::TagView& tag) {
  const bool shape4 = tag.code == Kzf::kDefineShape4;
  // False means that the tag belongs to another reader. A damaged shape tag still returns true,
  // because it was recognised.
  if (tag.code != Kzf::kDefineShape && tag.code != Kzf::kDefineShape2 && tag.code != Kzf::kDefineShape3 && !shape4) {
    return false;
  }
  Kzf::Reader r(tag);
  const KIV::uint16 id = r.U16();
  const Kzf::Rect bounds = r.RectRecord();
  // DefineShape4 carries a second rectangle; it is read to bring the reader to the style table.
  if (shape4) r.RectRecord();
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  if (!r.Ok() || id == 0) {
    ZPlayerLog().Error("%s: a DefineShape tag too short for its fields", m_pFile->GetName());
    return true;
  }
  // The first definition of an id wins; a repeated tag is passed over without a message.
  if (characters == nullptr || characters->GetCharacter(id) != nullptr) return true;
  // The constructor enters the shape in the dictionary, so the early returns below leave it there
  // and must not delete it.
  auto* shape = new CZL_ZShape(characters, id);
  shape->SetBounds(ZRect{bounds.left, bounds.top, bounds.right, bounds.bottom});
  const KIV::uint16 fills = r.U16();
  if (r.Ok() && fills <= r.Remaining()) {
    shape->CreateFillStyle(fills);
    for (KIV::uint16 i = 1; i <= fills && r.Ok(); ++i) {
      FillStyle style;
      // A style that fails to read is not stored, and its slot stays as CreateFillStyle made it.
      if (ReadFillStyle(r, &style)) shape->SetFillStyle(i, static_cast<FillStyle&&>(style));
    }
  } else {
    r.Fail();
  }
  const KIV::uint16 lines = r.U16();
  // With 60 bytes left, at most 10 narrow or 2 wide line styles can follow.
  if (r.Ok() && lines <= r.Remaining() / (shape4 ? 26 : 6)) {
    shape->CreateLineStyle(lines);
    for (KIV::uint16 i = 1; i <= lines && r.Ok(); ++i) {
      LineStyle style;
      if (ReadLineStyle(r, shape4, &style)) shape->SetLineStyle(i, style);
    }
  } else {
    r.Fail();
  }
  const KIV::uint16 count = r.U16();
  if (!r.Ok()) {
    ZPlayerLog().Error("%s: shape %u is cut short in its styles", m_pFile->GetName(), id);
    return true;
  }
  // The stored count is one more than the records: 5 announces 4. The test also keeps 0 from
  // becoming 65535 in the subtraction.
  if (count >= 2) {
    shape->CreateShapeArray(static_cast<KIV::uint16>(count - 1));
    ReadRecords(r, shape, static_cast<KIV::uint16>(count - 1));
  }
  return true;
}
