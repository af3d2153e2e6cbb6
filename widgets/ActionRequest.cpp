/*
 * Runs the provider's action synchronously, so the arguments stay readable until DoAction returns.
 */
#include "widgets/ActionRequest.h"

void ActionRequest::Send() {
  if (m_pProvider != nullptr) m_pProvider->DoAction(*this);
  m_arguments.Clear();
}
