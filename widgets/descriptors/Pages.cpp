// Building pages from the loaded descriptors.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "genericlib/descriptors/PropertyData.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/GVariant.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/core/FastWidget.h"
#include "widgets/core/UIElement.h"
#include "widgets/dataview/BindingText.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/UIGenericInterfaceProperty.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"
#include "widgets/descriptors/PageDescriptors.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/PageLayerAccess.h"
#include "widgets/plugins/Plugin.h"

namespace Widgets::Descriptors {

namespace {

// Null until SetPageLayerAccess is called; CreateView tests for that and then binds no shared
// model. The pointer is only borrowed: nothing here deletes it.
IPageLayerAccess* g_pLayerAccess = nullptr;

using Text64 = KIV::TString<char, KIV::FixedArray<char, 64>>;

// Data views that name each other nest no deeper than this.
constexpr int kMaxDataViewDepth = 16;
// The largest array a data-view property or a prototype asks for.
constexpr int kMaxElementCount = 4096;

// Number of CreateDataView calls now open. A property whose type is another data view leads back
// into CreateDataView, so without this count two descriptors that name each other would recurse
// without end.
int g_dataViewDepth = 0;

// Gives null when nothing is listed under the name, so callers can tell a missing entry from an
// empty text. The local array holds only pointers, so the text itself must belong to something
// that outlives this call.
const char* FirstValue(const Descriptor* descriptor, const char* name) {
  KIV::CGrowableArray<const char*> values;
  descriptor->GetValues(name, values);
  return values.IsEmpty() ? nullptr : values[0];
}

// Missing text and text that matches no row both give 1, the same as "standard", so the page is
// still built. The match is exact and case counts: "dialog" gives 3, "Dialog" gives 1.
int LayerTypeOf(const char* text) {
  if (text == nullptr) return 1;
  static const struct {
    const char* name;
    int value;
  } kTypes[] = {{"always_on_background", 0}, {"standard", 1}, {"USE_DEFAULT", 1},
                {"always_on_top", 2},        {"dialog", 3},   {"system", 4}};
  for (const auto& type : kTypes) {
    if (std::strcmp(text, type.name) == 0) return type.value;
  }
  return 1;
}

// Tells only "bottom" (0) and "top" (19) apart; null and other text, "default" included, give 1.
int LayerPositionOf(const char* text) {
  if (text == nullptr) return 1;
  if (std::strcmp(text, "bottom") == 0) return 0;
  if (std::strcmp(text, "top") == 0) return 19;
  return 1;
}

// Removes c wherever it stands, not only at the ends. AddDataViewArray uses it to take the list
// brackets off the first and last text, so a bracket inside such a text goes too.
std::string WithoutChar(std::string text, char c) {
  std::string out;
  for (char k : text) {
    if (k != c) out.push_back(k);
  }
  return out;
}

// The element a plain value goes to through the register: the view object for a view, the element
// itself for a plug-in or a widget; null for other classes.
void* PropertyTarget(UIElement* element) {
  // The void* is made from exactly a View*, FastWidget* or Plugin*. With several base classes
  // these addresses can differ from the UIElement address, so a registered setter must cast back
  // to the same type that is chosen here.
  if (element->IsA(ViewClassId())) return dynamic_cast<View*>(element);
  if (element->IsA(FastWidgetClassId())) return dynamic_cast<FastWidget*>(element);
  if (element->IsA(PluginClassId())) return dynamic_cast<Plugin*>(element);
  return nullptr;
}

}  // namespace

IPageLayerAccess* GetPageLayerAccess() { return g_pLayerAccess; }
void SetPageLayerAccess(IPageLayerAccess* access) { g_pLayerAccess = access; }

// ---- queues ---------------------------------------------------------------------------------------

void CPageFactory::ClearQueues() {
  m_CreationQueue.Clear();
  m_PropertyQueue.Clear();
}

// Appends to the list that WorkThroughChildren may be reading at that moment. If the array cannot
// grow, the entry is dropped with a log line and the build goes on without that child.
void CPageFactory::EnqueueChild(const ChildEntry& entry) {
  if (!m_CreationQueue.PushBack(entry)) PageFactoryLog().Error("the creation queue cannot grow");
}

void CPageFactory::EnqueueProperty(const PropertyEntry& entry) {
  if (!m_PropertyQueue.PushBack(entry)) PageFactoryLog().Error("the property queue cannot grow");
}

// Pushes in reverse because the queue is read from its end: properties A, B, C are stored as C, B,
// A and so applied as A, B, C. Between elements the order turns round: within one pass, an element
// queued later gets its properties before one queued earlier.
void CPageFactory::EnqueueProperties(UIElement* element, const Descriptor* descriptor) {
  for (int i = descriptor->GetPropertyCount() - 1; i >= 0; --i) {
    EnqueueProperty(PropertyEntry{element, descriptor->GetProperty(i)});
  }
}

// ---- pages ----------------------------------------------------------------------------------------

int CPageFactory::PageLayerType(const char* pageName) const {
  // Reads the descriptor alone and builds nothing, so the layer can be asked for before the page
  // exists. A null or unknown name counts as a standard page.
  const Descriptor* descriptor = pageName != nullptr ? FindViewDescriptor(CObjectId(pageName)) : nullptr;
  return descriptor != nullptr ? LayerTypeOf(FirstValue(descriptor, "LayerType")) : View::kStandard;
}

View* CPageFactory::CreateViewByName(const char* name, const char* movieFile, ViewSubscriber* observers, int* counter) {
  // An empty movie name becomes null here, since null is what makes CreateView fall back on the
  // descriptor's FlashFile value.
  return CreateViewById(CObjectId(name), observers, counter, movieFile != nullptr && movieFile[0] != '\0' ? movieFile : nullptr);
}

// Builds in three steps: CreateView makes the root and queues its children and properties,
// WorkThroughChildren makes the rest of the tree, and only then are the queued properties applied,
// so a dotted path can reach elements made after its own. Returns null when a build is already
// running, when no descriptor is loaded, or when the root view cannot be made.
View* CPageFactory::CreateViewById(const CObjectId& id, ViewSubscriber* observers, int* counter, const char* movieFile,
                                   bool modal) {
  // The two queues are members shared by all builds, so a nested call would clear the entries the
  // outer one is still working through. Once set, the flag has to drop on each way out, or later
  // calls would be refused.
  if (m_bBuilding) {
    PageFactoryLog().Error("CreateViewById: a page is already being built; a creator must not start another");
    return nullptr;
  }
  ClearQueues();
  if (counter != nullptr) *counter = 0;
  const Descriptor* descriptor = FindViewDescriptor(id);
  if (descriptor == nullptr) {
    PageFactoryLog().Error("CreateViewById: no view descriptor is loaded under %016llx",
                           static_cast<unsigned long long>(id.ToUInt64()));
    return nullptr;
  }
  m_bBuilding = true;
  View* view = CreateView(nullptr, descriptor, observers, counter, movieFile, modal);
  if (view == nullptr) {
    ClearQueues();
    m_bBuilding = false;
    return nullptr;
  }
  WorkThroughChildren();
  // Pass 0 applies only the entries that add dynamic properties, pass 1 the others. If a
  // descriptor sets X to 5 before the entry that adds X, X is still added first and then set.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = m_PropertyQueue.Count() - 1; i >= 0; --i) {
      const PropertyEntry entry = m_PropertyQueue[i];
      const bool dynamic = entry.property->GetName() == AddDynamicPropertyId();
      if (dynamic == (pass == 0)) ApplyProperty(entry.element, entry.property, view);
    }
  }
  ClearQueues();
  m_bBuilding = false;
  view->Refresh();
  // CreateView switched the background off, and it stays off until the tree is filled and
  // refreshed. Without a BackgroundVisible value it is then switched on.
  bool background = true;
  if (const char* text = FirstValue(descriptor, "BackgroundVisible")) {
    KIV::GVariant value;
    value.FromString(text, KIV::kVariantBool);
    background = value.GetBool();
  }
  view->SetBackgroundVisible(background);
  return view;
}

// Follows the steps of CreateViewById, but with a single property pass in queue order and with no
// view, so a "$query$" value finds no view to run its query.
FastWidget* CPageFactory::CreateWidgetById(const CObjectId& id) {
  if (m_bBuilding) {
    PageFactoryLog().Error("CreateWidgetById: a page is already being built; a creator must not start another");
    return nullptr;
  }
  ClearQueues();
  const Descriptor* descriptor = FindWidgetDescriptor(id);
  if (descriptor == nullptr) {
    // With no descriptor the id is tried as a class. The widget then comes back bare: empty name,
    // nothing queued, no property applied.
    WidgetCreator creator = FindWidgetCreator(id);
    return creator != nullptr ? creator("") : nullptr;
  }
  m_bBuilding = true;
  FastWidget* widget = CreateWidget(nullptr, descriptor);
  if (widget != nullptr) {
    WorkThroughChildren();
    for (int i = m_PropertyQueue.Count() - 1; i >= 0; --i) {
      ApplyProperty(m_PropertyQueue[i].element, m_PropertyQueue[i].property, nullptr);
    }
  }
  ClearQueues();
  m_bBuilding = false;
  return widget;
}

// The queue grows while it is read: the Create methods append the children of what they make, and
// Count() is asked again on each turn. The tree is made level by level: with A and B queued and A1
// below A, the order is A, B, A1. So a parent is already attached when its children are made.
void CPageFactory::WorkThroughChildren() {
  for (int i = 0; i < m_CreationQueue.Count(); ++i) {
    // A copy, because the calls below push to the same queue and growth may move its storage.
    const ChildEntry entry = m_CreationQueue[i];
    // A null parent marks an entry that hangs directly under its owner view.
    UIElement* parent = entry.parent != nullptr ? entry.parent : static_cast<UIElementCommon*>(entry.owner);
    const CObjectId kind = entry.child->GetFactoryId();
    UIElement* made = nullptr;
    if (kind == ViewKindId()) {
      View* view = CreateView(entry.owner, entry.child, entry.observers, entry.counter, nullptr, false);
      made = view != nullptr ? static_cast<UIElementCommon*>(view) : nullptr;
    } else if (kind == PluginKindId()) {
      made = CreatePlugin(entry.owner, entry.child);
    } else if (kind == WidgetKindId()) {
      made = CreateWidget(entry.owner, entry.child);
    } else if (kind == PrototypeKindId()) {
      // One prototype can yield many widgets, and each is attached or dropped inside the call, so
      // the single-element handling below does not apply.
      InstantiatePrototype(parent, entry.owner, entry.child);
      continue;
    }
    if (made == nullptr) continue;
    if (parent == nullptr || !parent->AddChild(made)) {
      PageFactoryLog().Warning("\"%s\" was not kept by its parent; dropped", entry.child->GetName().c_str());
      // Nothing queued for it or below it may run once it is gone.
      for (int k = m_CreationQueue.Count() - 1; k > i; --k) {
        if (m_CreationQueue[k].parent == made) m_CreationQueue.EraseAt(k);
      }
      // A view is queued under the same UIElementCommon cast that made holds, so comparing
      // pointers finds its entries as well.
      for (int k = m_PropertyQueue.Count() - 1; k >= 0; --k) {
        if (m_PropertyQueue[k].element == made) m_PropertyQueue.EraseAt(k);
      }
      if (kind == ViewKindId()) {
        // A view belongs to its movie, which releases it when it closes.
        View* view = static_cast<View*>(static_cast<UIElementCommon*>(made));
        if (m_pPlayer != nullptr && view->GetFlashFile() != nullptr) {
          m_pPlayer->CloseFlashFile(view->GetFlashFile()->GetFileNumber());
        }
      } else {
        delete made;
      }
    }
  }
}

View* CPageFactory::CreateView(View* owner, const Descriptor* descriptor, ViewSubscriber* observers, int* counter,
                               const char* movieFile, bool modal) {
  // A movie named by the caller wins over the one in the descriptor.
  const char* movie = movieFile != nullptr ? movieFile : FirstValue(descriptor, "FlashFile");
  const int layer = LayerTypeOf(FirstValue(descriptor, "LayerType"));
  // "USE_DEFAULT" is passed on as "default", which LayerPositionOf turns into 1, as it does a
  // missing value.
  const char* positionText = FirstValue(descriptor, "LayerPosition");
  const int position =
      LayerPositionOf(positionText != nullptr && std::strcmp(positionText, "USE_DEFAULT") == 0 ? "default" : positionText);
  CZL_ZFlashFile* file = nullptr;
  KIV::int32 fileId = 0;
  // A movie that does not open is logged but does not stop the view: the creator is still called,
  // with a null file. The same happens, without the log line, when there is no player or no movie
  // name.
  if (m_pPlayer != nullptr && movie != nullptr && movie[0] != '\0') {
    fileId = m_pPlayer->OpenFlashFile(movie, modal, nullptr, layer, position, CObjectId("DEFAULT_2D_RENDERER"));
    file = fileId != 0 ? m_pPlayer->FindFlashFileById(fileId) : nullptr;
    if (file == nullptr) PageFactoryLog().Error("CreateView: \"%s\": movie %s does not open", descriptor->GetName().c_str(), movie);
  }
  ViewCreator creator = FindViewCreator(descriptor->GetElementId());
  View* view = nullptr;
  if (creator == nullptr) {
    PageFactoryLog().Error("CreateView: \"%s\": no view creator for its class", descriptor->GetName().c_str());
  } else {
    view = creator(file, ViewName(descriptor->GetName().c_str()), owner);
  }
  if (view == nullptr) {
    // The movie was opened before the creator was looked up, so a failure has to close it again. A
    // non-zero fileId also proves that m_pPlayer is set.
    if (fileId != 0) m_pPlayer->CloseFlashFile(fileId);
    return nullptr;
  }
  view->SetPlayer(m_pPlayer);
  view->SetBackgroundVisible(false);
  // The block is skipped when the creator has already attached this view to the file.
  if (file != nullptr && file->GetView() != view) {
    // Attached as the player attaches the views its creators make: initialised, and told when the
    // movie closes.
    file->SetView(view);
    view->Init();
    file->SetViewAttached(true);
  }
  // *counter is both the number of views made so far and the index of the next free observer.
  // Child views queued below carry the same pair, so a page with two of them uses slots 0, 1 and
  // 2, and the caller's array must hold that many. With null observers the views are only counted.
  if (counter != nullptr) {
    if (observers != nullptr) observers[*counter].Subscribe(&view->GetLifeTimePublisher());
    ++*counter;
  }
  static const CObjectId kDataView("DataView");
  // The DataView property is set at once, ahead of the queue, because the model lookup below asks
  // the view for its data element id. EnqueueProperties still queues it along with the others.
  for (int i = 0; i < descriptor->GetPropertyCount(); ++i) {
    const PropertyData* entry = descriptor->GetProperty(i);
    if (entry->GetName() == kDataView) {
      m_PropertiesRegister.SetProperty(descriptor->GetElementId(), view, entry->GetName(), entry->GetValue());
    }
  }
  if (!view->GetObjectId().IsEmpty()) {
    IPageLayerAccess* layers = GetPageLayerAccess();
    DataView::IModel* model =
        layers != nullptr ? layers->AcquireSharedDataView(view->GetObjectId(), view->GetDataElementId()) : nullptr;
    if (model != nullptr) view->BindModel(model);
  }
  for (int i = 0; i < descriptor->GetChildCount(); ++i) {
    // The null parent makes WorkThroughChildren attach the child to this view.
    EnqueueChild(ChildEntry{view, nullptr, descriptor->GetChild(i), observers, counter});
  }
  EnqueueProperties(static_cast<UIElementCommon*>(view), descriptor);
  return view;
}

// Makes one widget and queues what hangs below it; attaching it to a parent is left to the caller.
// The children keep the page's view as owner but have this widget as parent. They carry no
// observers or counter, so a view below a widget is neither subscribed nor counted.
FastWidget* CPageFactory::CreateWidget(View* owner, const Descriptor* descriptor) {
  WidgetCreator creator = FindWidgetCreator(descriptor->GetElementId());
  if (creator == nullptr) {
    PageFactoryLog().Warning("CreateWidget: \"%s\": no widget creator for its class", descriptor->GetName().c_str());
    return nullptr;
  }
  FastWidget* widget = creator(descriptor->GetName().c_str());
  if (widget == nullptr) return nullptr;
  for (int i = 0; i < descriptor->GetChildCount(); ++i) {
    EnqueueChild(ChildEntry{owner, widget, descriptor->GetChild(i), nullptr, nullptr});
  }
  EnqueueProperties(widget, descriptor);
  return widget;
}

Plugin* CPageFactory::CreatePlugin(View* owner, const Descriptor* descriptor) {
  PluginCreator creator = FindPluginCreator(descriptor->GetElementId());
  if (creator == nullptr) {
    PageFactoryLog().Warning("CreatePlugin: \"%s\": no plug-in creator for its class", descriptor->GetName().c_str());
    return nullptr;
  }
  // The ViewName is a temporary that ends with this statement, so the plug-in must not keep the
  // pointer it is given.
  Plugin* plugin = creator(ViewName(descriptor->GetName().c_str()).c_str(), owner);
  if (plugin == nullptr) return nullptr;
  for (int i = 0; i < descriptor->GetChildCount(); ++i) {
    EnqueueChild(ChildEntry{owner, plugin, descriptor->GetChild(i), nullptr, nullptr});
  }
  EnqueueProperties(plugin, descriptor);
  return plugin;
}

// Reads the copy count from the name: "Row:5" gives Row0 to Row4, and "Row:12" gives Row00 to
// Row11. Text after a second colon is ignored, so "Row:5:x" acts like "Row:5".
void CPageFactory::InstantiatePrototype(UIElement* parent, View* owner, const Descriptor* descriptor) {
  const std::string whole = descriptor->GetName().c_str();
  const size_t colon = whole.find(':');
  const std::string base = whole.substr(0, colon);
  int count = 0;
  if (colon != std::string::npos) {
    const std::string rest = whole.substr(colon + 1);
    count = std::atoi(rest.substr(0, rest.find(':')).c_str());
  }
  if (count > kMaxElementCount) {
    PageFactoryLog().Error("prototype \"%s\" asks for more than %d copies; cut", whole.c_str(), kMaxElementCount);
    count = kMaxElementCount;
  }
  // No colon, a count of zero or less, or text that atoi cannot read leads here: one instance
  // under the whole name, colon included.
  if (count <= 0) {
    CreatePrototypeInstance(whole.c_str(), parent, owner, descriptor);
    return;
  }
  char name[160];
  for (int i = 0; i < count; ++i) {
    // The width depends on the total, so all copies of one prototype share a format. snprintf cuts
    // a name to the 159 characters that fit.
    std::snprintf(name, sizeof name, count > 9 ? "%s%02d" : "%s%d", base.c_str(), i);
    CreatePrototypeInstance(name, parent, owner, descriptor);
  }
}

void CPageFactory::CreatePrototypeInstance(const char* name, UIElement* parent, View* owner,
                                           const Descriptor* descriptor) {
  FastWidget* widget = nullptr;
  // A loaded widget definition goes before a class with the same id. Only the definition brings
  // queued children and properties; a class alone gives a bare widget.
  if (const Descriptor* definition = FindWidgetDescriptor(descriptor->GetElementId())) {
    widget = CreateWidget(owner, definition);
  } else if (WidgetCreator creator = FindWidgetCreator(descriptor->GetElementId())) {
    widget = creator("");
  } else {
    PageFactoryLog().Warning("prototype \"%s\": no widget definition or class", descriptor->GetName().c_str());
  }
  if (widget == nullptr) return;
  widget->SetElementName(name);
  if (parent != nullptr && parent->AddChild(widget)) return;
  // The widget's children exist only as queue entries so far, so erasing those that name it is
  // enough before the delete. They were appended during this call and lie behind the entry
  // WorkThroughChildren is working on.
  for (int k = m_CreationQueue.Count() - 1; k >= 0; --k) {
    if (m_CreationQueue[k].parent == widget) m_CreationQueue.EraseAt(k);
  }
  for (int k = m_PropertyQueue.Count() - 1; k >= 0; --k) {
    if (m_PropertyQueue[k].element == widget) m_PropertyQueue.EraseAt(k);
  }
  delete widget;
}

// Tries three readings of the value in turn: "{path}" binding, "$query$" binding, plain value. A
// binding that cannot be made falls through to the next reading. The decorator stays with the
// unique_ptr until a binding has accepted it, so each failing way out frees it.
void CPageFactory::ApplyProperty(UIElement* element, const PropertyData* property, View* view) {
  if (element == nullptr || property == nullptr) return;
  const char* value = property->GetValue() != nullptr ? property->GetValue() : "";
  const CObjectId& propertyId = property->GetName();
  KIV::TString<char> path;
  bool found = false;
  std::unique_ptr<DataView::DataRequesterDecorator> decorator(DataView::ParseBraceBinding(value, path, found));
  // The property may aim at an element further down; from here on element is that one. If the path
  // leads nowhere, the property is dropped without a log line.
  if (property->GetPath() != nullptr && property->GetPath()[0] != '\0') {
    element = FindByDottedPath(element, property->GetPath());
    if (element == nullptr) return;
  }
  FastWidget* widget = element->IsA(FastWidgetClassId()) ? dynamic_cast<FastWidget*>(element) : nullptr;

  // "{path}": the element's child property of that name follows the model at the path. A widget
  // makes the property when it has none yet.
  if (found) {
    const bool bound = widget != nullptr ? widget->BindPropertyToPath(path.c_str(), decorator.get(), propertyId)
                                         : element->BindChildPath(path, decorator.get(), propertyId);
    if (bound) {
      decorator.release();  // the binding owns it now
      return;
    }
  }
  // "$query$": the page's view runs the query and hands what it finds to the child property.
  decorator.reset(DataView::ParseDollarBinding(value, path, found));
  if (found) {
    IElementPropertyBinder* handler = nullptr;
    if (view != nullptr) handler = static_cast<IMetadataValueSetterContainer*>(view);
    // The result is not used: the call comes first so that a property the widget has or makes
    // under this id is there when AttachToChildElement looks for it.
    if (widget != nullptr && handler != nullptr) widget->GetProperty(propertyId);
    if (handler != nullptr &&
        element->AttachToChildElement(const_cast<char*>(path.c_str()), handler, decorator.get(), propertyId)) {
      decorator.release();
      return;
    }
  }
  decorator.reset();
  // A plain value: the class's registered setter, else the element's property of that name.
  void* target = PropertyTarget(element);
  // Elements that are neither view, widget nor plug-in take bindings but no plain values.
  if (target == nullptr) return;
  if (m_PropertiesRegister.SetProperty(element->GetClassID().GetId(), target, propertyId, value)) return;
  // Reached when the register has no setter that takes the value. A property found here that is
  // not a UIGenericInterfaceProperty is left as it is, without a warning.
  DataView::IModelBinder* bound = widget != nullptr ? widget->GetProperty(propertyId) : element->FindChildElement(propertyId);
  if (auto* reflected = dynamic_cast<DataView::UIGenericInterfaceProperty*>(bound)) {
    reflected->SetFromString(value);
  } else if (bound == nullptr && std::strcmp(value, CPropertiesRegister::kNullValue) != 0 &&
             std::strcmp(value, CPropertiesRegister::kUseDefault) != 0) {
    // Neither the class nor the element knows the name: a page author's slip the log should show.
    PageFactoryLog().Warning("\"%s\": unknown property %016llx", element->GetName() != nullptr ? element->GetName() : "",
                             static_cast<unsigned long long>(propertyId.ToUInt64()));
  }
}

// ---- data views ------------------------------------------------------------------------------------

DataView::IModel* CPageFactory::CreateDataViewById(const CObjectId& id) {
  // A loaded descriptor goes before a registered creator with the same id; null means that neither
  // is known.
  if (const Descriptor* descriptor = FindDataViewDescriptor(id)) return CreateDataView(descriptor);
  if (DataViewCreator creator = FindDataViewCreator(id)) return creator();
  return nullptr;
}

// Fills a new data view property by property. For a descriptor that contains itself, the first
// sixteen levels are made and the seventeenth call returns null, so the innermost one lacks that
// property.
DataView::IModel* CPageFactory::CreateDataView(const Descriptor* descriptor) {
  if (descriptor == nullptr) return nullptr;
  if (g_dataViewDepth >= kMaxDataViewDepth) {
    PageFactoryLog().Error("data view \"%s\" nests deeper than %d data views; left empty", descriptor->GetName().c_str(),
                           kMaxDataViewDepth);
    return nullptr;
  }
  auto* dataView = new (std::nothrow) DataView::GenericDataView();
  if (dataView == nullptr) return nullptr;
  dataView->SetId(CObjectId(descriptor->GetName()));
  ++g_dataViewDepth;
  for (int i = 0; i < descriptor->GetPropertyCount(); ++i) AddDataViewProperty(dataView, descriptor->GetProperty(i));
  --g_dataViewDepth;
  return dataView;
}

// Reads a value of the form "_Type,text": the type after the underscore, then its initial texts.
// "_Type,5" makes one Type set from "5"; "_Type[3],[1,2,3]" is split into "_Type[3]", "[1", "2"
// and "3]" and goes to AddDataViewArray.
void CPageFactory::AddDataViewProperty(DataView::IModel* dataView, const PropertyData* property) {
  KIV::CGrowableArray<Text64> texts;
  {
    std::string current;
    for (const char* p = property->GetValue() != nullptr ? property->GetValue() : "";; ++p) {
      // The end of the string closes the last text as a comma does, so even an empty value gives
      // one (empty) text.
      if (*p == ',' || *p == '\0') {
        texts.PushBack(Text64(current.c_str()));
        current.clear();
        if (*p == '\0') break;
      } else {
        current.push_back(*p);
      }
    }
  }
  // A value without the leading underscore, or with nothing after it, declares no type and is
  // ignored.
  if (texts.IsEmpty() || texts[0].Length() < 2 || texts[0].c_str()[0] != '_') return;
  const std::string type = texts[0].c_str() + 1;
  const size_t open = type.rfind('[');
  const size_t close = type.rfind(']');
  DataView::IModel* child = nullptr;
  if (open == std::string::npos || close == std::string::npos) {
    // A wrapped type goes before a data-view descriptor of the same name. Only the wrapped type
    // takes an initial text; a nested data view gets its values from its own descriptor.
    if (WrappedPropertyCreator creator = FindWrappedPropertyCreator(CObjectId(type.c_str()))) {
      child = creator();
      if (child != nullptr && texts.Count() > 1) child->SetFromString(texts[1].c_str());
    } else if (const Descriptor* descriptor = FindDataViewDescriptor(CObjectId(type.c_str()))) {
      child = CreateDataView(descriptor);
    }
    if (child == nullptr) return;
    // When a name is declared twice, the later declaration replaces the earlier child.
    if (DataView::IModel* earlier = dataView->GetChild(property->GetName())) dataView->RemoveChild(earlier);
    dataView->AddChild(property->GetName(), child);
    return;
  }
  const std::string typeName = type.substr(0, open);
  // For "Type[3]" open is 4 and close is 6, so one character from position 5 is read: 3. Brackets
  // in the wrong order, or no number between them, give 0, and the array is then not resized.
  const int count = close > open ? std::atoi(type.substr(open + 1, close - open - 1).c_str()) : 0;
  AddDataViewArray(dataView, property, typeName.c_str(), count, texts);
}

void CPageFactory::AddDataViewArray(DataView::IModel* dataView, const PropertyData* property, const char* typeName,
                                    int count, const KIV::CGrowableArray<Text64>& texts) {
  if (count > kMaxElementCount) {
    PageFactoryLog().Error("data-view array \"%s\" asks for more than %d elements; cut", typeName, kMaxElementCount);
    count = kMaxElementCount;
  }
  DataView::IModel* array = nullptr;
  // Array types are registered under "list_" plus the element type, so "Type[3]" looks for
  // "list_Type" first.
  const std::string listName = std::string("list_") + typeName;
  if (WrappedPropertyCreator creator = FindWrappedPropertyCreator(CObjectId(listName.c_str()))) {
    DataView::IModel* made = creator();
    auto* items = dynamic_cast<DataView::IArrayModel*>(made);
    if (items == nullptr) {
      delete made;
      return;
    }
    if (count > 0) {
      items->Resize(static_cast<unsigned>(count));
      // A last text ending in "..." fills the remaining elements. With a count of 5, "[1,2,3...]"
      // gives three texts; the third becomes "3" and is kept as fill, so the elements read 1, 2,
      // 3, 3, 3. Without the dots, elements 3 and 4 keep what Resize gave them. Texts beyond the
      // count are not read.
      const int given = texts.Count() - 1;  // the texts after the type
      std::string fill;
      bool hasFill = false;
      for (int i = 0; i < count; ++i) {
        std::string text;
        if (i < given) {
          text = texts[i + 1].c_str();
          if (i == 0) text = WithoutChar(text, '[');
          // The closing bracket is on the last text given, but when there are more texts than
          // elements the last one used is treated as the end too.
          if (i == count - 1 || i == given - 1) {
            text = WithoutChar(text, ']');
            const size_t dots = text.find("...");
            if (dots != std::string::npos) {
              text.erase(dots);
              fill = text;
              hasFill = true;
            }
          }
        } else if (hasFill) {
          text = fill;
        } else {
          continue;
        }
        if (DataView::IModel* item = items->GetItem(static_cast<unsigned>(i))) item->SetFromString(text.c_str());
      }
    }
    array = items;
  } else if (const Descriptor* descriptor = FindDataViewDescriptor(CObjectId(typeName))) {
    // The data view made here serves the array as the model for its rows.
    auto* items = new (std::nothrow) DataView::GenericDataViewArray(CreateDataView(descriptor));
    if (items == nullptr) return;
    if (count > 0) items->Resize(static_cast<unsigned>(count));
    // The texts after the type give the rows' own values, one text a row: "Name=value;Name=value".
    const int given = texts.Count() - 1;
    // With a count of 2, "[Name=A;Size=3,Name=B]" sets Name and Size in row 0 and Name in row 1.
    // Commas were already used to split the rows, so a value cannot contain one.
    for (int i = 0; i < count && i < given; ++i) {
      std::string text = texts[i + 1].c_str();
      if (i == 0) text = WithoutChar(text, '[');
      if (i == count - 1 || i == given - 1) text = WithoutChar(text, ']');
      DataView::IModel* item = items->GetItem(static_cast<unsigned>(i));
      size_t start = 0;
      while (item != nullptr && start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        // After the last pair this is one past the size, which ends the loop. It must move before
        // the continue statements below, or a bad pair would be read for ever.
        start = end + 1;
        // Only the first equals sign splits, so "Text=a=b" sets Text to "a=b". A pair without a
        // name or without the sign is passed over.
        const size_t equals = pair.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        DataView::IModel* field = item->FindByPath(pair.substr(0, equals).c_str());
        if (field == nullptr) {
          PageFactoryLog().Error("data-view array \"%s\": row %d has no value \"%s\"", typeName, i,
                                 pair.substr(0, equals).c_str());
          continue;
        }
        field->SetFromString(pair.substr(equals + 1).c_str());
      }
    }
    array = items;
  }
  // The element type is neither a wrapped list nor a loaded data view: an earlier child of that
  // name stays in place.
  if (array == nullptr) return;
  if (DataView::IModel* earlier = dataView->GetChild(property->GetName())) dataView->RemoveChild(earlier);
  dataView->AddChild(property->GetName(), array);
}

}  // namespace Widgets::Descriptors
