/*
 * Turns online error events and the race's notifications into exit reasons, menu labels and calls
 * on the game mode's modules. An error arrives in two steps: its ERROR event marks the flags and
 * ends a running online race, and its ERROR_POST event clears the in-error flag and may send the
 * label that leaves the race. The constructor only binds the handlers; they hear nothing until
 * PrepareRaceModules subscribes them. Notifications count only when their source is the current
 * race.
 */
#include "online/OnlineRaceMacroController.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "kiv/core/LogContext.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "online/CZL_OnlineManager.h"
#include "online/OnlineGameModeMacroController.h"
#include "vehicle/ZL_BaseVehicle.h"

const ClassID OnlineRaceMacroController::s_ClassID("OnlineRaceMacroController", &BaseRaceMacroController::s_ClassID);

namespace {

const KIV::LogContext& OnlineRaceControllerLog() {
  static const KIV::LogContext log("/GAME/ONLINE/RACECONTROLLER");
  return log;
}

// Shared by all controllers of this class. PrepareRaceModules leaves it alone; only the destructor
// clears it.
bool g_bOnlineRaceAborted = false;

// The profile manager of this platform never holds the way out of a race back.
bool IsProfileManagerBusy() { return false; }

}  // namespace

bool OnlineRaceMacroController::IsOnlineRaceAborted() { return g_bOnlineRaceAborted; }

OnlineRaceMacroController::OnlineRaceMacroController(DynamicMetadataClass* context) : BaseRaceMacroController(context) {
  m_ServiceError.Bind(this, &OnlineRaceMacroController::OnServiceError);
  m_Kicked.Bind(this, &OnlineRaceMacroController::OnSessionLost);
  m_HostLost.Bind(this, &OnlineRaceMacroController::OnSessionLost);
  m_HostAlone.Bind(this, &OnlineRaceMacroController::OnHostAloneInRace);
  m_HostResume.Bind(this, &OnlineRaceMacroController::OnHostConnectionResume);
  m_PostService.Bind(this, &OnlineRaceMacroController::OnPostServiceError);
  m_PostKicked.Bind(this, &OnlineRaceMacroController::OnPostSessionError);
  m_PostHostLost.Bind(this, &OnlineRaceMacroController::OnPostSessionError);
  m_PostHostAlone.Bind(this, &OnlineRaceMacroController::OnPostHostAlone);
  m_PostHostResume.Bind(this, &OnlineRaceMacroController::OnPostSessionError);
  // The event stays known to the registry; the race's box page acts on it.
  m_ForceLeaveBox.Bind(this, &OnlineRaceMacroController::KeepEventKnown);
}

OnlineRaceMacroController::~OnlineRaceMacroController() {
  g_bOnlineRaceAborted = false;
  // The handlers are members bound to this object, so they leave their events before it is gone.
  for (auto* handler : Handlers()) handler->Leave();
}

void OnlineRaceMacroController::KeepEventKnown() {}

std::array<RegistryMethodHandler<OnlineRaceMacroController, void>*, 11> OnlineRaceMacroController::Handlers() {
  // The order must match kPaths in PrepareRaceModules, which pairs the two by index: entry 3,
  // m_HostAlone, gets "ERROR/Online/HostConnection/HostAlone". A new event needs an entry at the
  // same place in both, and both sizes raised.
  return {&m_ServiceError, &m_Kicked,       &m_HostLost,      &m_HostAlone,      &m_HostResume,  &m_PostService,
          &m_PostKicked,   &m_PostHostLost, &m_PostHostAlone, &m_PostHostResume, &m_ForceLeaveBox};
}

void OnlineRaceMacroController::PrepareRaceModules() {
  m_bInError = false;
  m_bErrorSeen = false;
  m_bLocalHumanFinished = false;
  m_bLocalRiderFinished = false;
  static const char* const kPaths[11] = {"ERROR/Online/Service",
                                         "ERROR/Online/Kicked",
                                         "ERROR/Online/HostConnection/Lost",
                                         "ERROR/Online/HostConnection/HostAlone",
                                         "ERROR/Online/HostConnection/PSVITAResume",
                                         "ERROR_POST/Online/Service",
                                         "ERROR_POST/Online/Kicked",
                                         "ERROR_POST/Online/HostConnection/Lost",
                                         "ERROR_POST/Online/HostConnection/HostAlone",
                                         "ERROR_POST/Online/HostConnection/PSVITAResume",
                                         "/Online/RaceEvents/ForceLeavePreRaceBox"};
  auto handlers = Handlers();
  for (size_t i = 0; i < handlers.size(); ++i) {
    // A second set-up of the same controller follows each event once.
    handlers[i]->Leave();
    handlers[i]->Subscribe(kPaths[i]);
  }
  auto* choices = FindModuleOf<IPlayerChoices>(this);
  auto* results = FindModuleOf<IInRaceResults>(this);
  auto* stats = FindModuleOf<IGameStatsModule>(this);
  // Without all three modules only the statistics go without their context; the event
  // subscriptions above stand.
  if (choices == nullptr || results == nullptr || stats == nullptr) return;
  stats->SetContext(choices, results, FindModuleOf<IParticipantsModule>(this), FindModuleOf<IRaceOptionsModule>(this));
  OnlineRaceControllerLog().Info("the online race statistics follow the game mode's choices and results");
}

CAbsRace* OnlineRaceMacroController::CurrentOnlineRace() {
  CAbsRace* race = GetCurrentRace();
  return race != nullptr && race->IsOnlineRace() ? race : nullptr;
}

void OnlineRaceMacroController::MarkError() {
  // The three flags end at different times: m_bInError at the matching ERROR_POST event,
  // m_bErrorSeen at the next PrepareRaceModules, this one with the controller. They are set even
  // when no online race is current.
  g_bOnlineRaceAborted = true;
  m_bErrorSeen = true;
  m_bInError = true;
}

void OnlineRaceMacroController::FinishRunningRace(CAbsRace& race) {
  // A race in any other state is not ended here, though the exit reason its caller has set stays.
  if (race.GetOldRaceState() != ERaceState_RaceStarted) return;
  OnlineRaceControllerLog().Info("online error: the running race ends (exit reason %d)", static_cast<int>(GetExitReason()));
  race.EndRaceNow(false);
}

void OnlineRaceMacroController::OnServiceError() {
  MarkError();
  CAbsRace* race = CurrentOnlineRace();
  if (race == nullptr) return;
  SetExitReason(kExitError);
  FinishRunningRace(*race);
}

void OnlineRaceMacroController::OnSessionLost() {
  MarkError();
  CAbsRace* race = CurrentOnlineRace();
  if (race == nullptr) return;
  // An open pad or leave dialog keeps the exit reason as it was, but the race is still ended
  // below. OnServiceError makes no such exception.
  if (!IsProfileManagerBusy() && !IsRacePaused()) SetExitReason(kExitSessionError);
  FinishRunningRace(*race);
}

void OnlineRaceMacroController::OnHostAloneInRace() {
  MarkError();
  CAbsRace* race = CurrentOnlineRace();
  if (race == nullptr) return;
  if (!IsProfileManagerBusy() && !IsRacePaused()) SetExitReason(kExitHostAlone);
  FinishRunningRace(*race);
}

void OnlineRaceMacroController::OnHostConnectionResume() {
  ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance();
  // A resume counts as a lost session only while the manager still holds one; otherwise not even
  // the error flags are set.
  if (manager != nullptr && manager->GetSession() != nullptr) OnSessionLost();
}

void OnlineRaceMacroController::OnPostServiceError() {
  m_bInError = false;
  // With a newer controller above this one, neither the reason nor the label is touched, but the
  // error already counts as handled.
  if (GetNewer() != nullptr) return;
  SetExitReason(kExitError);
  SendLabel("ErrorMMLeave");
}

void OnlineRaceMacroController::OnPostSessionError() {
  m_bInError = false;
  if (IsProfileManagerBusy()) return;
  // Open dialogs are not asked about here, so a reason that OnSessionLost held back under one is
  // set now.
  SetExitReason(kExitSessionError);
  SendLabel("ErrorSessionLeave");
}

void OnlineRaceMacroController::OnPostHostAlone() {
  m_bInError = false;
  if (IsProfileManagerBusy() || IsRacePaused()) return;
  SetExitReason(kExitHostAlone);
  // The label is the same as for a lost session; only the exit reason tells the two apart.
  SendLabel("ErrorSessionLeave");
}

void OnlineRaceMacroController::OnNotify(IObject* source, int code, int argument) {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr || source != static_cast<IObject*>(race)) return;
  // Only a race left running refreshes its table: a change within its start keeps the grid's.
  if (code == 228 && argument != ERaceState_RaceStarted) return;
  // There is no return in this branch: once the parameters are set, 236 still reaches the base
  // class at the end.
  if (code == 236) {
    // The statistics keep no online lap records yet: no time of an online race is a new one.
    const bool newRecord = false;
    // Read with a default and written back, so the parameter exists as 0 or 1 even if nobody set
    // it. On a first stage the three values become 0, 1 and 0.
    const bool firstStage = ReadFSMParameter("IsFirstStage", false);
    SetFSMParameter("IsNewRecord", newRecord ? 1 : 0);
    SetFSMParameter("IsFirstStage", firstStage ? 1 : 0);
    SetFSMParameter("IsFirstStageAndNewRecord", firstStage && newRecord ? 1 : 0);
  }
  if (code == 238) {
    // The long pre-finish timer ran out: the game mode closes the race.
    if (auto* events = FindModuleOf<IRaceEventModule>(this)) events->OnRaceOver();
    return;
  }
  if (code == 200) {
    BaseRaceMacroController::OnNotify(source, code, argument);
    if (auto* events = FindModuleOf<IRaceEventModule>(this)) {
      // A rider who finished before the error keeps the race: kExitSessionError with
      // m_bLocalRiderFinished set is reported as completed, the same reason without it as
      // abandoned.
      if (GetExitReason() == kExitNone || m_bLocalRiderFinished) {
        events->OnRaceCompleted(0);
      } else {
        events->OnRaceAbandoned(0);
      }
    }
    if (auto* behaviour = FindModuleOf<IGameModeRaceBehaviourModule>(this)) behaviour->OnRaceResultsFinal();
    return;
  }
  if (code == 242) {
    // The race is closed: the online game mode counts it into the player's online statistics.
    for (CMacroController* older = GetOlder(); older != nullptr; older = older->GetOlder()) {
      // The class check is what makes the cast below valid. The walk stops at the nearest online
      // game mode, so the race is counted once.
      if (!older->GetClassID().IsA(OnlineGameModeMacroController::s_ClassID)) continue;
      static_cast<OnlineGameModeMacroController*>(older)->OnRaceFinished();
      break;
    }
    return;
  }
  BaseRaceMacroController::OnNotify(source, code, argument);
}

void OnlineRaceMacroController::OnNotifyPointer(IObject* source, int code, const void* argument) {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr || source != static_cast<IObject*>(race) || code != 201 || argument == nullptr) return;
  const auto* data = static_cast<const CAbsVehicleData*>(argument);
  if (data->Vehicle == nullptr) return;
  // Finishes of other vehicles are ignored. The flags set here decide at code 200 whether the race
  // was completed or abandoned.
  if (data->Vehicle->IsLocalHuman()) {
    m_bLocalHumanFinished = true;
    m_bLocalRiderFinished = true;
  }
}
