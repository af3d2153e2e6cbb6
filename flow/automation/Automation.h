#pragma once
// Automation: the events that drive one menu machine. It carries the machine's name: the automation
// manager runs it while the menu machine of that name runs.
#include "flow/automation/AutomationEvent.h"

class Automation {
 public:
  using PropertyRoot = Automation;
  static const ClassID s_ClassID;  // "Automation", no parent

  explicit Automation(const char* name);
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;

  virtual const ClassID& GetClassID() const { return s_ClassID; }
  // Destroys the events.
  virtual ~Automation();
  // Updates the events while running.
  virtual void Update(float dt);
  // Has the events check their names when the automation's menu machine is known.
  virtual void Validate(IAutomationConsistency* checker);

  // Takes ownership; null is ignored. False (and the event destroyed) when the list cannot grow.
  bool AddEvent(AutomationEvent* event);

  const char* GetName() const { return m_szName.c_str(); }
  const CObjectId& GetId() const { return m_oId; }
  bool IsRunning() const { return m_bRunning; }
  void SetRunning(bool running) { m_bRunning = running; }
  int GetEventCount() const { return m_Events.Count(); }
  AutomationEvent* GetEvent(int index) const { return m_Events[index]; }

 private:
  KIV::TString<char> m_szName;
  CObjectId m_oId;
  bool m_bRunning = false;
  KIV::CGrowableArray<AutomationEvent*> m_Events;
};
