/*
 * Carries one packed time to the online service and turns the reports about it into a result the
 * owner can poll. BeginWrite splits the value, and StartWrite builds the write task, wraps it in a
 * login task, observes that and queues it. OnNotify then sets the result and the done mark from
 * the task's or the online manager's report. The retry dialog runs apart from this:
 * ShowConfirmDialog opens it, and HandleDialogAnswer must be called repeatedly to pick up the
 * answer.
 */
#include "online/stats/StatUploadFlowHelper.h"

#include "flow/dialogs/DialogManager.h"
#include "genericlib/files/FileLayer.h"
#include "kiv/core/LogContext.h"
#include "net/ZL_ProfileMng.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/RNLoginAddonTask.h"
#include "online/stats/OL_RNTimeStatsWriteTask.h"

namespace {

const KIV::LogContext& FlowHelperLog() {
  static const KIV::LogContext log("/GAME/ONLINE/STATS");
  return log;
}

}  // namespace

StatUploadFlowHelper::StatUploadFlowHelper() {
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  if (manager != nullptr) {
    manager->AddObserver(this);
    m_pOnlineManager = manager;
  }
}

StatUploadFlowHelper::~StatUploadFlowHelper() {
  // The manager may have gone first: only the one still installed is told.
  if (m_pOnlineManager != nullptr && m_pOnlineManager == ONLINE::GetLoginOnlineManager()) {
    m_pOnlineManager->RemoveObserver(this);
  }
  StopObservingTask();
  if (IsDialogPending() && KIV::TSingleton<DialogManager>::HasInstance()) {
    DialogManager::GetInstance()->CloseMessage(m_PendingDialog, &m_Response, true);
  }
  // The dialog manager was given the address of m_Response, so it has to let go of it before this
  // object is destroyed.
  if (KIV::TSingleton<DialogManager>::HasInstance()) DialogManager::GetInstance()->ForgetResponse(&m_Response);
}

void StatUploadFlowHelper::StopObservingTask() {
  if (m_pObservedTask != nullptr) m_pObservedTask->RemoveObserver(this);
  m_pObservedTask.reset();
}

void StatUploadFlowHelper::BeginWrite(const CObjectId& track, const CObjectId& category, KIV::uint64 packedValue) {
  if (MainDataArchiveModified) {
    FlowHelperLog().Warning("statistics upload refused: the main data archive failed its check");
    Notify(0, 0);
    return;
  }
  // Set before StartWrite, which may itself replace it with kFailed.
  m_Result = kWriting;
  StartWrite(track, category, static_cast<KIV::uint32>(packedValue), static_cast<KIV::uint32>(packedValue >> 32));
}

void StatUploadFlowHelper::StartWrite(const CObjectId& track, const CObjectId& category, KIV::uint32 low,
                                      KIV::uint32 high) {
  m_Done = 0;
  // Lets go of the task of an earlier attempt, so that its late report cannot end the new write.
  StopObservingTask();
  m_pTaskHolder = std::make_shared<ONLINE::RNLoginAddonTask>();
  m_pWriteTask = std::make_shared<ONLINE::OL_RNTimeStatsWriteTask>();
  m_pAddonTask = m_pTaskHolder;
  m_pAddonTask->CreateTaskWrapper();
  m_pAddonTask->GetRNTaskWrapper()->SetTask(m_pWriteTask);
  m_pAddonTask->SetLoginModule(m_pLoginModule);
  // The request is filled and the observer added before the push, so the queue receives a complete
  // task and no report of it is missed.
  m_pWriteTask->Setup(track, category, low, high);
  m_pObservedTask = m_pAddonTask;
  m_pObservedTask->SetTaskFlag(m_TaskFlag);
  m_pObservedTask->AddObserver(this);
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  if (profiles == nullptr) {
    // No queue would ever run the task.
    FlowHelperLog().Error("statistics upload not started: there is no profile manager");
    m_Result = kFailed;
    m_Done = 1;
    return;
  }
  profiles->GetTaskQueue().Push(m_pObservedTask);
}

void StatUploadFlowHelper::OnNotify(IObject* source, int code, int value) {
  // Only the task of the current attempt counts; the codes below have their meaning for that
  // source alone.
  if (source != nullptr && source == m_pObservedTask.get()) {
    switch (code) {
      // Signing in is only progress, as the write itself is still to come.
      case ONLINE::LoginAddonTaskBase::kNoteLoggedIn: return;
      case ONLINE::LoginAddonTaskBase::kNoteDone:
        // The result is set before Notify and the done mark after it, so an observer called here
        // reads kWritten while IsDone is still false.
        m_Result = kWritten;
        Notify(0, 0);
        m_Done = 1;
        return;
      case ONLINE::LoginAddonTaskBase::kNoteServiceFailed:
        m_Result = kEndedAtService;
        m_Done = 1;
        return;
      case 0:
      case 2:
      case ONLINE::LoginAddonTaskBase::kNoteFailed:
        m_Result = kFailed;
        m_Done = 1;
        return;
      default: return;
    }
  }
  if (source != nullptr && source == m_pOnlineManager && code == ONLINE::OnlineManagerBase::kNoteOnlineStatus) {
    if (value == 1) {
      Notify(0, 0);
      m_Done = 1;
      m_Result = kWritten;
    } else {
      m_Result = kFailed;
      m_Done = 1;
    }
  }
}

void StatUploadFlowHelper::ShowConfirmDialog() {
  // TimeAttackStatUpload calls this on each update while it waits for an answer, so an open dialog
  // must not be opened again.
  if (IsDialogPending()) return;
  // Drops the answer to an earlier dialog, which HandleDialogAnswer could otherwise take for the
  // new one.
  m_Response.Reset();
  m_PendingDialog = DialogManager::GetInstance()->ShowMessageWithResponse(CObjectId("CONFIRM_STAT_UPLOAD"),
                                                                         &m_Response, nullptr, nullptr, nullptr);
}

void StatUploadFlowHelper::HandleDialogAnswer() {
  if (!IsDialogPending()) return;
  const CObjectId answer = m_Response.GetResponseId();
  if (answer == CObjectId("RETRY")) {
    m_RetryMode = kRetry;
  } else if (answer == CObjectId("CANCEL")) {
    m_RetryMode = kCancel;
  } else {
    // No answer yet: the dialog stays pending and is looked at again on the next call.
    return;
  }
  // Marks the answer as taken, so it is used once and ShowConfirmDialog can open a new dialog.
  m_PendingDialog = DialogRequestId::None();
}
