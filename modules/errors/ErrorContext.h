#pragma once
// ErrorContext: the error presentations of one menu section or game mode, one handler per error
// identifier, handed to the error module while the section runs; the module asks the newest context
// first. The context owns its handlers; the first handler given for an identifier is the one kept.
#include "genericlib/CObjectId.h"
#include "kiv/core/MapArray.h"
#include "modules/errors/ErrorHandler.h"

class IErrorModule;

class IErrorContext {
 public:
  virtual ~IErrorContext() = default;
  // Takes the handler (the module must be set first). An identifier that has one already keeps it:
  // the new handler is destroyed and false returned, as for a null handler.
  virtual bool AddHandler(const CObjectId& error, ErrorHandler* handler) = 0;
  // Destroys every handler.
  virtual void Clear() = 0;
  // Null when the context has no handler for the identifier.
  virtual ErrorHandler* FindById(const CObjectId& error) const = 0;
  virtual const CObjectId& GetId() const = 0;
  virtual void SetId(const CObjectId& id) = 0;
  virtual void SetModule(IErrorModule* module) = 0;
  // The handler leaves the context without being destroyed (the caller takes it back).
  virtual ErrorHandler* RemoveHandler(const CObjectId& error) = 0;
};

class ErrorContext : public IErrorContext {
 public:
  ErrorContext() = default;
  ErrorContext(const ErrorContext&) = delete;
  ErrorContext& operator=(const ErrorContext&) = delete;
  // Destroys the handlers and leaves its module.
  ~ErrorContext() override;

  bool AddHandler(const CObjectId& error, ErrorHandler* handler) override;
  void Clear() override;
  ErrorHandler* FindById(const CObjectId& error) const override;
  const CObjectId& GetId() const override { return m_Id; }
  void SetId(const CObjectId& id) override { m_Id = id; }
  void SetModule(IErrorModule* module) override { m_pModule = module; }
  ErrorHandler* RemoveHandler(const CObjectId& error) override;

  IErrorModule* GetModule() const { return m_pModule; }
  int GetHandlerCount() const { return m_Handlers.Count(); }

 private:
  KIV::MapArray<CObjectId, ErrorHandler*, CObjectIdLess> m_Handlers;
  IErrorModule* m_pModule = nullptr;
  CObjectId m_Id{""};
};
