#pragma once
// ISaveSystemModule / SaveSystemModule: the game's face of the save system, a game module that the
// macro controllers find by the class identifier of ISaveSystemModule. It gives access to the layer's
// target binders, runs a batch of queued save operations one after another on the layer and reports
// the batch's outcome once (the identifier of "SUCCESS", "DELETED", "DISABLED", "SKIPPED", "ABORTED",
// "BACK" or "EMPTY"), and tells listeners of a package, binder group and result when an operation
// ended so. It owns the game's item-selection screen and hands it to the layer.
//
// Everything runs on the main thread except OnCoreOperationEnd, which the save core calls on its
// worker thread; it only reads the current index and sets the restart flag.
#include <atomic>

#include "genericlib/CObjectId.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/modules/IModule.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "savesystem/core/Operation.h"

namespace SaveSystem {
class BaseTargetBinder;
class SaveSystemLayer;
}  // namespace SaveSystem
namespace SaveGame {
class SaveItemSelectionUI;
}

// Supplies the details of a queued operation when it starts and hears when it ended.
class ISaveOperationAdapter {
 public:
  virtual ~ISaveOperationAdapter() = default;
  virtual void Begin(const CObjectId& argumentId) = 0;
  // The suffix of the instance name, or null.
  virtual const char* GetInstanceName() = 0;
  virtual KIV::int32 GetSlot() = 0;
  virtual void End() = 0;
};

class ISaveOperationListener {
 public:
  virtual ~ISaveOperationListener() = default;
  virtual void OnOperationEnd() = 0;
};

struct QueuedSaveOperation {
  CObjectId m_PackageId;
  CObjectId m_FileId;
  CObjectId m_FlowId;
  CObjectId m_ArgumentId;
  // Not copied: the caller keeps it alive until the operation has started.
  const char* m_pInstanceName = nullptr;
  KIV::int32 m_iSlot = -1;
  ISaveOperationAdapter* m_pAdapter = nullptr;
};

class ISaveSystemModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ISaveSystemModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The empty identifier is the wildcard of packages and groups.
  virtual SaveSystem::BaseTargetBinder* GetBinder(const CObjectId& packageId, const CObjectId& fileId) = 0;
  virtual bool RegisterItemUI(const CObjectId& kindId, const CObjectId& providerId, const CObjectId& converterId) = 0;
  virtual bool QueueAdaptedOperation(const CObjectId& packageId, const CObjectId& fileId, const CObjectId& flowId,
                                     const CObjectId& adapterKey, const CObjectId& argumentId) = 0;
  virtual bool QueueOperation(const CObjectId& packageId, const CObjectId& fileId, const CObjectId& flowId,
                              const char* instanceName, KIV::int32 slot, ISaveOperationAdapter* adapter,
                              const CObjectId& argumentId) = 0;
  // Not owned.
  virtual void SetResultListener(KIV::GFunctor1<CObjectId>* listener) = 0;
  virtual void RegisterAdapter(const CObjectId& key, ISaveOperationAdapter* adapter) = 0;
  virtual void UnregisterAdapter(const CObjectId& key) = 0;
  virtual void Update() = 0;
  virtual void Reset() = 0;
  virtual bool AddListener(ISaveOperationListener* listener, const CObjectId& packageId, const CObjectId& groupId,
                           KIV::int32 result) = 0;
  virtual void RemoveListenerEverywhere(ISaveOperationListener* listener) = 0;
  virtual bool RemoveListener(ISaveOperationListener* listener, const CObjectId& packageId,
                              const CObjectId& groupId, KIV::int32 result) = 0;
  virtual void SetSelectionViewParameter(KIV::int32 value) = 0;
};

class SaveSystemModule : public ISaveSystemModule, public SaveSystem::CoreOperationEndEvent {
 public:
  static const ClassID s_ClassID;  // "SaveSystemModule", parent "ISaveSystemModule"

  // The layer (the process's one when null) must outlive the module.
  explicit SaveSystemModule(SaveSystem::SaveSystemLayer* layer = nullptr);
  ~SaveSystemModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  SaveSystem::BaseTargetBinder* GetBinder(const CObjectId& packageId, const CObjectId& fileId) override;
  bool RegisterItemUI(const CObjectId& kindId, const CObjectId& providerId, const CObjectId& converterId) override;
  bool QueueAdaptedOperation(const CObjectId& packageId, const CObjectId& fileId, const CObjectId& flowId,
                             const CObjectId& adapterKey, const CObjectId& argumentId) override;
  bool QueueOperation(const CObjectId& packageId, const CObjectId& fileId, const CObjectId& flowId,
                      const char* instanceName, KIV::int32 slot, ISaveOperationAdapter* adapter,
                      const CObjectId& argumentId) override;
  void SetResultListener(KIV::GFunctor1<CObjectId>* listener) override { m_pResultListener = listener; }
  void RegisterAdapter(const CObjectId& key, ISaveOperationAdapter* adapter) override;
  void UnregisterAdapter(const CObjectId& key) override;
  void Update() override;
  void Reset() override;
  bool AddListener(ISaveOperationListener* listener, const CObjectId& packageId, const CObjectId& groupId,
                   KIV::int32 result) override;
  void RemoveListenerEverywhere(ISaveOperationListener* listener) override;
  bool RemoveListener(ISaveOperationListener* listener, const CObjectId& packageId, const CObjectId& groupId,
                      KIV::int32 result) override;
  void SetSelectionViewParameter(KIV::int32 value) override;

  void OnCoreOperationEnd(SaveSystem::EResult result) override;
  // One step of the batch: the end of the current operation, then the start of the next.
  virtual void OnOperationEnd();

  SaveGame::SaveItemSelectionUI* GetSelectionUI() const { return m_pSelectionUI; }
  SaveSystem::Requester* GetRequester() const { return m_pRequester; }
  SaveSystem::EResult GetLastResult() const { return m_eLastResult; }
  KIV::int32 GetCurrentIndex() const { return m_iCurrentIndex.load(); }
  const char* GetCurrentInstanceName() const { return m_CurrentInstanceName.c_str(); }

 private:
  using ListenerList = KIV::CGrowableArray<ISaveOperationListener*>;
  using ResultMap = KIV::MapArray<KIV::int32, ListenerList>;
  using GroupMap = KIV::MapArray<CObjectId, ResultMap, CObjectIdLess>;

  ListenerList* FindList(const CObjectId& packageId, const CObjectId& groupId, KIV::int32 result);
  void NotifyList(const CObjectId& packageId, const CObjectId& groupId, KIV::int32 result);
  void NotifyResultListeners(const CObjectId& packageId, const CObjectId& groupId, KIV::int32 result);
  // Tried each frame until no other flow runs on the layer.
  bool StartCurrentOperation();
  void ReportOutcome();

  SaveSystem::SaveSystemLayer* m_pLayer;
  KIV::TString<char, KIV::FixedArray<char, 129>> m_CurrentInstanceName;
  KIV::CGrowableArray<QueuedSaveOperation> m_Queue;
  KIV::MapArray<CObjectId, ISaveOperationAdapter*, CObjectIdLess> m_Adapters;
  std::atomic<KIV::int32> m_iCurrentIndex{-1};
  KIV::GFunctor1<CObjectId>* m_pResultListener = nullptr;
  bool m_bAdvance = true;
  // Written by the worker thread, read by the main thread.
  std::atomic<bool> m_bRestart{false};
  SaveSystem::EResult m_eLastResult = SaveSystem::SUCCESS;
  SaveSystem::Requester* m_pRequester = nullptr;
  SaveGame::SaveItemSelectionUI* m_pSelectionUI = nullptr;
  KIV::int32 m_iActiveAdapter = -1;
  bool m_bStartPending = false;
  // The outcome was reported: nothing more until the next Reset.
  bool m_bFinished = false;
  KIV::MapArray<CObjectId, GroupMap, CObjectIdLess> m_Listeners;
  SubscriberHelper<SaveSystem::CoreOperationEndEvent> m_Subscription;
};
