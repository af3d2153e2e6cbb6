#pragma once
// LeaveBoxDispatcher: every race's module that turns the race's message 226 (the session's time ran
// out while the player waited in his box) into one request for the race screens. It follows the
// race it was subscribed to until it is unsubscribed or that race goes.
#include "genericlib/IObject.h"
#include "modules/ModuleInterfaces.h"

class CAbsRace;

class LeaveBoxDispatcher : public ILeaveBoxDispatcher, public IObject {
 public:
  static const ClassID s_ClassID;  // "LeaveBoxDispatcher", parent "ILeaveBoxDispatcher"
  static constexpr int kTimeOutInBoxMessage = 226;

  LeaveBoxDispatcher() = default;
  ~LeaveBoxDispatcher() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void Disable() override { m_bEnabled = false; }
  void Enable() override { m_bEnabled = true; }
  bool TakeLeaveRequest() override;
  void Subscribe() override;
  void Unsubscribe() override;
  void OnNotify(IObject* source, int code, int argument) override;

  bool IsEnabled() const { return m_bEnabled; }
  bool IsRequested() const { return m_bRequested; }
  const CAbsRace* GetSubscribedRace() const { return m_pRace; }

 private:
  bool m_bEnabled = true;
  bool m_bRequested = false;
  CAbsRace* m_pRace = nullptr;
};
