#pragma once
// CPageFactory: the singleton that knows every page of the menus.
//
// At start-up the director gives it the 2D movie player, the framework and the game register their
// creators (plain functions keyed by class identifier; the first registration of an identifier
// stays) and property setters, and the factory loads "Data\UI\DescriptorList.xml": every descriptor
// file the list names is read into one descriptor set, templates are merged, the compact notations
// are expanded (multiplied names "Row:12", index placeholders "{Index+1}", "DynamicWrapper",
// "CONSTANT_VALUE") and the top-level descriptors of plain widget classes are dropped. Pages are
// built later, on demand, by name: a view with its nested views, plug-ins, widgets and prototype
// instances, breadth first, then every property applied (deepest elements first, each element's in
// document order, every "AddDynamicProperty" before all others).
//
// Descriptor files: a root "ViewList", "PluginList" or "WidgetList" holding "View", "Widget",
// "Plugin", "DataView", "WrappedProperty" and "Prototype" elements (attributes "Type", "Name",
// "Template") with "Property" children (attributes "Name", "Value", "Path", "MergeAction").
//
// Game thread only; builds must not overlap (a creator must not start another build).
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/descriptors/DescriptorSet.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/TString.h"
#include "widgets/views/View.h"

class CZL_ZFlashFile;
class CZL_ZPlayer;
class CZL_XmlElement;
class DescriptorFactory;
class PropertyData;

namespace KIV {
class LogContext;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Widgets {
class FastWidget;
class Plugin;
class UIElement;
namespace DataView {
class IModel;
}
}  // namespace Widgets

namespace Widgets::Descriptors {

// The reflected class "PageFactory", kept from start-up.
extern KIV::Metadata::Class* const g_pPageFactoryMetadata;

// The page factory's log ("/UI/WIDGETS/PAGEFACTORY").
const KIV::LogContext& PageFactoryLog();

// A named fill operation a "FillFunction" key runs on a model (the test data of a page).
class IDataViewFiller {
 public:
  virtual ~IDataViewFiller() = default;
  virtual void Fill(DataView::IModel* model, const char* text) = 0;
};

class CPageFactory : public KIV::TSingleton<CPageFactory> {
 public:
  using ViewName = KIV::TString<char, KIV::FixedArray<char, 32>>;
  using ViewCreator = View* (*)(CZL_ZFlashFile* movie, const ViewName& name, View* owner);
  using PluginCreator = Plugin* (*)(const char* name, View* owner);
  using WidgetCreator = FastWidget* (*)(const char* name);
  using DataViewCreator = DataView::IModel* (*)();
  using WrappedPropertyCreator = DataView::IModel* (*)();
  // One watcher per view a page will hold: the n-th view built subscribes the n-th.
  using ViewSubscriber = SubscriberHelper<View::LifeTimeObserver>;

  // Element kind bits of ClassifyElement.
  enum ElementKind : unsigned {
    kProperty = 1,
    kView = 2,
    kWidget = 4,
    kPlugin = 8,
    kDataView = 16,
    kWrappedProperty = 32,
    kPrototype = 64,
    kViewList = 128,
    kPluginList = 256,
    kWidgetList = 512,
  };

  static constexpr int kPathCapacity = 128;
  static constexpr int kQueueReserve = 2048;

  CPageFactory();
  ~CPageFactory();
  CPageFactory(const CPageFactory&) = delete;
  CPageFactory& operator=(const CPageFactory&) = delete;

  static KIV::Metadata::Class* GetMetadata();

  // ---- start-up
  void SetPlayer(CZL_ZPlayer* player) { m_pPlayer = player; }
  CZL_ZPlayer* GetPlayer() const { return m_pPlayer; }

  // Each keeps the first creator registered under an identifier; false when one was there already
  // (or the creator is null).
  bool RegisterViewCreator(ViewCreator creator, const CObjectId& classId);
  bool RegisterPluginCreator(PluginCreator creator, const CObjectId& classId);
  bool RegisterWidgetCreator(WidgetCreator creator, const CObjectId& classId);
  bool RegisterDataViewCreator(DataViewCreator creator, const CObjectId& id);
  bool RegisterWrappedPropertyCreator(WrappedPropertyCreator creator, const CObjectId& typeId);
  // The filler kept under the identifier (the first one registered; the factory does not own it).
  IDataViewFiller* RegisterFiller(IDataViewFiller* filler, const CObjectId& nameId);
  // Runs the fill function registered under the identifier on the model with the argument; nothing
  // when there is none.
  void ApplyFillFunction(const CObjectId& fillerId, DataView::IModel* model, const char* argument);

  ViewCreator FindViewCreator(const CObjectId& classId) const;
  PluginCreator FindPluginCreator(const CObjectId& classId) const;
  WidgetCreator FindWidgetCreator(const CObjectId& classId) const;
  DataViewCreator FindDataViewCreator(const CObjectId& id) const;
  WrappedPropertyCreator FindWrappedPropertyCreator(const CObjectId& typeId) const;

  // The named setters of views, plug-ins and widgets; a group of classes is framed by the three
  // target calls so that each class takes its ancestors' setters.
  CPropertiesRegister& GetPropertiesRegister() { return m_PropertiesRegister; }
  void ClearRegisterTargets() { m_PropertiesRegister.ClearTargets(); }
  void AddRegisterTarget(const ClassID& classId) { m_PropertiesRegister.AddTarget(classId); }
  void ApplyRegisterTargets() { m_PropertiesRegister.ApplyTargets(); }
  // The same three under the names the game's registrations use.
  void BeginPropertyClasses() { ClearRegisterTargets(); }
  void AddPropertyClass(const ClassID& classId) { AddRegisterTarget(classId); }
  void EndPropertyClasses() { ApplyRegisterTargets(); }
  IDataViewFiller* RegisterDataViewFiller(IDataViewFiller* filler, const CObjectId& nameId) {
    return RegisterFiller(filler, nameId);
  }

  // ---- loading
  // Loads every descriptor file the list names, then resolves, expands and prunes. False when the
  // list cannot be opened and parsed, or its path has 128 characters or more (nothing is loaded).
  bool LoadDescriptorList(const char* path);
  // The first file the last list named that did not load ("" when none).
  const char* GetUnloadedFile() const { return m_szUnloadedFile.c_str(); }
  // Clear, then the list loaded last again. Pages already built are not touched.
  void ReloadXml();
  // Deletes every descriptor and empties the name maps.
  void Clear();
  // Reads the top-level elements of one file; false when it cannot be opened or its root is not a
  // list element.
  bool LoadDescriptorFile(const char* path);
  static unsigned ClassifyElement(CZL_XmlElement* element);
  void ReadElement(CZL_XmlElement* element, unsigned kind, Descriptor* parent);
  void ReadProperty(CZL_XmlElement* element, Descriptor* descriptor);
  void ResolveAndExpand();
  const char* GetDescriptorFileName() const { return m_szDescriptorFileName; }

  // ---- loaded descriptors (top-level, by the identifier of their name as read)
  const DescriptorSet& GetDescriptorSet() const { return m_DescriptorSet; }
  Descriptor* FindViewDescriptor(const CObjectId& id) const;
  // The layer type (View::LayerType) the page of that name asks for; standard when it names none or
  // no such page is loaded.
  int PageLayerType(const char* pageName) const;
  Descriptor* FindWidgetDescriptor(const CObjectId& id) const;
  Descriptor* FindDataViewDescriptor(const CObjectId& id) const;

  // ---- building (Pages.cpp)
  // The page of the view descriptor stored under the identifier; null (logged) when none is loaded
  // or its view cannot be made. With observers, the n-th view built subscribes observers[n]; with a
  // counter, it ends at the number of views built. A modal page's movie takes the navigation input
  // from the movies under it.
  View* CreateViewById(const CObjectId& id, ViewSubscriber* observers = nullptr, int* counter = nullptr,
                       const char* movieFile = nullptr, bool modal = false);
  // An empty movie name means the descriptor's own "FlashFile".
  View* CreateViewByName(const char* name, const char* movieFile = nullptr, ViewSubscriber* observers = nullptr,
                         int* counter = nullptr);
  // The widget descriptor of that identifier built with its children; without one, a widget of the
  // class of that identifier with an empty name; null when neither exists.
  FastWidget* CreateWidgetById(const CObjectId& id);
  // The data view of the descriptor of that identifier; else one from the data-view creator of that
  // identifier; else null. The caller owns it.
  DataView::IModel* CreateDataViewById(const CObjectId& id);
  DataView::IModel* CreateDataView(const Descriptor* descriptor);

  // How many "DynamicWrapper_<n>" wrappers the program has made so far.
  static int GetWrapperCount();
  // The most descriptors (multiplied copies and children included) one file may make, 65536 unless
  // set; the rest of a file beyond it is skipped with an error.
  static void SetFileDescriptorLimit(int limit);

 private:
  struct ChildEntry {
    View* owner;
    UIElement* parent;
    const Descriptor* child;
    ViewSubscriber* observers;
    int* counter;
  };
  struct PropertyEntry {
    UIElement* element;
    const PropertyData* property;
  };
  struct Constant {
    KIV::TString<char, KIV::FixedArray<char, 256>> name;
    KIV::TString<char, KIV::FixedArray<char, 256>> value;
  };
  // False when the descriptor could not be made (the element's later names are not read).
  bool ReadNamedElement(CZL_XmlElement* element, unsigned kind, Descriptor* parent, const char* name,
                        const CObjectId& classId, const char* templateText);
  void RegisterDescriptor(Descriptor* descriptor, unsigned kind);
  void AddToDescriptorSet(Descriptor* descriptor);
  void RemoveFromMaps(const Descriptor* descriptor);
  void FinalPass();
  void ExpandDescriptor(Descriptor* descriptor, int index, int maximum, int reverse, Descriptor* parent);
  void ApplyConstants(Descriptor* descriptor);
  void SubstituteConstants(Descriptor* descriptor);
  DescriptorFactory* FactoryOf(unsigned kind) const;

  View* CreateView(View* owner, const Descriptor* descriptor, ViewSubscriber* observers, int* counter,
                   const char* movieFile, bool modal);
  FastWidget* CreateWidget(View* owner, const Descriptor* descriptor);
  Plugin* CreatePlugin(View* owner, const Descriptor* descriptor);
  void InstantiatePrototype(UIElement* parent, View* owner, const Descriptor* descriptor);
  void CreatePrototypeInstance(const char* name, UIElement* parent, View* owner, const Descriptor* descriptor);
  void WorkThroughChildren();
  void ApplyProperty(UIElement* element, const PropertyData* property, View* view);
  void EnqueueChild(const ChildEntry& entry);
  void EnqueueProperty(const PropertyEntry& entry);
  void EnqueueProperties(UIElement* element, const Descriptor* descriptor);
  void ClearQueues();
  void AddDataViewProperty(DataView::IModel* dataView, const PropertyData* property);
  void AddDataViewArray(DataView::IModel* dataView, const PropertyData* property, const char* typeName, int count,
                        const KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, 64>>>& texts);

  DescriptorFactory* m_pWidgetFactory = nullptr;
  DescriptorFactory* m_pPluginFactory = nullptr;
  DescriptorFactory* m_pViewFactory = nullptr;
  DescriptorFactory* m_pDataViewFactory = nullptr;
  DescriptorFactory* m_pPrototypeFactory = nullptr;
  KIV::CGrowableArray<ChildEntry> m_CreationQueue;
  KIV::CGrowableArray<PropertyEntry> m_PropertyQueue;
  CZL_ZPlayer* m_pPlayer = nullptr;
  DescriptorSet m_DescriptorSet;
  std::string m_szUnloadedFile;
  KIV::MapArray<CObjectId, Descriptor*, CObjectIdLess> m_ViewDescriptors;
  KIV::MapArray<CObjectId, Descriptor*, CObjectIdLess> m_DataViewDescriptors;
  KIV::MapArray<CObjectId, Descriptor*, CObjectIdLess> m_WidgetDescriptors;
  CPropertiesRegister m_PropertiesRegister;

 public:
  char m_szDescriptorFileName[kPathCapacity] = {};

 private:
  KIV::CGrowableArray<Constant> m_Constants;
  KIV::MapArray<CObjectId, ViewCreator, CObjectIdLess> m_ViewCreators;
  KIV::MapArray<CObjectId, PluginCreator, CObjectIdLess> m_PluginCreators;
  KIV::MapArray<CObjectId, WidgetCreator, CObjectIdLess> m_WidgetCreators;
  KIV::MapArray<CObjectId, DataViewCreator, CObjectIdLess> m_DataViewCreators;
  KIV::MapArray<CObjectId, WrappedPropertyCreator, CObjectIdLess> m_WrappedPropertyCreators;
  KIV::MapArray<CObjectId, IDataViewFiller*, CObjectIdLess> m_Fillers;
  bool m_bBuilding = false;
};

}  // namespace Widgets::Descriptors
