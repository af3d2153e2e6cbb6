/*
 * Runs the start-up steps as menu states, each handing over to the next by raising a label. The
 * pre-legals state drives the controller's start-game step and loading, the polling state watches
 * the same controller for a failed load, and the remaining states wait or pass straight on. Where
 * an update hook raises the label, m_bSent limits it to once per entry.
 */
#include "flow/states/InitPhaseStates.h"

#include "app/ZL_App.h"
#include "flow/states/FlowStateLog.h"
#include "kiv/core/LogContext.h"
#include "modules/InitPhaseMacroController.h"
#include "net/SteamAchievementWrapper.h"
#include "screens/common/CommonHelpers.h"

const ClassID InitPhasePreLegals::s_ClassID("InitPhasePreLegals", &DefaultState::s_ClassID);
const ClassID PollingPreLegalsState::s_ClassID("PollingPreLegalsState", &TaskPollingState::s_ClassID);
const ClassID InitPhasePostLegals::s_ClassID("InitPhasePostLegals", &DefaultState::s_ClassID);
const ClassID InitPhasePreIntro::s_ClassID("InitPhasePreIntro", &DefaultState::s_ClassID);
const ClassID InitPhasePostIntro::s_ClassID("InitPhasePostIntro", &DefaultState::s_ClassID);

void EndStartUpOnFailure() {
  FlowStateLog().Error("start-up: the game data could not be loaded; the game ends");
  if (CZL_App* app = CZL_App::GetApp()) app->RequestExit(1);
}

// The class check comes before the static_cast, which checks nothing itself. Callers must handle
// null, given for a missing controller as well as for one of another class.
CInitPhaseMacroController* AsInitPhaseController(CMacroController* controller) {
  if (controller == nullptr || !controller->GetClassID().IsA(CInitPhaseMacroController::s_ClassID)) return nullptr;
  return static_cast<CInitPhaseMacroController*>(controller);
}

// ---- pre-legals -------------------------------------------------------------------------------------

void InitPhasePreLegals::OnEnterHook() {
  m_pController = AsInitPhaseController(GetMacroController());
  m_bSent = false;
  m_bStarted = false;
  if (m_pController != nullptr) m_pController->BeforeLegals();
  // Asked once more whether the service is ready; the start-game step decides with its own answer.
  if (IAchievementWrapper* achievements = STEAM_AchievementWrapper::GetInstance()) achievements->GetState();
  FlowStateLog().Info("start-up: pre-legals");
}

void InitPhasePreLegals::OnUpdateHook() {
  if (m_bSent || !m_bActive) return;
  if (m_pController == nullptr) {
    // Nothing to start without the start-up controller: the flow goes on.
    FlowStateLog().Warning("InitPhasePreLegals: no start-up controller; the game data is not loaded");
    m_bSent = true;
    RaiseLabel("INIT_PHASE_PRE_LEGALS");
    return;
  }
  // m_bStarted keeps the start-game step from being run again while later updates poll the
  // loading.
  if (!m_bStarted) {
    if (!m_pController->GetStartGame().OnEnter()) return;  // asked again on the next update
    m_bStarted = true;
  }
  // The legal screens come once the start-up loading is complete (a fixed-step run waits for it
  // here, so that every run takes the same frames).
  if (!m_pController->PollTask(CInitPhaseMacroController::kStartUpTaskId)) {
    if (m_pController->HasGameDataLoadFailed()) {
      m_bSent = true;  // nothing is posted: the game ends
      EndStartUpOnFailure();
    }
    return;
  }
  // Set before the label is raised, so a call that came back in here would find nothing left to
  // send.
  m_bSent = true;
  FlowStateLog().Info("start-up: the start-up loading is complete");
  RaiseLabel("INIT_PHASE_PRE_LEGALS");
}

// ---- polling ------------------------------------------------------------------------------------------

void PollingPreLegalsState::OnEnter() {
  TaskPollingState::OnEnter();
  m_bFailureReported = false;
}

void PollingPreLegalsState::Update() {
  // The failure is looked for before the base polls. The base poll below still runs after a
  // failure, and the flag limits the report to one per entry.
  if (!m_bCompleted && !m_bFailureReported) {
    if (CInitPhaseMacroController* controller = AsInitPhaseController(GetTaskOwner())) {
      if (controller->HasGameDataLoadFailed()) {
        m_bFailureReported = true;
        EndStartUpOnFailure();
      }
    }
  }
  TaskPollingState::Update();
}

// ---- post-legals --------------------------------------------------------------------------------------

InitPhasePostLegals::InitPhasePostLegals(IFSMTransitionHandler* labelHandler, const char* name,
                                         CMacroController* controller)
    : DefaultState(labelHandler, name, controller), m_iFrequency(1000000) {}

void InitPhasePostLegals::OnEnterHook() {
  m_pController = AsInitPhaseController(GetMacroController());
  m_iEntryCount = GetTimeMicroseconds();
  m_bSent = false;
}

void InitPhasePostLegals::OnUpdateHook() {
  if (m_bSent) return;
  // 64-bit counts of a monotonic clock: the difference neither wraps nor goes back.
  const KIV::int64 elapsedMicroseconds = (GetTimeMicroseconds() - m_iEntryCount) * 1000000 / m_iFrequency;
  // The wait is widened to 64 bits before the multiplication. With 5000 ms the limit is 5000000:
  // entered at count 2000000, the state still waits at 6999999 and raises its label at 7000000.
  if (elapsedMicroseconds < static_cast<KIV::int64>(m_iWaitMilliseconds) * 1000) return;
  m_bSent = true;
  FlowStateLog().Info("start-up: post-legals");
  RaiseLabel("INIT_PHASE_POST_LEGALS");
}

// ---- intro --------------------------------------------------------------------------------------------

void InitPhasePreIntro::OnEnterHook() {
  FlowStateLog().Info("start-up: pre-intro");
  RaiseLabel("INIT_PHASE_PRE_INTRO");
}

void InitPhasePostIntro::OnEnterHook() {
  // The post-intro step runs before PROCEED is raised. Without the start-up controller only the
  // step is skipped, so the flow does not stop here.
  if (CInitPhaseMacroController* controller = AsInitPhaseController(GetMacroController())) controller->AfterIntro();
  FlowStateLog().Info("start-up: post-intro");
  RaiseLabel("PROCEED");
}
