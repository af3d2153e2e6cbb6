#pragma once
// ErrorContext: a named set of error presentations, one per error identifier, that a menu section
// hands to the error module while it runs. The first handler given for an identifier is the one
// kept. The context owns its handlers and leaves the module's list when it goes.
#include <utility>
#include <vector>

#include "genericlib/CObjectId.h"

class IErrorModule;

// How one error is shown to the player.
class IErrorHandler {
 public:
  virtual ~IErrorHandler() = default;
  virtual void Present(const CObjectId& error) = 0;
};

class ErrorContext {
 public:
  ErrorContext() = default;
  ErrorContext(const ErrorContext&) = delete;
  ErrorContext& operator=(const ErrorContext&) = delete;
  // Destroys the handlers and takes the context out of its module's list.
  ~ErrorContext();

  void SetErrorModule(IErrorModule* module) { m_pModule = module; }
  IErrorModule* GetErrorModule() const { return m_pModule; }
  void SetName(const CObjectId& name) { m_Name = name; }
  const CObjectId& GetName() const { return m_Name; }

  // Takes the handler. An identifier already present keeps its handler: the new one is destroyed
  // and false returned, as for a null handler.
  bool AddHandler(const CObjectId& error, IErrorHandler* handler);
  // Null when the context has no handler for the identifier.
  IErrorHandler* FindHandler(const CObjectId& error) const;
  int GetHandlerCount() const { return static_cast<int>(m_Handlers.size()); }
  // Presents the error with its handler; false when the context has none for it.
  bool Present(const CObjectId& error);

 private:
  IErrorModule* m_pModule = nullptr;
  CObjectId m_Name;
  std::vector<std::pair<CObjectId, IErrorHandler*>> m_Handlers;
};
