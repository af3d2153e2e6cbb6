/*
 * Copies one member out of each array item into an array of its own and forwards that. The result
 * is rebuilt on each change, with the first item's member as a prototype borrowed only while the
 * copies are made.
 */
#include "widgets/dataview/decorators/ExtractArrayDecorator.h"

#include "widgets/dataview/IArrayModel.h"

namespace Widgets::DataView {

ExtractArrayDecorator::ExtractArrayDecorator(const DecoratorText64& memberPath)
    : member(memberPath), result(nullptr) {}

ExtractArrayDecorator::~ExtractArrayDecorator() { result.SetPrototype(nullptr); }

template <class ItemAt>
void ExtractArrayDecorator::Extract(unsigned count, ItemAt item) {
  result.Clear();
  const unsigned zero = 0;
  // Set before the member is looked up, so a first item without it still forwards an empty,
  // changed array.
  result.SetValueAt<unsigned int>("Count", &zero);
  result.SetChanged(true);
  IModel* first = item(0u);
  IModel* prototype = first != nullptr ? first->FindByPath(member.c_str()) : nullptr;
  if (prototype == nullptr) return;
  result.SetPrototype(prototype);
  result.Resize(count);
  for (unsigned i = 0; i < count; ++i) {
    IModel* source = item(i) != nullptr ? item(i)->FindByPath(member.c_str()) : nullptr;
    // An item without the member is skipped but keeps its index, so positions match the source.
    if (IModel* target = result.GetItem(i); target != nullptr && source != nullptr) target->Assign(source);
  }
  // The member models belong to the source.
  result.SetPrototype(nullptr);
}

bool ExtractArrayDecorator::OnModelChanged(IModel* model) {
  if (model == nullptr) return false;
  if (model->GetClassID().IsA(IArrayModelClassId())) {
    auto* array = static_cast<IArrayModel*>(model);
    // Nothing is forwarded for an empty array, and result keeps its earlier content.
    if (array->GetCount() == 0) return false;
    Extract(array->GetCount(), [array](unsigned i) { return array->GetItem(i); });
  } else {
    Extract(1u, [model](unsigned) { return model; });
  }
  return Forward(&result);
}

}  // namespace Widgets::DataView
