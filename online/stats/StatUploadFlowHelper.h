#pragma once
// StatUploadFlowHelper: runs one statistics write on the online service (a login add-on task queued
// on the profile manager, which signs the player in and then runs the write), listens for how it
// ends and owns the "CONFIRM_STAT_UPLOAD" retry dialog.
//
// Results: 0 none, 1 writing, 2 written, 3 ended at the service (or cancelled), 4 failed. The result
// holds while IsDone; a new write starts from 1 again. Main thread only.
#include <memory>

#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/MessageDispatcher.h"
#include "genericlib/CObjectId.h"
#include "genericlib/IObject.h"

namespace ONLINE {
class ILoginModule;
class OL_RNTimeStatsWriteTask;
class RNLoginAddonTask;
}  // namespace ONLINE

class StatUploadFlowHelper : public IObject {
 public:
  enum RetryMode : KIV::int32 { kRetry = 0, kCancel = 1, kNoAnswer = 2 };
  enum Result : KIV::int32 { kResultNone = 0, kWriting = 1, kWritten = 2, kEndedAtService = 3, kFailed = 4 };

  StatUploadFlowHelper();
  ~StatUploadFlowHelper() override;
  StatUploadFlowHelper(const StatUploadFlowHelper&) = delete;
  StatUploadFlowHelper& operator=(const StatUploadFlowHelper&) = delete;

  // Starts nothing when the main data archive failed its check (the observers hear 0, 0).
  void BeginWrite(const CObjectId& track, const CObjectId& category, KIV::uint64 packedValue);
  void StartWrite(const CObjectId& track, const CObjectId& category, KIV::uint32 low, KIV::uint32 high);
  // The write task's and the online manager's reports.
  void OnNotify(IObject* source, int code, int value) override;
  // Opens the retry dialog unless one is open.
  void ShowConfirmDialog();
  // Takes "RETRY" or "CANCEL" from the open dialog; anything else waits.
  void HandleDialogAnswer();

  bool IsDone() const { return m_Done != 0; }
  KIV::int32 GetResult() const { return m_Result; }
  KIV::int32 GetRetryMode() const { return m_RetryMode; }
  void SetRetryMode(KIV::int32 mode) { m_RetryMode = mode; }
  bool IsDialogPending() const { return !(m_PendingDialog == DialogRequestId::None()); }
  void SetLoginModule(ONLINE::ILoginModule* module) { m_pLoginModule = module; }
  void SetTaskFlag(KIV::uint8 flag) { m_TaskFlag = flag; }
  const std::shared_ptr<ONLINE::OL_RNTimeStatsWriteTask>& GetWriteTask() const { return m_pWriteTask; }
  // Where the dialog manager puts the player's answer.
  AsyncMessageResponse& GetDialogResponse() { return m_Response; }

 private:
  void StopObservingTask();

  KIV::int32 m_RetryMode = kNoAnswer;
  KIV::uint8 m_TaskFlag = 0;
  KIV::uint8 m_Done = 1;
  KIV::int32 m_Result = kResultNone;
  DialogRequestId m_PendingDialog = DialogRequestId::None();
  AsyncMessageResponse m_Response;
  std::shared_ptr<ONLINE::RNLoginAddonTask> m_pObservedTask;
  std::shared_ptr<ONLINE::RNLoginAddonTask> m_pAddonTask;
  std::shared_ptr<ONLINE::RNLoginAddonTask> m_pTaskHolder;
  std::shared_ptr<ONLINE::OL_RNTimeStatsWriteTask> m_pWriteTask;
  ONLINE::ILoginModule* m_pLoginModule = nullptr;
  IObject* m_pOnlineManager = nullptr;  // observed since construction
};
