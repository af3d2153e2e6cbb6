#pragma once
// OL_LeaderboardErrorContextStateBehaviour: while the online time-attack leaderboard runs, the
// online-service and statistics errors are shown through the error context
// "TimeAttackOnlineLeaderboard", and an error posted to "ERROR_POST/Online/Service" or
// "ERROR_POST/Online/Stats" sends the state "ERROR", for as long as the behaviour exists (it is done
// at once).
#include "flow/states/StateBehaviour.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/errors/ErrorContext.h"

class OL_LeaderboardErrorContextStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_LeaderboardErrorContextStateBehaviour", parent StateBehaviour

  OL_LeaderboardErrorContextStateBehaviour();
  ~OL_LeaderboardErrorContextStateBehaviour() override = default;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}
  bool IsDone() override { return true; }

  const ErrorContext& GetErrorContext() const { return m_ErrorContext; }

  static StateBehaviour* Create();

 private:
  void OnErrorPosted() { SignalResult("ERROR"); }

  ErrorContext m_ErrorContext;
  RegistryMethodHandler<OL_LeaderboardErrorContextStateBehaviour, void> m_Handlers[2];
};
