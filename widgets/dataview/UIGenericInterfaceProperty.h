#pragma once
// The base of every bound property: a named setting of a widget or behaviour that a screen
// description sets from text and binds to a model node. It keeps the binding (model, path,
// provider, decorator); the typed forms in UIProperty.h read, hand over and write back the value.
#include "kiv/core/GrowableArray.h"
#include "widgets/dataview/IModel.h"

namespace Widgets::DataView {

class UIGenericInterfaceProperty;

// Told whenever a property it listens to takes a new value. Listener and property may go in either
// order: each leaves the other's list as it goes.
class UIPropertyListener {
 public:
  UIPropertyListener() = default;
  UIPropertyListener(const UIPropertyListener&) = delete;
  UIPropertyListener& operator=(const UIPropertyListener&) = delete;
  virtual ~UIPropertyListener();
  virtual void OnPropertyChanged(UIGenericInterfaceProperty* property) = 0;
  // True while property lives and this listener is among its listeners: a property that is destroyed
  // leaves the lists of its listeners.
  bool Observes(const UIGenericInterfaceProperty* property) const {
    for (const UIGenericInterfaceProperty* observed : m_observed) {
      if (observed == property) return true;
    }
    return false;
  }

 private:
  friend class UIGenericInterfaceProperty;
  KIV::CGrowableArray<UIGenericInterfaceProperty*> m_observed;
};

class UIGenericInterfaceProperty : public IModelBinder, public IDataRequester {
  friend class UIPropertyListener;

 public:
  explicit UIGenericInterfaceProperty(const char* name) { SetName(name); }
  // Leaves the bound model's requester and observer lists: a destroyed property must not be told.
  ~UIGenericInterfaceProperty() override;
  UIGenericInterfaceProperty(const UIGenericInterfaceProperty&) = delete;
  UIGenericInterfaceProperty& operator=(const UIGenericInterfaceProperty&) = delete;

  // The hash of name; the empty-name identifier for a null or empty name.
  void SetName(const char* name);
  const CObjectId& GetNameId() const { return nameId; }

  const KIV::uint64& GetId() const override { return m_nameValue; }
  // Appends the segments of path to the stored ones (a property bound by path before starts over),
  // resolves them through the provider and binds the result (null unbinds).
  void BindPath(const char* path) override;
  // A copy of the bound model (same serial) is read but the registration stays; otherwise the
  // property leaves the old model and registers with m, which delivers its value at once.
  void BindModel(IModel* m) override;
  void RefreshBinding(IModel* context) override;
  void SetDecorator(DataRequesterDecorator* decorator) override;
  void OnModelDestroyed() override { model = nullptr; }
  bool AttachToChildElement(void*, void*, DataRequesterDecorator*, const CObjectId&) override { return false; }
  bool BindChildPath(const KIV::TString<char>&, DataRequesterDecorator*, const CObjectId&) override { return false; }
  void SetProvider(IModelBinder* p) override { provider = p; }
  IModelBinder* GetProvider() const override { return provider; }
  IModel* ResolveInProvider(const IdList& list) override { return provider != nullptr ? provider->Resolve(list) : nullptr; }
  IModel* FindInProvider(const char* p) override { return provider != nullptr ? provider->Find(p) : nullptr; }
  IModel* Resolve(const IdList& list) override { return ResolveInProvider(list); }
  IModel* Find(const char* p) override { return FindInProvider(p); }
  IModelBinder* FindChildElement(const CObjectId&) override { return nullptr; }
  IModelBinder* FindChildElementByName(const char*) override { return nullptr; }
  IModelBinder* GetChildElement(unsigned) override { return nullptr; }
  void RegisterElement(IModelBinder*) override {}
  unsigned GetChildElementCount() const override { return 0; }
  void RegisterBindableProperties() override {}

  void RequestChildViewData(void* argument) override { (void)argument; }
  void RequestData(void* argument) override { (void)argument; }

  virtual void SetFromString(const char* text) = 0;
  // Once per listener.
  void AddListener(UIPropertyListener* listener);
  void RemoveListener(UIPropertyListener* listener);
  int GetListenerCount() const { return listeners.Count(); }

  IModel* GetModel() const { return model; }
  DataRequesterDecorator* GetDecorator() const { return decorator; }
  const IdList& GetPath() const { return path; }

 protected:
  // Writes a value model into the bound model, keeping this property's own entry not pending;
  // nothing when unbound or decorated.
  void WriteBack(IModel& temporary);
  void NotifyListeners();

  KIV::CGrowableArray<UIPropertyListener*> listeners;
  CObjectId nameId;
  IModel* model = nullptr;
  IModelBinder* provider = nullptr;
  IdList path;
  DataRequesterDecorator* decorator = nullptr;
  bool inDecorator = false;

 private:
  KIV::uint64 m_nameValue = 0;
};

}  // namespace Widgets::DataView
