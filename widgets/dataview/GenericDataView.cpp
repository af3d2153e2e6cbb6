/*
 * Owns its children: the view unlinks them from its list first and deletes them afterwards, so the
 * list does not hold a deleted model.
 */
#include "widgets/dataview/GenericDataView.h"

#include "widgets/dataview/ModelIds.h"

namespace Widgets::DataView {

GenericDataView::~GenericDataView() {
  // A child stored under two keys is deleted once.
  KIV::CGrowableArray<IModel*> owned;
  for (const ChildEntry& entry : children) {
    if (entry.child != nullptr && owned.Find(entry.child) < 0) owned.PushBack(entry.child);
  }
  children.Clear();
  for (IModel* child : owned) delete child;
}

const ClassID& GenericDataView::GetClassID() const { return GenericDataViewClassId(); }

bool GenericDataView::RemoveChild(const char* path) {
  IModel* found = FindByPath(path);
  // A path that leads back to the view itself is refused, as the view must not delete itself.
  return found != nullptr && found != this && RemoveChild(found);
}

bool GenericDataView::RemoveChild(IModel* child) {
  // A model that is no child here is left alive.
  if (!IModel::RemoveChild(child)) return false;
  delete child;
  return true;
}

IModel* GenericDataView::Clone() const {
  auto* copy = new GenericDataView();
  CloneChildrenInto(*copy);
  return copy;
}

}  // namespace Widgets::DataView
