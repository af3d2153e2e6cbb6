#pragma once
// The flow states of a race's menu machine: preparing, loading, starting, restarting, ending and
// unloading a race. Each takes its race controller (the state's macro controller when it is a
// BaseRaceMacroController) afresh on every entry and leaves by a label:
//
//   PrepareRaceState   the race's preparation, the director's race phase, "PROCEED"
//   OL_PrepareRaceState  as PrepareRaceState, then the race's start (online races start at once)
//   SetupRaceState     "PROCEED" (the 2D anti-aliasing switch joins with the movie player)
//   RaceInitPhase      the loading sequence from "StartPhase"; "INIT_PHASE_1" when done,
//                      "LOAD_FAILED" (once) when the resources module reports a failed load
//   WaitBeforeRace     "START_RACE" once its task (if any) is done
//   StartRaceState     the race's start, "START_RACE"
//   GameState          the end scene: "FREEZE", "FINISHED", and "GOTO_PAUSE" on a pause request
//   QuickRestartState  the player's rider put back on entry, "PROCEED" at its update
//   RestartStageState  the stage reset and race start, "PROCEED"
//   RaceExitPhase      the unloading sequence; "PROCEED" when done
//   OL_GameViewState, OL_LayeredGameViewState
//                      an online race's page while it ends: "FINISHED" at the end scene
//   CheckChampMathematicallyWonState
//                      the game mode's championship check: "CHAMP_WON", "CHAMP_ALREADY_WON",
//                      "CHAMP_NOT_WON"
//   ParcFermeExposeDataState
//                      the bike damage kept for the podium, or put back with the podium's riders
//   LeaveRaceState, FillCustomRiderState, CalculateXPState, VoiceOverConfigState: their modules'
//                      work (once the modules exist), then "PROCEED"
//
// The resources module's completion callbacks may come from its loading worker: what they write
// (a flag, a step) is atomic and read by the next update.
#include <atomic>

#include "flow/states/DefaultState.h"
#include "flow/states/LayeredViewState.h"
#include "flow/states/ProceedState.h"
#include "flow/states/TaskPollingState.h"
#include "flow/states/ViewState.h"
#include "genericlib/IObject.h"
#include "modules/ModuleInterfaces.h"

class BaseRaceMacroController;
class CZL_LoadingManager;

// The loading manager's side of the two loading states: two wait flags, cleared by the manager's
// notifications 1 (the first) and 2 (the second); while either is set the state's steps wait.
// Attaching clears both. Nothing raises them yet: the loading screens may hold the steps with Hold.
class LoadingWaitFlags : public IObject {
 public:
  ~LoadingWaitFlags() override { Detach(); }
  void Attach();
  void Detach();
  void Hold(bool first, bool second) {
    m_bFirst = m_bFirst || first;
    m_bSecond = m_bSecond || second;
  }
  bool IsWaiting() const { return m_bFirst || m_bSecond; }
  bool IsAttached() const { return m_pManager != nullptr; }
  void OnNotify(IObject* source, int kind, int argument) override;

 private:
  CZL_LoadingManager* m_pManager = nullptr;
  bool m_bFirst = false;
  bool m_bSecond = false;
};

class PrepareRaceState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "PrepareRaceState", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
  // The race's preparation and the director's race phase, without the label.
  void PrepareRace();
};

class OL_PrepareRaceState : public PrepareRaceState {
 public:
  static const ClassID s_ClassID;  // "OL_PrepareRaceState", parent PrepareRaceState
  using PrepareRaceState::PrepareRaceState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};

// After a title won now, "GameLogic/Career/ChampWon" too when the macro controller is a career's (its
// season and queries modules) and the player's own rider leads the standings of his category.
class CheckChampMathematicallyWonState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "CheckChampMathematicallyWonState", parent DefaultState
  static constexpr const char* kChampWonEvent = "GameLogic/Career/ChampWon";
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};

// Between sessions: "BIKE_REPAIR" when any damageable part of the local player's bike is damaged at
// all, else "PROCEED" (also without a race, a local bike or its damage model).
class CheckBikeDamageState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "CheckBikeDamageState", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};

// The parc ferme's data, by "Mode": "ChacheBikeDirt" (after the session) forgets the bike damage
// kept before and keeps that of the bikes on the first three places; "PrepareCutScene" (the default)
// puts the kept damage back on the vehicles and, with weekend standings of more than two riders,
// names the podium's participants in the 3D resources' parc ferme list. Any other mode does nothing.
// Always "PROCEED".
class ParcFermeExposeDataState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "ParcFermeExposeDataState", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetMode(const CObjectId& mode) { m_Mode = mode; }
  const CObjectId& GetMode() const { return m_Mode; }

 protected:
  void OnEnterHook() override;

 private:
  CObjectId m_Mode{"PrepareCutScene"};
};

class SetupRaceState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "SetupRaceState", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetEnable2DAntialias(bool enable) { m_bEnable2DAntialias = enable; }

 protected:
  void OnEnterHook() override;

 private:
  bool m_bEnable2DAntialias = false;
};

class RaceInitPhase : public DefaultState, public IResources3dCallback {
 public:
  static const ClassID s_ClassID;  // "RaceInitPhase", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetStartPhase(int step) { m_iStartPhase = step; }
  void SetWaitVideo(bool wait) { m_bWaitVideo = wait; }
  // The resources module's completion (any thread).
  void OnResourcesDone(int status) override;

  static constexpr KIV::int32 kStepFailed = -1;
  int GetStep() const { return m_iStep.load(); }
  bool IsLoaded() const { return m_bLoaded.load(); }
  bool IsPosted() const { return m_bPosted; }
  // The result of a failed load (0 while none failed).
  int GetFailure() const { return m_iFailure.load(); }
  LoadingWaitFlags& GetLoadingWaits() { return m_Waits; }

 protected:
  void OnEnterHook() override;
  void OnExitHook() override;
  void OnUpdateHook() override;

 private:
  LoadingWaitFlags m_Waits;
  BaseRaceMacroController* m_pRace = nullptr;
  int m_iStartPhase = 0;
  bool m_bWaitVideo = false;
  KIV::int32 m_iCountdown = 0;
  std::atomic<KIV::int32> m_iStep{0};
  bool m_bPosted = false;
  std::atomic<bool> m_bLoaded{false};
  std::atomic<KIV::int32> m_iFailure{0};
};

class WaitBeforeRace : public TaskPollingState {
 public:
  static const ClassID s_ClassID;  // "WaitBeforeRace", parent TaskPollingState
  WaitBeforeRace(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : TaskPollingState(labelHandler, name, controller) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

  void OnEnter() override;
  void Update() override;
  // The task identifier is the first result of "TaskID_Meta" on the package.
  void ReadPackageValues(DynamicMetadataClass* package) override;
  bool HasTaskId() const { return m_bHasTaskId; }

 private:
  BaseRaceMacroController* m_pRace = nullptr;
  bool m_bHasTaskId = false;
};

class StartRaceState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "StartRaceState", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};

class GameState : public DefaultState, public IObject {
 public:
  static const ClassID s_ClassID;  // "GameState", parent DefaultState
  // The race controller's notifications: the end scene starts / the race is frozen on its end
  // camera; a pause request of the race.
  static constexpr int kEventEndSceneStart = 1;
  static constexpr int kEventFreeze = 0;
  static constexpr int kEventPauseRequest = 215;

  GameState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  ~GameState() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Milliseconds, kept as microseconds.
  void SetEndSceneLengthMillis(int milliseconds);
  void SetEndSceneCamera(const KIV::TString<char>& camera) { m_szEndSceneCamera.Assign(camera.c_str()); }
  KIV::int64 GetEndSceneLengthMicros() const { return m_iEndSceneLengthMicros; }
  bool IsEndSceneRunning() const { return m_bEndSceneRunning; }

  void OnNotify(IObject* source, int kind, int argument) override;
  // Whether the state has a transition of that label to a target.
  bool LeadsTo(const char* label) const;

 protected:
  void OnEnterHook() override;
  void OnExitHook() override;
  void OnUpdateHook() override;

 private:
  void TakeRaceController();

  BaseRaceMacroController* m_pRace = nullptr;
  bool m_bEndSceneRunning = false;
  KIV::int64 m_iEndSceneLengthMicros = 3000000;
  FSMText64 m_szEndSceneCamera{"CelebrationCamera"};
  FSMText64 m_szRetireCamera{"OnlineRetire"};
  KIV::int64 m_iFrequency = 1000000;
  KIV::int64 m_iEndSceneStart = 0;
};

class QuickRestartState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "QuickRestartState", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
  void OnUpdateHook() override;
};

class RestartStageState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "RestartStageState", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};

class RaceExitPhase : public TaskPollingState, public IResources3dCallback {
 public:
  static const ClassID s_ClassID;  // "RaceExitPhase", parent TaskPollingState
  RaceExitPhase(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : TaskPollingState(labelHandler, name, controller) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

  void OnEnter() override;
  void OnExit() override;
  void Update() override;
  void OnResourcesDone(int status) override;
  LoadingWaitFlags& GetLoadingWaits() { return m_Waits; }
  // The task identifier travels in the data package as "RaceExitPhase_TaskID" (a 32-bit integer):
  // declared on the package's class, written into the package, read back from it (the "Task" query
  // of the base when the package does not hold it).
  void DeclarePackageValues(void* value, DynamicMetadataClass* package) override;
  void WritePackageValues(void* value, DynamicMetadataClass* package) override;
  void ReadPackageValues(DynamicMetadataClass* package) override;

  int GetStep() const { return m_iStep; }
  bool IsUnloaded() const { return m_bUnloaded.load(); }

 private:
  LoadingWaitFlags m_Waits;
  BaseRaceMacroController* m_pRace = nullptr;
  KIV::int32 m_iCountdown = 0;
  KIV::int32 m_iStep = 0;
  std::atomic<bool> m_bUnloaded{false};
};

// The pages of an online race's end: they leave with "FINISHED" when the race's end scene starts
// (event 1 of the race controller), or at once when the race has already ended.
class OL_GameViewState : public ViewState, public IObject {
 public:
  static const ClassID s_ClassID;  // "OL_GameViewState", parent ViewState
  OL_GameViewState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  ~OL_GameViewState() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override;
  void OnNotify(IObject* source, int kind, int argument) override;

 private:
  BaseRaceMacroController* m_pRace = nullptr;
  bool m_bObserving = false;
};

class OL_LayeredGameViewState : public LayeredViewState, public IObject {
 public:
  static const ClassID s_ClassID;  // "OL_LayeredGameViewState", parent LayeredViewState
  OL_LayeredGameViewState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  ~OL_LayeredGameViewState() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override;
  void OnNotify(IObject* source, int kind, int argument) override;

 private:
  BaseRaceMacroController* m_pRace = nullptr;
  bool m_bObserving = false;
};

class LeaveRaceState : public ProceedState {
 public:
  static const ClassID s_ClassID;  // "LeaveRaceState", parent ProceedState
  using ProceedState::ProceedState;
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// The player's custom rider into the first rider of the 3D resources' rider records (one is made
// when there is none), from the profile, then it proceeds. Without either module it only proceeds.
class FillCustomRiderState : public ProceedState {
 public:
  static const ClassID s_ClassID;  // "FillCustomRiderState", parent ProceedState
  using ProceedState::ProceedState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};

// The profile's steps of a session's end, as the descriptor enables them: the session's outcome
// ("EnableRetrieveData"), its experience ("EnableCalculateXP") and the unlocks it opens
// ("EnableUnlock"), then it proceeds. The outcome and the experience are taken only while the
// session's award is open, so a session the race's end already awarded earns nothing twice.
class CalculateXPState : public ProceedState {
 public:
  static const ClassID s_ClassID;  // "CalculateXPState", parent ProceedState
  using ProceedState::ProceedState;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetContext(const CObjectId& context) { m_oContext = context; }
  void SetEnableRetrieveData(bool enable) { m_bRetrieveData = enable; }
  void SetEnableCalculateXP(bool enable) { m_bCalculateXP = enable; }
  void SetEnableUnlock(bool enable) { m_bUnlock = enable; }

 protected:
  void OnEnterHook() override;

 private:
  CObjectId m_oContext;
  bool m_bRetrieveData = true;
  bool m_bCalculateXP = true;
  bool m_bUnlock = true;
};

class VoiceOverConfigState : public ProceedState {
 public:
  static const ClassID s_ClassID;  // "VoiceOverConfigState", parent ProceedState
  using ProceedState::ProceedState;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetMode(const CObjectId& mode) { m_oMode = mode; }
  void SetActivateAmbienceSounds(bool on) { m_bAmbience = on; }
  void SetActivateGameSounds(bool on) { m_bGame = on; }
  void SetActivateEngineSounds(bool on) { m_bEngine = on; }

 private:
  CObjectId m_oMode;
  bool m_bAmbience = false;
  bool m_bGame = false;
  bool m_bEngine = false;
};
