#pragma once
// SaveSystem::SaveSystemCore: the configured packages, platform properties, serializer registry and
// title, the device, and the running of operation requests: checked on the main thread
// (PrepareRequest), then run by Start on a worker thread "SaveSystemCore" of its own, one operation
// at a time, or on the caller's thread. At the end of an operation the worker sets the request's
// status and fires its end callback under the status lock.
//
// SaveSystem::FlowRunner: the named flows and the stepping of one flow at a time, once per frame on
// the main thread: it creates each behaviour of the flow, drives it until it has a result and a
// direction, and hands the flow's result to the requester.
#include <atomic>
#include <mutex>

#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/MapArray.h"
#include "kiv/threads/Thread.h"
#include "savesystem/core/Operation.h"
#include "savesystem/device/SaveDevice.h"
#include "savesystem/layer/Descriptors.h"
#include "savesystem/stream/Serializer.h"

namespace SaveSystem {

class BaseBehaviour;
class ElementTarget;

class SaveSystemCore {
 public:
  static constexpr int kMaxPath = 255;

  SaveSystemCore() = default;
  ~SaveSystemCore();
  SaveSystemCore(const SaveSystemCore&) = delete;
  SaveSystemCore& operator=(const SaveSystemCore&) = delete;

  // Stores the descriptor under its id, replacing (and destroying) one stored before; takes ownership.
  void InsertPackage(PackageDescriptor* descriptor);
  PackageDescriptor* FindPackage(const CObjectId& id) const;
  const PackageMap& GetPackages() const { return m_Packages; }

  PlatformProperties& GetPlatformProperties() { return m_PlatformProperties; }
  SerializerRegistry& GetSerializerRegistry() { return m_SerializerRegistry; }
  TextLib::TextEntry& GetTitleName() { return m_TitleName; }

  // The device's root folder: the application-data folder followed by "\Saves\".
  void SetSaveRoot(const char* folder);
  const char* GetSaveRoot() const { return m_szSaveRoot; }

  static constexpr size_t kWorkerStackBytes = 0x40000;

  // Checks the request against its package and creates its targets; the status ends PENDING or
  // INVALID_REQUEST. instanceName may be null.
  void PrepareRequest(OperationRequest* request, const CObjectId& packageId, const CObjectId& groupId, int kind,
                      OperationParams* params, int typeMask, const char* instanceName, int slot);
  void PrepareDeviceRequest(OperationRequest* request, int deviceKind);
  // Every operation then runs on the caller's thread, asked asynchronously or not: a reproducible
  // run saves and loads in the same frames each time.
  void SetRunOnCallingThread(bool onCaller) { m_bRunOnCaller = onCaller; }
  bool RunsOnCallingThread() const { return m_bRunOnCaller; }
  // STARTED when the worker thread took the request, else the operation's result. The core takes
  // what it needs of the request (and its targets) here; the request gets its results, status and
  // end callback when the operation is over, unless it was abandoned meanwhile.
  EResult Start(OperationRequest* request, bool asynchronous);
  // Runs the request on the calling thread.
  EResult Execute(OperationRequest* request);

  // Set from Start until the worker's operation is done; only the operation's end clears it.
  bool IsBusy() const { return m_bBusy.load(); }
  bool IsRunning(const OperationRequest* request) const;
  // The owner of a running request is going: the operation finishes without touching it. Once this
  // returns, the worker no longer reaches the request or its status.
  void Abandon(const OperationRequest* request);
  // Waits for the worker thread to end (nothing when none runs).
  void WaitForWorker();

  PC_SaveDevice& GetDevice() { return m_Device; }
  // The target of a save file of the given kind, or null; memory targets replace serializable and
  // file ones when forced.
  ElementTarget* CreateElementTarget(const SaveFileDescriptor& file, bool forceMemory);

 private:
  struct Job;
  class EnumerationOutput;
  static KIV::uint32 WorkerEntry(void* argument);
  Job* TakeJob(OperationRequest* request);
  EResult RunJob(Job& job);
  EResult EndJob(Job* job, EResult result);

  PackageMap m_Packages;
  PlatformProperties m_PlatformProperties;
  SerializerRegistry m_SerializerRegistry;
  TextLib::TextEntry m_TitleName;
  char m_szSaveRoot[kMaxPath + 1] = {};
  std::atomic<bool> m_bBusy{false};
  bool m_bRunOnCaller = false;
  // The running request; held with the end of its operation under the lock.
  mutable std::mutex m_RunningLock;
  OperationRequest* m_pRunning = nullptr;
  KIV::CThread m_Worker;
  PC_SaveDevice m_Device;
};

class FlowRunner {
 public:
  FlowRunner() = default;
  ~FlowRunner();
  FlowRunner(const FlowRunner&) = delete;
  FlowRunner& operator=(const FlowRunner&) = delete;

  // Keeps the flow under its id unless the id is null, the flow has no behaviour or a flow of that id
  // is kept already; a flow not kept is destroyed. True when kept.
  bool AddFlow(const CObjectId& id, BehaviourFlow* flow);
  const BehaviourFlow* FindFlow(const CObjectId& id) const;
  int GetFlowCount() const { return m_Flows.Count(); }

  void SetReady(bool ready) { m_bReady = ready; }
  bool IsReady() const { return m_bReady; }

  void Init(SaveSystemCore* core, SaveState* state, BinderRegistry* binders, DialogManager* dialogs,
            IItemSelectionUI* selectionUI);
  void SetItemSelectionUI(IItemSelectionUI* ui) { m_Context.m_pItemSelectionUI = ui; }
  bool StartFlow(const CObjectId& flowId, Requester* requester);
  void Update();
  void Finish();
  void Abort();
  bool IsRunning() const { return m_bRunning; }
  const FlowContext& GetContext() const { return m_Context; }

 private:
  // Creates and starts the behaviour at the current index; false when it has no creator.
  bool CreateCurrent();
  void DestroyCurrent();

  FlowContext m_Context;
  Requester* m_pRequester = nullptr;
  SaveSystemCore* m_pCore = nullptr;
  BaseBehaviour* m_pCurrent = nullptr;
  const BehaviourFlow* m_pCurrentFlow = nullptr;
  KIV::int32 m_iIndex = -1;
  bool m_bRunning = false;
  KIV::MapArray<CObjectId, BehaviourFlow*, CObjectIdLess> m_Flows;
  bool m_bReady = false;
  KIV::int32 m_iLastDirection = 0;
  EResult m_eLastResult = NONE;
};

}  // namespace SaveSystem
