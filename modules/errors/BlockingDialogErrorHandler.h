#pragma once
// BlockingDialogErrorHandler: shows an error as a dialog the player has to close, with the text of
// the error's own text identifier.
#include "flow/dialogs/MessageDispatcher.h"
#include "genericlib/CObjectId.h"
#include "modules/errors/ErrorContext.h"

class BlockingDialogErrorHandler : public IErrorHandler {
 public:
  BlockingDialogErrorHandler(const CObjectId& dialog, const CObjectId& text) : m_Dialog(dialog), m_Text(text) {}
  // Opens the dialog (nothing without a dialog manager).
  void Present(const CObjectId& error) override;

  const CObjectId& GetDialog() const { return m_Dialog; }
  const CObjectId& GetText() const { return m_Text; }
  const DialogRequestId& GetRequest() const { return m_Request; }

 private:
  CObjectId m_Dialog;
  CObjectId m_Text;
  DialogRequestId m_Request = DialogRequestId::None();
};
