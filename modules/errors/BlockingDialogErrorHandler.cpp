/*
 * Shows one error as a dialog that expects "OK" and reports back once the player has closed it.
 * Show files a request, IsShowing answers from the attached view or from that request, and the
 * "DialogClosed" event withdraws the request and calls NotifyDone. m_Request ties these steps
 * together: None means there is nothing left to withdraw.
 */
#include "modules/errors/BlockingDialogErrorHandler.h"

#include <cstring>

#include "flow/dialogs/DialogManager.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/GVariant.h"

namespace {
const KIV::LogContext& ErrorDialogLog() {
  static const KIV::LogContext log("/GAME/ERRORS");
  return log;
}
}  // namespace

BlockingDialogErrorHandler::~BlockingDialogErrorHandler() {
  // The dialog side was given pointers to this object and to m_Response, so both links are cut
  // before the members go.
  if (m_pSource != nullptr) m_pSource->ClearEventListener(this);
  m_pSource = nullptr;
  Withdraw();
}

void BlockingDialogErrorHandler::Withdraw() {
  if (m_Request.IsNone()) return;
  if (DialogManager* dialogs = DialogManager::GetInstance()) dialogs->CloseMessage(m_Request, &m_Response, true);
  m_Request = DialogRequestId::None();
}

void BlockingDialogErrorHandler::Show() {
  m_Request = DialogRequestId::None();
  DialogManager* dialogs = DialogManager::GetInstance();
  if (dialogs == nullptr) return;
  DialogManager::ExpectedResponses expected;
  expected.Add(CObjectId("OK"));
  DialogManager::DialogParams params;
  if (m_pTextKey != nullptr) {
    KIV::GVariant text;
    text.SetString(m_pTextKey);
    params.Add("errortext", text);
  }
  m_Request = dialogs->ShowMessageFull(m_Dialog, &m_Response, &expected, &params, nullptr, this);
  ErrorDialogLog().Info("error dialog %s asked for (request %llu)", m_pTextKey != nullptr ? m_pTextKey : "(no text)",
                   static_cast<unsigned long long>(m_Request.ToUInt64()));
}

bool BlockingDialogErrorHandler::IsShowing() const {
  if (m_pSource != nullptr) return true;
  // Between the request and the view that takes it (the next frame) the dialog counts as shown too,
  // so that the same error raised again meanwhile asks for no second dialog.
  if (m_Request.IsNone()) return false;
  // A request that is neither queued nor shown counts as over, so the same error may be shown
  // again.
  DialogManager* dialogs = DialogManager::GetInstance();
  return dialogs != nullptr && (dialogs->IsQueued(m_Request) || dialogs->IsShown(m_Request));
}

void BlockingDialogErrorHandler::OnMessageEvent(const char* event) {
  if (event == nullptr || std::strcmp(event, "DialogClosed") != 0) return;
  Withdraw();
  ErrorDialogLog().Info("error dialog %s closed", m_pTextKey != nullptr ? m_pTextKey : "(no text)");
  NotifyDone();
}
