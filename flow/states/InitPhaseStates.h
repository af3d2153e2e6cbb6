#pragma once
// The states of the start-up flow (the init phase's menu machine): they mark the steps of the start
// for the start-up controller, CInitPhaseMacroController, which they take from their menu machine on
// every entry (none when the controller is of another class).
//
//   InitPhasePreLegals     entry: the application's loading frame mode; update: the start-game step
//                          until it reports done, then the start-up loading; once it is complete
//                          "INIT_PHASE_PRE_LEGALS"
//   PollingPreLegalsState  waits for the start-up work (the controller's task 0), then "TASK_COMPLETE"
// A start-up loading that failed ends the game with exit code 1 (the failing step is logged).
//   InitPhasePostLegals    "INIT_PHASE_POST_LEGALS" once, 5000 ms after its entry
//   InitPhasePreIntro      "INIT_PHASE_PRE_INTRO" at its entry
//   InitPhasePostIntro     the controller's post-intro step, then "PROCEED"
#include "flow/states/DefaultState.h"
#include "flow/states/TaskPollingState.h"

class CInitPhaseMacroController;

// The start-up loading failed: reported once, and the game asked to end with exit code 1.
void EndStartUpOnFailure();

// The controller of the state when it is the start-up controller, else null.
CInitPhaseMacroController* AsInitPhaseController(CMacroController* controller);

class InitPhasePreLegals : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "InitPhasePreLegals", parent DefaultState

  InitPhasePreLegals(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : DefaultState(labelHandler, name, controller) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

  bool HasSent() const { return m_bSent; }

 protected:
  void OnEnterHook() override;
  void OnUpdateHook() override;

 private:
  CInitPhaseMacroController* m_pController = nullptr;
  bool m_bSent = false;
  bool m_bStarted = false;
};

class PollingPreLegalsState : public TaskPollingState {
 public:
  static const ClassID s_ClassID;  // "PollingPreLegalsState", parent TaskPollingState

  PollingPreLegalsState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : TaskPollingState(labelHandler, name, controller) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

  void OnEnter() override;
  // Polls as the base; a start-up work that failed is reported once, and the flow stays here.
  void Update() override;

 private:
  bool m_bFailureReported = false;
};

class InitPhasePostLegals : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "InitPhasePostLegals", parent DefaultState
  static constexpr int kWaitMilliseconds = 5000;

  InitPhasePostLegals(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  const ClassID& GetClassID() const override { return s_ClassID; }

  bool HasSent() const { return m_bSent; }
  KIV::int64 GetEntryCount() const { return m_iEntryCount; }

 protected:
  void OnEnterHook() override;
  void OnUpdateHook() override;

 private:
  CInitPhaseMacroController* m_pController = nullptr;
  // Counts of the game's microsecond clock (fixed-step runs read the engine's frame clock).
  KIV::int64 m_iFrequency;
  KIV::int64 m_iEntryCount = 0;
  int m_iWaitMilliseconds = kWaitMilliseconds;
  bool m_bSent = false;
};

class InitPhasePreIntro : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "InitPhasePreIntro", parent DefaultState

  InitPhasePreIntro(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : DefaultState(labelHandler, name, controller) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};

class InitPhasePostIntro : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "InitPhasePostIntro", parent DefaultState

  InitPhasePostIntro(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : DefaultState(labelHandler, name, controller) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};
