#include "ui/widgets/StreamLayout.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"

namespace UI {

#define UI_DEFINE_LAYOUT_ID(NAME)                       \
  const KIV::uint64& NAME::StaticClassId() {            \
    static const KIV::uint64 s_id = KIV::Hash64(#NAME); \
    return s_id;                                        \
  }                                                     \
  const KIV::uint64& NAME::GetClassId() const { return StaticClassId(); }

UI_DEFINE_LAYOUT_ID(StreamLayout)
UI_DEFINE_LAYOUT_ID(HorizontalStreamLayout)
UI_DEFINE_LAYOUT_ID(VerticalStreamLayout)
UI_DEFINE_LAYOUT_ID(VerticalSortedStreamLayout)

#undef UI_DEFINE_LAYOUT_ID

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* StreamLayout::GetMetadata() {
  using S = StreamLayout;
  return DescribeClass<S, 2, kNotCreatable>({"StreamLayout", Layout::GetMetadata(), StaticClassId(), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.Add<GVector3>("Border", offsetof(S, Border), sizeof(GVector3));
                                              p.Add<GVector3>("Gap", offsetof(S, Gap), sizeof(GVector3));
                                            });
}

KIV::Metadata::Class* HorizontalStreamLayout::GetMetadata() {
  using H = HorizontalStreamLayout;
  return DescribeClass<H, 1>({"HorizontalStreamLayout", StreamLayout::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GBool>("Center", offsetof(H, Center), sizeof(GBool)); });
}

KIV::Metadata::Class* VerticalStreamLayout::GetMetadata() {
  using V = VerticalStreamLayout;
  return DescribeClass<V, 1>({"VerticalStreamLayout", StreamLayout::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GBool>("Center", offsetof(V, Center), sizeof(GBool)); });
}

KIV::Metadata::Class* VerticalSortedStreamLayout::GetMetadata() {
  using V = VerticalSortedStreamLayout;
  return DescribeClass<V, 4>(
      {"VerticalSortedStreamLayout", StreamLayout::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
        p.Add<GBool>("EnableSort", offsetof(V, EnableSort), sizeof(GBool));
        p.Add<Query>("SortQuery", offsetof(V, SortQuery), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
        p.Add<GReal>("Speed", offsetof(V, Speed), sizeof(GReal));
        p.Add<GString>("ResetEvent", offsetof(V, ResetEvent), sizeof(GString));
      });
}

#pragma GCC diagnostic pop

}  // namespace UI
