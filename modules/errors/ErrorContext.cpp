/*
 * Keeps one owned handler per error id and, while an error module is set, tells it which handlers
 * come and go. The module holds plain pointers to them, so a handler is detached before it is
 * destroyed or given back.
 */
#include "modules/errors/ErrorContext.h"

#include "genericlib/MemoryHelpers.h"
#include "modules/ModuleInterfaces.h"

ErrorContext::~ErrorContext() {
  // Runs while m_pModule is still set: RemoveContext can null it, and the handlers could then no
  // longer be detached.
  Clear();
  if (m_pModule != nullptr) m_pModule->RemoveContext(this);
  m_pModule = nullptr;
}

bool ErrorContext::AddHandler(const CObjectId& error, ErrorHandler* handler) {
  if (handler == nullptr) return false;
  // Insert keeps an identifier's first handler.
  if (!m_Handlers.Insert(error, handler).second) {
    MemDelete(handler);
    return false;
  }
  if (m_pModule != nullptr) m_pModule->AttachHandler(handler);
  handler->SetId(error);
  return true;
}

void ErrorContext::Clear() {
  for (auto& entry : m_Handlers) {
    if (m_pModule != nullptr) m_pModule->DetachHandler(entry.value);
    MemDelete(entry.value);
  }
  m_Handlers.Clear();
}

ErrorHandler* ErrorContext::FindById(const CObjectId& error) const {
  ErrorHandler* const* handler = m_Handlers.Find(error);
  return handler != nullptr ? *handler : nullptr;
}

ErrorHandler* ErrorContext::RemoveHandler(const CObjectId& error) {
  const int index = m_Handlers.IndexOf(error);
  if (index < 0) return nullptr;
  ErrorHandler* handler = m_Handlers[index].value;
  handler->SetId(CObjectId(""));
  if (m_pModule != nullptr) m_pModule->DetachHandler(handler);
  m_Handlers.EraseAt(index);
  return handler;
}
