#pragma once
// BlockingDialogErrorHandler: shows an error as a dialog the player has to close ("OK"), with the
// error's text key as the dialog's "errortext"; closing it tells the module the error is done.
#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/MessageDispatcher.h"
#include "genericlib/CObjectId.h"
#include "modules/errors/ErrorHandler.h"

class BlockingDialogErrorHandler : public ErrorHandler, public IMessageDispatcher::IMessageEventListener {
 public:
  // The text key is kept as given (a literal); null shows the dialog without an "errortext".
  BlockingDialogErrorHandler(const CObjectId& dialog, const char* textKey) : m_Dialog(dialog), m_pTextKey(textKey) {}
  // Withdraws its dialog and leaves the dialog view.
  ~BlockingDialogErrorHandler() override;

  // Opens the dialog (nothing without a dialog manager).
  void Show() override;
  // While the dialog is asked for or on screen.
  bool IsShowing() const override;

  void OnMessageObj(IMessageDispatcher::IMessageObj* view) override { m_pSource = view; }
  // "DialogClosed": the request is withdrawn and the module told.
  void OnMessageEvent(const char* event) override;

  const CObjectId& GetDialog() const { return m_Dialog; }
  const char* GetTextKey() const { return m_pTextKey; }
  const DialogRequestId& GetRequest() const { return m_Request; }

 private:
  void Withdraw();

  CObjectId m_Dialog;
  const char* m_pTextKey;
  DialogRequestId m_Request = DialogRequestId::None();
  AsyncMessageResponse m_Response;
  IMessageDispatcher::IMessageObj* m_pSource = nullptr;
};
