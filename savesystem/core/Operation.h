#pragma once
// One piece of file work handed to the save core and the records that follow it:
//   OperationStatus   the lock-protected status shared by the main thread and the worker thread;
//   OperationParams   a behaviour's own parameters of an operation;
//   OperationRequest  the work itself (package, kind, instance name, slot, targets);
//   CoreOperationEndEvent and its publisher, the requester through which the game follows a flow;
//   FlowContext       what the flow runner hands to every behaviour.
#include <mutex>

#include "genericlib/CObjectId.h"
#include "genericlib/events/Publisher.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "savesystem/SaveResult.h"

class DialogManager;

namespace SaveSystem {

class BaseTarget;
class BinderRegistry;
class CoreBaseBehaviour;
class EnumerationList;
class FlowRunner;
class IItemSelectionUI;
class SaveState;
class TextDeviceTarget;

// Instance names hold at most 31 characters.
using InstanceName = KIV::TString<char, KIV::FixedArray<char, 32>>;
using InstanceNameList = KIV::CGrowableArray<InstanceName>;
using FileIdList = KIV::CGrowableArray<CObjectId>;  // sorted

// A name that may reach a path: letters, digits, '-' and '_', at most 31 characters.
bool IsValidInstanceName(const char* name);

class OperationStatus {
 public:
  using EndCallback = KIV::GFunctor1C<CoreBaseBehaviour, EResult>;

  OperationStatus() = default;
  OperationStatus(const OperationStatus&) = delete;
  OperationStatus& operator=(const OperationStatus&) = delete;

  void SetStatus(EResult status);
  EResult GetStatus() const;
  void RequestCancel(bool cancel);
  bool IsCancelRequested() const;
  // Cancel off, status NONE, both callbacks cleared.
  void Reset();
  void SetEndCallback(EndCallback* callback);
  void SetProgressCallback(KIV::GFunctor* callback);
  // Calls the end callback with the status while the lock is held.
  void FireEnd();
  void FireProgress();

 private:
  mutable std::recursive_mutex m_lock;
  bool m_bCancelRequested = false;
  EResult m_eStatus = NONE;
  KIV::GFunctor* m_pProgress = nullptr;
  EndCallback* m_pEnd = nullptr;
};

struct OperationParams {
  bool m_bFlagA = true;
  bool m_bFlagB = true;
  const FileIdList* m_pFileFilter = nullptr;
  const InstanceNameList* m_pNameList = nullptr;
  KIV::int32 m_iFirst = -1;
  KIV::int32 m_iLimit = -1;

  void Reset() { *this = OperationParams(); }
  bool FilterHas(const CObjectId& id) const;
};

class OperationRequest {
 public:
  enum EKind : KIV::int32 {
    kNone = -1,
    kCheckSpace = 0,
    kSave = 1,
    kLoad = 2,
    kDelete = 3,
    kEnumerate = 4,
    kCount = 5,
    kFreeSpace = 6,
    kValidate = 7,
  };
  enum EDeviceKind : KIV::int32 { kDeviceNone = -1, kDeviceFill = 0, kDeviceClean = 1 };
  enum ETypeMask : KIV::int32 { kMaskHeader = 1, kMaskBody = 2, kMaskInternal = 4 };

  OperationRequest() = default;
  virtual ~OperationRequest();
  OperationRequest(const OperationRequest&) = delete;
  OperationRequest& operator=(const OperationRequest&) = delete;

  // Every field back to its first value; owned targets are destroyed.
  void Reset();
  // Destroys the targets while the request owns them, and empties both lists.
  void ClearTargets();
  TextDeviceTarget* FindTextTarget(const CObjectId& id) const;

  CObjectId m_PackageId;
  OperationStatus* m_pStatus = nullptr;
  KIV::int32 m_iDeviceKind = kDeviceNone;
  KIV::int32 m_iKind = kNone;
  OperationParams* m_pParams = nullptr;
  InstanceName m_InstanceName;
  CObjectId m_GroupId;
  KIV::uint64 m_uiSize = 0;
  KIV::uint64 m_uiFreeBytes = 0;
  KIV::int32 m_iCount = 0;
  KIV::int32 m_iSlot = -1;
  KIV::int32 m_iTypeMask = kMaskBody;
  bool m_bOwnsTargets = true;
  void* m_pEnumerationSink = nullptr;
  EnumerationList* m_pEnumerationList = nullptr;
  KIV::CGrowableArray<BaseTarget*> m_Targets;
  KIV::MapArray<CObjectId, TextDeviceTarget*, CObjectIdLess> m_TextTargets;
};

// What a requester publishes when one core operation of its flow ends; called on the thread that ran
// the operation.
class CoreOperationEndEvent {
 public:
  virtual ~CoreOperationEndEvent() = default;
  virtual void OnCoreOperationEnd(EResult result) = 0;
};

struct FlowContext {
  FlowRunner* m_pRunner = nullptr;
  PublisherHelper<CoreOperationEndEvent>* m_pRequester = nullptr;
  DialogManager* m_pDialogManager = nullptr;
  IItemSelectionUI* m_pItemSelectionUI = nullptr;
  SaveState* m_pState = nullptr;
  BinderRegistry* m_pBinderRegistry = nullptr;
};

}  // namespace SaveSystem

// The requester: the game's publisher of operation ends, with the fields through which it asks for a
// flow and reads its result.
template <>
class PublisherHelper<SaveSystem::CoreOperationEndEvent> : public Publisher<SaveSystem::CoreOperationEndEvent> {
 public:
  PublisherHelper() : Publisher<SaveSystem::CoreOperationEndEvent>(8) {}

  void Reset() {
    m_bCancelRequested = false;
    m_iCount = 0;
    m_iFirst = -1;
    m_iLimit = -1;
    m_iSlot = -1;
    m_eFlowResult = SaveSystem::NONE;
    m_pEnumerationList = nullptr;
    m_pFileFilter = nullptr;
    m_pNameList = nullptr;
  }
  void Publish(SaveSystem::EResult result) {
    Notify([result](SaveSystem::CoreOperationEndEvent& observer) { observer.OnCoreOperationEnd(result); });
  }

  bool m_bCancelRequested = false;
  KIV::int32 m_iCount = 0;
  KIV::int32 m_iFirst = -1;
  KIV::int32 m_iLimit = -1;
  KIV::int32 m_iSlot = -1;
  // NOT_STARTED while a flow runs, then its result. Written by the main thread only.
  SaveSystem::EResult m_eFlowResult = SaveSystem::NONE;
  SaveSystem::EnumerationList* m_pEnumerationList = nullptr;
  const SaveSystem::FileIdList* m_pFileFilter = nullptr;
  const SaveSystem::InstanceNameList* m_pNameList = nullptr;
};

namespace SaveSystem {
using Requester = PublisherHelper<CoreOperationEndEvent>;
}
