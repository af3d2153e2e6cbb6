/*
 * Runs a queue of save operations one after another on the layer, with a single requester reused
 * for them all. Callers Reset, queue, set a result listener and then call Update each frame.
 * Update looks at the requester's result; when a flow has ended it tells the listeners, then
 * starts the next operation or reports one outcome for the whole batch. A core operation that
 * loses its device can ask, through OnCoreOperationEnd, for the queue to start over.
 */
#include "savesystem/module/SaveSystemModule.h"

#include "genericlib/MemoryHelpers.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/layer/Descriptors.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/selection/SaveItemSelectionUI.h"

using SaveSystem::EResult;

const ClassID ISaveSystemModule::s_ClassID("ISaveSystemModule", &IModule::s_ClassID);
const ClassID SaveSystemModule::s_ClassID("SaveSystemModule", &ISaveSystemModule::s_ClassID);

namespace {

constexpr int kListCapacity = 8;

}  // namespace

// The listener lists are created here and nowhere else, from the packages and groups the layer has
// at this moment. The layer must therefore be loaded first; AddListener refuses a package or group
// that came later.
SaveSystemModule::SaveSystemModule(SaveSystem::SaveSystemLayer* layer)
    : m_pLayer(layer != nullptr ? layer : SaveSystem::SaveSystemLayer::GetInstance()), m_Subscription(this) {
  m_Queue.Reserve(8);
  m_Adapters.Reserve(8);
  m_pRequester = MemNew<SaveSystem::Requester>();
  m_pSelectionUI = MemNew<SaveGame::SaveItemSelectionUI>();
  // Lists for results SUCCESS to CANCELLED under every group of every package, the wildcard group
  // last, and under the wildcard package its wildcard group.
  const int packages = m_pLayer->GetPackageCount();
  // One round more than there are packages: the last has no descriptor and builds the wildcard
  // entry under the empty id. With two packages of three groups each, rounds 0 and 1 build four
  // groups each and round 2 builds one.
  for (int i = 0; i <= packages; ++i) {
    const SaveSystem::PackageDescriptor* package = i < packages ? m_pLayer->GetPackageDescriptor(i) : nullptr;
    // Keeps a missing descriptor apart from the wildcard round, which has a null package too.
    if (i < packages && package == nullptr) continue;
    const CObjectId packageKey = package != nullptr ? package->m_PackageId : CObjectId();
    const int groups = package != nullptr ? m_pLayer->GetGroupCount(packageKey) + 1 : 1;
    GroupMap groupMap;
    for (int j = 0; j < groups; ++j) {
      const SaveSystem::BinderGroup* group = j < groups - 1 ? m_pLayer->GetGroup(j, packageKey) : nullptr;
      ResultMap results;
      // Relies on the order of the enum: a result outside this range gets no list, so nobody can
      // listen for it.
      for (KIV::int32 result = SaveSystem::SUCCESS; result <= SaveSystem::CANCELLED; ++result) {
        ListenerList list;
        list.Reserve(kListCapacity);
        results.InsertOrAssign(result, list);
      }
      groupMap.InsertOrAssign(group != nullptr ? group->m_GroupId : CObjectId(), results);
    }
    m_Listeners.InsertOrAssign(packageKey, groupMap);
  }
  m_pLayer->SetItemSelectionUI(m_pSelectionUI);
  if (m_pRequester != nullptr) m_Subscription.Subscribe(m_pRequester);
}

// Unsubscribing comes first, so no core callback reaches a module being taken apart. The selection
// screen is withdrawn from the layer before it is deleted, but only if the layer still uses this
// one.
SaveSystemModule::~SaveSystemModule() {
  m_Subscription.UnsubscribeAll();
  if (m_pLayer->GetItemSelectionUI() == m_pSelectionUI) m_pLayer->SetItemSelectionUI(nullptr);
  MemDelete(m_pSelectionUI);
  MemDelete(m_pRequester);
}

SaveSystem::BaseTargetBinder* SaveSystemModule::GetBinder(const CObjectId& packageId, const CObjectId& fileId) {
  return m_pLayer->GetBinder(packageId, fileId);
}

bool SaveSystemModule::RegisterItemUI(const CObjectId& kindId, const CObjectId& providerId,
                                      const CObjectId& converterId) {
  return m_pSelectionUI != nullptr && m_pSelectionUI->RegisterItemUI(kindId, providerId, converterId);
}

// The key is resolved now, not when the operation starts, so false means that no adapter is
// registered and nothing was queued.
bool SaveSystemModule::QueueAdaptedOperation(const CObjectId& packageId, const CObjectId& fileId,
                                             const CObjectId& flowId, const CObjectId& adapterKey,
                                             const CObjectId& argumentId) {
  ISaveOperationAdapter* const* adapter = m_Adapters.Find(adapterKey);
  if (adapter == nullptr) return false;
  return QueueOperation(packageId, fileId, flowId, nullptr, -1, *adapter, argumentId);
}

// The instance name is kept as a pointer and copied only in StartCurrentOperation, so the text
// must live until then. Once the batch has reported its outcome, queued operations wait without
// running, and the next Reset drops them.
bool SaveSystemModule::QueueOperation(const CObjectId& packageId, const CObjectId& fileId, const CObjectId& flowId,
                                      const char* instanceName, KIV::int32 slot, ISaveOperationAdapter* adapter,
                                      const CObjectId& argumentId) {
  QueuedSaveOperation operation;
  operation.m_PackageId = packageId;
  operation.m_FileId = fileId;
  operation.m_FlowId = flowId;
  operation.m_ArgumentId = argumentId;
  operation.m_pInstanceName = instanceName;
  operation.m_iSlot = slot;
  operation.m_pAdapter = adapter;
  // Doubles the room when full, to 16 at least: 8 becomes 16, 16 becomes 32.
  if (m_Queue.Count() == m_Queue.Capacity()) m_Queue.Reserve(m_Queue.Count() * 2 > 16 ? m_Queue.Count() * 2 : 16);
  m_Queue.PushBack(operation);
  return true;
}

void SaveSystemModule::RegisterAdapter(const CObjectId& key, ISaveOperationAdapter* adapter) {
  m_Adapters.InsertOrAssign(key, adapter);
}

// Operations already queued hold their own pointer to the adapter, so it must stay alive until
// Reset clears the queue.
void SaveSystemModule::UnregisterAdapter(const CObjectId& key) { m_Adapters.Erase(key); }

// While a start is pending nothing else happens. Once the start succeeds the call goes on to
// OnOperationEnd, which can take a result given at once, such as UNAVAILABLE from RunFlow.
void SaveSystemModule::Update() {
  // An operation that waits for another flow of the layer to end.
  if (m_bStartPending && !StartCurrentOperation()) return;
  OnOperationEnd();
}

void SaveSystemModule::OnOperationEnd() {
  if (m_bFinished || m_pRequester == nullptr) return;
  const EResult result = m_pRequester->m_eFlowResult;
  if (result != SaveSystem::NONE && result != SaveSystem::NOT_STARTED) {
    // Each end is taken once.
    m_pRequester->m_eFlowResult = SaveSystem::NONE;
    // These four results win over a requested restart, so the batch stops instead of replaying the
    // queue.
    const bool endsBatch = result == SaveSystem::DISABLED || result == SaveSystem::SKIPPED ||
                           result == SaveSystem::ABORTED || result == SaveSystem::CANCELLED;
    if (m_bRestart.load() && !endsBatch) {
      // The advance below turns -1 into 0, so the queue runs again from its first operation. The
      // result just taken is not passed to the listeners.
      m_iCurrentIndex = -1;
      m_bAdvance = true;
      m_bRestart = false;
    } else {
      const KIV::int32 index = m_iCurrentIndex.load();
      const QueuedSaveOperation* operation = index >= 0 && index < m_Queue.Count() ? &m_Queue[index] : nullptr;
      if (operation != nullptr && operation->m_pAdapter != nullptr) {
        operation->m_pAdapter->End();
        // Marks the adapter as ended, so a later Reset does not call End a second time.
        m_iActiveAdapter = -1;
      }
      // Stored before the listeners run, so that a value one of them sets is not overwritten.
      m_eLastResult = result;
      if (operation != nullptr) NotifyResultListeners(operation->m_PackageId, operation->m_FileId, result);
      // A listener may have changed the last result.
      if (m_eLastResult == SaveSystem::SUCCESS || m_eLastResult == SaveSystem::SKIPPED) {
        m_bAdvance = true;
      } else {
        ReportOutcome();
        return;
      }
    }
  }
  // Reset leaves the index at -1 and this flag set, so the first Update starts operation 0. With
  // an empty queue index 0 is already past the end, and the batch reports the SUCCESS that Reset
  // stored.
  if (!m_bAdvance) return;
  m_bAdvance = false;
  const KIV::int32 index = m_iCurrentIndex.load() + 1;
  m_iCurrentIndex = index;
  if (index < m_Queue.Count()) {
    StartCurrentOperation();
  } else {
    ReportOutcome();
  }
}

// False means only that the start is still pending; an index outside the queue returns true
// because there is nothing to wait for.
bool SaveSystemModule::StartCurrentOperation() {
  // The layer runs one flow at a time: a flow started elsewhere is waited for.
  if (m_pLayer->IsFlowRunning()) {
    m_bStartPending = true;
    return false;
  }
  m_bStartPending = false;
  const KIV::int32 index = m_iCurrentIndex.load();
  if (index < 0 || index >= m_Queue.Count()) return true;
  const QueuedSaveOperation& operation = m_Queue[index];
  // Clears the previous operation's result before the new flow starts, or it could be taken for
  // the new one's end.
  m_pRequester->Reset();
  m_CurrentInstanceName.Clear();
  if (operation.m_pAdapter != nullptr) {
    // Begin receives the argument before the adapter is asked for its name and slot. The index is
    // then kept so that Reset can still call End if the batch is dropped midway.
    operation.m_pAdapter->Begin(operation.m_ArgumentId);
    m_iActiveAdapter = index;
    // An adapter supplies only a suffix, which MakeInstanceName puts behind the package name; the
    // instance name of a plain operation is used as it is.
    if (const char* suffix = operation.m_pAdapter->GetInstanceName()) {
      char name[129] = {};
      m_pLayer->MakeInstanceName(name, sizeof(name), operation.m_PackageId, suffix);
      m_CurrentInstanceName = name;
    }
    m_pRequester->m_iSlot = operation.m_pAdapter->GetSlot();
  } else {
    m_pRequester->m_iSlot = operation.m_iSlot;
    if (operation.m_pInstanceName != nullptr) m_CurrentInstanceName = operation.m_pInstanceName;
  }
  // An empty name is sent as null, which makes RunFlow keep the instance name already in the
  // state.
  m_pLayer->RunFlow(m_pRequester, operation.m_PackageId, operation.m_FileId, operation.m_FlowId,
                    m_CurrentInstanceName.IsEmpty() ? nullptr : m_CurrentInstanceName.c_str());
  return true;
}

void SaveSystemModule::ReportOutcome() {
  // Set before the listener is called: if the listener resets the module, that Reset must have the
  // last word on the flag.
  m_bFinished = true;
  const CObjectId* outcome = nullptr;
  switch (m_eLastResult) {
    case SaveSystem::SUCCESS:
      outcome = &SaveSystem::Ids::kOutcomeSuccess;
      // Brings autosave back after an earlier aborted batch switched it off.
      m_pLayer->SetAutosaveEnabled(true, false);
      break;
    case SaveSystem::DELETED:
      outcome = &SaveSystem::Ids::kOutcomeDeleted;
      break;
    case SaveSystem::DISABLED:
      outcome = &SaveSystem::Ids::kOutcomeDisabled;
      break;
    case SaveSystem::SKIPPED:
      outcome = &SaveSystem::Ids::kOutcomeSkipped;
      break;
    case SaveSystem::CANCELLED:
    case SaveSystem::BACK:
      outcome = &SaveSystem::Ids::kOutcomeBack;
      break;
    case SaveSystem::EMPTY:
      outcome = &SaveSystem::Ids::kOutcomeEmpty;
      break;
    case SaveSystem::CORRUPTED:
      // Only a flow told to go on past a damaged save ends so (the others ask the player): the state
      // goes on as after an abort, but the device is sound, so the session's later saves still run.
      SaveSystem::SaveSystemLog().Warning("a save operation went on past a damaged save; the batch ends as aborted");
      outcome = &SaveSystem::Ids::kOutcomeAborted;
      break;
    default:
      // Every batch ends with an answer: a result without its own word counts as an abort.
      if (m_eLastResult != SaveSystem::ABORTED) {
        SaveSystem::SaveSystemLog().Error("a save operation ended with result %d; the batch is aborted",
                                          static_cast<int>(m_eLastResult));
      }
      outcome = &SaveSystem::Ids::kOutcomeAborted;
      // Results without a case of their own end here too: a flow that cannot start gives
      // UNAVAILABLE, which is logged and reported as aborted. With force false, the platform
      // properties decide whether autosave really goes off.
      m_pLayer->SetAutosaveEnabled(false, false);
      break;
  }
  // Each case sets outcome, the default included, so the pointer is never null here.
  if (m_pResultListener != nullptr) (*m_pResultListener)(*outcome);
}

// Ends an adapter still in use before the queue is cleared, since it is found through the queue.
// Registered adapters and listeners are kept, and a flow running in the layer goes on;
// StartCurrentOperation waits for it.
void SaveSystemModule::Reset() {
  if (m_iActiveAdapter >= 0 && m_iActiveAdapter < m_Queue.Count() && m_Queue[m_iActiveAdapter].m_pAdapter != nullptr) {
    m_Queue[m_iActiveAdapter].m_pAdapter->End();
  }
  m_iActiveAdapter = -1;
  m_Queue.Clear();
  m_CurrentInstanceName.Clear();
  if (m_pRequester != nullptr) m_pRequester->Reset();
  m_iCurrentIndex = -1;
  m_pResultListener = nullptr;
  m_bAdvance = true;
  m_eLastResult = SaveSystem::SUCCESS;
  m_bRestart = false;
  m_bStartPending = false;
  m_bFinished = false;
}

// Only raises a flag; OnOperationEnd acts on it when the flow's own result arrives. If the
// operation at index 1 finds no device, operation 0 runs again before it. At index 0 there is
// nothing earlier to repeat, so its result simply stands.
void SaveSystemModule::OnCoreOperationEnd(EResult result) {
  if (m_iCurrentIndex.load() > 0 && (result == SaveSystem::NO_DEVICE || result == SaveSystem::DEVICE_NOT_READY)) {
    m_bRestart = true;
  }
}

// Matches the three keys exactly; the empty id finds the wildcard list and does not search the
// others.
SaveSystemModule::ListenerList* SaveSystemModule::FindList(const CObjectId& packageId, const CObjectId& groupId,
                                                           KIV::int32 result) {
  GroupMap* groups = m_Listeners.Find(packageId);
  ResultMap* results = groups != nullptr ? groups->Find(groupId) : nullptr;
  return results != nullptr ? results->Find(result) : nullptr;
}

void SaveSystemModule::NotifyList(const CObjectId& packageId, const CObjectId& groupId, KIV::int32 result) {
  ListenerList* list = FindList(packageId, groupId, result);
  if (list == nullptr) return;
  // A copy: a listener may remove itself.
  const ListenerList listeners = *list;
  for (ISaveOperationListener* listener : listeners) listener->OnOperationEnd();
}

void SaveSystemModule::NotifyResultListeners(const CObjectId& packageId, const CObjectId& groupId, KIV::int32 result) {
  const CObjectId any;
  const auto notify = [&](const CObjectId& package) {
    NotifyList(package, groupId, result);
    // With an empty group the call above has already reached the wildcard group, and going on
    // would notify it again. A result for package P without a file thus calls the list (P, any)
    // and then, through the last line of the method, (any, any).
    if (groupId.IsEmpty()) return;
    NotifyList(package, any, result);
    if (!package.IsEmpty()) NotifyList(any, any, result);
  };
  notify(packageId);
  if (!packageId.IsEmpty()) notify(any);
}

// False for a null listener, for keys without a list, or if the listener is already in that list.
// It may stand in several lists. The module keeps the bare pointer, so a listener has to be
// removed before it is destroyed.
bool SaveSystemModule::AddListener(ISaveOperationListener* listener, const CObjectId& packageId,
                                   const CObjectId& groupId, KIV::int32 result) {
  ListenerList* list = FindList(packageId, groupId, result);
  if (list == nullptr || listener == nullptr || list->Find(listener) >= 0) return false;
  return list->PushBack(listener);
}

// Walks all lists, because nothing records under which keys a listener was added.
void SaveSystemModule::RemoveListenerEverywhere(ISaveOperationListener* listener) {
  for (auto& package : m_Listeners) {
    for (auto& group : package.value) {
      for (auto& result : group.value) result.value.Remove(listener);
    }
  }
}

// Needs the same keys as the AddListener call; removing under the wildcard leaves entries under a
// named package in place.
bool SaveSystemModule::RemoveListener(ISaveOperationListener* listener, const CObjectId& packageId,
                                      const CObjectId& groupId, KIV::int32 result) {
  ListenerList* list = FindList(packageId, groupId, result);
  return list != nullptr && list->Remove(listener);
}

void SaveSystemModule::SetSelectionViewParameter(KIV::int32 value) {
  if (m_pSelectionUI != nullptr) m_pSelectionUI->SetViewParameter(value);
}
