#pragma once
// AsyncMessageResponse: the response object of a dialog request, filled later, when the player
// answers, on whatever thread sets it.
//
// The identifier and the value are read and written under the response's own lock; the listeners are
// told after the lock is left, so a listener may read the response. The response remembers the
// dialog view that holds it and the dispatcher that has it in a pending withdrawal; when destroyed it
// detaches from both, so neither sets it afterwards.
#include "flow/dialogs/MessageDispatcher.h"
#include "genericlib/events/Publisher.h"
#include "kiv/meta/GVariant.h"
#include "os/CriticalSection.h"

// Told after each SetResponse, in subscription order.
class IMessageResponseListener {
 public:
  virtual ~IMessageResponseListener() = default;
  virtual void OnResponse(IMessageDispatcher::IMessageResponse* response) = 0;
};

class AsyncMessageResponse : public IMessageDispatcher::IMessageResponse {
 public:
  AsyncMessageResponse() = default;
  AsyncMessageResponse(const AsyncMessageResponse&) = delete;
  AsyncMessageResponse& operator=(const AsyncMessageResponse&) = delete;
  ~AsyncMessageResponse() override;

  void SetResponse(const CObjectId& response, const KIV::GVariant& value) override;
  CObjectId GetResponseId() const override;
  KIV::GVariant GetValue() const override;
  void Reset() override;

  Publisher<IMessageResponseListener>& GetListeners() { return m_listeners; }

  // The dialog view that holds the response (set by the view, cleared when the view lets it go).
  void AttachDialog(IMessageDispatcher::IMessageObj* dialog);
  IMessageDispatcher::IMessageObj* GetAttachedDialog() const;
  // The dispatcher that keeps the response in a pending withdrawal.
  void AttachDispatcher(IMessageDispatcher* dispatcher);
  IMessageDispatcher* GetAttachedDispatcher() const;

 private:
  CObjectId m_response;
  KIV::GVariant m_value;
  PublisherHelper<IMessageResponseListener> m_listeners;
  IMessageDispatcher::IMessageObj* m_pDialog = nullptr;
  IMessageDispatcher* m_pDispatcher = nullptr;
  mutable os::CriticalSection m_lock;
};
