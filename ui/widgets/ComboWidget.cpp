/*
 * Keeps a list of texts and shows the selected one through the text of its base class. Bind fills
 * an empty list from the query and selects its first entry before the base class binds; Select
 * keeps index and shown text in step.
 */
#include "ui/widgets/ComboWidget.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataQueryResult.h"

namespace UI {

const KIV::uint64& ComboWidget::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("ComboWidget");
  return s_id;
}
const KIV::uint64& ComboWidget::GetClassId() const { return StaticClassId(); }

void ComboWidget::Select(KIV::int32 index) {
  if (index < 0 || index >= Domain.Count()) return;
  m_Selected = index;
  SetText(Domain[index].c_str());
}

void ComboWidget::Bind(const KIV::MetadataRegistryContext* context) {
  // A filled domain is never queried again, so the user's selection survives later binds; a query
  // that yielded nothing runs again at the next one.
  if (DomainQuery.IsSet() && Domain.IsEmpty()) {
    KIV::MetadataQueryResult result;
    if (DomainQuery.Execute(result, context)) {
      for (int i = 0; i < result.GetNumOfResults(); ++i) {
        char text[512];
        QueryResultText(result, i, text, sizeof text);
        // When the list cannot grow, the entries gathered so far are kept and used.
        if (!Domain.PushBack(KIV::TString<char>(text))) break;
      }
    }
    if (!Domain.IsEmpty()) {
      Select(0);
    } else {
      Text.Clear();
    }
  }
  // Runs last, so the base class binds with the text chosen above already in place.
  TextWidget::Bind(context);
}

Widget* ComboWidget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<ComboWidget>();
  if (target == nullptr) return nullptr;
  if (ComboWidget* copy = dynamic_cast<ComboWidget*>(target); copy != nullptr) {
    copy->m_Selected = m_Selected;
    // Emptied first, or a target that already has entries would end up with both lists.
    copy->Domain.Clear();
    for (const KIV::TString<char>& entry : Domain) copy->Domain.PushBack(entry);
    copy->DomainQuery.SetText(DomainQuery.GetText());
  }
  return Widget::Clone(target);
}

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
