#pragma once
// The widgets that draw game geometry read through queries: a textured strip along a spline
// (UI::SplineWidget), the markers of spline helpers (UI::SplineHelperWidget) and debug triangles
// (UI::DebugShapeWidget), with the records their queries yield. Each runs its queries at its first
// bind and keeps the addresses found (the game data behind them must stay put); the records are read
// afresh at every draw. Results of another record class than the widget's own are not drawn.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GColor.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/Widget.h"

namespace UI {

class SpriteEntry;

// A textured band through sample frames: the template Vertices of one segment (x across, y up, z
// along) are placed per vertex on the sample VertexOffset ahead, widened by the sample's Left/Right
// factors, faded in and out over FadeRange samples, optionally over a black shadow on the ground.
class SplineWidget : public Widget {
 public:
  // One piece of the strip, as the data query yields it.
  struct SplineData {
    KIV::GMatrix Matrix;
    KIV::GReal Left;
    KIV::GReal Right;
    static KIV::Metadata::Class* GetMetadata();
  };

  SplineWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~SplineWidget() override;
  Widget* Clone(Widget* target) const override;
  void Bind(const KIV::MetadataRegistryContext* context) override;
  void Draw(MT_Renderer* renderer) override;

  int GetSampleCount() const { return m_Samples.GetNumOfResults(); }
  SpriteEntry* GetSprite() const { return m_pSprite; }
  // The alpha of segment j of n samples over fadeRange samples.
  static KIV::uint8 FadeAlpha(KIV::uint32 j, KIV::uint32 n, KIV::uint32 fadeRange);

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  Query DataQuery;
  KIV::CGrowableArray<KIV::GVector3> Vertices;
  KIV::CGrowableArray<KIV::GInt> VertexOffset;
  KIV::CGrowableArray<KIV::GReal> VertexYFactors;
  KIV::CGrowableArray<KIV::GVector2> UVs;
  CObjectId Bitmap;
  KIV::GInt FadeRange = 0;
  KIV::GBool Shadow = false;

 private:
  bool m_bBound = false;
  KIV::MetadataQueryResult m_Samples;
  // A pass's vertices, segment after segment, and the segments' colours.
  KIV::CGrowableArray<KIV::GVector3> m_Positions;
  KIV::CGrowableArray<KIV::GColor> m_RunColours;
  // Two per vertex, as halves: they change with the bitmap only, so the draws do not convert them.
  KIV::CGrowableArray<KIV::uint16> m_TexCoords;
  CObjectId m_CurrentBitmap;
  SpriteEntry* m_pSprite = nullptr;
};

class SplineHelperWidget : public Widget {
 public:
  struct SplineHelperData {
    KIV::GMatrix Matrix = KIV::GMatrix::IDENTITY;
    KIV::GVector4 Color;  // four floats; the first two start at 1
    KIV::GReal Height;
    SplineHelperData() {
      Color.x = 1.0f;
      Color.y = 1.0f;
    }
    static KIV::Metadata::Class* GetMetadata();
  };

  static constexpr int kTemplateVertices = 21;

  SplineHelperWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~SplineHelperWidget() override = default;
  Widget* Clone(Widget* target) const override;
  void Bind(const KIV::MetadataRegistryContext* context) override;
  void Draw(MT_Renderer* renderer) override;

  // Every viewport until the screen query names one.
  KIV::uint32 GetViewportMask() const { return m_ViewportMask; }
  int GetMarkerCount() const { return m_Markers.GetNumOfResults(); }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  Query ScreenQuery;
  Query DataQuery;

 private:
  bool m_bBound = false;
  KIV::uint32 m_ViewportMask = 255;
  KIV::MetadataQueryResult m_Markers;
};

// Flat-coloured triangles in page coordinates, from the shapes DataQuery yields.
class DebugShapeWidget : public Widget {
 public:
  struct Triangle {
    KIV::GVector3 Vertices[3];
    KIV::GColor Color;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct ShapeData {
    KIV::CGrowableArray<Triangle> Triangles;
    static KIV::Metadata::Class* GetMetadata();
  };

  DebugShapeWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~DebugShapeWidget() override = default;
  Widget* Clone(Widget* target) const override;
  void Bind(const KIV::MetadataRegistryContext* context) override;
  void Draw(MT_Renderer* renderer) override;

  int GetShapeCount() const { return m_Shapes.GetNumOfResults(); }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  Query ScreenQuery;
  Query DataQuery;

 private:
  bool m_bBound = false;
  KIV::MetadataQueryResult m_Shapes;
};

}  // namespace UI
