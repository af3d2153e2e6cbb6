#pragma once
// AutomationSequence: actions played one after the other. An event plays it; the sequence tells the
// event when it is finished, which depends on "NumExecutions": with the default -1 it never finishes
// (the event keeps it until it is stopped), with n it finishes on its n-th play.
#include "flow/automation/AutomationAction.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

class AutomationSequence {
 public:
  using PropertyRoot = AutomationSequence;
  static const ClassID s_ClassID;  // "AutomationSequence", no parent

  explicit AutomationSequence(const char* name);
  AutomationSequence(const AutomationSequence&) = delete;
  AutomationSequence& operator=(const AutomationSequence&) = delete;

  virtual const ClassID& GetClassID() const { return s_ClassID; }
  // Destroys the actions.
  virtual ~AutomationSequence();
  // Updates the current action; once it is done the next one starts.
  virtual void Update(float dt);
  virtual void Validate(IAutomationConsistency* checker);
  bool IsFinished() const;

  // Starts the action at the current index, when there is one (a restart when it runs already).
  void StartCurrentAction();
  // Back to the first action; the current action is stopped; the plays are counted.
  void Reset();
  // Takes ownership; null is ignored. False (and the action destroyed) when the list cannot grow.
  bool AddAction(AutomationAction* action);

  // Property setter ("NumExecutions").
  void SetNumExecutions(const KIV::TString<char>& text);

  const char* GetName() const { return m_szName.c_str(); }
  KIV::int32 GetNumExecutions() const { return m_iNumExecutions; }
  KIV::int32 GetExecutionCount() const { return m_iExecutions; }
  int GetCurrentActionIndex() const { return m_iCurrentAction; }
  AutomationAction* GetCurrentAction() const { return m_pCurrentAction; }
  int GetActionCount() const { return m_Actions.Count(); }
  AutomationAction* GetAction(int index) const { return m_Actions[index]; }

 private:
  KIV::TString<char> m_szName;
  KIV::int32 m_iNumExecutions = -1;
  KIV::int32 m_iExecutions = 0;
  int m_iCurrentAction = 0;
  AutomationAction* m_pCurrentAction = nullptr;
  KIV::CGrowableArray<AutomationAction*> m_Actions;
  KIV::int32 m_iRandomState;
};
