/*
 * Connects the menu machine to the layer groups and keeps the data views that several pages share.
 * A state change reaches OnStateChanged, which has the new state fill its group's incoming table;
 * the group's own steps then enter it. Update drives the groups' controllers, lets closed layers
 * go and afterwards commits the shared data views. Groups are made on demand and kept until the
 * manager is destroyed, while a shared data view lives as long as its holder count is above zero.
 */
#include "flow/layers/LayerManager.h"

#include "flow/controllers/ViewController.h"
#include "flow/layers/LayerGroup.h"
#include "flow/layers/ViewLayer.h"
#include "flow/menu/MenuFSM.h"
#include "flow/states/State.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "widgets/dataview/IModel.h"
#include "widgets/descriptors/PageFactory.h"

namespace Layers {

namespace {

// The source used when no other has been set. It looks the page factory up on each call, so the
// factory may be created after this object; without one the result is null.
class FactoryDataViewSource : public IDataViewSource {
 public:
  Widgets::DataView::IModel* CreateDataView(const CObjectId& descriptor) override {
    Widgets::Descriptors::CPageFactory* factory = Widgets::Descriptors::CPageFactory::GetInstance();
    return factory != nullptr ? factory->CreateDataViewById(descriptor) : nullptr;
  }
};

FactoryDataViewSource g_FactoryDataViewSource;

}  // namespace

// A function-local static is built on first use, so code running in start-up objects can log
// before this unit's own objects are initialised.
const KIV::LogContext& LayerGroupLog() {
  static const KIV::LogContext log("/FSM/LayerGroup");
  return log;
}

const KIV::LogContext& LayerManagerLog() {
  static const KIV::LogContext log("/FSM/LayerManager");
  return log;
}

// Constant-initialised, so a getter call from any unit's start-up object finds them in place.
constinit LayerManager* LayerManager::s_pInstance = nullptr;
constinit LayerManager* g_pLayerManager = nullptr;

// Both pointers are set before the hooks are given the manager, so a getter call made from there
// finds it instead of building a second one. After a failed allocation the next call tries again.
LayerManager* LayerManager::GetInstance() {
  if (s_pInstance == nullptr) {
    s_pInstance = MemNew<LayerManager>();
    g_pLayerManager = s_pInstance;
    // The menu machines and the page factory reach the layers through it from now on.
    if (s_pInstance != nullptr) {
      SetMenuLayerAccess(s_pInstance);
      Widgets::Descriptors::SetPageLayerAccess(s_pInstance);
    }
  }
  return s_pInstance;
}

LayerManager::LayerManager() : m_Subscription(this), m_pRegistry(KIV::MetadataRegistry::GetInstance()) {}

// Unsubscribing comes first, so no state change arrives during the teardown. The groups go before
// the shared data views, which their pages may still be bound to; what remains is deleted whatever
// its holder count.
LayerManager::~LayerManager() {
  m_Subscription.UnsubscribeAll();
  for (auto& entry : m_Groups) MemDelete(entry.value);
  m_Groups.Free();
  for (auto& entry : m_SharedDataViews) delete entry.value.model;
  m_SharedDataViews.Free();
}

// The groups are emptied but not deleted, so pointers to them stay valid. Shared data views keep
// their holders.
void LayerManager::Reset() {
  m_pRegistry = KIV::MetadataRegistry::GetInstance();
  m_Subscription.UnsubscribeAll();
  m_pMenuFSM = nullptr;
  m_oCurrentGroup = CObjectId();
  for (auto& entry : m_Groups) entry.value->Reset();
}

LayerGroup* LayerManager::FindGroup(const CObjectId& id) const {
  if (id.IsEmpty()) return nullptr;
  LayerGroup* const* group = m_Groups.Find(id);
  return group != nullptr ? *group : nullptr;
}

// Creates the group on first request, where FindGroup only looks. An empty id never gets a group.
LayerGroup* LayerManager::GetGroup(const CObjectId& id) {
  if (id.IsEmpty()) return nullptr;
  if (LayerGroup* group = FindGroup(id)) return group;
  LayerGroup* group = MemNew<LayerGroup>(id, m_pRegistry);
  if (group == nullptr) return nullptr;
  if (m_Groups.Insert(id, group).first == nullptr) {
    MemDelete(group);
    return nullptr;
  }
  return group;
}

// True means the state is layered, even if no group could be had for it; any other state leaves
// the current group as it was. The table is filled locally and copied whole, so nothing of the
// previous incoming table remains. This must happen before the group's Step compares the tables.
bool LayerManager::PrepareGroupForState(State* state) {
  auto* access = dynamic_cast<ILayerStateAccess*>(state);
  if (access == nullptr) return false;
  m_oCurrentGroup = access->GetLayerGroupId();
  LayerGroup* group = GetGroup(m_oCurrentGroup);
  if (group == nullptr) return true;
  LayerTable table;
  access->PrepareLayerTable(table);
  group->GetIncomingTable() = table;
  return true;
}

void LayerManager::AttachMenuFSM(MenuFSM* machine) {
  m_pMenuFSM = machine;
  m_Subscription.Subscribe(machine != nullptr ? &machine->GetObservers() : nullptr);
}

KIV::CGrowableArray<LayerGroup*> LayerManager::Groups() const {
  // A copy: what the groups' controllers do may add a group (groups are never removed).
  KIV::CGrowableArray<LayerGroup*> groups;
  groups.Reserve(m_Groups.Count());
  for (const auto& entry : m_Groups) groups.PushBack(entry.value);
  return groups;
}

void LayerManager::Update(float elapsed) {
  // The arrays are kept, so that an update makes and frees no blocks for them.
  if (m_bUpdating) {
    // A nested call gets its own arrays, because clearing the members would break the walk of the
    // outer update.
    KIV::CGrowableArray<LayerGroup*> groups;
    KIV::CGrowableArray<Widgets::DataView::IModel*> shared;
    UpdateWith(elapsed, groups, shared);
    return;
  }
  m_bUpdating = true;
  UpdateWith(elapsed, m_UpdateGroups, m_UpdateShared);
  m_bUpdating = false;
}

// Closed layers are checked right after their group's controllers have run, so a page that
// finishes closing there can go in the same update. A group added during the walk is first updated
// next time.
void LayerManager::UpdateWith(float elapsed, KIV::CGrowableArray<LayerGroup*>& groups,
                              KIV::CGrowableArray<Widgets::DataView::IModel*>& shared) {
  // A copy: what the groups' controllers do may add a group (groups are never removed).
  groups.Clear();
  for (const auto& entry : m_Groups) groups.PushBack(entry.value);
  for (LayerGroup* group : groups) {
    group->UpdateControllers(elapsed);
    group->CheckClosedLayers();
  }
  shared.Clear();
  for (const auto& entry : m_SharedDataViews) shared.PushBack(entry.value.model);
  for (Widgets::DataView::IModel* model : shared) {
    // A data view released by a commit's requester is not reached.
    bool kept = false;
    // If committing the first of three models releases the second, its pointer matches no entry
    // any more and is skipped without being read; the third is still committed.
    for (const auto& entry : m_SharedDataViews) kept = kept || entry.value.model == model;
    if (kept) model->Commit();
  }
}

// Nothing to do yet: the group is prepared once the change itself arrives in OnStateChanged.
void LayerManager::OnStateRequested(MenuFSM* machine, State* requested) {
  (void)machine;
  (void)requested;
}

void LayerManager::OnMenuFSMDestroyed(MenuFSM* machine) {
  for (auto& entry : m_Groups) entry.value->DropMachine();
  if (machine == m_pMenuFSM) {
    m_Subscription.UnsubscribeAll();
    m_pMenuFSM = nullptr;
  }
}

// An empty or unknown id falls back to the current group, unlike QueryView, which then gives up.
void LayerManager::SendActionToGroup(const CObjectId& group, const char* action) {
  LayerGroup* target = FindGroup(group);
  if (target == nullptr) target = GetCurrentGroup();
  if (target != nullptr) target->DispatchAction(action);
}

bool LayerManager::HasCurrentGroup() { return GetCurrentGroup() != nullptr; }

bool LayerManager::CloseAllLayersOfCurrentGroup() {
  LayerGroup* group = GetCurrentGroup();
  return group != nullptr && group->CloseAllLayers();
}

// Minus one stands for no current group, apart from the phases 0 to 4.
int LayerManager::GetCurrentGroupPhase() {
  LayerGroup* group = GetCurrentGroup();
  return group != nullptr ? group->GetPhase() : -1;
}

void LayerManager::SetCurrentGroupPhase(int phase) {
  if (LayerGroup* group = GetCurrentGroup()) group->SetPhase(phase);
}

// An id that yields no state is harmless to the group: the cast in PrepareGroupForState gives null
// and nothing changes.
void LayerManager::OnStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList& fromTags,
                                  const FSMTagList& toTags) {
  (void)from;
  (void)fromTags;
  (void)toTags;
  if (m_pMenuFSM != nullptr) PrepareGroupForState(m_pMenuFSM->FindStateById(to));
}

// The two tag lists come in the opposite order here, so they are swapped back for the call.
void LayerManager::OnBackStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList& toTags,
                                      const FSMTagList& fromTags) {
  OnStateChanged(from, to, fromTags, toTags);
}

// Orders by descriptor first and by key only on a tie, so (1, 9) comes before (2, 3). Two pairs
// count as the same entry only when both parts match.
bool LayerManager::SharedKeyLess::operator()(const SharedKey& a, const SharedKey& b) const {
  const CObjectIdLess less;
  if (less(a.descriptor, b.descriptor)) return true;
  if (less(b.descriptor, a.descriptor)) return false;
  return less(a.key, b.key);
}

// Each successful call adds a holder and needs one ReleaseSharedDataView. Two pages asking for the
// same pair share one model with a count of 2; the first release leaves 1, the second deletes it.
Widgets::DataView::IModel* LayerManager::AcquireSharedDataView(const CObjectId& descriptor, const CObjectId& key) {
  if (Shared* found = m_SharedDataViews.Find(SharedKey{descriptor, key})) {
    ++found->holders;
    return found->model;
  }
  IDataViewSource* source = m_pDataViewSource != nullptr ? m_pDataViewSource : &g_FactoryDataViewSource;
  Widgets::DataView::IModel* model = source->CreateDataView(descriptor);
  if (model == nullptr) {
    LayerManagerLog().Error("no data view of descriptor %016llx to share",
                            static_cast<unsigned long long>(descriptor.ToUInt64()));
    return nullptr;
  }
  model->SetId(key);
  if (m_SharedDataViews.Insert(SharedKey{descriptor, key}, Shared{model, 1}).first == nullptr) {
    delete model;
    return nullptr;
  }
  return model;
}

// Adds no holder, so the pointer is good only while someone else holds the data view.
Widgets::DataView::IModel* LayerManager::FindSharedDataView(const CObjectId& descriptor, const CObjectId& key) const {
  const Shared* found = m_SharedDataViews.Find(SharedKey{descriptor, key});
  return found != nullptr ? found->model : nullptr;
}

Widgets::DataView::IModel* LayerManager::FindSharedDataViewOf(const CObjectId& descriptor) const {
  for (const auto& entry : m_SharedDataViews) {
    if (entry.key.descriptor == descriptor) return entry.value.model;
  }
  return nullptr;
}

void LayerManager::ReleaseSharedDataView(const CObjectId& descriptor, const CObjectId& key) {
  const int index = m_SharedDataViews.IndexOf(SharedKey{descriptor, key});
  if (index < 0) return;
  // Another page still bound to it keeps it.
  if (--m_SharedDataViews[index].value.holders > 0) return;
  // The entry is erased before the delete, so a lookup made from the model's destructor no longer
  // finds it.
  Widgets::DataView::IModel* model = m_SharedDataViews[index].value.model;
  m_SharedDataViews.EraseAt(index);
  delete model;
}

bool LayerManager::QueryView(const CObjectId& view, void* query, const CObjectId& group) {
  LayerGroup* target = FindGroup(group);
  if (target == nullptr) return false;
  for (ViewLayer* layer : target->GetActiveTable().slots) {
    Widgets::View* shown = layer != nullptr ? layer->GetView() : nullptr;
    if (shown == nullptr || shown->GetViewId() != view) continue;
    shown->RequestData(query);
    return true;
  }
  return false;
}

// The layer's own controller is asked before the main one, and the first valid request wins. The
// first matching view ends the search, even when neither controller has a request to give.
ActionRequest LayerManager::QueryView(const CObjectId& view, const CObjectId& action, const CObjectId& group) {
  LayerGroup* target = FindGroup(group);
  if (target == nullptr) return ActionRequest();
  for (ViewLayer* layer : target->GetActiveTable().slots) {
    Widgets::View* shown = layer != nullptr ? layer->GetView() : nullptr;
    if (shown == nullptr || shown->GetViewId() != view) continue;
    // The provider registered under the layer's page, known to the layer's own controller or to the
    // group's main one (which registers every page's view).
    for (ViewController* controller : {layer->GetController(), target->GetMainController()}) {
      if (controller == nullptr) continue;
      ActionRequest request = controller->QueryProvider(action, layer->GetPageId());
      if (request.IsValid()) return request;
    }
    return ActionRequest();
  }
  return ActionRequest();
}

// Sums the page controllers reached in each group; main controllers hear the action but are not
// counted.
int LayerManager::DispatchActionToAll(const char* action) {
  int reached = 0;
  for (LayerGroup* group : Groups()) reached += group->DispatchAction(action);
  return reached;
}

void LayerManager::SuspendAllViews() {
  for (auto& entry : m_Groups) entry.value->SuspendViews();
}

// The group ignores the layer unless it is leaving, so a page that ended by itself stays owned.
void LayerManager::QueueClosedLayer(ViewLayer* layer) {
  if (layer == nullptr) return;
  if (LayerGroup* group = FindGroup(layer->GetGroupId())) group->QueueClosedLayer(layer);
}

void LayerManager::DeliverMessage(const LayerMessage& message, const ViewLayer* sender) {
  for (LayerGroup* group : Groups()) group->DeliverMessage(message, sender);
}

// Start-up object: the manager exists before main.
[[maybe_unused]] static LayerManager* const g_pLayerManagerAtStartup = LayerManager::GetInstance();

}  // namespace Layers
