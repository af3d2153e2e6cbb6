#include "widgets/plugins/Plugin.h"

#include "widgets/plugins/ChildWidgetAccess.h"

#include "flow/properties/SetPropertyFunctor.h"
#include "kiv/meta/TextCodec.h"

namespace Widgets {

using DataView::IModel;
using DataView::IModelBinder;

namespace {

IChildWidgetAccess* g_childWidgetAccess = nullptr;

CObjectId IdOfName(const char* name) { return name != nullptr && name[0] != '\0' ? CObjectId(name) : CObjectId(); }

bool HasChar(const char* text, char c) {
  for (; text != nullptr && *text != '\0'; ++text) {
    if (*text == c) return true;
  }
  return false;
}

// The two marks a lookup by name tells apart, found in one pass over the name.
struct NameMarks {
  bool expression = false;  // a '#'
  bool dotted = false;      // a '.'
};

NameMarks MarksOf(const char* name) {
  NameMarks marks;
  for (; *name != '\0'; ++name) {
    marks.expression = marks.expression || *name == '#';
    marks.dotted = marks.dotted || *name == '.';
  }
  return marks;
}

Plugin* AsPlugin(UIElement* element) { return static_cast<Plugin*>(element); }

}  // namespace

void SetChildWidgetAccess(IChildWidgetAccess* access) { g_childWidgetAccess = access; }
IChildWidgetAccess* GetChildWidgetAccess() { return g_childWidgetAccess; }

const ClassID& PluginClassId() {
  static const ClassID s_id("Plugin", nullptr);
  return s_id;
}

namespace {
[[maybe_unused]] const bool g_pluginIdBuilt = (PluginClassId(), true);
}  // namespace

Plugin::Plugin(const char* name, View* ownerView)
    : m_id(IdOfName(name)), m_idValue(m_id.ToUInt64()), m_name(name != nullptr ? name : ""), m_pOwnerView(ownerView) {}

void Plugin::SetElementName(const char* name) {
  m_id = IdOfName(name);
  m_idValue = m_id.ToUInt64();
  m_name = name != nullptr ? name : "";
}

Plugin::~Plugin() {
  // A model that outlives its plug-in must not tell it of its end.
  if (m_pModel != nullptr) m_pModel->RemoveObserver(this);
  m_pModel = nullptr;
  for (auto& entry : m_dataRequesters) delete entry.value;
  m_dataRequesters.Clear();
  m_elements.Free();
  for (auto& entry : m_childPlugins) delete entry.value;
  for (auto& entry : m_childWidgets) delete entry.value;
  m_childPlugins.Free();
  m_childWidgets.Free();
  m_dataRequesters.Free();
}

void Plugin::ClearDataRequesters() {
  for (auto& entry : m_dataRequesters) delete entry.value;
  m_dataRequesters.Clear();
}

// ---- model binding

void Plugin::BindPath(const char* path) {
  IModel* model = FindInProvider(path);
  if (model != nullptr) BindModel(model);
}

void Plugin::BindModel(IModel* model) {
  if (m_pModel != nullptr) m_pModel->RemoveObserver(this);
  m_pModel = model;
  if (m_pModel != nullptr) m_pModel->AddObserver(this);
  const unsigned count = GetChildElementCount();
  for (unsigned i = 0; i < count; ++i) {
    IModelBinder* element = GetChildElement(i);
    if (element != nullptr) element->RefreshBinding(model);
  }
}

void Plugin::RefreshBinding(IModel* model) {
  const unsigned count = GetChildElementCount();
  for (unsigned i = 0; i < count; ++i) {
    IModelBinder* element = GetChildElement(i);
    if (element != nullptr) element->RefreshBinding(model);
  }
}

bool Plugin::AttachToChildElement(void* argument, void* handler, DataView::DataRequesterDecorator* mode,
                                  const CObjectId& childId) {
  if (childId.IsEmpty()) return false;
  IModelBinder* element = FindChildElement(childId);
  if (element == nullptr) return false;
  m_pPropertyBinder = handler;
  if (handler == nullptr) return false;
  if (mode != nullptr) element->SetDecorator(mode);
  static_cast<IElementPropertyBinder*>(handler)->Bind(static_cast<const char*>(argument), element);
  return true;
}

bool Plugin::BindChildPath(const KIV::TString<char>& path, DataView::DataRequesterDecorator* mode,
                           const CObjectId& childId) {
  if (childId.IsEmpty()) return false;
  IModelBinder* element = FindChildElement(childId);
  if (element == nullptr) return false;
  if (mode != nullptr) element->SetDecorator(mode);
  element->BindPath(path.c_str());
  return true;
}

void Plugin::SetProvider(IModelBinder* binder) {
  if (binder == m_pParentBinder) return;
  RefreshBinding(nullptr);
  m_pParentBinder = binder;
}

IModel* Plugin::ResolveInProvider(const IdList& ids) {
  return m_pParentBinder != nullptr ? m_pParentBinder->Resolve(ids) : nullptr;
}

IModel* Plugin::FindInProvider(const char* path) {
  return m_pParentBinder != nullptr ? m_pParentBinder->Find(path) : nullptr;
}

IModel* Plugin::Resolve(const IdList& ids) {
  IModel* model = m_pModel;
  for (int i = 0; model != nullptr && i < ids.Count(); ++i) model = model->FindChildById(ids[i]);
  return model != nullptr ? model : ResolveInProvider(ids);
}

IModel* Plugin::Find(const char* path) {
  IModel* model = m_pModel != nullptr ? m_pModel->FindByPath(path) : nullptr;
  return model != nullptr ? model : FindInProvider(path);
}

IModelBinder* Plugin::FindChildElement(const CObjectId& id) {
  const unsigned count = GetChildElementCount();
  for (unsigned i = 0; i < count; ++i) {
    IModelBinder* element = GetChildElement(i);
    if (element != nullptr && element->GetId() == id.ToUInt64()) return element;
  }
  return nullptr;
}

IModelBinder* Plugin::FindChildElementByName(const char* name) { return FindChildElement(IdOfName(name)); }

IModelBinder* Plugin::GetChildElement(unsigned index) {
  const unsigned children = GetChildCount();
  if (index < children) return GetChild(index);
  const unsigned registered = index - children;
  return registered < static_cast<unsigned>(m_elements.Count()) ? m_elements[static_cast<int>(registered)] : nullptr;
}

void Plugin::RegisterElement(IModelBinder* element) {
  if (element == nullptr) return;
  element->SetProvider(this);
  m_elements.PushBack(element);
}

unsigned Plugin::GetChildElementCount() const { return GetChildCount() + static_cast<unsigned>(m_elements.Count()); }

// ---- element tree

const ClassID& Plugin::GetClassID() const { return PluginClassId(); }
const ClassID& Plugin::StaticClassId() { return PluginClassId(); }

bool Plugin::AddChild(UIElement* element) {
  if (element == nullptr) return false;
  element->SetProvider(this);
  element->SetUIParent(this);
  ChildMap* map = nullptr;
  if (element->IsA(FastWidgetClassId())) {
    map = &m_childWidgets;
  } else if (element->IsA(PluginClassId())) {
    map = &m_childPlugins;
  }
  // Not kept (taken name, or neither widget nor plug-in): the caller keeps and destroys it, so it
  // must not point back at this plug-in.
  if (map == nullptr || !map->Insert(element->GetElementId(), element).second) {
    element->SetUIParent(nullptr);
    element->SetProvider(nullptr);
    return false;
  }
  return true;
}

UIElement* Plugin::FindInMaps(const char* name, const ClassID* classId, bool recursive) {
  const CObjectId id = IdOfName(name);
  for (ChildMap* map : {&m_childWidgets, &m_childPlugins}) {
    UIElement* const* found = map->Find(id);
    if (found != nullptr && (classId == nullptr || (*found)->IsA(*classId))) return *found;
    if (!recursive) continue;
    for (auto& entry : *map) {
      UIElement* deeper = classId != nullptr ? entry.value->FindChildOfClass(name, *classId, true)
                                             : entry.value->FindChild(name, true);
      if (deeper != nullptr) return deeper;
    }
  }
  return nullptr;
}

UIElement* Plugin::FindByName(const char* name, const ClassID* classId, bool recursive) {
  if (name == nullptr) return nullptr;
  const NameMarks marks = MarksOf(name);
  if (marks.expression) {
    KIV::TString<char> resolved;
    if (g_childWidgetAccess == nullptr || !g_childWidgetAccess->ResolveExpression(this, name, resolved)) return nullptr;
    // A resolved text with "#" left is not resolved again.
    if (HasChar(resolved.c_str(), '#')) return nullptr;
    return FindChild(resolved.c_str(), false);
  }
  if (marks.dotted) return FindByDottedPath(this, name);
  if (KIV::Metadata::TextCodec::EqualsNoCase(name, "UIParent")) return m_pUIParent;
  return FindInMaps(name, classId, recursive);
}

UIElement* Plugin::FindChild(const char* name, bool recursive) { return FindByName(name, nullptr, recursive); }

UIElement* Plugin::FindChildOfClass(const char* name, const ClassID& classId, bool recursive) {
  return FindByName(name, &classId, recursive);
}

UIElement* Plugin::GetChildOfClass(unsigned index, const ClassID& classId) {
  for (ChildMap* map : {&m_childWidgets, &m_childPlugins}) {
    for (auto& entry : *map) {
      if (!entry.value->IsA(classId)) continue;
      if (index == 0) return entry.value;
      --index;
    }
  }
  return nullptr;
}

UIElement* Plugin::FindChildById(const CObjectId& id, bool recursive) {
  for (ChildMap* map : {&m_childWidgets, &m_childPlugins}) {
    UIElement* const* found = map->Find(id);
    if (found != nullptr) return *found;
  }
  if (!recursive) return nullptr;
  for (ChildMap* map : {&m_childWidgets, &m_childPlugins}) {
    for (auto& entry : *map) {
      UIElement* deeper = entry.value->FindChildById(id, true);
      if (deeper != nullptr) return deeper;
    }
  }
  return nullptr;
}

UIElement* Plugin::GetChild(unsigned index) {
  const unsigned widgets = static_cast<unsigned>(m_childWidgets.Count());
  if (index < widgets) return m_childWidgets[static_cast<int>(index)].value;
  const unsigned plugin = index - widgets;
  return plugin < static_cast<unsigned>(m_childPlugins.Count()) ? m_childPlugins[static_cast<int>(plugin)].value
                                                                : nullptr;
}

unsigned Plugin::GetChildCountOfClass(const ClassID& classId) {
  unsigned count = 0;
  for (ChildMap* map : {&m_childWidgets, &m_childPlugins}) {
    for (auto& entry : *map) {
      if (entry.value->IsA(classId)) ++count;
    }
  }
  return count;
}

unsigned Plugin::GetChildCount() const {
  return static_cast<unsigned>(m_childWidgets.Count() + m_childPlugins.Count());
}

bool Plugin::IsEnabledInHierarchy() const { return m_pUIParent == nullptr || m_pUIParent->IsEnabledInHierarchy(); }

void Plugin::CollectDescendants(ElementList& list) {
  for (ChildMap* map : {&m_childWidgets, &m_childPlugins}) {
    for (auto& entry : *map) {
      entry.value->CollectDescendants(list);
      list.PushBack(entry.value);
    }
  }
  m_childWidgets.Clear();
  m_childPlugins.Clear();
}

// ---- driven by the view: passed on to the child plug-ins in map order

void Plugin::Refresh() {
  for (auto& entry : m_childPlugins) AsPlugin(entry.value)->Refresh();
}
void Plugin::DeclareSavedState(ViewStateStore* store) {
  for (auto& entry : m_childPlugins) AsPlugin(entry.value)->DeclareSavedState(store);
}
void Plugin::SaveState(ViewStateStore* store) {
  for (auto& entry : m_childPlugins) AsPlugin(entry.value)->SaveState(store);
}
void Plugin::RestoreState(ViewStateStore* store) {
  for (auto& entry : m_childPlugins) AsPlugin(entry.value)->RestoreState(store);
}
void Plugin::ForwardViewValue(KIV::uint32 value) {
  for (auto& entry : m_childPlugins) AsPlugin(entry.value)->ForwardViewValue(value);
}
void Plugin::ForwardViewText(const char* text) {
  for (auto& entry : m_childPlugins) AsPlugin(entry.value)->ForwardViewText(text);
}

void Plugin::SetVisible(bool visible) {
  if (g_childWidgetAccess != nullptr) {
    for (auto& entry : m_childWidgets) g_childWidgetAccess->SetVisible(entry.value, visible);
  }
  for (auto& entry : m_childPlugins) AsPlugin(entry.value)->SetVisible(visible);
}

void Plugin::Update(float frameTime) {
  for (auto& entry : m_childPlugins) AsPlugin(entry.value)->Update(frameTime);
}

bool Plugin::OnFrameLabel(const char* label) {
  for (auto& entry : m_childPlugins) {
    if (AsPlugin(entry.value)->OnFrameLabel(label)) return true;
  }
  return false;
}

void Plugin::OnFocusChanged(const ZNavigationFocus* focus) {
  for (auto& entry : m_childPlugins) AsPlugin(entry.value)->OnFocusChanged(focus);
}

bool Plugin::OnInputPressed(const InputRecord& input) {
  for (auto& entry : m_childPlugins) {
    if (!AsPlugin(entry.value)->OnInputPressed(input)) return false;
  }
  return true;
}

bool Plugin::OnInputReleased(const InputRecord& input) {
  for (auto& entry : m_childPlugins) {
    if (!AsPlugin(entry.value)->OnInputReleased(input)) return false;
  }
  return true;
}

bool Plugin::BindPlacedObj(CZL_ZPlacedObj* object) {
  for (auto& entry : m_childPlugins) {
    if (AsPlugin(entry.value)->BindPlacedObj(object)) return true;
  }
  if (g_childWidgetAccess == nullptr) return false;
  for (auto& entry : m_childWidgets) {
    if (g_childWidgetAccess->BindPlacedObj(entry.value, object)) return true;
  }
  return false;
}

int Plugin::OnMovieEvent(const CObjectId& event) {
  for (auto& entry : m_childPlugins) {
    const int result = AsPlugin(entry.value)->OnMovieEvent(event);
    if (result != -1) return result;
  }
  return -1;
}

// ---- descriptor keys and helpers

void Plugin::AddSaveDataName(const char* name) { m_saveDataNames.PushBack(KIV::TString<char>(name != nullptr ? name : "")); }

void Plugin::SetSaveData(const KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, 32>>>& names) {
  for (const auto& name : names) AddSaveDataName(name.c_str());
}

void Plugin::RegisterProperties(CPropertiesRegister& r) {
  const char* const none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<Plugin, bool>("Visible", &Plugin::SetVisible, none);
  r.RegisterProperty<Plugin, KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, 32>>>>(
      "SaveData", &Plugin::SetSaveData, none);
}

bool Plugin::HasSaveDataName(const char* name) const {
  if (name == nullptr) return false;
  for (const auto& saved : m_saveDataNames) {
    if (saved == name) return true;
  }
  return false;
}

bool Plugin::AddDataRequester(const char* name, IDataRequester* requester) {
  if (requester == nullptr) return false;
  return m_dataRequesters.Insert(IdOfName(name), requester).second;
}

IDataRequester* Plugin::FindDataRequester(const char* name) const {
  IDataRequester* const* found = m_dataRequesters.Find(IdOfName(name));
  return found != nullptr ? *found : nullptr;
}

}  // namespace Widgets
