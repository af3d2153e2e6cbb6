/*
 * Turns a request into a Job that owns everything the operation needs, runs it against the device
 * and copies the results back. PrepareRequest marks the request PENDING, Start claims m_bBusy,
 * TakeJob moves the targets out of the request, RunJob works on the Job, and EndJob publishes the
 * results and destroys the Job. m_pRunning, guarded by m_RunningLock, links a Job to its request;
 * once Abandon clears it, the results are dropped. FlowRunner sits above this and steps a list of
 * behaviours by index, passing each one the result of the one before.
 */
#include "savesystem/layer/SaveSystemCore.h"

#include <cstdio>
#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/core/Enumeration.h"
#include "savesystem/behaviours/BaseBehaviour.h"
#include "savesystem/layer/SaveState.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/targets/Targets.h"

namespace SaveSystem {

// The worker reads the package descriptors through raw pointers in its Job, so it has to end
// before they are destroyed.
SaveSystemCore::~SaveSystemCore() {
  WaitForWorker();
  for (auto& entry : m_Packages) MemDelete(entry.value);
}

void SaveSystemCore::InsertPackage(PackageDescriptor* descriptor) {
  if (descriptor == nullptr) return;
  // The slot set of an instance holds 256 slots.
  if (descriptor->m_iNumSlots > InstanceEntry::kMaxSlots) {
    // The message reads the descriptor's name, so it comes before the delete. A refused descriptor
    // is destroyed too: the caller must not use its pointer after this call.
    SaveCoreLog().Warning("the package \"%s\" declares %d slots and is refused", descriptor->m_szName,
                                descriptor->m_iNumSlots);
    MemDelete(descriptor);
    return;
  }
  if (PackageDescriptor** old = m_Packages.Find(descriptor->m_PackageId)) {
    // A running Job keeps a raw pointer to its package and to the package's save files, so a
    // descriptor may be replaced only while no operation on it runs.
    MemDelete(*old);
    *old = descriptor;
    return;
  }
  if (m_Packages.Insert(descriptor->m_PackageId, descriptor).first == nullptr) {
    MemDelete(descriptor);
  }
}

PackageDescriptor* SaveSystemCore::FindPackage(const CObjectId& id) const {
  PackageDescriptor* const* found = m_Packages.Find(id);
  return found != nullptr ? *found : nullptr;
}

void SaveSystemCore::SetSaveRoot(const char* folder) {
  // A folder "C:\Data" gives "C:\Data\Saves\", and a null folder gives "\Saves\". snprintf cuts a
  // longer path to the buffer and still ends it with a zero. The device receives the bare folder,
  // without the suffix.
  std::snprintf(m_szSaveRoot, sizeof(m_szSaveRoot), "%s\\Saves\\", folder != nullptr ? folder : "");
  m_Device.SetRoot(folder);
}

ElementTarget* SaveSystemCore::CreateElementTarget(const SaveFileDescriptor& file, bool forceMemory) {
  ElementTarget* target = nullptr;
  switch (file.m_iContains) {
    case SaveFileDescriptor::kContainsSerializable:
      // The two branches create different types, so one is cast to the common base to give the
      // conditional a single type.
      target = forceMemory ? static_cast<ElementTarget*>(MemNew<MemBufferElementTarget>())
                           : MemNew<MetadataElementTarget>(&m_SerializerRegistry);
      break;
    case SaveFileDescriptor::kContainsMemory:
      target = MemNew<MemBufferElementTarget>();
      break;
    case SaveFileDescriptor::kContainsFile:
      target = forceMemory ? static_cast<ElementTarget*>(MemNew<MemBufferElementTarget>())
                           : MemNew<FileElementTarget>();
      break;
    default:
      break;
  }
  // An unknown content kind or a failed allocation leaves target null, and callers skip that file.
  if (target != nullptr) target->SetElementId(file.m_Id);
  return target;
}

void SaveSystemCore::PrepareRequest(OperationRequest* request, const CObjectId& packageId, const CObjectId& groupId,
                                    int kind, OperationParams* params, int typeMask, const char* instanceName,
                                    int slot) {
  // Without a status there is nowhere to report a refusal, so the request is left untouched. From
  // here on each early return sets INVALID_REQUEST, and Start accepts nothing but PENDING.
  if (request == nullptr || request->m_pStatus == nullptr) return;
  OperationStatus& status = *request->m_pStatus;
  status.Reset();
  request->m_pParams = params;
  const PackageDescriptor* package = nullptr;
  // The range test relies on the numeric order of the kinds: those from kCheckSpace to kEnumerate
  // must have a known package. Count and validate may go on with package null; Start then refuses
  // the count, while a validation ends in SUCCESS.
  if (kind >= OperationRequest::kCheckSpace && kind <= OperationRequest::kEnumerate) {
    package = FindPackage(packageId);
    if (package == nullptr) {
      status.SetStatus(INVALID_REQUEST);
      return;
    }
  } else if ((kind == OperationRequest::kCount || kind == OperationRequest::kValidate) && !packageId.IsEmpty()) {
    package = FindPackage(packageId);
  }
  request->m_PackageId = packageId;
  request->m_GroupId = groupId;
  request->m_iTypeMask = typeMask;
  request->m_iKind = kind;
  request->m_iSlot = slot;
  // A name reaches a path: only letters, digits, '-' and '_'.
  if (instanceName != nullptr && instanceName[0] != '\0' && !IsValidInstanceName(instanceName)) {
    status.SetStatus(INVALID_REQUEST);
    return;
  }
  const int numSlots = package != nullptr ? package->m_iNumSlots : 0;
  bool invalid = false;
  if (kind == OperationRequest::kCheckSpace || kind == OperationRequest::kSave) {
    request->m_InstanceName = instanceName != nullptr ? instanceName : "";
    // In a multi-slot package with 10 slots, 0 to 9 pass while -1 and 10 are refused. For a
    // package without slots the number is not checked.
    invalid = (package->m_bIsMultiSlot && slot == -1) || (package->m_bIsMultiSlot && slot >= numSlots);
  } else if (kind == OperationRequest::kLoad || kind == OperationRequest::kDelete) {
    // A multi-slot package's header is outside its slots: a header-only load names none.
    const bool named = instanceName != nullptr && instanceName[0] != '\0';
    // A multi-instance package needs a name here, as nothing else tells which instance is meant.
    // Slot -1 stays valid for a delete and for a load whose mask has no body bit; a load that
    // includes bodies must name its slot.
    invalid = (package->m_bIsMultiInstance && !named) || (package->m_bIsMultiSlot && slot >= numSlots) ||
              (kind == OperationRequest::kLoad && package->m_bIsMultiSlot && slot == -1 &&
               (typeMask & OperationRequest::kMaskBody) != 0);
    if (named) request->m_InstanceName = instanceName;
  } else if (kind == OperationRequest::kEnumerate) {
    // Only a positive limit is compared: first 5 with limit 5 is refused, first 4 with limit 5
    // passes, and a limit of 0 or -1 accepts any first.
    invalid = params != nullptr && params->m_iLimit > 0 && params->m_iFirst >= params->m_iLimit;
  }
  if (invalid) {
    status.SetStatus(INVALID_REQUEST);
    return;
  }
  // Enumeration is left out because TakeJob creates its memory targets itself; delete and count
  // work without targets.
  const bool withTargets = package != nullptr && (kind == OperationRequest::kCheckSpace ||
                                                  kind == OperationRequest::kSave || kind == OperationRequest::kLoad ||
                                                  kind == OperationRequest::kValidate);
  if (withTargets) {
    KIV::CGrowableArray<KIV::uint32> groups;
    for (int i = 0; i < package->m_SaveFiles.Count(); ++i) {
      const SaveFileDescriptor& file = *package->m_SaveFiles[i];
      // Internal files get no target from the request; RunJob adds file targets for them when
      // checking space or saving.
      if ((file.m_uiType & SaveFileDescriptor::kTypeInternal) != 0) continue;
      if (kind == OperationRequest::kLoad) {
        if ((file.m_uiType & static_cast<KIV::uint32>(typeMask)) == 0) continue;
        if (params != nullptr && params->m_pFileFilter != nullptr) {
          // A file named by the filter also brings in later files of its dependency group. With A,
          // B and C all in group 1 and only B in the filter, A is skipped because the group is not
          // yet noted, then B and C are loaded.
          if (params->FilterHas(file.m_Id)) {
            if (file.m_bHasDependencyGroup) groups.PushBack(file.m_uiDependencyGroup);
          } else if (!(file.m_bHasDependencyGroup && groups.Find(file.m_uiDependencyGroup) >= 0)) {
            continue;
          }
        }
      }
      ElementTarget* target = CreateElementTarget(file, false);
      if (target == nullptr) continue;
      // The index is the file's position in the package, not in m_Targets, because skipped files
      // leave gaps. TakeJob uses it to put the target back beside its descriptor.
      target->SetElementIndex(i);
      if (!request->m_Targets.PushBack(target)) MemDelete(target);
    }
    // A load wants the user's name and description only when headers are asked for, and with a
    // file filter only when their ids are in it. The other kinds take them whenever the package
    // defines them.
    const bool headerTexts = kind != OperationRequest::kLoad || (typeMask & OperationRequest::kMaskHeader) != 0;
    const bool filtered = kind == OperationRequest::kLoad && params != nullptr && params->m_pFileFilter != nullptr;
    const auto addText = [request](const CObjectId& id) {
      auto* text = MemNew<TextDeviceTarget>();
      if (text == nullptr) return;
      text->SetElementId(id);
      if (request->m_TextTargets.Insert(id, text).first == nullptr) MemDelete(text);
    };
    if (headerTexts && package->m_bHasUserDefinedName && !(filtered && !params->FilterHas(CustomNameId()))) {
      addText(CustomNameId());
    }
    if (headerTexts && package->m_bHasUserDefinedDescription &&
        !(filtered && !params->FilterHas(CustomDescriptionId()))) {
      addText(CustomDescriptionId());
    }
  }
  // Set last, so that a request refused halfway can never be started.
  status.SetStatus(PENDING);
}

// Sets only the device kind. Neither preparation clears the kind set by the other, and Start
// refuses a request that carries both.
void SaveSystemCore::PrepareDeviceRequest(OperationRequest* request, int deviceKind) {
  if (request == nullptr || request->m_pStatus == nullptr) return;
  request->m_pStatus->Reset();
  if (deviceKind == OperationRequest::kDeviceFill || deviceKind == OperationRequest::kDeviceClean) {
    request->m_iDeviceKind = deviceKind;
    request->m_pStatus->SetStatus(PENDING);
  } else {
    request->m_pStatus->SetStatus(INVALID_REQUEST);
  }
}

// What an operation takes from its request when it starts, and what it hands back at the end.
struct SaveSystemCore::Job {
  // Kept for the static thread entry, which receives nothing but the Job.
  SaveSystemCore* core = nullptr;
  OperationRequest* request = nullptr;
  int kind = OperationRequest::kNone;
  int deviceKind = OperationRequest::kDeviceNone;
  int typeMask = 0;
  const PackageDescriptor* package = nullptr;
  DeviceOperation operation;
  // Results for the request.
  InstanceName name;
  int slot = -1;
  KIV::uint64 size = 0;
  KIV::uint64 freeBytes = 0;
  int count = 0;
  // While these two flags are false, EndJob leaves the matching fields of the request as they
  // were, for instance after a load or a failed preparation.
  bool setsTarget = false;  // name, slot, size and free bytes
  bool setsCount = false;
  // An enumeration: where its entries go, what it lists.
  EnumerationList* list = nullptr;
  bool hasSink = false;
  bool hasNames = false;
  // A copy of the caller's names, so the list in the parameters is not read while the worker runs.
  InstanceNameList names;
  int first = -1;
  int limit = -1;
};

// The enumeration's side of the request while the worker runs: once the request is abandoned its
// list and status are out of reach, entries are dropped and the enumeration stops.
class SaveSystemCore::EnumerationOutput : public IEnumerationOutput {
 public:
  EnumerationOutput(SaveSystemCore& core, Job& job) : m_core(core), m_job(job) {}
  void Push(SaveListEntry* entry) override {
    // The lock is held through the push, not just the comparison: Abandon takes the same lock and
    // so cannot return while the list is being written.
    std::lock_guard<std::mutex> guard(m_core.m_RunningLock);
    if (m_core.m_pRunning != m_job.request || m_job.list == nullptr || !m_job.list->Push(entry)) {
      // The entry belongs to this call, so one the list does not take is destroyed here.
      MemDelete(entry);
    }
  }
  void Progress() override {
    std::lock_guard<std::mutex> guard(m_core.m_RunningLock);
    if (m_core.m_pRunning == m_job.request && m_job.request->m_pStatus != nullptr) {
      m_job.request->m_pStatus->FireProgress();
    }
  }
  bool IsCancelRequested() override {
    std::lock_guard<std::mutex> guard(m_core.m_RunningLock);
    // An abandoned request counts as cancelled, which ends an enumeration nobody will read.
    if (m_core.m_pRunning != m_job.request) return true;
    return m_job.request->m_pStatus != nullptr && m_job.request->m_pStatus->IsCancelRequested();
  }

 private:
  SaveSystemCore& m_core;
  Job& m_job;
};

bool SaveSystemCore::IsRunning(const OperationRequest* request) const {
  std::lock_guard<std::mutex> guard(m_RunningLock);
  return request != nullptr && m_pRunning == request;
}

// Only the link is cut. The operation runs to its end and m_bBusy stays set until then, so a new
// Start still returns FAILED in the meantime.
void SaveSystemCore::Abandon(const OperationRequest* request) {
  std::lock_guard<std::mutex> guard(m_RunningLock);
  if (request != nullptr && m_pRunning == request) m_pRunning = nullptr;
}

void SaveSystemCore::WaitForWorker() {
  if (m_Worker.IsCreated()) m_Worker.Wait();
}

KIV::uint32 SaveSystemCore::WorkerEntry(void* argument) {
  auto* job = static_cast<Job*>(argument);
  // RunJob is evaluated first, as an argument. EndJob then destroys the Job, so nothing may touch
  // it afterwards.
  job->core->EndJob(job, job->core->RunJob(*job));
  return 0;
}

EResult SaveSystemCore::Start(OperationRequest* request, bool asynchronous) {
  if (request == nullptr || request->m_pStatus == nullptr || request->m_pStatus->GetStatus() != PENDING) {
    return INVALID_REQUEST;
  }
  const bool hasKind = request->m_iKind != OperationRequest::kNone;
  const bool hasDeviceKind = request->m_iDeviceKind != OperationRequest::kDeviceNone;
  // Exactly one of the two kinds must be set; none or both is refused.
  if (hasKind == hasDeviceKind) return FAILED;
  const PackageDescriptor* package = request->m_PackageId.IsEmpty() ? nullptr : FindPackage(request->m_PackageId);
  if (!hasDeviceKind && package == nullptr && request->m_iKind != OperationRequest::kFreeSpace &&
      request->m_iKind != OperationRequest::kValidate) {
    return PACKAGE_NOT_FOUND;
  }
  bool expected = false;
  // Testing and setting in one atomic step lets only one of two simultaneous callers through. It
  // comes before TakeJob, which empties the request of its targets and could not be undone.
  if (!m_bBusy.compare_exchange_strong(expected, true)) return FAILED;
  Job* job = TakeJob(request);
  if (job == nullptr) {
    m_bBusy.store(false);
    return FAILED;
  }
  if (asynchronous && !m_bRunOnCaller) {
    // The previous worker has ended its operation; it may still be leaving.
    WaitForWorker();
    // Start reuses a single thread object, so the old handle is released before Create.
    m_Worker.Close();
    if (m_Worker.Create(&SaveSystemCore::WorkerEntry, job, kWorkerStackBytes, true)) {
      m_Worker.SetPriority(KIV::CThread::kPriorityBelowNormal);
      KIV::SetThreadName(m_Worker.GetId(), "SaveSystemCore");
      // Priority and name are set before the thread is let go. The operation may be over, and its
      // end callback fired, before Start returns STARTED.
      m_Worker.Resume();
      return STARTED;
    }
  }
  // Also reached when the thread could not be created: the operation then runs here, and an
  // asynchronous caller gets its final result instead of STARTED.
  return EndJob(job, RunJob(*job));
}

// Unlike Start, this checks neither status nor kinds and does not claim m_bBusy. Call it only
// while no other operation runs, because TakeJob overwrites m_pRunning and EndJob clears the busy
// mark.
EResult SaveSystemCore::Execute(OperationRequest* request) {
  if (request == nullptr || request->m_pStatus == nullptr) return FAILED;
  Job* job = TakeJob(request);
  return job != nullptr ? EndJob(job, RunJob(*job)) : FAILED;
}

SaveSystemCore::Job* SaveSystemCore::TakeJob(OperationRequest* request) {
  Job* job = MemNew<Job>();
  if (job == nullptr) return nullptr;
  job->core = this;
  job->request = request;
  job->kind = request->m_iKind;
  job->deviceKind = request->m_iDeviceKind;
  job->typeMask = request->m_iTypeMask;
  const PackageDescriptor* package = request->m_PackageId.IsEmpty() ? nullptr : FindPackage(request->m_PackageId);
  job->package = package;
  job->operation.m_pPackage = package;
  job->operation.m_iSlot = request->m_iSlot;
  job->operation.m_InstanceName = request->m_InstanceName;
  // One slot is made for each save file, in the same order, so element i and m_SaveFiles[i] always
  // describe the same file. The enumeration below and RunJob index both lists with one number.
  if (package != nullptr) {
    for (int i = 0; i < package->m_SaveFiles.Count(); ++i) {
      DeviceOperation::ElementSlot element;
      element.m_pFile = package->m_SaveFiles[i];
      job->operation.m_Elements.PushBack(element);
    }
  }
  if (job->kind == OperationRequest::kEnumerate) {
    job->list = request->m_pEnumerationList;
    job->hasSink = request->m_pEnumerationSink != nullptr;
    if (const OperationParams* params = request->m_pParams) {
      job->first = params->m_iFirst;
      job->limit = params->m_iLimit;
      if (params->m_pNameList != nullptr) {
        job->hasNames = true;
        for (const InstanceName& name : *params->m_pNameList) job->names.PushBack(name);
      }
    }
    // A memory target for every file of the asked types that passes the filter: the entries keep
    // what is read.
    for (int i = 0; package != nullptr && i < package->m_SaveFiles.Count(); ++i) {
      const SaveFileDescriptor& file = *package->m_SaveFiles[i];
      // The type mask and the filter are applied file by file; dependency groups do not widen the
      // filter as they do for a load.
      if ((file.m_uiType & static_cast<KIV::uint32>(job->typeMask)) == 0) continue;
      if (request->m_pParams != nullptr && request->m_pParams->m_pFileFilter != nullptr &&
          !request->m_pParams->FilterHas(file.m_Id)) {
        continue;
      }
      auto* target = MemNew<MemBufferElementTarget>();
      if (target == nullptr) continue;
      target->SetElementId(file.m_Id);
      target->SetElementIndex(i);
      job->operation.m_Elements[i].m_pTarget = target;
    }
  }
  // The operation record takes the request's targets and destroys them at the end.
  for (BaseTarget* target : request->m_Targets) {
    auto* element = static_cast<ElementTarget*>(target);
    const int index = element != nullptr ? element->GetElementIndex() : -1;
    // A target whose index is out of range, or whose slot is already taken, has no place in the
    // operation and is destroyed.
    if (index >= 0 && index < job->operation.m_Elements.Count() && job->operation.m_Elements[index].m_pTarget == nullptr) {
      job->operation.m_Elements[index].m_pTarget = element;
    } else {
      MemDelete(target);
    }
  }
  // The text targets are looked up before ClearTargets empties the request.
  job->operation.m_pNameTarget = request->FindTextTarget(CustomNameId());
  job->operation.m_pDescriptionTarget = request->FindTextTarget(CustomDescriptionId());
  // Ownership has passed to the operation, so the flag is dropped before the clear; otherwise the
  // targets would have two owners.
  request->m_bOwnsTargets = false;
  request->ClearTargets();
  {
    // Published last, once the request has been read completely. From here on Abandon can detach
    // it.
    std::lock_guard<std::mutex> guard(m_RunningLock);
    m_pRunning = request;
  }
  return job;
}

EResult SaveSystemCore::EndJob(Job* job, EResult result) {
  {
    std::lock_guard<std::mutex> guard(m_RunningLock);
    // Null when the request was abandoned; the results then go with the Job and no callback fires.
    OperationRequest* request = m_pRunning == job->request ? job->request : nullptr;
    m_pRunning = nullptr;
    // The operation is over: the next one may start while the end callback runs.
    m_bBusy.store(false);
    if (request != nullptr) {
      // Results are written before the status and the callback, so whoever reacts to either finds
      // them complete. The callback runs with m_RunningLock held, and the mutex is not recursive:
      // it must not call IsRunning, Abandon or Start on this core. Another thread's Start may
      // claim m_bBusy now but waits in TakeJob until the callback returns.
      if (job->setsTarget) {
        request->m_InstanceName = job->name;
        request->m_iSlot = job->slot;
        request->m_uiSize = job->size;
        request->m_uiFreeBytes = job->freeBytes;
      }
      if (job->setsCount) request->m_iCount = job->count;
      if (OperationStatus* status = request->m_pStatus) {
        status->SetStatus(result);
        status->FireEnd();
      }
    }
  }
  MemDelete(job);
  return result;
}

// Works from the Job alone, never from the request, except through EnumerationOutput, which checks
// under the lock that the request is still there.
EResult SaveSystemCore::RunJob(Job& job) {
  if (job.deviceKind != OperationRequest::kDeviceNone) {
    if (job.deviceKind == OperationRequest::kDeviceFill) return m_Device.FillInstanceMap();
    if (job.deviceKind == OperationRequest::kDeviceClean) return m_Device.CleanInstanceMap();
    return FAILED;
  }
  const int kind = job.kind;
  if (kind == OperationRequest::kFreeSpace) return FAILED;
  const PackageDescriptor* package = job.package;
  if (package == nullptr) return kind == OperationRequest::kValidate ? SUCCESS : PACKAGE_NOT_FOUND;
  DeviceOperation& operation = job.operation;
  if (kind == OperationRequest::kCount) {
    KIV::int32 count = 0;
    const EResult result = m_Device.Count(package->m_PackageId, count);
    // The count is handed back even when the device reports a failure; the result tells whether it
    // counts.
    job.count = count;
    job.setsCount = true;
    return result;
  }
  if (kind == OperationRequest::kEnumerate) {
    // Entries go to the list; no template binder exists to receive them instead.
    if (job.hasSink) {
      SaveCoreLog().Error("an enumeration with a template binder cannot run");
      return FAILED;
    }
    EnumerationOutput output(*this, job);
    return m_Device.Enumerate(operation, job.typeMask, output, job.hasNames ? &job.names : nullptr, job.first,
                              job.limit);
  }
  if (kind == OperationRequest::kCheckSpace || kind == OperationRequest::kSave) {
    for (int i = 0; i < package->m_SaveFiles.Count(); ++i) {
      const SaveFileDescriptor& file = *package->m_SaveFiles[i];
      // Internal files were passed over in PrepareRequest, so their slots are still empty. Each
      // gets a file target on its default path, or on an empty path when none is configured.
      if ((file.m_uiType & SaveFileDescriptor::kTypeInternal) == 0 || operation.m_Elements[i].m_pTarget != nullptr) {
        continue;
      }
      auto* target = MemNew<FileElementTarget>();
      if (target == nullptr) continue;
      target->SetElementId(file.m_Id);
      target->SetElementIndex(i);
      target->SetPath(file.GetDefaultTarget() != nullptr ? file.GetDefaultTarget() : "");
      operation.m_Elements[i].m_pTarget = target;
    }
  }
  // Stops at the first target that cannot prepare. Empty slots are passed over, since not every
  // file has a target.
  const auto prepareAll = [&operation]() {
    for (DeviceOperation::ElementSlot& element : operation.m_Elements) {
      if (element.m_pTarget != nullptr && !element.m_pTarget->Prepare()) return false;
    }
    return true;
  };
  switch (kind) {
    case OperationRequest::kCheckSpace:
      if (!prepareAll()) return INVALID_TARGETS;
      job.name = operation.m_InstanceName;
      job.slot = operation.m_iSlot;
      job.setsTarget = true;
      return m_Device.CheckSpace(operation);
    case OperationRequest::kSave: {
      // Returning before setsTarget is set leaves the request's name, slot and size as they were.
      if (!prepareAll()) return INVALID_TARGETS;
      KIV::uint64 size = 0;
      const EResult result = m_Device.Save(operation, size);
      // Name and slot are read after the device call, so changes made to the operation during the
      // save reach the request.
      job.name = operation.m_InstanceName;
      job.slot = operation.m_iSlot;
      job.size = size;
      job.setsTarget = true;
      return result;
    }
    case OperationRequest::kLoad:
      return m_Device.Load(operation, job.typeMask);
    case OperationRequest::kDelete:
      return m_Device.Delete(operation);
    case OperationRequest::kValidate: {
      KIV::uint64 sizes = 0;
      for (DeviceOperation::ElementSlot& element : operation.m_Elements) {
        if (element.m_pTarget != nullptr) sizes += element.m_pTarget->GetSize();
      }
      // Targets are prepared only when their sizes add up to nothing: sizes 0 and 512 give 512 and
      // skip it. The outcome of the preparation does not alter the result.
      if (sizes == 0) prepareAll();
      return SUCCESS;
    }
    default:
      return FAILED;
  }
}

FlowRunner::~FlowRunner() {
  // The behaviour was configured with a pointer to its flow, so it goes before the flows.
  DestroyCurrent();
  for (auto& entry : m_Flows) MemDelete(entry.value);
}

bool FlowRunner::AddFlow(const CObjectId& id, BehaviourFlow* flow) {
  if (flow == nullptr) return false;
  // The insertion is the last condition, tried only once the others have passed. Any failure
  // destroys the flow, so the caller gives up its pointer in either case.
  if (id.IsEmpty() || flow->m_Behaviours.IsEmpty() || m_Flows.Find(id) != nullptr ||
      m_Flows.Insert(id, flow).first == nullptr) {
    MemDelete(flow);
    return false;
  }
  return true;
}

const BehaviourFlow* FlowRunner::FindFlow(const CObjectId& id) const {
  BehaviourFlow* const* found = m_Flows.Find(id);
  return found != nullptr ? *found : nullptr;
}

// The pointers are kept but not owned; they must outlive the runner's use of them. The ready flag
// is set last, and Update does nothing without it.
void FlowRunner::Init(SaveSystemCore* core, SaveState* state, BinderRegistry* binders, DialogManager* dialogs,
                      IItemSelectionUI* selectionUI) {
  BehaviourFactory::GetInstance();
  m_pCore = core;
  m_Context.m_pState = state;
  m_Context.m_pBinderRegistry = binders;
  m_Context.m_pDialogManager = dialogs;
  m_Context.m_pItemSelectionUI = selectionUI;
  m_bReady = true;
}

bool FlowRunner::StartFlow(const CObjectId& flowId, Requester* requester) {
  // One flow at a time: a second start is refused until Finish or Abort has cleared the current
  // one.
  if (requester == nullptr || m_pCurrent != nullptr || m_pCurrentFlow != nullptr) return false;
  const BehaviourFlow* flow = FindFlow(flowId);
  if (flow == nullptr) return false;
  m_pCurrentFlow = flow;
  bool runs = false;
  const KIV::GVariant* always = flow->m_Params.Find(CObjectId("ExecuteOnAutosaveDisabled"));
  const SaveState* state = m_Context.m_pState;
  if (always != nullptr && always->GetBool()) {
    runs = true;
  } else if (state != nullptr && state->m_bAutosaveEnabled) {
    const bool* known = state->m_KnownPackages.Find(state->m_CurrentPackageId);
    // With autosave on, a flow runs when no package is current or when the current one is switched
    // on. A package missing from m_KnownPackages counts as switched off.
    runs = state->m_CurrentPackageId.IsEmpty() || (known != nullptr && *known);
  }
  if (!runs) {
    m_pCurrentFlow = nullptr;
    // A flow held back this way still returns true: the request was handled and its result is
    // DISABLED. Finish is not involved, so the save state stays unchanged.
    requester->m_eFlowResult = DISABLED;
    return true;
  }
  m_pRequester = requester;
  m_bRunning = true;
  m_eLastResult = NOT_STARTED;
  // Index -1 without a current behaviour means started but not yet stepped; the next Update
  // creates behaviour 0.
  m_iIndex = -1;
  m_Context.m_pRunner = this;
  m_Context.m_pRequester = requester;
  requester->m_eFlowResult = NOT_STARTED;
  return true;
}

void FlowRunner::DestroyCurrent() {
  if (m_pCurrent == nullptr) return;
  BaseBehaviour* behaviour = m_pCurrent;
  // The member is cleared before the delete, so code reached from the destructor no longer finds a
  // current behaviour.
  m_pCurrent = nullptr;
  MemDelete(behaviour);
}

bool FlowRunner::CreateCurrent() {
  // The index must be in range. Update checks it after each step, and AddFlow refuses empty flows,
  // so index 0 exists.
  const CObjectId classId = m_pCurrentFlow->m_Behaviours[m_iIndex];
  BehaviourFactory* factory = BehaviourFactory::GetInstance();
  m_pCurrent = factory != nullptr ? factory->Create(classId) : nullptr;
  if (m_pCurrent == nullptr) {
    SaveSystemLog().Error("the flow names a behaviour without creator (0x%016llx)",
                          static_cast<unsigned long long>(classId.ToUInt64()));
    m_eLastResult = FAILED;
    Finish();
    return false;
  }
  // Flow, core and requester are set before Start, which may already use them. Start also receives
  // the previous behaviour's result, or NOT_STARTED for the first one.
  m_pCurrent->SetConfiguration(m_pCurrentFlow);
  m_pCurrent->SetCore(m_pCore);
  m_pCurrent->SetRequester(m_pRequester);
  const bool started = m_pCurrent->Start(m_eLastResult, &m_Context);
  // A behaviour may refuse to start and yet be finished, with a result of its own. It is kept, and
  // the next Update collects that result; any other refusal ends the flow as FAILED.
  if (!started && m_pCurrent->GetState() != BaseBehaviour::kFinished) {
    m_eLastResult = FAILED;
    Finish();
    return false;
  }
  return true;
}

void FlowRunner::Update() {
  if (!m_bReady || !m_bRunning || m_pCurrentFlow == nullptr) return;
  if (m_pCurrent != nullptr) {
    if (m_pCurrent->GetState() != BaseBehaviour::kFinished) {
      // The cancel mark is cleared only when the behaviour accepts it. Otherwise it stays and is
      // offered again each frame, also to the behaviours that follow.
      if (m_pRequester != nullptr && m_pRequester->m_bCancelRequested && m_pCurrent->TryCancel()) {
        m_pRequester->m_bCancelRequested = false;
      }
      m_pCurrent->Update();
      if (m_pCurrent->GetState() != BaseBehaviour::kFinished) return;
    }
    EResult result = m_pCurrent->GetResult();
    KIV::int32 direction = m_pCurrent->GetDirection();
    m_pCurrent->GetOutcome(result, direction);
    m_eLastResult = result;
    m_iLastDirection = direction;
    DestroyCurrent();
    // In a flow of three behaviours, forward from index 1 leads to 2, and forward from 2 gives 3,
    // which ends the flow. Any other direction steps back, and from index 0 that gives -1, which
    // ends it as well.
    m_iIndex += direction == BaseBehaviour::kForward ? 1 : -1;
    if (m_iIndex < 0 || m_iIndex >= m_pCurrentFlow->m_Behaviours.Count()) {
      Finish();
      return;
    }
  } else {
    if (m_iIndex != -1) return;
    m_iIndex = 0;
  }
  // The next behaviour is created and started in the frame its predecessor ended, but gets its
  // first Update a frame later.
  CreateCurrent();
}

void FlowRunner::Finish() {
  if (m_Context.m_pState != nullptr) m_Context.m_pState->m_bFirstFlowPending = false;
  // NOT_STARTED here means that no behaviour produced a result, which the requester sees as
  // SUCCESS.
  if (m_eLastResult == NOT_STARTED) m_eLastResult = SUCCESS;
  // The behaviour still holds the requester and the flow, so it is destroyed before both are let
  // go.
  DestroyCurrent();
  if (m_pRequester != nullptr) {
    m_pRequester->m_eFlowResult = m_eLastResult;
    m_pRequester->m_bCancelRequested = false;
  }
  m_pRequester = nullptr;
  if (m_Context.m_pState != nullptr) {
    // The choice of package and instance lasts for one flow. Left in place, the package id would
    // also decide whether the next StartFlow may run.
    m_Context.m_pState->m_CurrentInstanceName.Clear();
    m_Context.m_pState->m_CurrentPackageId = CObjectId();
  }
  m_pCurrentFlow = nullptr;
  m_iIndex = -1;
  m_Context.m_pRequester = nullptr;
  m_bRunning = false;
  m_eLastResult = NONE;
}

// Unlike Finish, this leaves the save state alone: the first-flow mark, the current package and
// the instance name keep their values. The requester gets ABORTED whatever the behaviours had
// returned so far.
void FlowRunner::Abort() {
  m_eLastResult = NONE;
  // The behaviour goes first: it detaches from an operation that still runs.
  DestroyCurrent();
  if (m_pRequester != nullptr) {
    m_pRequester->m_eFlowResult = ABORTED;
    m_pRequester->m_bCancelRequested = false;
  }
  m_pRequester = nullptr;
  m_pCurrentFlow = nullptr;
  m_iIndex = -1;
  m_Context.m_pRequester = nullptr;
  m_bRunning = false;
}

}  // namespace SaveSystem
