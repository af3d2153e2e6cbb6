#include "ui/widgets/SplineWidgets.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"

namespace UI {

#define UI_DEFINE_WIDGET_ID(NAME)                       \
  const KIV::uint64& NAME::StaticClassId() {            \
    static const KIV::uint64 s_id = KIV::Hash64(#NAME); \
    return s_id;                                        \
  }                                                     \
  const KIV::uint64& NAME::GetClassId() const { return StaticClassId(); }

UI_DEFINE_WIDGET_ID(SplineWidget)
UI_DEFINE_WIDGET_ID(SplineHelperWidget)
UI_DEFINE_WIDGET_ID(DebugShapeWidget)

#undef UI_DEFINE_WIDGET_ID

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SplineWidget::SplineData::GetMetadata() {
  using D = SplineWidget::SplineData;
  return DescribeClass<D, 3>({"SplineData"}, [](ClassProperties& p) {
    p.Add<GMatrix>("Matrix", offsetof(D, Matrix), sizeof(GMatrix));
    p.Add<GReal>("Left", offsetof(D, Left), sizeof(GReal));
    p.Add<GReal>("Right", offsetof(D, Right), sizeof(GReal));
  });
}

KIV::Metadata::Class* SplineWidget::GetMetadata() {
  using S = SplineWidget;
  return DescribeClass<S, 8>({"SplineWidget", Widget::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
    p.Add<Query>("DataQuery", offsetof(S, DataQuery), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
    p.AddArray<GVector3>("Vertices", offsetof(S, Vertices), sizeof(S::Vertices));
    p.AddArray<GInt>("VertexOffset", offsetof(S, VertexOffset), sizeof(S::VertexOffset));
    p.AddArray<GReal>("VertexYFactors", offsetof(S, VertexYFactors), sizeof(S::VertexYFactors));
    p.AddArray<GVector2>("UVs", offsetof(S, UVs), sizeof(S::UVs));
    p.Add<CObjectId>("Bitmap", offsetof(S, Bitmap), sizeof(CObjectId));
    p.Add<GInt>("FadeRange", offsetof(S, FadeRange), sizeof(GInt));
    p.Add<GBool>("Shadow", offsetof(S, Shadow), sizeof(GBool));
  });
}

KIV::Metadata::Class* SplineHelperWidget::SplineHelperData::GetMetadata() {
  using D = SplineHelperWidget::SplineHelperData;
  return DescribeClass<D, 3>({"SplineHelperData"}, [](ClassProperties& p) {
    p.Add<GMatrix>("Matrix", offsetof(D, Matrix), sizeof(GMatrix));
    p.Add<GVector4>("Color", offsetof(D, Color), sizeof(GVector4));
    p.Add<GReal>("Height", offsetof(D, Height), sizeof(GReal));
  });
}

KIV::Metadata::Class* SplineHelperWidget::GetMetadata() {
  using S = SplineHelperWidget;
  return DescribeClass<S, 2>({"SplineHelperWidget", Widget::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<Query>("ScreenQuery", offsetof(S, ScreenQuery), sizeof(Query))
                                   .SetTypeHandler(Query::GetMetadata());
                               p.Add<Query>("DataQuery", offsetof(S, DataQuery), sizeof(Query))
                                   .SetTypeHandler(Query::GetMetadata());
                             });
}

KIV::Metadata::Class* DebugShapeWidget::Triangle::GetMetadata() {
  using T = DebugShapeWidget::Triangle;
  return DescribeClass<T, 2>({"DebugShapeWidgetTriangle"}, [](ClassProperties& p) {
    p.Add<GVector3[3]>("Vertices", offsetof(T, Vertices), sizeof(T::Vertices));
    p.Add<GColor>("Color", offsetof(T, Color), sizeof(GColor));
  });
}

KIV::Metadata::Class* DebugShapeWidget::ShapeData::GetMetadata() {
  using D = DebugShapeWidget::ShapeData;
  return DescribeClass<D, 1>({"DebugShapeWidgetShapeData"}, [](ClassProperties& p) {
    p.AddArray<DebugShapeWidget::Triangle>("Triangles", offsetof(D, Triangles), sizeof(D::Triangles));
  });
}

KIV::Metadata::Class* DebugShapeWidget::GetMetadata() {
  using S = DebugShapeWidget;
  return DescribeClass<S, 2>({"DebugShapeWidget", Widget::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<Query>("ScreenQuery", offsetof(S, ScreenQuery), sizeof(Query))
                                   .SetTypeHandler(Query::GetMetadata());
                               p.Add<Query>("DataQuery", offsetof(S, DataQuery), sizeof(Query))
                                   .SetTypeHandler(Query::GetMetadata());
                             });
}

#pragma GCC diagnostic pop

}  // namespace UI
