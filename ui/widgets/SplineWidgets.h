#pragma once
// The widgets that draw game geometry read through queries: a textured strip along a spline
// (UI::SplineWidget), the markers of spline helpers (UI::SplineHelperWidget) and debug triangles
// (UI::DebugShapeWidget), with the records their queries yield. Their reflected keys and defaults are
// complete here; until their own operations are built they draw nothing.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GColor.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/Widget.h"

namespace UI {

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
  ~SplineWidget() override = default;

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

  SplineHelperWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~SplineHelperWidget() override = default;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  Query ScreenQuery;
  Query DataQuery;
};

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

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  Query ScreenQuery;
  Query DataQuery;
};

}  // namespace UI
