/*
 * Gives the behaviour base its reflected description: the hash of the class name, computed once on
 * first use, is the class identifier, and the virtual GetClassId exposes the object's own one as
 * "ClassID".
 */
#include "ui/widgets/WidgetBehaviour.h"

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"

namespace UI {

const KIV::uint64& WidgetBehaviour::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("WidgetBehaviour");
  return s_id;
}
const KIV::uint64& WidgetBehaviour::GetClassId() const { return StaticClassId(); }

KIV::Metadata::Class* WidgetBehaviour::GetMetadata() {
  using B = WidgetBehaviour;
  return DescribeClass<B, 1, kNotCreatable>({"WidgetBehaviour", nullptr, StaticClassId(), "ClassID"},
                                            [](ClassProperties& p) { p.AddGetter<GUInt64, B>("ClassID", &B::GetClassId); });
}

}  // namespace UI
