/*
 * Holds one answer as an identifier and value pair that SetResponse replaces in a single locked
 * step and the getters hand out as copies. Each getter locks on its own, so an identifier and a
 * value read one after the other belong together only if no SetResponse or Reset falls between
 * them.
 */
#include "flow/dialogs/AsyncMessageResponse.h"

#include <mutex>

AsyncMessageResponse::~AsyncMessageResponse() {
  IMessageDispatcher::IMessageObj* dialog;
  IMessageDispatcher* dispatcher;
  {
    std::lock_guard<os::CriticalSection> guard(m_lock);
    dialog = m_pDialog;
    dispatcher = m_pDispatcher;
    m_pDialog = nullptr;
    m_pDispatcher = nullptr;
  }
  // Called after m_lock is released, so no other object's code runs under it; a call back into
  // this response finds both pointers already null.
  if (dialog != nullptr) dialog->ForgetResponse(this);
  if (dispatcher != nullptr) dispatcher->ForgetResponse(this);
}

void AsyncMessageResponse::SetResponse(const CObjectId& response, const KIV::GVariant& value) {
  {
    std::lock_guard<os::CriticalSection> guard(m_lock);
    m_response = response;
    m_value = value;
  }
  m_listeners.Notify([this](IMessageResponseListener& listener) { listener.OnResponse(this); });
}

CObjectId AsyncMessageResponse::GetResponseId() const {
  std::lock_guard<os::CriticalSection> guard(m_lock);
  return m_response;
}

KIV::GVariant AsyncMessageResponse::GetValue() const {
  std::lock_guard<os::CriticalSection> guard(m_lock);
  return m_value;
}

// Clears identifier and value together; unlike SetResponse, it does not notify the listeners.
void AsyncMessageResponse::Reset() {
  std::lock_guard<os::CriticalSection> guard(m_lock);
  m_response = CObjectId();
  m_value.ClearValue();
}

void AsyncMessageResponse::AttachDialog(IMessageDispatcher::IMessageObj* dialog) {
  std::lock_guard<os::CriticalSection> guard(m_lock);
  m_pDialog = dialog;
}

IMessageDispatcher::IMessageObj* AsyncMessageResponse::GetAttachedDialog() const {
  std::lock_guard<os::CriticalSection> guard(m_lock);
  return m_pDialog;
}

void AsyncMessageResponse::AttachDispatcher(IMessageDispatcher* dispatcher) {
  std::lock_guard<os::CriticalSection> guard(m_lock);
  m_pDispatcher = dispatcher;
}

IMessageDispatcher* AsyncMessageResponse::GetAttachedDispatcher() const {
  std::lock_guard<os::CriticalSection> guard(m_lock);
  return m_pDispatcher;
}
