/*
 * Shows a fraction from 0 to 1 by dividing an area between a foreground and a background sprite.
 * Bind refreshes both sprites and turns the query's number into the fraction; Draw reads it. The
 * straight gauge cuts its rectangle at the fraction, while the disc gauge inherits the binding and
 * replaces the drawing with sectors around a centre, worked out one quarter turn at a time.
 */
#include "ui/widgets/GaugeWidget.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "kiv/render/RenderObjects.h"
#include "ui/render/MT_Renderer.h"
#include "ui/textures/Resources.h"
#include "ui/textures/SpriteEntry.h"
#include "ui/widgets/BitmapWidget.h"

namespace UI {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

// Takes the id the sprite was looked up with, not the one currently wanted. Without a resource
// manager only the pointer is cleared.
void ReleaseHeld(SpriteEntry*& sprite, const CObjectId& loaded) {
  Resources* resources = sprite != nullptr ? Resources::GetInstance() : nullptr;
  if (resources != nullptr) resources->ReleaseTexture(loaded);
  sprite = nullptr;
}

}  // namespace

const KIV::uint64& GaugeWidget::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("GaugeWidget");
  return s_id;
}
const KIV::uint64& GaugeWidget::GetClassId() const { return StaticClassId(); }

GaugeWidget::~GaugeWidget() {
  ReleaseHeld(m_pForeground, m_LoadedForeground);
  ReleaseHeld(m_pBackground, m_LoadedBackground);
}

Widget* GaugeWidget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<GaugeWidget>();
  if (target == nullptr) return nullptr;
  if (GaugeWidget* copy = dynamic_cast<GaugeWidget*>(target); copy != nullptr) {
    copy->Foreground = Foreground;
    copy->Background = Background;
  }
  return Widget::Clone(target);
}

void GaugeWidget::Bind(const KIV::MetadataRegistryContext* context) {
  RefreshSprite(Foreground, m_LoadedForeground, m_pForeground);
  RefreshSprite(Background, m_LoadedBackground, m_pBackground);
  if (ValueQuery.IsSet()) {
    KIV::MetadataQueryResult result;
    float g = 0.0f;
    // A zero maximum would make the fraction infinite or NaN: the value stays.
    if (ValueQuery.Execute(result, context) && QueryResultFloat(result, g) && MaxValue != 0.0f) {
      // Value holds the fraction and not the queried number: 30 of 120 gives 0.25, and 150 of 120
      // is held at 1. A quotient that overflows leaves the old value.
      const float fraction = g / MaxValue;
      if (std::isfinite(fraction)) Value = std::clamp(fraction, 0.0f, 1.0f);
    }
  }
  // Only a size of zero is filled in; while the background has no texture it stays zero and the
  // next bind tries again.
  if (m_pBackground != nullptr && Size.x == 0.0f && Size.y == 0.0f && Size.z == 0.0f) {
    const KIV::ITexture* texture = m_pBackground->GetTexture();
    if (texture != nullptr) {
      Size = KIV::GVector3{static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()), 0.0f};
    }
  }
}

void GaugeWidget::Draw(MT_Renderer* renderer) {
  // Both sprites are needed; with either one missing nothing is drawn.
  if (m_pForeground == nullptr || m_pBackground == nullptr) return;
  // Clamped again because Value can also be set as a property, without passing through Bind.
  const float f = std::clamp(static_cast<float>(Value), 0.0f, 1.0f);
  const float x = Position.x, y = Position.y, w = Size.x, h = Size.y;
  if (!FlippedX) {
    // The sprites are uncovered, not squeezed, as position and u are cut at the same fraction.
    // With x 100, width 200 and f 0.25, the foreground covers 100 to 150 with u from 0 to 0.25 and
    // the background covers 150 to 300 with u from 0.25 to 1.
    DrawSpriteQuad(renderer, *m_pBackground, x + f * w, y, x + w, y - h, f, 0.0f, 1.0f, 1.0f, Color);
    DrawSpriteQuad(renderer, *m_pForeground, x, y, x + f * w, y - h, 0.0f, 0.0f, f, 1.0f, Color);
  } else {
    // The foreground now sits at the right end, 250 to 300 in the same example, and the background
    // covers 100 to 250. Neither sprite is mirrored: u still grows to the right.
    DrawSpriteQuad(renderer, *m_pBackground, x, y, x + (1.0f - f) * w, y - h, f, 0.0f, 1.0f, 1.0f, Color);
    DrawSpriteQuad(renderer, *m_pForeground, x + w - f * w, y, x + w, y - h, 0.0f, 0.0f, f, 1.0f, Color);
  }
}

const KIV::uint64& DiscGaugeWidget::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("DiscGaugeWidget");
  return s_id;
}
const KIV::uint64& DiscGaugeWidget::GetClassId() const { return StaticClassId(); }

Widget* DiscGaugeWidget::Clone(Widget* target) const {
  // Created here because GaugeWidget::Clone would make a plain gauge from a null target.
  if (target == nullptr) target = MemNew<DiscGaugeWidget>();
  return GaugeWidget::Clone(target);
}

// Draws the part of the sprite between two angles as one triangle from Center to the border of the
// unit square. The angles must lie on the same side of the square, since the outer edge is a
// straight line; Draw sees to that by working in quarters.
void DiscGaugeWidget::DrawSector(MT_Renderer* renderer, const SpriteEntry& sprite, float a0, float a1) const {
  if (renderer == nullptr) return;
  if (!renderer->WritesVertexBytes()) {
    // Corners and texture coordinates only feed vertex bytes: without those the quad takes its vertices
    // and records its draw all the same.
    static const KIV::GVector3 kUnreadCorners[4] = {};
    static const float kUnreadUvs[8] = {};
    renderer->DrawQuad3D(kUnreadCorners, kUnreadUvs, KIV::GVector3{0.0f, 0.0f, -1.0f}, Color, sprite.GetTexture());
    return;
  }
  // Border points of the unit square about its middle, whatever the apex.
  const auto border = [](float angle) {
    // The sine is negated because v grows downwards while angles turn anticlockwise. Dividing by
    // the larger component pushes the point out to the square's border: angle 0 gives (1, 0.5), a
    // quarter of pi gives the corner (1, 0). That component is at least about 0.7, so the division
    // is sound.
    const float dx = std::cos(angle), dy = -std::sin(angle);
    const float m = std::max(std::fabs(dx), std::fabs(dy));
    return KIV::GVector2{0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
  };
  // The last point is doubled, which folds the quad into a triangle.
  const KIV::GVector2 points[4] = {Center, border(a0), border(a1), border(a1)};
  KIV::GVector3 corners[4];
  float uvs[8];
  for (int i = 0; i < 4; ++i) {
    // The same point gives position and texture coordinate, so the sprite stays in place and only
    // the visible part changes with the angles.
    corners[i] = KIV::GVector3{Position.x + points[i].x * Size.x, Position.y - points[i].y * Size.y, Position.z};
    const KIV::GVector2 t = sprite.MapTexCoord(points[i].x, points[i].y);
    uvs[2 * i] = t.x;
    uvs[2 * i + 1] = t.y;
  }
  renderer->DrawQuad3D(corners, uvs, KIV::GVector3{0.0f, 0.0f, -1.0f}, Color, sprite.GetTexture());
}

void DiscGaugeWidget::Draw(MT_Renderer* renderer) {
  if (m_pForeground == nullptr || m_pBackground == nullptr) return;
  const float a = MinAngle;
  const float r = MaxAngle - a;
  const float f = std::clamp(static_cast<float>(Value), 0.0f, 1.0f);
  float start, end;
  if (StartFromCenter) {
    // The arc grows both ways from the middle of the range: from 0 to pi with f at 0.5, it runs
    // from a quarter to three quarters of pi.
    const float half = r * 0.5f;
    start = a + half - f * half;
    end = MaxAngle - half + f * half;
  } else {
    // The range may be negative, so the ends are put in order: MinAngle 0, MaxAngle -pi and f at
    // 0.5 give -pi/2 to 0.
    start = std::min(a, a + r * f);
    end = std::max(a, a + r * f);
  }
  // Angles read from a file may be anything: the wrapping loops below must end.
  if (!std::isfinite(start) || !std::isfinite(end)) return;
  // The span is taken before start is reduced, so the arc keeps its length, at most one full turn.
  // Without the reduction a huge start could make the loops endless: near 1e9 a float does not
  // change when two pi is subtracted.
  const float span = std::clamp(end - start, -kTwoPi, kTwoPi);
  start = std::fmod(start, kTwoPi);
  end = start + span;
  for (int k = 0; k < 4; ++k) {
    // Quarters begin at pi/4 because the square's corners lie there, so each quarter covers
    // exactly one side; the first, up to 3/4 pi, is the top.
    float lo = kPi * 0.25f + k * kPi * 0.5f;
    const float hi = lo + kPi * 0.5f;
    float s = start, e = end;
    // Shifts the arc by full turns until s lies between hi - 2 pi and hi; e moves along to keep
    // the span.
    while (s > hi) {
      s -= kTwoPi;
      e -= kTwoPi;
    }
    while (s < hi - kTwoPi) {
      s += kTwoPi;
      e += kTwoPi;
    }
    if (s < lo) {
      // The arc began before this quarter. If it also runs past the end, the quarter is all
      // foreground; if it ends inside, the foreground stops at e and the background fills the
      // rest. With an arc from 0 to 1.57, the top quarter is foreground from 0.79 to 1.57 and
      // background up to 2.36.
      if (e > hi) {
        DrawSector(renderer, *m_pForeground, lo, hi);
        continue;
      }
      if (e >= lo) {
        DrawSector(renderer, *m_pForeground, lo, e);
        lo = e;
      }
      DrawSector(renderer, *m_pBackground, lo, hi);
    } else if (s < hi) {
      // The arc begins inside this quarter, so background leads up to s and, if the arc ends here
      // too, follows again after e.
      DrawSector(renderer, *m_pBackground, lo, s);
      if (e > hi) {
        DrawSector(renderer, *m_pForeground, s, hi);
        continue;
      }
      DrawSector(renderer, *m_pForeground, s, e);
      DrawSector(renderer, *m_pBackground, e, hi);
    } else {
      // After the loops s cannot exceed hi, so this is the case where the arc starts exactly at
      // the quarter's end.
      DrawSector(renderer, *m_pBackground, lo, hi);
    }
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* GaugeWidget::GetMetadata() {
  using G = GaugeWidget;
  return DescribeClass<G, 6>({"GaugeWidget", Widget::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Foreground", offsetof(G, Foreground), sizeof(CObjectId));
    p.Add<CObjectId>("Background", offsetof(G, Background), sizeof(CObjectId));
    p.Add<Query>("ValueQuery", offsetof(G, ValueQuery), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
    p.Add<GReal>("Value", offsetof(G, Value), sizeof(GReal));
    p.Add<GReal>("MaxValue", offsetof(G, MaxValue), sizeof(GReal));
    p.Add<GBool>("FlippedX", offsetof(G, FlippedX), sizeof(GBool));
  });
}

KIV::Metadata::Class* DiscGaugeWidget::GetMetadata() {
  using D = DiscGaugeWidget;
  return DescribeClass<D, 4>({"DiscGaugeWidget", GaugeWidget::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GVector2>("Center", offsetof(D, Center), sizeof(GVector2));
                               // Both limits are tagged as angles for the XML; in memory they are
                               // radians, since Draw compares them with multiples of pi.
                               p.AddUnit<GReal>("MinAngle", offsetof(D, MinAngle), sizeof(GReal), KIV::Metadata::kXmlAngle);
                               p.AddUnit<GReal>("MaxAngle", offsetof(D, MaxAngle), sizeof(GReal), KIV::Metadata::kXmlAngle);
                               p.Add<GBool>("StartFromCenter", offsetof(D, StartFromCenter), sizeof(GBool));
                             });
}

#pragma GCC diagnostic pop

}  // namespace UI
