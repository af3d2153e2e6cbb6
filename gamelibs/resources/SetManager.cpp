/*
 * Keeps the loaded graphic resources in step with a chosen resource set. ApplySetData expands the
 * requests into wanted items, removes surplus resources by way of a set operator, and passes the
 * wanted items to RequestResource, which tracks a resource that exists or has it created. Queued
 * creations wait in m_pending until OnWorkResult moves them to m_groups or drops them. m_lock
 * guards both lists and is recursive, because methods that hold it call others that take it again.
 * Init or InitFromData has to come first, since RequestResource refuses every item without a
 * resource manager.
 */
#include "gamelibs/resources/SetManager.h"

#include <algorithm>

#include "gamelibs/resources/CreateResourceWork.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceDescription.h"
#include "gamelibs/resources/ResourceWorkParams.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "gamelibs/GameLibraryLogs.h"

KIV::LogContext& SetManagerLog() {
  static KIV::LogContext s_log("/GAME3D/RESOURCES/SET_MANAGER");
  return s_log;
}

namespace ResourceManagement {

namespace {

KIV::LogContext& SetLog() { return ::SetManagerLog(); }

// An entry with this remove behaviour gives up its oldest resource to make room for a new one, and
// its queued creations are left out of CountOfType.
const CObjectId kCacheBehaviour("Cache");

constexpr KIV::uint32 kGraphicComponentClassId = 0x3698CB9Fu;
constexpr KIV::uint32 kTextureClassId = 0xD0EB5A46u;
constexpr KIV::uint32 kWorldClassId = 0x77812B67u;
constexpr KIV::uint32 kPVSWorldClassId = 0xB8BA78ADu;
constexpr KIV::uint32 kAnimationKitClassId = 0xB9F0E2D4u;

using Payload = WorkPayload<GraphicResourceManagerBase, ResourceWorkParams>;

// Keeps the order of first appearance, so the operator in ApplySetData receives each type once.
void PushOnce(std::vector<CObjectId>& list, const CObjectId& id) {
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

bool ListHas(const std::vector<CObjectId>& list, const CObjectId& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Accepts null, so InitFromData and the destructor can pass a pointer without testing it.
void DestroySetData(SetMetadata* data) {
  if (data != nullptr) SetMetadata::GetMetadata()->GetInstancer()->Destroy(data);
}

}  // namespace

// The set file's records exist from the start (forced in ResourceSet.cpp); the manager's log too.
static KIV::LogContext& g_setManagerLog = SetLog();

SetManager* SetManager::GetInstance() {
  static SetManager* s_instance = new SetManager();  // lives for the whole process
  return s_instance;
}

// RequestResource creates the default work from this registry when it runs synchronously, so the
// registrations must be in place before the first request.
SetManager::SetManager() : m_workCallback(this, &SetManager::OnWorkResult) {
  KIV::TRegistry<WorkBase>& registry = KIV::TRegistry<WorkBase>::Instance();
  registry.Register(kCollectGarbageWorkId, &CreateWorkItem<CollectGarbageWork>);
  registry.Register(kDeferredCollectGarbageWorkId, &CreateWorkItem<DeferredCollectGarbageWork>);
  registry.Register(kCreateResourceWorkId, &CreateWorkItem<CreateResourceWork>);
}

SetManager::~SetManager() {
  ReleaseAll();
  DestroySetData(m_setData);
}

// Returns how many tracked resources the resource manager reported as released; cancelled
// creations are not counted. The minimum counts of the set play no part here.
int SetManager::ReleaseAll() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  int released = 0;
  // Cancel what is still queued; a running creation's completion finds no pending item.
  if (m_worker != nullptr) {
    for (const GroupItem& item : m_pending) m_worker->CancelWork(item.ticket);
  }
  m_pending.clear();
  std::vector<CObjectId> types;
  m_groups.GetNonEmptyGroupKeys(types);
  for (const CObjectId& type : types) {
    // Works on a copy, because UntrackResource removes items from m_groups during the loop.
    std::vector<GroupItem> items;
    m_groups.GetItems(type, items);
    for (const GroupItem& item : items) {
      UntrackResource(type, item.resourceId);
      if (m_resourceManager != nullptr && m_resourceManager->ReleaseResource(item.resourceId)) ++released;
    }
  }
  return released;
}

// Once the manager is initialised, a further call returns true without reading the file; Terminate
// has to run before another set file can be loaded.
bool SetManager::Init(const char* path, GraphicResourceManagerBase* resourceManager) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_setData != nullptr && m_resourceManager != nullptr) return true;
  XmlMetadataReader reader;
  auto* data = static_cast<SetMetadata*>(reader.ReadFile(path, nullptr, SetMetadata::GetMetadata()));
  if (data == nullptr) {
    SetLog().Error("the resource set file \"%s\" could not be read", path != nullptr ? path : "");
    return false;
  }
  return InitFromData(data, resourceManager, nullptr);
}

// Takes ownership of data in every case: it is either stored in m_setData or destroyed before an
// early return, so the caller must not use or free it after a failure. A null worker selects the
// shared one.
bool SetManager::InitFromData(SetMetadata* data, GraphicResourceManagerBase* resourceManager, WorkingThread* worker) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_setData != nullptr && m_resourceManager != nullptr) {
    DestroySetData(data);
    return true;
  }
  if (data == nullptr || resourceManager == nullptr) {
    DestroySetData(data);
    return false;
  }
  DestroySetData(m_setData);
  m_setData = data;
  m_resourceManager = resourceManager;
  // The current set belongs to the data being replaced. It stays null until ApplySetData chooses
  // one, and until then RequestResource queues nothing new.
  m_currentSet = nullptr;
  m_sets.Build(*data);
  m_worker = worker != nullptr ? worker : WorkingThread::GetInstance();
  if (m_worker != nullptr) {
    KIV::CEngine* engine = resourceManager->GetPool().GetEngine();
    KIV::CThreadManager* threads = engine != nullptr ? engine->GetThreadManager() : nullptr;
    // A worker that cannot start does not make the initialisation fail: the method still returns
    // true after the warning.
    if (threads == nullptr || !m_worker->Start(threads)) {
      SetLog().Warning("the resource worker could not be started; creations stay queued");
    }
  }
  return true;
}

void SetManager::Terminate() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Has to come before m_resourceManager and m_worker are nulled, because it cancels work and
  // releases resources through them.
  ReleaseAll();
  m_currentSet = nullptr;
  m_sets.Clear();
  DestroySetData(m_setData);
  m_setData = nullptr;
  m_resourceManager = nullptr;
  m_worker = nullptr;
}

bool SetManager::IsInitialised() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_setData != nullptr && m_resourceManager != nullptr;
}

SetOperatorFunction SetManager::FindOperator(const ResourceSet* currentSet, const CObjectId& requestedId) const {
  return ChooseSetOperator(m_setData, currentSet, requestedId);
}

CObjectId SetManager::GetCurrentSetId() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_currentSet != nullptr ? m_currentSet->id : CObjectId();
}

// The second value of the limits is the maximum. Without a current set the answer is 0.
KIV::uint32 SetManager::GetMaxCountOfType(const CObjectId& typeId) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_currentSet != nullptr ? m_currentSet->GetCountLimits(typeId).second : 0u;
}

int SetManager::GetPendingCount() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return static_cast<int>(m_pending.size());
}

// Takes no lock, so the caller must hold m_lock. The index is valid only until m_pending changes,
// which is why OnWorkResult searches again after MakeRoom.
int SetManager::FindPending(const CObjectId& typeId, const CObjectId& resourceId) const {
  for (size_t i = 0; i < m_pending.size(); ++i) {
    if (m_pending[i].typeId == typeId && m_pending[i].resourceId == resourceId) return static_cast<int>(i);
  }
  return -1;
}

// Accepts a null entry, which counts as not cached, so callers can pass the result of FindEntry
// directly.
bool SetManager::IsCached(const SetEntry* entry) const {
  return entry != nullptr && entry->removeBehaviour == kCacheBehaviour;
}

// With 2 tracked items, 1 active pending item and 1 inactive one, the count is 3, or 2 for a type
// with the Cache behaviour. Inactive items are creations no longer wanted that could not be
// cancelled.
unsigned SetManager::CountOfType(const CObjectId& typeId) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const unsigned tracked = m_groups.Count(typeId);
  if (m_currentSet != nullptr && IsCached(m_currentSet->FindEntry(typeId))) return tracked;
  unsigned pending = 0;
  for (const GroupItem& item : m_pending) {
    if (item.typeId == typeId && item.active) ++pending;
  }
  return tracked + pending;
}

// Appends to out without clearing it. The returned number covers only the items added by this
// call, and pending ones are not among them.
unsigned SetManager::GetResourcesOfType(const CObjectId& typeId, std::vector<CObjectId>& out) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<GroupItem> items;
  m_groups.GetItems(typeId, items);
  for (const GroupItem& item : items) out.push_back(item.resourceId);
  return static_cast<unsigned>(items.size());
}

// Looks at the tracked items first, then at the pending ones. For a pending item the pointer leads
// into the m_pending vector, so it lasts only until that list changes.
const ResourceParam* SetManager::FindTrackedParam(const CObjectId& typeId, const CObjectId& resourceId) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (const GroupItem* item = m_groups.FindItem(typeId, resourceId)) return &item->param;
  const int index = FindPending(typeId, resourceId);
  return index >= 0 ? &m_pending[static_cast<size_t>(index)].param : nullptr;
}

// Takes one reference on the resource, which UntrackResource gives back; the two must stay paired.
// m_resourceManager must not be null here.
void SetManager::TrackResource(const CObjectId& typeId, const CObjectId& resourceId, const GroupItem& item) {
  if (Resource* resource = m_resourceManager->FindCreatedResource(resourceId)) resource->AddRef();
  GroupItem copy = item;
  // The item no longer belongs to queued work, so the ticket it was created under is overwritten.
  copy.ticket = 0xFFFFFFFFu;
  m_groups.AddItem(typeId, resourceId, copy);
}

void SetManager::UntrackResource(const CObjectId& typeId, const CObjectId& resourceId) {
  if (m_resourceManager != nullptr) {
    if (Resource* resource = m_resourceManager->FindCreatedResource(resourceId)) resource->Release();
  }
  m_groups.RemoveItem(typeId, resourceId);
}

// Returns true once the count is below max, leaving a place for one more. With max 2 and 2 tracked
// items one is removed; if the minimum is also 2, RemoveResource refuses and the result is false.
bool SetManager::MakeRoom(const CObjectId& typeId, KIV::uint32 max) {
  // Each pass removes one item or gives up, so this ends even with a maximum of 0.
  while (CountOfType(typeId) >= max) {
    if (!RemoveOldestOfType(typeId)) return false;
  }
  return true;
}

// Returns true when the item is pending, tracked, created or ignored, and false when it is refused
// or its creation fails. In the asynchronous case true means only that the work was queued;
// OnWorkResult decides later whether the resource is kept.
bool SetManager::RequestResource(const GroupItem& item, bool synchronous) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_resourceManager == nullptr) return false;
  const int pendingIndex = FindPending(item.typeId, item.resourceId);
  if (pendingIndex >= 0) {
    // An earlier removal may have marked the item inactive while its work could not be cancelled.
    // Setting it active again reuses that running creation instead of queueing a second one.
    m_pending[static_cast<size_t>(pendingIndex)].active = true;
    return true;
  }
  if (m_groups.Contains(item.typeId, item.resourceId)) return true;
  // The resource already exists without being tracked here, so it needs only a reference and a
  // sequence number, not new work.
  if (m_resourceManager->FindCreatedResource(item.resourceId) != nullptr) {
    GroupItem copy = item;
    copy.sequence = m_sequence++;
    copy.active = true;
    TrackResource(item.typeId, item.resourceId, copy);
    return true;
  }
  const ResourceDescription* description = m_resourceManager->FindDescription(item.typeId, &item.param);
  if (description == nullptr) return false;
  const SetEntry* entry = m_currentSet != nullptr ? m_currentSet->FindEntry(item.typeId) : nullptr;
  if (entry == nullptr) return true;  // types outside the current set are ignored
  // At the maximum only a Cache type may evict to make room; another type is refused. With a
  // maximum of 3 and 3 counted, a Cache type loses its lowest sequence number and the creation
  // goes on.
  if (CountOfType(item.typeId) >= entry->maxCount) {
    if (!IsCached(entry) || !MakeRoom(item.typeId, entry->maxCount)) return false;
  }
  // A description can name its own work class; the default creation work is used when it names
  // none.
  const KIV::uint64 workClass =
      !description->commandId.IsEmpty() ? description->commandId.ToUInt64() : kCreateResourceWorkId;
  ResourceWorkParams params;
  params.resourceId = item.resourceId;
  params.typeId = item.typeId;
  params.param = item.param;

  if (synchronous) {
    KIV::TRegistry<WorkBase>& registry = KIV::TRegistry<WorkBase>::Instance();
    WorkBase* work = registry.Create(workClass, 0);
    auto* payload = dynamic_cast<Payload*>(work);
    // The work may be missing or of a kind that does not take these parameters. It is then
    // destroyed and the default creation work takes its place.
    if (payload == nullptr) {
      DestroyWork(work);
      work = registry.Create(kCreateResourceWorkId, 0);
      payload = dynamic_cast<Payload*>(work);
    }
    if (payload == nullptr) {
      DestroyWork(work);
      return false;
    }
    payload->SetParams(params);
    payload->SetOwner(m_resourceManager);
    const bool succeeded = work->Execute();
    if (!succeeded) work->OnFailure();
    DestroyWork(work);
    // Success of the work is not enough: TrackResource needs a resource it can find, so a missing
    // one counts as a failure.
    if (!succeeded || m_resourceManager->FindCreatedResource(item.resourceId) == nullptr) return false;
    GroupItem copy = item;
    copy.sequence = m_sequence++;
    copy.active = true;
    TrackResource(item.typeId, item.resourceId, copy);
    return true;
  }

  if (m_worker == nullptr) return false;
  // m_lock stays held until the item is in m_pending. A completion arriving on another thread has
  // to wait for it and therefore finds the ticket.
  KIV::int32 ticket = m_worker->AddWork(workClass, m_resourceManager, params, entry->priority, &m_workCallback);
  if (ticket == WorkingThread::kInvalidTicket && workClass != kCreateResourceWorkId) {
    ticket = m_worker->AddWork(kCreateResourceWorkId, m_resourceManager, params, entry->priority, &m_workCallback);
  }
  if (ticket == WorkingThread::kInvalidTicket) return false;
  GroupItem copy = item;
  copy.ticket = static_cast<unsigned int>(ticket);
  copy.sequence = m_sequence++;
  copy.active = true;
  m_pending.push_back(copy);
  return true;
}

// A pending item is cancelled whatever the minimum says; force matters only for tracked ones.
// Without force, a type that has no more than its minimum keeps its resources: with a minimum of
// 2, a count of 3 allows a removal and a count of 2 does not.
bool SetManager::RemoveResource(const CObjectId& typeId, const CObjectId& resourceId, bool force) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const int pendingIndex = FindPending(typeId, resourceId);
  if (pendingIndex >= 0) {
    GroupItem& item = m_pending[static_cast<size_t>(pendingIndex)];
    if (m_worker != nullptr && m_worker->CancelWork(item.ticket)) {
      m_pending.erase(m_pending.begin() + pendingIndex);
    } else {
      // The work could not be cancelled, so the item has to stay listed for OnWorkResult to find
      // by its ticket. Marking it inactive takes it out of CountOfType.
      item.active = false;
    }
    return true;
  }
  if (!m_groups.Contains(typeId, resourceId)) return false;
  if (!force && m_currentSet != nullptr) {
    const SetEntry* entry = m_currentSet->FindEntry(typeId);
    if (entry != nullptr && CountOfType(typeId) <= entry->minCount) return false;
  }
  // Our own reference is given back before the resource manager is asked to release the resource.
  UntrackResource(typeId, resourceId);
  return m_resourceManager != nullptr && m_resourceManager->ReleaseResource(resourceId);
}

int SetManager::ReleaseSetResources(const CObjectId& setId) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const ResourceSet* set = FindSet(setId);
  if (set == nullptr) return 0;
  int released = 0;
  for (const SetEntry& entry : set->entries) {
    // The ids are gathered first, because RemoveResource changes both m_groups and m_pending.
    std::vector<CObjectId> ids;
    GetResourcesOfType(entry.typeId, ids);
    for (const GroupItem& item : m_pending) {
      if (item.typeId == entry.typeId) ids.push_back(item.resourceId);
    }
    // A resource that others still hold as a dependency goes with the last of them.
    for (const CObjectId& id : ids) released += RemoveResource(entry.typeId, id, true) ? 1 : 0;
  }
  return released;
}

// The oldest item is the one with the lowest sequence number, which is given when an item is
// tracked directly or queued. Pending items are not candidates, so a type that has only those
// returns false.
bool SetManager::RemoveOldestOfType(const CObjectId& typeId) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<GroupItem> items;
  if (m_groups.GetItems(typeId, items) == 0) return false;
  const GroupItem* oldest = &items[0];
  for (const GroupItem& item : items) {
    if (item.sequence < oldest->sequence) oldest = &item;
  }
  // Reports what the removal did: an eviction the minimum refused is no eviction.
  const CObjectId id = oldest->resourceId;
  if (!RemoveResource(typeId, id, false)) return false;
  return !m_groups.Contains(typeId, id);
}

// Finishes a queued creation. The ticket identifies the item; a ticket that is not in m_pending,
// as after ReleaseAll, is ignored.
void SetManager::OnWorkResult(unsigned int ticket, WorkingThread::eWorkResult outcome, const unsigned int*) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  size_t index = 0;
  while (index < m_pending.size() && m_pending[index].ticket != ticket) ++index;
  if (index == m_pending.size()) return;
  // A copy, because the entry in m_pending is erased before the item is used for the last time.
  GroupItem item = m_pending[index];
  // A completion whose resource the graphic resource manager no longer holds counts as failed.
  const bool exists = m_resourceManager != nullptr && m_resourceManager->FindCreatedResource(item.resourceId) != nullptr;
  if (outcome != WorkingThread::eWorkSucceeded || !exists) {
    m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(index));
    m_groups.NotifyFailure(item.typeId, item.resourceId);
    return;
  }
  const SetEntry* entry = m_currentSet != nullptr ? m_currentSet->FindEntry(item.typeId) : nullptr;
  // For a type without the Cache behaviour the count still includes this item, as it is in
  // m_pending and active. That is why the test is <= and not <: with a maximum of 2, one tracked
  // item plus this one gives 2 and it is kept.
  bool keep = item.active && entry != nullptr && CountOfType(item.typeId) <= entry->maxCount;
  if (!keep && IsCached(entry)) keep = MakeRoom(item.typeId, entry->maxCount);
  // MakeRoom may have changed the pending list: find the item again.
  const int again = FindPending(item.typeId, item.resourceId);
  if (again >= 0) m_pending.erase(m_pending.begin() + again);
  if (keep) {
    TrackResource(item.typeId, item.resourceId, item);
  } else {
    // The resource was created but is no longer wanted or has no place, so it is released without
    // ever being tracked.
    m_resourceManager->ReleaseResource(item.resourceId);
  }
}

// A description without required parameters or components can have several instances, told apart
// by an index from 1 to limit. The first id that is not created, pending or already wanted is
// taken: with limit 3, index 1 created and index 2 pending, the result uses index 3. Index 0 is
// used when all are taken and for every other description.
CObjectId SetManager::MakeUniqueResourceId(const ResourceDescription* d, const ResourceParam* param, KIV::uint32 limit,
                                           const std::vector<GroupItem>& wanted) const {
  if (d == nullptr || m_resourceManager == nullptr) return CObjectId();
  if (d->requiredParams.empty() && d->components.empty() && limit >= 2) {
    // Index counts past an int are never tried: names past that are not distinct in practice.
    const KIV::uint32 last = std::min<KIV::uint32>(limit, 0x7FFFFFFFu);
    for (KIV::uint32 i = 1; i <= last; ++i) {
      const CObjectId id = m_resourceManager->MakeResourceId(d->id, param, static_cast<int>(i));
      if (m_resourceManager->FindCreatedResource(id) != nullptr) continue;
      if (FindPending(d->id, id) >= 0) continue;
      bool inWanted = false;
      for (const GroupItem& item : wanted) {
        if (item.typeId == d->id && item.resourceId == id) inWanted = true;
      }
      if (!inWanted) return id;
      if (i == last) break;
    }
  }
  return m_resourceManager->MakeResourceId(d->id, param, 0);
}

// Appends the resource and then, recursively, its components, so a parent stands before its
// components in wanted. Returns an empty id, and adds nothing, when no description matches.
CObjectId SetManager::BuildRequestItems(const CObjectId& typeId, const ResourceParam& param,
                                        std::vector<GroupItem>& wanted) {
  const ResourceDescription* d = m_resourceManager != nullptr ? m_resourceManager->FindDescription(typeId, &param) : nullptr;
  if (d == nullptr) return CObjectId();
  KIV::uint32 limit = 1;
  if (m_currentSet != nullptr) {
    if (const SetEntry* entry = m_currentSet->FindEntry(typeId)) limit = entry->maxCount;
  }
  // wanted is passed along because its items are not yet pending or created; without it, two
  // requests in one call could receive the same index.
  const CObjectId id = MakeUniqueResourceId(d, &param, limit, wanted);
  GroupItem item;
  item.resourceId = id;
  item.typeId = typeId;
  item.param = param;
  wanted.push_back(item);
  const size_t own = wanted.size() - 1;  // indexes stay valid while wanted grows
  for (int k = 0; k < static_cast<int>(d->components.size()); ++k) {
    const CObjectId kType = d->components[static_cast<size_t>(k)].typeId;
    bool supplied = false;
    for (int c = 0; c < param.GetComponentCount(); ++c) {
      if (param.GetComponentAt(c).typeId != kType) continue;
      supplied = true;
      CObjectId componentId = param.GetComponentAt(c).id;
      ResourceParam componentParam;
      if (param.GetComponentAt(c).param != nullptr) componentParam = *param.GetComponentAt(c).param;
      // A component that comes with an id is used as given. Only one without an id gets parameters
      // derived from its parent and becomes an item of its own.
      if (componentId.IsEmpty()) {
        ResourceParam derived = componentParam;
        GraphicResourceManagerBase::DeriveComponentParam(*d, k, param, derived);
        componentParam = derived;
        if (m_resourceManager->FindDescription(kType, &componentParam) != nullptr) {
          componentId = BuildRequestItems(kType, componentParam, wanted);
        }
      }
      // The recursive call may have reallocated wanted, so the parent is reached through its index
      // again and not through a reference kept from before.
      ResourceParam::Component& stored = wanted[own].param.GetComponentAt(c);
      stored.id = componentId;
      if (stored.param != nullptr) *stored.param = componentParam;
    }
    // The request did not mention this component, so it is derived from the parent and added to
    // the stored parameters. A component type without a matching description is left out.
    if (!supplied) {
      ResourceParam derived;
      GraphicResourceManagerBase::DeriveComponentParam(*d, k, param, derived);
      if (m_resourceManager->FindDescription(kType, &derived) != nullptr) {
        const CObjectId subId = BuildRequestItems(kType, derived, wanted);
        wanted[own].param.AddComponent(kType, derived, subId);
      }
    }
  }
  return id;
}

// Switches to another set in this order: collect the wanted items, fill up the minimum counts,
// remove the surplus, request the wanted items, queue the closing work. Returns false only for an
// unknown set; single requests that fail do not change the result.
bool SetManager::ApplySetData(const CObjectId& setId, const ResourceRequestList& requests, bool synchronous,
                              WorkingThread::ResultFunctor* callback) {
  const ResourceSet* set = FindSet(setId);
  if (set == nullptr) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The operation table is read from the set being left to the one asked for.
  const ResourceSet* previousSet = m_currentSet;
  // Set before the items are built, because BuildRequestItems and CountOfType take their limits
  // and the Cache behaviour from the current set.
  m_currentSet = set;
  std::vector<GroupItem> wanted;
  for (const ResourceRequest& request : requests) BuildRequestItems(request.typeId, request.param, wanted);

  auto activeWanted = [](const std::vector<GroupItem>& list, const CObjectId& type) {
    unsigned n = 0;
    for (const GroupItem& item : list) {
      if (item.typeId == type && item.active) ++n;
    }
    return n;
  };

  // Minimum counts, with default instances of a description that needs no attribute.
  for (const SetEntry& entry : set->entries) {
    // Signed, so that a surplus becomes negative and skips the loop below: a minimum of 1 with 3
    // counted gives -2. A minimum of 3 with 1 counted and 1 wanted gives 1.
    long long deficit = static_cast<long long>(entry.minCount) -
                        (static_cast<long long>(CountOfType(entry.typeId)) + activeWanted(wanted, entry.typeId));
    const ResourceDescription* description = nullptr;
    for (int i = 0; i < m_resourceManager->GetDescriptionCount(); ++i) {
      const ResourceDescription* d = m_resourceManager->GetDescriptionAt(i);
      if (d->id == entry.typeId && d->requiredParams.empty()) {
        description = d;
        break;
      }
    }
    if (description == nullptr) continue;
    for (; deficit > 0; --deficit) {
      const CObjectId id = MakeUniqueResourceId(description, nullptr, entry.maxCount, wanted);
      bool present = false;
      for (const GroupItem& item : wanted) {
        if (item.typeId == entry.typeId && item.resourceId == id) present = true;
      }
      // MakeUniqueResourceId falls back to index 0 when no index is free, and that id may already
      // be wanted. It is then not added twice, and the deficit still goes down, so the loop ends.
      if (!present) {
        GroupItem item;
        item.resourceId = id;
        item.typeId = entry.typeId;
        wanted.push_back(item);
      }
    }
  }

  // The wanted items that are neither pending nor tracked. Only these are added to CountOfType
  // below, since the others are already part of it.
  std::vector<GroupItem> fresh;
  for (const GroupItem& item : wanted) {
    if (FindPending(item.typeId, item.resourceId) < 0 && !m_groups.Contains(item.typeId, item.resourceId)) {
      fresh.push_back(item);
    }
  }

  const SetOperatorFunction op = FindOperator(previousSet, setId);
  std::vector<CObjectId> a;
  m_groups.GetNonEmptyGroupKeys(a);
  for (const GroupItem& item : m_pending) PushOnce(a, item.typeId);
  std::vector<CObjectId> b;
  for (const GroupItem& item : wanted) PushOnce(b, item.typeId);
  std::vector<CObjectId> selected;
  // The operator is used on two levels: here on types, present against wanted, and further down on
  // the resource ids of a type it selected.
  op(a, b, selected);

  std::vector<std::pair<CObjectId, CObjectId>> removals;
  for (const CObjectId& type : a) {
    const SetEntry* entry = set->FindEntry(type);
    // A type that fits with its new items is left alone, even where resources are not wanted now:
    // a maximum of 4 with 2 counted and 1 fresh gives 3. A type the new set does not contain goes
    // on to the removal.
    if (entry != nullptr && CountOfType(type) + activeWanted(fresh, type) <= entry->maxCount) continue;
    std::vector<GroupItem> tracked;
    m_groups.GetItems(type, tracked);
    if (entry != nullptr && IsCached(entry)) {
      const unsigned count = CountOfType(type);
      if (count > entry->maxCount) {
        std::stable_sort(tracked.begin(), tracked.end(),
                         [](const GroupItem& x, const GroupItem& y) { return x.sequence < y.sequence; });
        // Only what exceeds the maximum now is removed, lowest sequence first: 5 tracked with a
        // maximum of 3 lose two. Room for fresh items is made later by RequestResource.
        const size_t excess = std::min<size_t>(count - entry->maxCount, tracked.size());
        for (size_t i = 0; i < excess; ++i) removals.emplace_back(type, tracked[i].resourceId);
      }
    } else if (!ListHas(selected, type)) {
      for (const GroupItem& item : tracked) removals.emplace_back(type, item.resourceId);
      // The index advances only when the item stays, because erasing moves the next one into its
      // place.
      for (size_t i = 0; i < m_pending.size();) {
        if (m_pending[i].typeId != type) {
          ++i;
        } else if (m_worker != nullptr && m_worker->CancelWork(m_pending[i].ticket)) {
          m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
          m_pending[i].active = false;
          ++i;
        }
      }
    } else {
      std::vector<CObjectId> x;
      for (const GroupItem& item : tracked) x.push_back(item.resourceId);
      std::vector<CObjectId> r;
      for (const GroupItem& item : wanted) {
        if (item.typeId == type) r.push_back(item.resourceId);
      }
      std::vector<CObjectId> kept;
      // Ids the operator does not return are removed. If it returned the intersection, tracked ids
      // 1 and 2 against wanted ids 2 and 3 would keep 2 and remove 1.
      op(x, r, kept);
      for (const CObjectId& id : x) {
        if (!ListHas(kept, id)) removals.emplace_back(type, id);
      }
      // The pending ids are copied first, because RemoveResource may erase from m_pending while
      // the loop below runs.
      std::vector<CObjectId> p;
      for (const GroupItem& item : m_pending) {
        if (item.typeId == type) p.push_back(item.resourceId);
      }
      kept.clear();
      op(p, r, kept);
      for (const CObjectId& id : p) {
        if (!ListHas(kept, id)) RemoveResource(type, id, true);
      }
    }
  }
  // Runs before the requests, so that their count checks see the places set free. Force lets a
  // removal go below the minimum of the new set.
  for (const auto& removal : removals) RemoveResource(removal.first, removal.second, true);

  // Goes backwards because parents stand before their components: the list car, body, texture is
  // requested as texture, body, car, so that components come first.
  for (size_t i = wanted.size(); i-- > 0;) RequestResource(wanted[i], synchronous);

  if (m_worker != nullptr) {
    // Queued after the creations, and the only work that receives the caller's callback. Without a
    // worker the callback is not used.
    const KIV::int32 ticket = m_worker->AddWork(kDeferredCollectGarbageWorkId, &m_resourceManager->GetPool(), 0u,
                                                static_cast<KIV::uint8>(255), callback);
    if (ticket == WorkingThread::kInvalidTicket) SetLog().Warning("the end of a set change could not be queued");
  }
  return true;
}

// The class id must match exactly, so a resource of another class under the same id gives null. No
// reference is added here for the caller.
Resource* SetManager::FindOfClass(const CObjectId& id, KIV::uint32 classId) const {
  if (m_resourceManager == nullptr) return nullptr;
  Resource* resource = m_resourceManager->FindCreatedResource(id);
  return resource != nullptr && resource->GetClassID() == classId ? resource : nullptr;
}

Resource* SetManager::FindGraphicComponent(const CObjectId& id) const { return FindOfClass(id, kGraphicComponentClassId); }
Resource* SetManager::FindTexture(const CObjectId& id) const { return FindOfClass(id, kTextureClassId); }
Resource* SetManager::FindWorld(const CObjectId& id) const { return FindOfClass(id, kWorldClassId); }
Resource* SetManager::FindPVSWorld(const CObjectId& id) const { return FindOfClass(id, kPVSWorldClassId); }
Resource* SetManager::FindAnimationKit(const CObjectId& id) const { return FindOfClass(id, kAnimationKitClassId); }

}  // namespace ResourceManagement
