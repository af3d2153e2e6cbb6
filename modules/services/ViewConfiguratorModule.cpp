/*
 * Every route here ends in the same act: a view is queried through the layer manager, typed
 * arguments are added to the request it returns, and the request is sent. Inline text is split
 * into its fields, while a database identifier yields entries that are applied one after another.
 * An identifier whose list is empty goes to the listeners instead. Mapped events, whether
 * converted names or bound paths, are looked up in one event map and continue on the database
 * route. The access object at the end lets a caller that holds only a plain module reach all this
 * after a class check.
 */
#include "modules/services/ViewConfiguratorModule.h"

#include <string>

#include "db/conditions/ConditionActions.h"
#include "flow/layers/LayerManager.h"
#include "flow/states/StateServices.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/GVariant.h"
#include "widgets/ActionRequest.h"

const ClassID ViewConfiguratorModule::s_ClassID("ViewConfiguratorModule", &IViewConfiguratorModule::s_ClassID);

namespace {

const KIV::LogContext& ViewConfiguratorLog() {
  static const KIV::LogContext log("/UI/Modules/ViewConfiguratorModule");
  return log;
}

// Empty fields are kept, so a field's position never shifts: "a##b" gives "a", "" and "b". An
// empty text gives one empty part, so the result has at least one element.
std::vector<std::string> ViewConfiguratorSplit(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// One argument: the value text read as the named type.
KIV::GVariant ViewConfiguratorArgument(const char* type, const char* value) {
  KIV::GVariant argument;
  argument.FromString(value, type);
  return argument;
}

}  // namespace

ViewConfiguratorModule::ViewConfiguratorModule(Layers::LayerManager* layers) : m_pLayers(layers) {
  m_ConvertedHandler.Subscribe("UI/EventConverted");
  m_ConvertedHandler.Bind(this, &ViewConfiguratorModule::OnEventConverted);
}

ViewConfiguratorModule::~ViewConfiguratorModule() = default;

// The text reads "view#action#arguments#group", the arguments being "type:value" pairs joined by
// '!'. In "V#A#t:1!u:2#G", view V of group G is asked for action A, then given 1 as type t and 2
// as type u. Parts after the fourth are ignored.
void ViewConfiguratorModule::ApplyInline(const char* text) {
  if (m_pLayers == nullptr || text == nullptr || text[0] == '\0') return;
  const std::vector<std::string> parts = ViewConfiguratorSplit(text, '#');
  // The arguments field may be empty but its marks may not be left out: "V#A##G" has four parts,
  // "V#A#G" has three and is dropped without a log line.
  if (parts.size() < 4) return;
  ActionRequest request =
      m_pLayers->QueryView(CObjectId(parts[0].c_str()), CObjectId(parts[1].c_str()), CObjectId(parts[3].c_str()));
  if (!request.IsValid()) {
    ViewConfiguratorLog().Info("no view \"%s\" answers \"%s\" in \"%s\"", parts[0].c_str(), parts[1].c_str(),
                               parts[3].c_str());
    return;
  }
  for (const std::string& assignment : ViewConfiguratorSplit(parts[2], '!')) {
    const std::vector<std::string> pieces = ViewConfiguratorSplit(assignment, ':');
    // An empty arguments field arrives here as one assignment with a single piece, so it is
    // skipped and the request is sent without arguments. Only the first two pieces are read, so a
    // value cannot contain ':'.
    if (pieces.size() < 2) continue;
    request.AddArgument(ViewConfiguratorArgument(pieces[0].c_str(), pieces[1].c_str()));
  }
  request.Send();
}

// The records' order is the order of the arguments. A null record adds none, so those after it
// move up one place.
void ViewConfiguratorModule::Apply(const DB::OverprintConfiguration& configuration) {
  if (m_pLayers == nullptr) return;
  ActionRequest request = m_pLayers->QueryView(configuration.m_ViewName, configuration.m_Action, configuration.m_LayerGroup);
  if (!request.IsValid()) {
    ViewConfiguratorLog().Info("no view 0x%016llx answers the action 0x%016llx",
                               static_cast<unsigned long long>(configuration.m_ViewName.ToUInt64()),
                               static_cast<unsigned long long>(configuration.m_Action.ToUInt64()));
    return;
  }
  const KIV::uint32 count = static_cast<KIV::uint32>(configuration.m_Values.CountRecords());
  for (KIV::uint32 i = 0; i < count; ++i) {
    const DB::ValueRecord* value = configuration.m_Values.GetAt(i);
    if (value != nullptr) request.AddArgument(ViewConfiguratorArgument(value->m_Type.c_str(), value->m_Value.c_str()));
  }
  ViewConfiguratorLog().Info("action 0x%016llx sent to view 0x%016llx with %d argument(s)",
                             static_cast<unsigned long long>(configuration.m_Action.ToUInt64()),
                             static_cast<unsigned long long>(configuration.m_ViewName.ToUInt64()),
                             request.GetArgumentCount());
  request.Send();
}

// The query module is looked up at each call, so it may join the handler after this module does.
// The cast relies on the handler answering with a module of the class asked for.
void ViewConfiguratorModule::ApplyFromDB(const CObjectId& configuration) {
  IModule* found = handler != nullptr ? handler->FindModule(IQueryModule::s_ClassID) : nullptr;
  if (found == nullptr) return;
  const DB::OverprintConfigurationList* list =
      static_cast<IQueryModule*>(found)->FindOverprintConfiguration(configuration);
  if (list == nullptr) {
    ViewConfiguratorLog().Info("the database has no configuration 0x%016llx",
                               static_cast<unsigned long long>(configuration.ToUInt64()));
    return;
  }
  // An unknown identifier ended above with a log line; one that is known but has no entries is
  // handed to the listeners, which act on the identifier themselves.
  if (list->m_Configurations.Count() == 0) {
    // A copy: a listener may remove itself.
    const std::vector<IViewConfigurationListener*> listeners = m_Listeners;
    for (IViewConfigurationListener* listener : listeners) listener->OnViewConfigurationChanged(configuration);
    return;
  }
  ViewConfiguratorLog().Info("configuration 0x%016llx: %d entr%s", static_cast<unsigned long long>(configuration.ToUInt64()),
                             list->m_Configurations.Count(), list->m_Configurations.Count() == 1 ? "y" : "ies");
  for (const DB::OverprintConfiguration* entry : list->m_Configurations) {
    if (entry != nullptr) Apply(*entry);
  }
}

// The first mapping wins: emplace leaves an existing entry alone and gives false. To give an event
// another configuration, unmap it first.
bool ViewConfiguratorModule::MapEvent(const CObjectId& event, const CObjectId& configuration) {
  return m_EventMap.emplace(event, configuration).second;
}

bool ViewConfiguratorModule::BindEventPath(const char* path, const CObjectId& configuration) {
  if (path == nullptr) return false;
  const CObjectId id(path);
  if (!MapEvent(id, configuration)) return false;
  // A handler stays after its event is unmapped, so binding the path again finds it still
  // subscribed and needs only the new map entry.
  if (m_PathHandlers.count(id) == 0) {
    auto bound = std::make_unique<PathHandler>();
    bound->owner = this;
    bound->id = id;
    bound->handler.Subscribe(path);
    // The handler keeps this object's address, which stays the same when the unique_ptr moves into
    // the map.
    bound->handler.Bind(bound.get(), &PathHandler::OnEvent);
    m_PathHandlers.emplace(id, std::move(bound));
  }
  return true;
}

// Only the mappings go. A bound path's handler goes on receiving, and its events then find no
// configuration and do nothing.
void ViewConfiguratorModule::UnmapEvents(const KIV::CGrowableArray<CObjectId>& events) {
  for (const CObjectId& event : events) m_EventMap.erase(event);
}

void ViewConfiguratorModule::AddListener(IViewConfigurationListener* listener) {
  if (listener != nullptr) m_Listeners.push_back(listener);
}

// One call takes out one entry, so a listener added twice must be removed twice. The loop ends
// right after the erase because the iterator is no longer valid.
void ViewConfiguratorModule::RemoveListener(IViewConfigurationListener* listener) {
  for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it) {
    if (*it != listener) continue;
    m_Listeners.erase(it);
    return;
  }
}

// The output is written only on success.
bool ViewConfiguratorModule::FindMappedConfiguration(const CObjectId& event, CObjectId& configuration) const {
  const auto found = m_EventMap.find(event);
  if (found == m_EventMap.end()) return false;
  configuration = found->second;
  return true;
}

void ViewConfiguratorModule::OnEventConverted(const char* name) { OnEvent(CObjectId(name)); }

// Converted events arrive here whether mapped or not; those without a mapping are passed over
// silently.
void ViewConfiguratorModule::OnEvent(const CObjectId& event) {
  CObjectId configuration;
  if (FindMappedConfiguration(event, configuration)) ApplyFromDB(configuration);
}

// ---- the view-configurator behaviour's access --------------------------------------------------------

namespace {

class ViewConfiguratorModuleAccess : public MenuStates::IViewConfiguratorAccess {
 public:
  // The class is checked along its parents before the static cast; a null service or one of
  // another class gives null, and the calls below then do nothing.
  static IViewConfiguratorModule* Of(IModule* service) {
    return service != nullptr && service->GetClassID().IsA(IViewConfiguratorModule::s_ClassID)
               ? static_cast<IViewConfiguratorModule*>(service)
               : nullptr;
  }
  void ApplyConfiguration(IModule* service, const CObjectId& configuration) override {
    if (IViewConfiguratorModule* module = Of(service)) module->ApplyFromDB(configuration);
  }
  void ApplyInlineConfiguration(IModule* service, const char* configuration) override {
    if (IViewConfiguratorModule* module = Of(service)) module->ApplyInline(configuration);
  }
  // The result of the mapping is dropped, so registering an event that is already mapped keeps the
  // earlier configuration without telling the caller.
  void RegisterEvent(IModule* service, const CObjectId& event, const CObjectId& configuration) override {
    if (IViewConfiguratorModule* module = Of(service)) module->MapEvent(event, configuration);
  }
  void RegisterEventPath(IModule* service, const char* path, const CObjectId& configuration) override {
    if (IViewConfiguratorModule* module = Of(service)) module->BindEventPath(path, configuration);
  }
  void UnregisterEvents(IModule* service, const KIV::CGrowableArray<CObjectId>& events) override {
    if (IViewConfiguratorModule* module = Of(service)) module->UnmapEvents(events);
  }
};

}  // namespace

// One instance, made at the first call, serves all callers; they must not delete it.
MenuStates::IViewConfiguratorAccess* GetViewConfiguratorModuleAccess() {
  static ViewConfiguratorModuleAccess access;
  return &access;
}
