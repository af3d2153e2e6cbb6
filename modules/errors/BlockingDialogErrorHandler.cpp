#include "modules/errors/BlockingDialogErrorHandler.h"

#include "flow/dialogs/DialogManager.h"
#include "kiv/core/LogContext.h"

void BlockingDialogErrorHandler::Present(const CObjectId& /*error*/) {
  static const KIV::LogContext log("/GAME/ERRORS");
  DialogManager* dialogs = DialogManager::GetInstance();
  if (dialogs == nullptr) return;
  m_Request = dialogs->ShowMessage(m_Dialog, nullptr, nullptr);
  log.Info("error dialog shown with text %016llx", static_cast<unsigned long long>(m_Text.ToUInt64()));
}
