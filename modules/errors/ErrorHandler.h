#pragma once
// ErrorHandler: how one error of the error module is shown to the player. A handler sits in an error
// context under the error it serves; while it does, the module's listener is set, and the handler
// tells it when the player is done with the error (the module then raises "ERROR_POST/...").
#include "genericlib/CObjectId.h"

class IErrorHandlerEventListener {
 public:
  // The handler of that error is done with it.
  virtual void OnHandlerEvent(const CObjectId& error) = 0;
  virtual ~IErrorHandlerEventListener() = default;
};

class ErrorHandler {
 public:
  ErrorHandler() = default;
  ErrorHandler(const ErrorHandler&) = delete;
  ErrorHandler& operator=(const ErrorHandler&) = delete;
  virtual ~ErrorHandler() = default;

  // Presents the error.
  virtual void Show() = 0;
  // Per frame while the module tracks the handler.
  virtual void Update() {}
  // The error's "ERROR_POST/" event went out.
  virtual void OnPosted() {}
  // Whether the module should keep updating the handler.
  virtual bool IsTracked() const { return false; }
  // Whether the error is on screen now (it is not shown twice).
  virtual bool IsShowing() const { return false; }

  void SetListener(IErrorHandlerEventListener* listener) { m_pListener = listener; }
  IErrorHandlerEventListener* GetListener() const { return m_pListener; }
  void SetId(const CObjectId& id) { m_Id = id; }
  const CObjectId& GetId() const { return m_Id; }

 protected:
  // Tells the module that this handler's error is done.
  void NotifyDone() {
    if (m_pListener != nullptr) m_pListener->OnHandlerEvent(m_Id);
  }

 private:
  IErrorHandlerEventListener* m_pListener = nullptr;
  CObjectId m_Id{""};
};
