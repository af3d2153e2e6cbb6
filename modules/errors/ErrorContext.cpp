#include "modules/errors/ErrorContext.h"

#include "genericlib/MemoryHelpers.h"
#include "modules/ModuleInterfaces.h"

ErrorContext::~ErrorContext() {
  for (auto& entry : m_Handlers) MemDelete(entry.second);
  m_Handlers.clear();
  if (m_pModule != nullptr) m_pModule->RemoveErrorContext(this);
  m_pModule = nullptr;
}

bool ErrorContext::AddHandler(const CObjectId& error, IErrorHandler* handler) {
  if (handler == nullptr) return false;
  if (FindHandler(error) != nullptr) {
    MemDelete(handler);
    return false;
  }
  m_Handlers.emplace_back(error, handler);
  return true;
}

IErrorHandler* ErrorContext::FindHandler(const CObjectId& error) const {
  for (const auto& entry : m_Handlers) {
    if (entry.first == error) return entry.second;
  }
  return nullptr;
}

bool ErrorContext::Present(const CObjectId& error) {
  IErrorHandler* handler = FindHandler(error);
  if (handler == nullptr) return false;
  handler->Present(error);
  return true;
}
