#pragma once
// Save behaviours: the steps of a save flow. The flow runner creates one behaviour at a time through
// the factory, starts it with the previous step's result, updates it once per frame until it has a
// result and a direction (1 forward, 2 backward) and then destroys it.
//
//   BaseBehaviour             lifecycle, the chaining rule, flow parameters
//     CoreBaseBehaviour       one operation of the save core at a time: prepare, bind, submit, and
//                             the end callback that the core's worker thread fires
//     EmptyBehaviour          passes SUCCESS on
//     PC_DeviceBehaviour
//       DeviceBehaviour       turns the flow's NOT_STARTED into SUCCESS
//
// Everything runs on the main thread but the end callback (OnCoreOperationEnd), which runs on the
// worker thread under the status lock.
#include <atomic>
#include <initializer_list>

#include "flow/dialogs/MessageDispatcher.h"
#include "genericlib/CObjectId.h"
#include "genericlib/ClassID.h"
#include "kiv/core/Registry.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/Types.h"
#include "savesystem/SaveResult.h"
#include "savesystem/core/Operation.h"

class AsyncMessageResponse;

namespace SaveSystem {

class PackageDescriptor;
class SaveSystemCore;
struct BehaviourFlow;

// The profile manager's flag byte, which the behaviours clear while an operation runs. Nothing until
// the profile manager installs its side.
class IProfileFlagAccess {
 public:
  virtual ~IProfileFlagAccess() = default;
  virtual KIV::uint8 GetFlag() const = 0;
  virtual void SetFlag(KIV::uint8 flag) = 0;
};
void SetProfileFlagAccess(IProfileFlagAccess* access);
IProfileFlagAccess* GetProfileFlagAccess();

class BaseBehaviour {
 public:
  enum EState : KIV::int32 { kCreated = 0, kRunning = 1, kFinished = 2 };
  enum EDirection : KIV::int32 { kUndecided = 0, kForward = 1, kBackward = 2 };

  static const ClassID s_ClassID;

  BaseBehaviour() = default;
  BaseBehaviour(const BaseBehaviour&) = delete;
  BaseBehaviour& operator=(const BaseBehaviour&) = delete;
  virtual const ClassID& GetClassID() const;
  virtual ~BaseBehaviour();
  virtual bool Init(const EResult* previous) = 0;
  virtual bool Step() = 0;
  virtual bool OnFinish() = 0;
  virtual void Reset() {}
  virtual bool Cancel() { return false; }
  virtual void SetCore(SaveSystemCore* /*core*/) {}
  virtual bool IsCancellable() const { return false; }
  // SUCCESS runs; anything else finishes the behaviour at once, backward, with that result.
  virtual bool AcceptPreviousResult(EResult previous);

  bool Start(EResult previous, FlowContext* context);
  bool Update();
  bool GetOutcome(EResult& result, KIV::int32& direction) const;
  bool TryCancel();

  void SetConfiguration(const BehaviourFlow* flow) { m_pConfig = flow; }
  void SetRequester(Requester* requester) { m_pRequester = requester; }
  KIV::int32 GetState() const { return m_iState; }
  EResult GetResult() const { return m_eResult; }
  KIV::int32 GetDirection() const { return m_iDirection; }

 protected:
  // Finishes at once: the previous result, backward.
  bool Refuse(EResult previous);
  // The rule of the behaviours that may open a flow: NOT_STARTED and SUCCESS run.
  bool AcceptFlowStart(EResult previous) {
    return previous == NOT_STARTED || previous == SUCCESS ? true : Refuse(previous);
  }
  DialogManager* GetDialogManager() const { return m_pContext != nullptr ? m_pContext->m_pDialogManager : nullptr; }
  // A flow parameter: value changes only when the parameter exists.
  void ReadParam(const char* name, bool& value) const;
  void SetOutcome(EResult result, KIV::int32 direction) {
    m_eResult = result;
    m_iDirection = direction;
  }
  // The finish of a step machine: forward on SUCCESS, else backward.
  void FinishBySuccess() { m_iDirection = m_eResult == SUCCESS ? kForward : kBackward; }
  // The flow's package and file (group), empty without a state.
  CObjectId CurrentPackageId() const;
  CObjectId CurrentGroupId() const;

  const BehaviourFlow* m_pConfig = nullptr;
  Requester* m_pRequester = nullptr;
  FlowContext* m_pContext = nullptr;
  KIV::int32 m_iState = kCreated;
  KIV::int32 m_iDirection = kUndecided;
  EResult m_eResult = NONE;
};

// The dialog objects of a behaviour: one response holder, the expected responses and the parameters,
// taken from the dialog manager when the behaviour starts and given back at its end.
class BehaviourDialogs {
 public:
  static constexpr KIV::uint64 kNoDialog = ~0ull;

  BehaviourDialogs() = default;
  ~BehaviourDialogs() { Release(); }
  BehaviourDialogs(const BehaviourDialogs&) = delete;
  BehaviourDialogs& operator=(const BehaviourDialogs&) = delete;

  void Create(DialogManager* manager);
  void Release();

  // A dialog without answer (progress, background).
  KIV::uint64 ShowProgress(const CObjectId& dialog);
  // A question with the allowed responses; "SaveName" when saveName is given, "RequiredSpace" (KB)
  // when requiredBytes is.
  KIV::uint64 Ask(const CObjectId& dialog, std::initializer_list<CObjectId> responses, const char16_t* saveName,
                  const KIV::uint64* requiredBytes);
  // Resets the holder and withdraws the dialog; the holder answers "CLOSED_RESPONSE" once it is gone.
  void Close(KIV::uint64 handle, AsyncMessageResponse* holder);
  void Close(KIV::uint64 handle) { Close(handle, m_pHolder); }
  // The holder's answer; a question closed from outside reads as "Abort", and without a dialog
  // manager every question is answered "Abort" and every dialog is closed.
  CObjectId GetAnswer() const { return AnswerOf(m_pHolder, true); }
  CObjectId GetCloseAnswer(const AsyncMessageResponse* holder) const { return AnswerOf(holder, false); }
  void ResetHolder();
  void ClearResponses();
  AsyncMessageResponse* GetHolder() const { return m_pHolder; }

  // The index of the answer among the responses; -1 while waiting or for another answer.
  static int AnswerIndex(const CObjectId& answer, std::initializer_list<CObjectId> responses);

  // "RequiredSpace": bytes in whole KB, rounded up.
  static KIV::uint64 RequiredKB(KIV::uint64 bytes) { return (bytes + 1023) >> 10; }

 private:
  CObjectId AnswerOf(const AsyncMessageResponse* holder, bool question) const;

  DialogManager* m_pManager = nullptr;
  AsyncMessageResponse* m_pHolder = nullptr;
  IMessageDispatcher::IExpectedResponses* m_pResponses = nullptr;
  IMessageDispatcher::IMessageParams* m_pParams = nullptr;
};

class CoreBaseBehaviour : public BaseBehaviour {
 public:
  CoreBaseBehaviour();
  ~CoreBaseBehaviour() override;
  void SetCore(SaveSystemCore* core) override { m_pCore = core; }
  virtual void OnOperationEnd(EResult result);

  // The end callback: publishes the result to the requester's subscribers, marks the operation
  // ended and gives the profile manager its flag back. Runs on the thread that ran the operation.
  void OnCoreOperationEnd(EResult result);

 protected:
  void PrepareRequest(OperationRequest& request, const CObjectId& packageId, const CObjectId& fileId, int kind,
                      OperationParams* params, int typeMask, const char* name, int slot);
  void PrepareMapRequest(OperationRequest& request, bool clean);
  // A submission the core refuses counts as an operation that ended with the refusal.
  void SubmitRequest(OperationRequest& request);
  const PackageDescriptor* FindPackage(const CObjectId& id) const;
  const char16_t* GetPackageUIName() const;

  // One operation of the behaviour's request: reset, prepare, bind (when asked), submit. PENDING
  // when it runs; otherwise the status, and the operation counts as ended with it.
  EResult BeginOperation(int kind, const CObjectId& packageId, const CObjectId& fileId, OperationParams* params,
                         int typeMask, const char* name, int slot, bool bind);
  // True once the operation ended: the binder registry hears of it and status holds the result.
  bool PollOperation(EResult& status);
  // A fill (clean false) or clean of the device's instance map, as BeginOperation.
  EResult BeginMapOperation(bool clean);
  bool IsOperationPending() const { return m_bPending; }
  // The instance name and slot of a save, load or check space (delete: the name, slot -1).
  void GetRequestTarget(bool forDelete, const char*& name, int& slot);
  // The target of the delete of a save or load that found its data damaged: the name as any delete,
  // but of a package kept in slots only the slot that was worked on, not every slot.
  void GetDamagedTarget(const char*& name, int& slot);
  void ResetOperation();
  // Detaches the end callback and waits for an operation still on the worker thread.
  void DetachOperation();

  SaveSystemCore* m_pCore = nullptr;
  OperationStatus::EndCallback* m_pEndCallback = nullptr;
  KIV::uint8 m_uiSavedProfileFlag = 1;
  std::atomic<bool> m_bOperationEnded{false};
  bool m_bPending = false;
  bool m_bBound = false;
  std::atomic<bool> m_bProfileFlagHeld{false};
  OperationStatus m_Status;
  OperationRequest m_Request;
  OperationParams m_Params;
  InstanceName m_TargetName;
  // What an enumeration of this behaviour's request fills, and the progress callback it reports to.
  EnumerationList* m_pEnumerationTarget = nullptr;
  KIV::GFunctor* m_pProgressCallback = nullptr;
};

class EmptyBehaviour : public BaseBehaviour {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool Init(const EResult* previous) override;
  bool Step() override;
  bool OnFinish() override { return true; }
};

class PC_DeviceBehaviour : public BaseBehaviour {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class DeviceBehaviour : public PC_DeviceBehaviour {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool AcceptPreviousResult(EResult previous) override;
  bool Init(const EResult* /*previous*/) override { return true; }
  bool Step() override;
  bool OnFinish() override { return true; }
};

using BehaviourRegistry = KIV::TRegistry<BaseBehaviour, unsigned long long>;

class BehaviourFactory : public KIV::TSingleton<BehaviourFactory> {
 public:
  static BehaviourFactory* GetInstance() { return KIV::TSingleton<BehaviourFactory>::GetInstance(); }
  virtual ~BehaviourFactory();
  void RegisterCreators();
  // A new behaviour of the class, or null when no creator is registered.
  BaseBehaviour* Create(const CObjectId& classId) const;

 private:
  friend class KIV::TSingleton<BehaviourFactory>;
  BehaviourFactory();
};

}  // namespace SaveSystem
