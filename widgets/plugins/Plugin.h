#pragma once
// Plugin: a non-visual element of a screen. The view drives it every frame, at each frame label,
// input, focus change, offered placed object and clip event; it owns child widgets and child
// plug-ins and passes most of these calls on to its child plug-ins, so plug-ins form a tree below
// the view. It binds to a data model like any element and binds its own elements below it.
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "widgets/core/InputRecord.h"
#include "widgets/core/UIElement.h"

class CPropertiesRegister;
class CZL_ZPlacedObj;
struct ZNavigationFocus;

namespace Widgets {

class View;
class ViewStateStore;

class Plugin : public UIElement {
 public:
  using ChildMap = KIV::MapArray<CObjectId, UIElement*, CObjectIdLess>;
  using DataRequesterMap = KIV::MapArray<CObjectId, IDataRequester*, CObjectIdLess>;
  using IdList = DataView::IModelBinder::IdList;
  using IModel = DataView::IModel;

  Plugin(const char* name, View* ownerView);
  ~Plugin() override;

  static const ClassID& StaticClassId();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // ---- model binding
  const KIV::uint64& GetId() const override { return m_idValue; }
  void AssignFromMetadata(KIV::MetadataQueryResult&) override {}
  void BindPath(const char* path) override;                        // BindToPath
  void BindModel(IModel* model) override;                          // SetModel
  void RefreshBinding(IModel* model) override;                     // SetParentModel
  void SetDecorator(DataView::DataRequesterDecorator*) override {}  // the binding mode: nothing here
  void OnModelDestroyed() override { m_pModel = nullptr; }         // ResetModel
  // BindElementProperty: argument is the property name, handler the property binder.
  bool AttachToChildElement(void* argument, void* handler, DataView::DataRequesterDecorator* mode,
                            const CObjectId& childId) override;
  bool BindChildPath(const KIV::TString<char>& path, DataView::DataRequesterDecorator* mode,
                     const CObjectId& childId) override;  // BindElementToPath
  void SetProvider(IModelBinder* binder) override;          // SetParentBinder
  IModelBinder* GetProvider() const override { return m_pParentBinder; }
  IModel* ResolveInProvider(const IdList& ids) override;
  IModel* FindInProvider(const char* path) override;
  IModel* Resolve(const IdList& ids) override;  // FindModelById
  IModel* Find(const char* path) override;      // FindModelByPath
  IModelBinder* FindChildElement(const CObjectId& id) override;
  IModelBinder* FindChildElementByName(const char* name) override;
  IModelBinder* GetChildElement(unsigned index) override;
  void RegisterElement(IModelBinder* element) override;
  unsigned GetChildElementCount() const override;
  void RegisterBindableProperties() override {}

  // ---- element tree
  const ClassID& GetClassID() const override;
  const CObjectId& GetElementId() const override { return m_id; }
  bool AddChild(UIElement* element) override;
  UIElement* FindChildOfClass(const char* name, const ClassID& classId, bool recursive) override;
  UIElement* GetChildOfClass(unsigned index, const ClassID& classId) override;
  UIElement* FindChildById(const CObjectId& id, bool recursive) override;
  UIElement* FindChild(const char* name, bool recursive) override;
  UIElement* GetChild(unsigned index) override;
  unsigned GetChildCountOfClass(const ClassID& classId) override;
  unsigned GetChildCount() const override;
  UIElement* GetUIParent() const override { return m_pUIParent; }
  void SetUIParent(UIElement* parent) override { m_pUIParent = parent; }
  const char* GetName() const override { return m_name.c_str(); }
  bool IsEnabledInHierarchy() const override;
  void CollectDescendants(ElementList& list) override;

  // ---- driven by the view
  virtual void Refresh();
  virtual void DeclareSavedState(ViewStateStore* store);
  virtual void SaveState(ViewStateStore* store);
  virtual void RestoreState(ViewStateStore* store);
  virtual void ForwardViewValue(KIV::uint32 value);
  virtual void ForwardViewText(const char* text);
  virtual void SetVisible(bool visible);
  virtual void ClearElements() { m_elements.Clear(); }
  virtual void RequestData(void* request) { (void)request; }
  virtual void Update(float frameTime);
  // True when a child plug-in took the label (the later ones do not see it).
  virtual bool OnFrameLabel(const char* label);
  virtual void OnFocusChanged(const ZNavigationFocus* focus);
  virtual void OnAction(const char* action) { (void)action; }
  virtual void OnViewText(const char* text) { (void)text; }
  // False stops the input: nothing after this plug-in is offered it.
  virtual bool OnInputPressed(const InputRecord& input);
  virtual bool OnInputReleased(const InputRecord& input);
  virtual void OnPropertyChanged(const CObjectId& propertyId, void* value) {
    (void)propertyId;
    (void)value;
  }
  virtual bool BindPlacedObj(CZL_ZPlacedObj* object);
  // The first answer of a child plug-in that is not -1; -1 when none handled the event.
  virtual int OnMovieEvent(const CObjectId& event);

  // ---- descriptor keys and helpers of the derived classes
  void AddSaveDataName(const char* name);
  // "SaveData": each name of the list joins the saved-state names.
  void SetSaveData(const KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, 32>>>& names);
  // The plug-ins' descriptor keys ("Visible", "SaveData"), registered for the class; the plug-ins
  // derived from it take them by inheritance.
  static void RegisterProperties(CPropertiesRegister& r);
  bool HasSaveDataName(const char* name) const;
  // Keeps the first requester of a name; false (and the caller still owns it) for a later one.
  bool AddDataRequester(const char* name, IDataRequester* requester);
  IDataRequester* FindDataRequester(const char* name) const;

  View* GetOwnerView() const { return m_pOwnerView; }
  // The element's name and id (the empty-name id for an empty name).
  void SetElementName(const char* name);
  IModel* GetModel() const { return m_pModel; }
  void* GetPropertyBinder() const { return m_pPropertyBinder; }
  const ChildMap& GetChildWidgets() const { return m_childWidgets; }
  const ChildMap& GetChildPlugins() const { return m_childPlugins; }

 protected:
  // The widget map itself, for an owner that takes its widgets out before deleting them.
  ChildMap& MutableChildWidgets() { return m_childWidgets; }
  ChildMap& MutableChildPlugins() { return m_childPlugins; }
  // Deletes every requester of the element's table.
  void ClearDataRequesters();

 private:
  UIElement* FindInMaps(const char* name, const ClassID* classId, bool recursive);
  UIElement* FindByName(const char* name, const ClassID* classId, bool recursive);

  KIV::CGrowableArray<KIV::TString<char>> m_saveDataNames;
  CObjectId m_id;
  KIV::uint64 m_idValue;
  KIV::TString<char> m_name;
  View* m_pOwnerView;
  UIElement* m_pUIParent = nullptr;
  DataRequesterMap m_dataRequesters;
  ChildMap m_childWidgets;
  ChildMap m_childPlugins;
  IModelBinder* m_pParentBinder = nullptr;
  IModel* m_pModel = nullptr;
  KIV::CGrowableArray<IModelBinder*> m_elements;
  void* m_pPropertyBinder = nullptr;
};

// The binder of bound properties that BindElementProperty hands the element to.
class IElementPropertyBinder {
 public:
  virtual ~IElementPropertyBinder() = default;
  virtual bool Bind(const char* propertyName, DataView::IModelBinder* element) = 0;
};

const ClassID& PluginClassId();

}  // namespace Widgets
