#include "ui/widgets/MetaContainer.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"

namespace UI {

#define UI_DEFINE_WIDGET_ID(NAME)                       \
  const KIV::uint64& NAME::StaticClassId() {            \
    static const KIV::uint64 s_id = KIV::Hash64(#NAME); \
    return s_id;                                        \
  }                                                     \
  const KIV::uint64& NAME::GetClassId() const { return StaticClassId(); }

UI_DEFINE_WIDGET_ID(MetaContainer)
UI_DEFINE_WIDGET_ID(TransformWidget)
UI_DEFINE_WIDGET_ID(MatrixAnchorWidget)

#undef UI_DEFINE_WIDGET_ID

MetaContainer::~MetaContainer() {
  MemDelete(m_pTemplate);
  m_pTemplate = nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* MetaContainer::GetMetadata() {
  using M = MetaContainer;
  return DescribeClass<M, 4>({"MetaContainer", Container::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GString>("Iterator", offsetof(M, Iterator), sizeof(GString));
                               p.Add<Query>("Query", offsetof(M, m_Query), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
                               p.Add<Widget*>("Template", offsetof(M, m_pTemplate), sizeof(void*))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                               p.Add<GBool>("DynamicQuery", offsetof(M, DynamicQuery), sizeof(GBool));
                             });
}

KIV::Metadata::Class* TransformWidget::GetMetadata() {
  using T = TransformWidget;
  return DescribeClass<T, 4>({"TransformWidget", Container::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GVector3>("Pivot", offsetof(T, Pivot), sizeof(GVector3));
                               p.AddUnit<GReal>("X_Angle", offsetof(T, X_Angle), sizeof(GReal), KIV::Metadata::kXmlAngle);
                               p.AddUnit<GReal>("Y_Angle", offsetof(T, Y_Angle), sizeof(GReal), KIV::Metadata::kXmlAngle);
                               p.AddUnit<GReal>("Z_Angle", offsetof(T, Z_Angle), sizeof(GReal), KIV::Metadata::kXmlAngle);
                             });
}

KIV::Metadata::Class* MatrixAnchorWidget::GetMetadata() {
  using A = MatrixAnchorWidget;
  return DescribeClass<A, 23>(
      {"MatrixAnchorWidget", Container::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
        using KIV::Metadata::kXmlAngle;
        p.Add<GString>("Camera", offsetof(A, Camera), sizeof(GString));
        p.Add<GString>("TargetName", offsetof(A, TargetName), sizeof(GString));
        p.Add<Query>("TargetPositionQuery", offsetof(A, TargetPositionQuery), sizeof(Query))
            .SetTypeHandler(Query::GetMetadata());
        p.Add<Query>("TargetOrientationQuery", offsetof(A, TargetOrientationQuery), sizeof(Query))
            .SetTypeHandler(Query::GetMetadata());
        p.Add<GVector3>("Offset", offsetof(A, Offset), sizeof(GVector3));
        p.Add<GVector3>("LocalOffset", offsetof(A, LocalOffset), sizeof(GVector3));
        p.Add<GVector3>("DeltaOffset", offsetof(A, DeltaOffset), sizeof(GVector3));
        p.Add<GVector3>("RelativeOffset", offsetof(A, RelativeOffset), sizeof(GVector3));
        p.Add<Query>("DeltaOffsetQuery", offsetof(A, DeltaOffsetQuery), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
        p.Add<GBool>("LookAtCamera", offsetof(A, LookAtCamera), sizeof(GBool));
        p.Add<GBool>("AlignUpToWorld", offsetof(A, AlignUpToWorld), sizeof(GBool));
        p.Add<GBool>("FixedDistance", offsetof(A, FixedDistance), sizeof(GBool));
        p.AddUnit<GReal>("XRotation", offsetof(A, XRotation), sizeof(GReal), kXmlAngle);
        p.AddUnit<GReal>("YRotation", offsetof(A, YRotation), sizeof(GReal), kXmlAngle);
        p.AddUnit<GReal>("ZRotation", offsetof(A, ZRotation), sizeof(GReal), kXmlAngle);
        p.Add<GReal>("FadeInMinDistance", offsetof(A, FadeInMinDistance), sizeof(GReal));
        p.Add<GReal>("FadeInMaxDistance", offsetof(A, FadeInMaxDistance), sizeof(GReal));
        p.Add<GReal>("FadeOutMinDistance", offsetof(A, FadeOutMinDistance), sizeof(GReal));
        p.Add<GReal>("FadeOutMaxDistance", offsetof(A, FadeOutMaxDistance), sizeof(GReal));
        p.AddUnit<GReal>("ForcedFov", offsetof(A, ForcedFov), sizeof(GReal), kXmlAngle);
      });
}

#pragma GCC diagnostic pop

}  // namespace UI
