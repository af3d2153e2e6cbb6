/*
 * Keeps a property, its listeners and its bound model linked from both sides, so that whichever
 * goes first can take itself off the other's list. Binding by path resolves through the provider
 * and ends in BindModel, where registration with a model changes hands. The property owns its
 * decorator.
 */
#include "widgets/dataview/UIGenericInterfaceProperty.h"

#include "genericlib/CObjectId.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace Widgets::DataView {

UIPropertyListener::~UIPropertyListener() {
  for (int i = 0; i < m_observed.Count(); ++i) {
    // Edits the property's list directly, since RemoveListener would also shrink m_observed during
    // this loop.
    KIV::CGrowableArray<UIPropertyListener*>& list = m_observed[i]->listeners;
    const int index = list.Find(this);
    if (index >= 0) list.EraseAt(index);
  }
  m_observed.Free();
}

UIGenericInterfaceProperty::~UIGenericInterfaceProperty() {
  for (int i = 0; i < listeners.Count(); ++i) {
    KIV::CGrowableArray<UIGenericInterfaceProperty*>& observed = listeners[i]->m_observed;
    const int index = observed.Find(this);
    if (index >= 0) observed.EraseAt(index);
  }
  listeners.Free();
  BindModel(nullptr);
  delete decorator;
}

void UIGenericInterfaceProperty::AddListener(UIPropertyListener* listener) {
  if (listener == nullptr || listeners.Find(listener) >= 0) return;
  listeners.PushBack(listener);
  listener->m_observed.PushBack(this);
}

void UIGenericInterfaceProperty::RemoveListener(UIPropertyListener* listener) {
  const int index = listeners.Find(listener);
  if (index < 0) return;
  listeners.EraseAt(index);
  const int back = listener->m_observed.Find(this);
  if (back >= 0) listener->m_observed.EraseAt(back);
}

void UIGenericInterfaceProperty::SetName(const char* name) {
  nameId = IModel::KeyOf(name);
  m_nameValue = nameId.ToUInt64();
}

void UIGenericInterfaceProperty::BindPath(const char* text) {
  // A second binding by path replaces the first rather than extending it.
  path.Clear();
  ParseIdList(path, text, "/");
  // Without a provider this resolves to null and unbinds, but the path is kept for a later
  // RefreshBinding.
  BindModel(ResolveInProvider(path));
}

void UIGenericInterfaceProperty::BindModel(IModel* m) {
  if (model != nullptr) {
    if (m != nullptr && m->GetSerial() == model->GetSerial()) {
      // The value is read from m, while the model pointer still names the registered one.
      OnModelChanged(m);
      return;
    }
    model->RemoveObserver(this);
    model->RemoveBinder(this);
  }
  // Set before registering, because AddBinder delivers the value at once.
  model = m;
  if (m != nullptr) {
    m->AddObserver(this);
    m->AddBinder(this);
  }
}

void UIGenericInterfaceProperty::RefreshBinding(IModel* context) {
  (void)context;
  // An empty path means no binding by path, so a model bound directly stays.
  if (!path.IsEmpty()) BindModel(ResolveInProvider(path));
}

void UIGenericInterfaceProperty::SetDecorator(DataRequesterDecorator* d) {
  if (d == decorator) return;
  delete decorator;
  decorator = d;
  if (decorator != nullptr) decorator->SetDecorated(this);
}

void UIGenericInterfaceProperty::WriteBack(IModel& temporary) {
  if (model == nullptr || decorator != nullptr) return;
  temporary.SetChanged(true);
  model->Assign(&temporary);
  // Cleared after Assign, so the property's own write does not stay pending for it.
  model->SetChangedFor(false, this);
}

void UIGenericInterfaceProperty::NotifyListeners() {
  for (int i = 0; i < listeners.Count(); ++i) listeners[i]->OnPropertyChanged(this);
}

}  // namespace Widgets::DataView
