#include "ui/widgets/ComboWidget.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"

namespace UI {

const KIV::uint64& ComboWidget::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("ComboWidget");
  return s_id;
}
const KIV::uint64& ComboWidget::GetClassId() const { return StaticClassId(); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ComboWidget::GetMetadata() {
  using C = ComboWidget;
  return DescribeClass<C, 2>({"ComboWidget", TextWidget::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.AddArray<GString>("Domain", offsetof(C, Domain), sizeof(C::Domain));
                               p.Add<Query>("DomainQuery", offsetof(C, DomainQuery), sizeof(Query))
                                   .SetTypeHandler(Query::GetMetadata());
                             });
}

#pragma GCC diagnostic pop

}  // namespace UI
