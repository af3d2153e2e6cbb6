/*
 * Turns the labels picked in the in-race pause menu into calls on the race flow, and registers the
 * race pages with the factory. The constructor fetches the race controller and event nodes that
 * later methods share, then pauses the race; OnEnter fills the menu's data view. OnAction compares
 * the label with the names it knows, calls the matching modules and in most branches passes a
 * follow-up label on with SendAction. Whichever branch ran, the label then reaches ApplyVibration
 * and the log. The race controller, macro controller and modules are tested for null before use.
 */
#include "screens/race/PauseDialogController.h"

#include "screens/common/PageContract.h"
#include "screens/race/SessionInfoContentController.h"
#include "screens/race/SessionInfoController.h"
#include "screens/race/StartingGridController.h"
#include "screens/race/TimeAttackBoxSessionInfoController.h"
#include "screens/race/ReplayController.h"
#include "screens/race/RewindController.h"
#include "screens/race/PhotoModeController.h"

#include <cstring>

#include "ai/AIComponent.h"
#include "ai/AIManager.h"
#include "app/VEKSettings.h"
#include "career/CareerModuleInterfaces.h"
#include "flow/layers/LayerManager.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "online/race/CRaceOnline.h"
#include "widgets/dataview/IModel.h"

namespace {

const KIV::LogContext& PauseLog() {
  static const KIV::LogContext log("/UI/RACE/PAUSE");
  return log;
}

// Exact, case-sensitive match of the whole label: "CONFIRM_RETIRE_GP" does not match
// "CONFIRM_RETIRE", so the order of the branches in OnAction does not decide between such names.
bool PauseActionIs(const ViewController::ActionName& name, const char* expected) {
  return std::strcmp(name.c_str(), expected) == 0;
}

// The nodes stay null when there is no event registry, so a null node is skipped here rather than
// at each caller.
void FirePauseNode(EventRegistry::EventNode* node) {
  if (node != nullptr) node->Fire(nullptr, nullptr);
}

// The pit-lane flag of the first race vehicle with an AI component; false (and `found` false)
// without one.
bool FirstVehicleInPitLane(bool& found) {
  found = false;
  const CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return false;
  for (int i = 0; i < race->GetParticipantCount(); ++i) {
    const CAbsVehicleData* data = race->GetVehicleData(i);
    const CZL_AIComponent* ai = data != nullptr ? CZL_AIManager::ComponentOf(data->Vehicle) : nullptr;
    // Vehicles without data or without an AI component are passed over; the first one that has a
    // component settles the answer and ends the search.
    if (ai == nullptr) continue;
    found = true;
    return ai->IsInPitLane();
  }
  return false;
}

}  // namespace

const ClassID& PauseDialogControllerClassId() {
  // Built on the first call, which fetches the parent's identifier first, so initialisation order
  // between source files does not matter.
  static const ClassID id("PauseDialogController", &ViewControllerClassId());
  return id;
}

PauseDialogController::PauseDialogController(const ViewControllerCreationArgs& args) : ViewController(args) {
  m_pRace = AsRaceMacroController(GetMacroController());
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pEnterNode, "UI/Race/Pause/Enter");
    events->AssignNode(m_pExitNode, "UI/Race/Pause/Exit");
    events->AssignNode(m_pResumeNode, "UI/Race/Pause/Resume");
  }
  // The race state usually paused the race before it opened the page: a second pause would withdraw
  // a second grant of the HUD's draw counter that the one resume never gives back. An online race
  // runs on while its player is paused: its pause state tells.
  const CAbsRace* race = GetCurrentRace();
  // With no race at all, the online state alone decides: at 0 PauseGame still runs.
  if ((race == nullptr || !race->IsPaused()) && CRaceOnline::GetOnlinePauseState() == 0) PauseGame(1);
  if (m_pRace != nullptr) m_pRace->UsePauseCamera();
  FirePauseNode(m_pEnterNode);
}

PauseDialogController::~PauseDialogController() {
  // Exit fires while its node is still assigned; the nodes are let go only at the end.
  FirePauseNode(m_pExitNode);
  if (m_pRace != nullptr) m_pRace->LeavePauseCamera();
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pEnterNode, nullptr);
    events->AssignNode(m_pExitNode, nullptr);
    events->AssignNode(m_pResumeNode, nullptr);
  }
}

// Leaves the view untouched when there is no macro controller, no player choices module, two or
// more players, or no shared view to write to.
void PauseDialogController::OnEnter() {
  CMacroController* macro = GetMacroController();
  auto* choices = macro != nullptr ? FindModuleOf<IPlayerChoices>(macro) : nullptr;
  // A split-screen race has no single player to show.
  if (choices == nullptr || choices->GetNumPlayers() >= 2) return;
  Layers::LayerManager* layers = Layers::g_pLayerManager;
  Widgets::DataView::IModel* view = layers != nullptr ? layers->FindSharedDataViewOf(CObjectId("PauseDataView")) : nullptr;
  if (view == nullptr) return;
  bool found = false;
  const bool inPit = FirstVehicleInPitLane(found);
  // Written only when a vehicle gave an answer, so "no AI vehicle" is not shown as "not in the pit
  // lane".
  if (found) view->SetBoolAt("IsInPitLane", inPit);
  // No standings to show yet: a career's first season, or a championship at its first event.
  bool showResults = true;
  auto* career = FindModuleOf<ICareerDynamicQueriesModule>(macro);
  // A debut season hides the results without asking the results module. Otherwise the
  // championship's event index decides: 0 hides them, 3 shows them. With neither module the
  // default of true stands.
  if (career != nullptr && career->IsDebutSeason()) {
    showResults = false;
  } else if (auto* results = FindModuleOf<IResultsModule>(macro)) {
    showResults = results->GetCurrentEventIndex(GameData::ContainerClass::ChampionshipContainer) != 0;
  }
  view->SetBoolAt("ShowResults", showResults);
  // Both values are set before the one commit that ends the update.
  view->Commit();
}

void PauseDialogController::ResetPadsToFirst() {
  CMacroController* macro = GetMacroController();
  if (auto* profiles = macro != nullptr ? FindModuleOf<IPlayerProfileModule>(macro) : nullptr) profiles->ResetPads(0);
}

void PauseDialogController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // The resume event belongs to these two labels only; the other branches that call ResumeGame do
  // not fire it. "LEAVE_TO_BOX" sends no follow-up label from here.
  if (PauseActionIs(name, "BACK") || PauseActionIs(name, "LEAVE_TO_BOX")) {
    FirePauseNode(m_pResumeNode);
    ResumeGame(true);
    ResetPadsToFirst();
    // The race runs again: the menu leaves with it rather than stay over a running race.
    if (PauseActionIs(name, "BACK")) SendAction("BACK");
  } else if (PauseActionIs(name, "SESSION_MENU")) {
    ResumeGame(true);
  } else if (PauseActionIs(name, "CONFIRM_RETIRE")) {
    if (m_pRace != nullptr) m_pRace->SetPlayerRetired();
    SendAction("RETIRE_CONFIRMED");
  } else if (PauseActionIs(name, "CONFIRM_RETIRE_GP")) {
    CMacroController* macro = GetMacroController();
    // Retiring from the whole weekend needs the module that skips its other sessions.
    if (auto* skip = macro != nullptr ? FindModuleOf<ISkipSessionsModule>(macro) : nullptr) {
      // The remaining sessions are skipped before the player retires and the chain is notified.
      // Without the skip module nothing happens and no label is sent, so the menu does not move
      // on. A non-null module also proves that macro is non-null.
      skip->SkipRemaining();
      if (m_pRace != nullptr) m_pRace->SetPlayerRetired();
      macro->PassAlongChain(FSMText32Notification("RetiredFromWeekend"), true);
      SendAction("RETIRE_CONFIRMED");
    }
  } else if (PauseActionIs(name, "CONFIRM_QUICK_RESTART")) {
    ResumeGame(true);
    SendAction("QUICKRESTART_CONFIRMED");
  } else if (PauseActionIs(name, "CONFIRM_RESTART")) {
    SendAction("RESTART_CONFIRMED");
    ResetPadsToFirst();
  } else if (PauseActionIs(name, "CONFIRM_LEAVE_RACE") || PauseActionIs(name, "CONFIRM_LEAVE_RACE_TO_MAIN")) {
    if (m_pRace != nullptr) {
      // Both leave labels send the same follow-up, so this mode is all that tells a plain exit
      // from one to the main menu; it has to be set before the label is sent.
      m_pRace->SetLeaveMode(PauseActionIs(name, "CONFIRM_LEAVE_RACE") ? BaseRaceMacroController::kExitForced
                                                                      : BaseRaceMacroController::kExitForcedToMain);
    }
    SendAction("LEAVE_RACE_CONFIRMED");
    ResetPadsToFirst();
  } else if (PauseActionIs(name, "TURN_MUSIC_ON") || PauseActionIs(name, "TURN_MUSIC_OFF")) {
    CMacroController* macro = GetMacroController();
    if (auto* music = macro != nullptr ? FindModuleOf<IMusicGame>(macro) : nullptr) {
      if (PauseActionIs(name, "TURN_MUSIC_ON")) {
        music->Resume();
      } else {
        music->Stop();
      }
    }
  } else if (PauseActionIs(name, "CONFIRM_FINISHQUALIFY")) {
    if (m_pRace != nullptr) {
      // The race is resumed before its session is ended, and this is the one branch that passes
      // false to ResumeGame. "BACK" is sent even without a race controller.
      ResumeGame(false);
      m_pRace->EndCurrentSession();
    }
    SendAction("BACK");
  }
  ApplyVibration(name);
  PauseLog().Info("pause menu: %s", name.c_str());
}

void PauseDialogController::ApplyVibration(const ActionName& name) {
  KIV::uint8 off = 0;
  if (PauseActionIs(name, "CONFIRM_VIBRATION")) {
    off = 0;
  } else if (PauseActionIs(name, "VIBRATION_NO")) {
    off = 1;
  } else {
    // OnAction passes every label through here, so one that is not about vibration must leave
    // before the settings are touched.
    return;
  }
  CVEKSettings* settings = CVEKSettings::GetInstance();
  if (settings == nullptr) return;
  // Edits a copy of the whole option block and stores it back, so the other options keep their
  // values. The flag is inverted: 0 means vibration on, 1 off. If slot 0 is not found, the block
  // goes back unchanged.
  SVEKOptions block = settings->Snapshot();
  if (SVEKOptions::PadSlot* pad = CVEKSettings::GetPadSlot(block, 0)) pad->vibrationOff = off;
  settings->SetCurrentOptions(block);
  settings->Apply();
}

// A page is created through the identifier it is registered under, so a new page controller needs
// its own entry here. A null factory registers nothing.
void RegisterRaceScreenControllers(CFSMFactory* factory) {
  if (factory == nullptr) return;
  factory->RegisterViewController(&ViewController::Create<PauseDialogController>,
                                  PauseDialogControllerClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<ReplayController>, ReplayControllerClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<RewindController>, RewindControllerClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<PhotoModeController>, PhotoModeControllerClassId().GetId());
  Screens::RegisterPage<TimeAttackBoxSessionInfoController>(factory);
  Screens::RegisterPage<StartingGridController>(factory);
  Screens::RegisterPage<SessionInfoController>(factory);
  Screens::RegisterPage<SessionInfoContentController>(factory);
}
