#include "app/director/GDController.h"

#include <cstdio>

#include <cstring>
#include <vector>

#include "app/director/DirectorTables.h"
#include "app/WindowAppBridge.h"
#include "app/ZL_App.h"
#include "app/director/DirectorAutomation.h"
#include "modules/input/ControllerScripts.h"
#include "modules/OnlineSaveModules.h"
#include "db/DataBaseMng.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/player/ZL_FlinxPreloader.h"
#include "movieplayer/textures/TextureLibrarySets.h"
#include "flow/automation/AutomationManager.h"
#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/DialogManager.h"
#include "net/SteamAchievementWrapper.h"
#include "net/ZL_ProfileMng.h"
#include "flow/macro/MacroController.h"
#include "genericlib/ini/ZL_IniFile.h"
#include "genericlib/modules/GenericDataContentManager.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "flow/states/State.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/raceelements/RaceController.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/text/TextLib.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "kiv/render/World.h"
#include "renderlib/world/Base3dWorld.h"
#include "sound/game/ZL_SoundManager.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "xmllib/ZL_XmlDoc.h"

// "/GAME/DIRECTOR": the director's log; each phase entered is written there.
const KIV::LogContext& DirectorLog() {
  static const KIV::LogContext context("/GAME/DIRECTOR");
  return context;
}

static std::atomic<bool> s_bOnlineControllerAlive{false};

// A text dictionary of the game that is there but does not load is a broken install: its texts
// would show empty. The game ends naming it (once), as for a damaged movie.
static void EndGameOnDamagedTextDictionary() {
  static bool s_ended = false;
  const char* damaged = TextLib::GetDamagedDictionary();
  if (s_ended || damaged == nullptr) return;
  s_ended = true;
  DirectorLog().Error("the text dictionary \"%s\" is damaged: %s", damaged, TextLib::GetDictionaryDamage());
  std::fprintf(stderr, "zeph: the text dictionary \"%s\" is damaged: %s; the game ends\n", damaged,
               TextLib::GetDictionaryDamage());
  if (CZL_App* app = CZL_App::GetApp()) app->RequestExit(1);
}

void SetOnlineControllerAlive(bool alive) { s_bOnlineControllerAlive.store(alive); }
bool IsOnlineControllerAlive() { return s_bOnlineControllerAlive.load(); }
bool IsOnlineControllerAliveCondition(CFSMState* /*state*/) { return IsOnlineControllerAlive(); }

// ---- base -------------------------------------------------------------------------------------------

void CZL_GDController::CProceed::Proceed() {
  if (CFSMMachine* machine = GetMachine()) machine->SetEvent("PROCEED", 1, 0);
}

void CZL_GDController::Update(float /*time*/, float /*elapsed*/) {}
void CZL_GDController::UpdatePresentation(float /*time*/, float /*elapsed*/) {}

// ---- phase states -----------------------------------------------------------------------------------

static void DirectorLogEntry(const char* stateName, const char* label, const FSMMenuState& state) {
  DirectorLog().Info("enter %s label \"%s\" menu \"%s\"", stateName, label != nullptr ? label : "",
                     state.GetFSMName());
}

static bool DirectorLabelIs(const char* label, const char* expected) {
  return label != nullptr && std::strcmp(label, expected) == 0;
}

static bool DirectorLabelIn(const char* label, const char* const* list, int count) {
  for (int i = 0; i < count; ++i) {
    if (DirectorLabelIs(label, list[i])) return true;
  }
  return false;
}

// ---- the steps every phase state shares --------------------------------------------------------------

// Creates the phase's controller when the state has none; it is started at once. Phases whose
// controller class is not part of the game yet run their menu machine without one.
static CMacroController* DirectorEnsureController(FSMMenuState& state, DirectorControllerCreator create,
                                                  DynamicMetadataClass* package) {
  if (state.GetMacroController() != nullptr || create == nullptr) return state.GetMacroController();
  CMacroController* controller = create(package);
  if (controller == nullptr) {
    DirectorLog().Error("%s: the phase's controller could not be created", state.GetFSMName());
    return nullptr;
  }
  state.SetMacroController(controller);
  controller->Start();
  return controller;
}

// The controller drives the state's menu machine (no handlers when there is none).
static void DirectorAttachHandlers(FSMMenuState& state) {
  CMacroController* controller = state.GetMacroController();
  if (controller == nullptr) return;
  MenuFSM* menu = state.GetMenuFSM();
  controller->SetLabelHandler(menu);
  controller->SetParameterHandler(menu);
}

// Set when the director's start read the game's list of menu machines and it gave machines.
static bool g_directorMenusListed = false;

// A menu machine the director enters but the game's list did not give (its name damaged in an image
// that still reads back) leaves the game on the menu it came from for good: a broken install.
static void DirectorEndWithoutMenu(const FSMMenuState& state) {
  const CFSMFactory* factory = CFSMFactory::GetInstance();
  if (!g_directorMenusListed || state.GetMenuFSM() != nullptr || factory == nullptr ||
      factory->FindFSM(state.GetFSMName()) != nullptr) {
    return;
  }
  std::fprintf(stderr,
               "zeph: the menus' descriptor files (the lists of \"Data\\FSM\\FSMDescriptorList.xml\") hold no menu "
               "machine \"%s\": the game cannot go on to it; the game ends\n",
               state.GetFSMName());
  if (CZL_App* app = CZL_App::GetApp()) app->RequestExit(1);
}

// A machine the list gives but that cannot be made whole (its "Type" or a state's dropped in damaged
// data) left the phase with no machine, or one without the state it enters: the game sat idle on the
// menu it came from. A game mode or the online menus go back to the main menu; the phases before it
// and the race have no menu to go back to and end the game. True when the machine was refused.
static bool DirectorRefuseUnmadeMenu(FSMMenuState& state, bool backToMainMenu) {
  const CFSMFactory* factory = CFSMFactory::GetInstance();
  const std::string fault = factory != nullptr ? factory->FindUnmadeMachine(state.GetFSMName()) : std::string();
  if (fault.empty()) return false;
  std::fprintf(stderr, "zeph: the menu machine \"%s\" of the descriptor file \"%s\" cannot be made: %s; %s\n",
               state.GetFSMName(), factory->GetFSMFile(state.GetFSMName()).c_str(), fault.c_str(),
               backToMainMenu ? "back to the main menu" : "the game ends");
  if (backToMainMenu) {
    state.ProcessLabel("EXIT_BACK");
  } else if (CZL_App* app = CZL_App::GetApp()) {
    app->RequestExit(1);
  }
  return true;
}

// The menu machine of the phase when it has none yet; true when it was built now. The controller's
// parameters are in the machine before it starts: an entry state that proceeds at once takes its
// transition on them (the instant action's "IsQuickMode").
static bool DirectorBuildMenu(FSMMenuState& state, bool backToMainMenu = false) {
  if (state.GetMenuFSM() != nullptr) return false;
  state.BuildMenuFSM(false);
  DirectorEndWithoutMenu(state);
  if (DirectorRefuseUnmadeMenu(state, backToMainMenu)) return true;
  DirectorAttachHandlers(state);
  state.StartMenuFSM();
  return true;
}

static bool DirectorIsMacroController(const CMacroController* controller) {
  return controller != nullptr && (controller->GetClassID().IsA(CMacroController::s_ClassID) ||
                                   CMacroController::s_ClassID.IsA(controller->GetClassID()));
}

// A re-entry with a profile change or an invitation goes to the controller, which sends its menu
// machine to the matching label; any other label re-enters the menu.
static void DirectorReenter(FSMMenuState& state, const char* label, bool attachFirst) {
  const bool profile = DirectorLabelIs(label, "EXIT_PROFILE");
  const bool invite = DirectorLabelIs(label, "EXIT_INVITE");
  if (!profile && !invite) {
    state.ReenterMenu();
    return;
  }
  if (attachFirst) state.AttachToLayerManager();
  CMacroController* controller = state.GetMacroController();
  if (!DirectorIsMacroController(controller)) return;
  if (profile) {
    controller->OnProfileChange();
  } else {
    controller->OnInvite();
  }
}

// The invitation module hands accepted invitations to the controller of the phase that runs; it
// must forget a controller before the controller goes. (The profile-change module is not handed the
// phase's controller yet.)
static IInviteModule* DirectorInviteModule(CMacroController* controller) {
  if (controller == nullptr) return nullptr;
  return static_cast<IInviteModule*>(controller->FindModule(IInviteModule::s_ClassID));
}
static void DirectorAttachMacroModules(CMacroController* controller) {
  if (IInviteModule* invites = DirectorInviteModule(controller)) invites->SetTarget(controller);
}
static void DirectorFinishMacroModules(CMacroController* controller) {
  if (IInviteModule* invites = DirectorInviteModule(controller)) invites->ClearTarget(controller);
}
static void DirectorUnblockMacroModules(CMacroController* controller) {
  if (IInviteModule* invites = DirectorInviteModule(controller)) invites->Resume();
}

// The release of a phase when it ends: its modules let go of the controller, the menu machine goes
// at the exit, the controller now.
static void DirectorReleasePhase(FSMMenuState& state) {
  DirectorFinishMacroModules(state.GetMacroController());
  state.ReleaseMenuOnExit();
  state.DestroyMacroController();
}

// The controller decides the transition with which its menu machine leaves; without a controller
// the label passes unchanged.
static bool DirectorExitTransition(FSMMenuState& state, const char* label, FSMText64& out) {
  if (CMacroController* controller = state.GetMacroController()) return controller->HandleMenuLabel(label, out);
  out.Assign(label != nullptr ? label : "");
  return true;
}

// The controller's entry-label operation, with the label as a 64-character text.
static void DirectorEntryLabel(FSMMenuState& state, const char* label) {
  CMacroController* controller = state.GetMacroController();
  if (controller == nullptr) return;
  FSMText64 entry(label != nullptr ? label : "");
  controller->ClearExitTransition(entry.c_str());
}

// The exits that end a phase (the controller and menu are released once the controller accepts).
// Labels the director has no transition for from the state are refused: the phase would otherwise
// stay current without its controller.
static bool DirectorReleasingExit(FSMMenuState& state, const char* label, FSMText64& out) {
  if (!DirectorExitTransition(state, label, out)) return false;
  if (!state.HasTransition(out.c_str())) {
    DirectorLog().Error("%s: no director transition for %s; the phase goes on", state.GetFSMName(), out.c_str());
    return false;
  }
  DirectorReleasePhase(state);
  return true;
}

// ---- the phase states -------------------------------------------------------------------------------

void CGDController::CInitState::OnEnter(const char* label, DynamicMetadataClass* package) {
  DirectorEnsureController(*this, DirectorInitPhaseControllerCreator(), package);
  if (DirectorBuildMenu(*this)) {
    SetupTextCheck();
  } else {
    DirectorReenter(*this, label, false);
  }
  DirectorLogEntry("IntroFlow", label, *this);
  FSMMenuState::OnEnter(label, package);
  // The start-up flow's first screen is up: the game can now ask about a window close. The init
  // phase's start-game step sets the same flag when it finishes; start-up flows without that step
  // would otherwise leave every close waiting for good.
  if (CZL_App* app = CZL_App::GetApp()) {
    if (KIV::CEngine* engine = app->GetEngine()) engine->m_bGameReady = 1;
  }
}

bool CGDController::CInitState::IsTextCheckEnabled() {
  if (!IsOfficialQAMode(true)) return false;
  bool enabled = true;
  if (!QASettingsIni.GetBool("CONFIG", "ENABLE_UI_QA_TEXTS_CHECK", enabled)) enabled = true;
  return enabled;
}

void CGDController::CInitState::SetupTextCheck() {
  MenuFSM* menu = GetMenuFSM();
  if (menu == nullptr) return;
  const FSMText64 name("IsTextCheckEnabled");
  static_cast<IFSMParameterHandler*>(menu)->SetParameter(name.c_str(), IsTextCheckEnabled());
}

void CGDController::CMainMenu::OnEnter(const char* label, DynamicMetadataClass* package) {
  DirectorEnsureController(*this, DirectorMainMenuControllerCreator(), package);
  if (!DirectorBuildMenu(*this)) DirectorReenter(*this, label, true);
  DirectorAttachMacroModules(GetMacroController());
  DirectorUnblockMacroModules(GetMacroController());
  DirectorLogEntry("MainMenu", label, *this);
  FSMMenuState::OnEnter(label, package);
}

void CGDController::CMainMenu::OnExit() {
  DirectorFinishMacroModules(GetMacroController());
  FSMMenuState::OnExit();
}

bool CGDController::CMainMenu::MapExitLabel(const char* label, FSMText64& out) {
  if (DirectorLabelIs(label, "EXIT_PROFILE") || DirectorLabelIs(label, "EXIT_INVITE")) {
    DirectorReleasePhase(*this);
    out.Assign(label);
    return true;
  }
  if (!DirectorExitTransition(*this, label, out)) return false;
  // The labels the main menu answers inside its own flow ("AFTER_START_PAGE", ...) have no director
  // transition: they stay in the phase.
  CFSMMachine* director = GetMachine();
  return director == nullptr || director->FindEventTransition(out.c_str()) != nullptr;
}

void CGDController::COnline::OnEnter(const char* label, DynamicMetadataClass* package) {
  // The online controller lives from the first entry until the online menus are left; the game
  // modes' controllers come back to it. It is started once its menu machine is attached, so that
  // its parameters reach the machine before the machine's first state runs.
  if (GetMacroController() == nullptr) {
    if (CMacroController* controller = DirectorOnlineControllerCreator()(package)) {
      SetMacroController(controller);
    } else {
      DirectorLog().Error("%s: the phase's controller could not be created", GetFSMName());
    }
  }
  CMacroController* controller = GetMacroController();
  if (GetMenuFSM() == nullptr) {
    BuildMenuFSM(false);
    DirectorEndWithoutMenu(*this);
    if (!DirectorRefuseUnmadeMenu(*this, true)) {
      DirectorAttachHandlers(*this);
      if (controller != nullptr) controller->Start();
      StartMenuFSM();
    }
  } else {
    DirectorReenter(*this, label, true);
    if (controller != nullptr) controller->Start();
  }
  // A profile change or an invite went to the controller already.
  if (!DirectorLabelIs(label, "EXIT_PROFILE") && !DirectorLabelIs(label, "EXIT_INVITE")) DirectorEntryLabel(*this, label);
  DirectorAttachMacroModules(controller);
  DirectorLogEntry("Online", label, *this);
  FSMMenuState::OnEnter(label, package);
}

bool CGDController::COnline::MapExitLabel(const char* label, FSMText64& out) {
  static const char* const kReleasing[] = {"EXIT_BACK", "EXIT_PROFILE", "EXIT_INVITE"};
  // These end the online phase as well, but the director has no transition for them from "Online":
  // they leave as "EXIT_BACK", so that the phase does not stay current without its controller.
  static const char* const kReleasingToMainMenu[] = {"EXIT_ERROR", "EXIT_TO_ONLINE_MENU_MM_ERROR",
                                                     "EXIT_TO_ONLINE_MENU_SESSION_ERR"};
  if (DirectorLabelIn(label, kReleasingToMainMenu, 3)) {
    if (!DirectorExitTransition(*this, label, out)) return false;
    out.Assign("EXIT_BACK");
    DirectorReleasePhase(*this);
    return true;
  }
  if (DirectorLabelIn(label, kReleasing, 3)) return DirectorReleasingExit(*this, label, out);
  return DirectorExitTransition(*this, label, out);
}

void CGDController::CGameModeConf::OnEnter(const char* label, DynamicMetadataClass* package) {
  // The entry label chooses the mode only while the phase has no controller: the entries from the
  // race ("FromRace...") find the mode in place. The controller is made and started before the menu
  // machine is built, which then attaches to it.
  if (GetMacroController() == nullptr && GetMenuFSM() == nullptr) {
    if (const DirectorGameModeEntry* entry = FindDirectorGameModeEntry(label)) {
      if (DirectorEnsureController(*this, DirectorGameModeControllerCreator(entry->controllerClass), package) != nullptr) {
        DirectorLog().Info("game-mode controller: %s", entry->controllerClass);
      }
      SetFSMName(entry->menuName);
    }
  }
  if (!DirectorBuildMenu(*this, true)) DirectorReenter(*this, label, true);
  DirectorEntryLabel(*this, label);
  DirectorAttachMacroModules(GetMacroController());
  DirectorLogEntry("GameModeConf", label, *this);
  FSMMenuState::OnEnter(label, package);
}

bool CGDController::CGameModeConf::MapExitLabel(const char* label, FSMText64& out) {
  static const char* const kReleasing[] = {"EXIT_BACK",
                                           "EXIT_ERROR",
                                           "EXIT_PROFILE",
                                           "EXIT_INVITE",
                                           "EXIT_TO_ONLINE_MENU_MM_ERROR",
                                           "EXIT_TO_ONLINE_MENU_SESSION_ERR",
                                           "EXIT_TO_ONLINE_MENU",
                                           "EXIT_TO_ONLINE_MENU_QUICK_JOIN"};
  if (DirectorLabelIn(label, kReleasing, 8)) return DirectorReleasingExit(*this, label, out);
  return DirectorExitTransition(*this, label, out);
}

void CGDController::CRaceState::OnEnter(const char* label, DynamicMetadataClass* package) {
  // Every race gets its own controller, by the kind of race its entry label names.
  DirectorEnsureController(*this,
                           IsDirectorOnlineRaceLabel(label) ? DirectorOnlineRaceControllerCreator()
                                                            : DirectorOfflineRaceControllerCreator(),
                           package);
  SetFSMName(DirectorRaceMenuName(label));
  if (!DirectorBuildMenu(*this)) {
    ReenterMenu();
    DirectorAttachHandlers(*this);
  }
  DirectorAttachMacroModules(GetMacroController());
  DirectorLog().Info("race controller: %s", IsDirectorOnlineRaceLabel(label) ? "online" : "offline");
  DirectorLogEntry("Race", label, *this);
  FSMMenuState::OnEnter(label, package);
}

bool CGDController::CRaceState::MapExitLabel(const char* label, FSMText64& out) {
  // A label the director takes by one of its global transitions (the quit: "QGE" opens the quit
  // dialog over the race) leaves nothing: the race stands paused below the dialog and, back from
  // it, gets its menu again. Refused, the race's menu machine had gone idle for good.
  CFSMMachine* director = GetMachine();
  if (!HasTransition(label) && director != nullptr && director->FindEventTransition(label) != nullptr) {
    return DirectorExitTransition(*this, label, out);
  }
  // Every other accepted exit ends the race: the next entry builds the race anew.
  return DirectorReleasingExit(*this, label, out);
}

void CGDController::CBackTracer::OnEnter(const char* /*label*/, DynamicMetadataClass* /*package*/) {
  Proceed();
  // Back to the first ancestor that belongs to the phases: past the dialog and the holder of the
  // global transitions.
  m_pReturnState = nullptr;
  CFSMMachine* machine = GetMachine();
  CFSMState* ancestor = GetParent();
  for (int depth = 0; ancestor != nullptr && depth < kMaxDepth; ++depth) {
    const bool global = ancestor->IsFloating() || (machine != nullptr && machine->IsGlobalState(ancestor));
    if (!global) {
      m_pReturnState = ancestor;
      break;
    }
    ancestor = ancestor->GetParent();
  }
}

void CGDController::CBackTracer::OnExit() {
  // A menu machine that asked for the quit handed "QGE" over and went idle, closing its pages; the
  // phase is current again without being entered, so nothing else would hand the menu back and the
  // player would be left without one. It goes back as on a re-entry, to the page it left. A quit
  // raised straight from a page left the menu running: it stays as it is.
  auto* phase = dynamic_cast<FSMMenuState*>(GetReturnState());
  MenuFSM* menu = phase != nullptr ? phase->GetMenuFSM() : nullptr;
  if (menu != nullptr && menu->GetCurrentState() != nullptr && menu->GetCurrentState() == menu->GetIdleState()) {
    DirectorLog().Info("back from the quit dialog: %s hands its menu back", phase->GetFSMName());
    phase->ReenterMenu();
  }
  CZL_GDController::CProceed::OnExit();
}

// The automation manager exists only once automation was enabled; before that nothing listens.
void TempObserver::OnMenuFSMEntered(const char* fsmName) {
  if (AutomationManager::HasInstance()) AutomationManager::GetInstance()->OnStateEnter(CObjectId(fsmName));
}

void TempObserver::OnMenuFSMExited(const char* fsmName) {
  if (AutomationManager::HasInstance()) AutomationManager::GetInstance()->OnStateExit(CObjectId(fsmName));
}

QuitGameDialog::QuitGameDialog() : m_pResponse(MemNew<AsyncMessageResponse>()) {}

QuitGameDialog::~QuitGameDialog() { MemDelete(m_pResponse); }

void QuitGameDialog::OnEnter(const char* /*label*/, DynamicMetadataClass* /*package*/) {
  g_bQuitDialogOpen = 1;
  m_bHoldsTheRace = false;
  if (CAbsRace* race = GetCurrentRace()) {
    const EQuitDialogHold hold = HoldRaceForQuitDialog(*race);
    m_bHoldsTheRace = hold != EQuitDialogHold::kNone;
    if (hold == EQuitDialogHold::kPaused) DirectorLog().Info("quit dialog \"%s\": the race stands still", GetDialogName());
  }
  DialogManager* dialogs = DialogManager::GetInstance();
  if (dialogs == nullptr || m_pResponse == nullptr) {
    DirectorLog().Error("quit dialog \"%s\": no dialog manager", GetDialogName());
    return;
  }
  DialogManager::ExpectedResponses expected;
  expected.Reserve(3);
  expected.Add(CObjectId("YES"));
  expected.Add(CObjectId("NO"));
  expected.Add(CObjectId("CANCEL"));
  dialogs->ShowMessageWithResponse(CObjectId(GetDialogName()), m_pResponse, &expected, nullptr, nullptr);
  DirectorLog().Info("quit dialog \"%s\" open", GetDialogName());
}

void QuitGameDialog::OnExit() {
  // A race that was paused already (its pause page) stays so, as does one the window's quit dialog
  // still holds.
  if (CAbsRace* race = GetCurrentRace(); race != nullptr && m_bHoldsTheRace) {
    if (ReleaseRaceFromQuitDialog(*race)) {
      DirectorLog().Info("quit dialog \"%s\": the race runs on", GetDialogName());
    } else if (race->PauseLock != 0) {
      DirectorLog().Info("quit dialog \"%s\": the race stays paused under the other quit dialog", GetDialogName());
    }
  }
  m_bHoldsTheRace = false;
  CGDController* director = dynamic_cast<CGDController*>(GetMachine());
  if (director != nullptr && director->IsQuitRequested()) {
    if (CZL_App* app = CZL_App::GetApp()) app->RequestExit(0);
  }
  g_bQuitDialogOpen = 0;
}

void QuitGameDialog::Update(float elapsed) {
  CFSMState::Update(elapsed);
  if (m_pResponse == nullptr) return;
  const CObjectId answer = m_pResponse->GetResponseId();
  for (const char* name : {"YES", "NO", "CANCEL"}) {
    if (answer != CObjectId(name)) continue;
    // Raised once: the answer is taken.
    m_pResponse->Reset();
    DirectorLog().Info("quit dialog \"%s\" answered %s", GetDialogName(), name);
    if (CFSMMachine* machine = GetMachine()) machine->SetEvent(name, 1, 0);
    return;
  }
}

// ---- the director -----------------------------------------------------------------------------------

CGDController::CGDController() {
  m_iRacePhase = 0;
  m_iQuitRequested.store(0);
  m_pMenuWorld = nullptr;
  SetQuitAllowed(true);
  m_TempSubscription.Subscribe(&m_MenuStatePublisher);
  m_StageSubscription.Subscribe(&m_MenuStatePublisher);
  m_MusicSubscription.Subscribe(&m_MenuStatePublisher);
  // The profile manager lives from the first director to the program's end.
  CZL_ProfileMng::GetInstance(0, 0);
}

CGDController::~CGDController() {
  // The automations listen to this director's publisher: they go first. The achievements service
  // was made by Init.
  if (AutomationManager::HasInstance()) AutomationManager::DestroyInstance();
  STEAM_AchievementWrapper::Destroy();
  m_TempSubscription.UnsubscribeAll();
  m_StageSubscription.UnsubscribeAll();
  m_MusicSubscription.UnsubscribeAll();
  DestroyStates();
}

void CGDController::DestroyStates() {
  // Children before their parents; the machine's lists are dropped with the states.
  if (m_pQuitDialog != nullptr) m_pQuitDialog->Remove(m_pBackTracer);
  CFSMState* states[] = {m_pBackTracer, m_pQuitDialog, m_pRace, m_pGameModeConf, m_pOnline, m_pMainMenu, m_pIntroFlow};
  for (CFSMState* state : states) {
    if (state == nullptr) continue;
    Remove(state);
    MemDelete(state);
  }
  m_pBackTracer = nullptr;
  m_pQuitDialog = nullptr;
  m_pRace = nullptr;
  m_pGameModeConf = nullptr;
  m_pOnline = nullptr;
  m_pMainMenu = nullptr;
  m_pIntroFlow = nullptr;
}

bool CGDController::QuitAllowedCondition(CFSMState* state) {
  CGDController* director = state != nullptr ? dynamic_cast<CGDController*>(state->GetMachine()) : nullptr;
  return director != nullptr && director->IsQuitAllowed();
}

bool CGDController::QuitAnswerCondition(CFSMState* state, const char* /*label*/, uintptr_t value) {
  CGDController* director = state != nullptr ? dynamic_cast<CGDController*>(state->GetMachine()) : nullptr;
  if (director != nullptr) director->m_iQuitRequested.store(value != 0 ? 1 : 0);
  return true;
}

CFSMState* CGDController::FindDirectorState(const char* name) const {
  if (name == nullptr) return nullptr;
  CFSMState* states[] = {m_pIntroFlow, m_pMainMenu, m_pOnline, m_pGameModeConf, m_pRace, m_pQuitDialog, m_pBackTracer};
  CFSMState probe;
  probe.SetNameHash(name);
  for (CFSMState* state : states) {
    if (state != nullptr && state->GetNameHash() == probe.GetNameHash()) return state;
  }
  return nullptr;
}

struct DirectorTransitionRow {
  const char* label;
  CFSMState* target;
  const char* parameter;
};

static bool DirectorAddTransitions(CFSMState* source, const DirectorTransitionRow* rows, int count,
                                   FSMCondition condition = nullptr) {
  for (int i = 0; i < count; ++i) {
    if (source->AddTransition(rows[i].label, condition, rows[i].target, rows[i].parameter, false, false) == nullptr) {
      DirectorLog().Error("CGDController::BuildTopFSM: transition %s not added", rows[i].label);
      return false;
    }
  }
  return true;
}

bool CGDController::BuildTopFSM() {
  if (m_pIntroFlow != nullptr) {
    DirectorLog().Error("CGDController::BuildTopFSM: already built");
    return false;
  }
  m_pIntroFlow = MemNew<CInitState>();
  m_pMainMenu = MemNew<CMainMenu>();
  m_pOnline = MemNew<COnline>();
  m_pGameModeConf = MemNew<CGameModeConf>();
  m_pRace = MemNew<CRaceState>();
  m_pQuitDialog = MemNew<QuitGameDialog>();
  m_pBackTracer = MemNew<CBackTracer>();
  if (m_pIntroFlow == nullptr || m_pMainMenu == nullptr || m_pOnline == nullptr || m_pGameModeConf == nullptr ||
      m_pRace == nullptr || m_pQuitDialog == nullptr || m_pBackTracer == nullptr) {
    DirectorLog().Error("CGDController::BuildTopFSM: out of memory");
    DestroyStates();
    return false;
  }
  m_pIntroFlow->SetNameHash("IntroFlow");
  m_pMainMenu->SetNameHash("MainMenu");
  m_pOnline->SetNameHash("Online");
  m_pGameModeConf->SetNameHash("GameModeConf");
  m_pRace->SetNameHash("Race");
  m_pQuitDialog->SetNameHash("QuitDialog");
  m_pBackTracer->SetNameHash("QuillanBackBackTracer");

  FSMMenuState* phases[] = {m_pIntroFlow, m_pMainMenu, m_pOnline, m_pGameModeConf, m_pRace};
  for (FSMMenuState* phase : phases) phase->SetMenuStatePublisher(&m_MenuStatePublisher);

  CFSMState* intro = m_pIntroFlow;
  CFSMState* main = m_pMainMenu;
  CFSMState* online = m_pOnline;
  CFSMState* mode = m_pGameModeConf;
  CFSMState* race = m_pRace;

  const DirectorTransitionRow introRows[] = {
      {"EXIT_PROCEED", main, nullptr},
      {"EXIT_PROFILE", main, nullptr},
      {"EXIT_INVITE", main, "ENTER_INVITE"},
  };
  const DirectorTransitionRow mainRows[] = {
      {"EXIT_PROFILE", intro, "EXIT_PROFILE"},
      {"EXIT_INVITE", intro, "EXIT_INVITE"},
      {"EXIT_TO_INSTANT_ACTION", mode, "QUICKRACE"},
      {"EXIT_TO_QUICKRACE", mode, "QUICKRACE"},
      {"EXIT_TO_SPLITSCREEN_QUICKRACE", mode, "SPLITSCREEN_QUICKRACE"},
      {"EXIT_TO_CHAMPIONSHIP", mode, "CHAMPIONSHIP"},
      {"EXIT_TO_CAREER", mode, "CAREER"},
      {"EXIT_TO_TIME_ATTACK", mode, "TIME_ATTACK"},
      {"EXIT_TO_REALEVENTS", mode, "REALEVENTS"},
      {"EXIT_TO_ONLINE", online, nullptr},
  };
  const DirectorTransitionRow onlineRows[] = {
      {"EXIT_PROFILE", main, "EXIT_PROFILE"},
      {"EXIT_INVITE", main, "EXIT_INVITE"},
      {"EXIT_TO_ONLINE_QR", mode, "ONLINE_QUICKRACE"},
      {"EXIT_TO_ONLINE_TD", mode, "ONLINE_TRACK_DOMINATION"},
      {"EXIT_TO_ONLINE_SS", mode, "ONLINE_SPRINT_SEASON"},
      {"EXIT_TO_ONLINE_CH", mode, "ONLINE_CHAMPIONSHIP"},
      {"EXIT_BACK", main, nullptr},
  };
  const DirectorTransitionRow modeOnlineRows[] = {
      {"EXIT_PROFILE", online, "EXIT_PROFILE"},
      {"EXIT_INVITE", online, "EXIT_INVITE"},
  };
  const DirectorTransitionRow modeRows[] = {
      {"EXIT_PROFILE", main, "EXIT_PROFILE"},
      {"EXIT_INVITE", main, "EXIT_INVITE"},
      {"EXIT_ERROR", main, nullptr},
      {"EXIT_BACK", main, nullptr},
      {"EXIT_TO_ONLINE_MENU", online, "ONLINE_MENU"},
      {"EXIT_TO_ONLINE_MENU_QUICK_JOIN", online, "QUICK_JOIN"},
      {"EXIT_TO_ONLINE_MENU_RACES", online, "ONLINE_RACES"},
      {"EXIT_TO_RACE", race, nullptr},
      {"EXIT_TO_RACE_QUICKRACE", race, "QUICKRACE"},
      {"EXIT_TO_TIME_ATTACK", race, "TIME_ATTACK"},
      {"EXIT_TO_ONLINE_MENU_MM_ERROR", online, "EXIT_MM_ERROR"},
      {"EXIT_TO_ONLINE_MENU_SESSION_ERR", online, "EXIT_SESSION_ERROR"},
      {"EXIT_TO_FREE_PRACTICE", race, "FREE_PRACTICE"},
      {"EXIT_TO_QUALIF_UNIQUE", race, "QUALIFYING_UNIQUE"},
      {"EXIT_TO_RACE_SESSION", race, "RACE_SESSION"},
      {"EXIT_TO_RACE_ONLINE_QR_QUAL", race, "ONLINE_QR_QUAL"},
      {"EXIT_TO_RACE_ONLINE_QR_RACE", race, "ONLINE_QR_RACE"},
      {"EXIT_TO_RACE_ONLINE_CH_QUAL", race, "ONLINE_CH_QUAL"},
      {"EXIT_TO_RACE_ONLINE_CH_RACE", race, "ONLINE_CH_RACE"},
      {"EXIT_TO_RACE_ONLINE_SS", race, "ONLINE_SS"},
      {"EXIT_TO_RACE_ONLINE_TD", race, "ONLINE_TD"},
      {"EXIT_TO_RACE_CHAMPIONSHIP", race, "CHAMPIONSHIP"},
      {"EXIT_TO_FREE_PRACTICE_CHAMP", race, "FREE_PRACTICE_CHAMP"},
      {"EXIT_TO_QUALIF_UNIQUE_CHAMP", race, "QUALIFYING_UNIQUE_CHAMP"},
      {"EXIT_TO_RACE_SESSION_CHAMP", race, "RACE_SESSION_CHAMP"},
      {"EXIT_TO_FREE_PRACTICE_CAREER", race, "FREE_PRACTICE_CAREER"},
      {"EXIT_TO_QUALIF_UNIQUE_CAREER", race, "QUALIFYING_UNIQUE_CAREER"},
      {"EXIT_TO_RACE_SESSION_CAREER", race, "RACE_SESSION_CAREER"},
      // The two-player quick race leaves with this transition whatever its session: it races on the
      // quick race's machine.
      {"EXIT_TO_RACE_SPLITSCREEN", race, "QUICKRACE"},
  };
  const DirectorTransitionRow raceRows[] = {
      {"EXIT_PROFILE", mode, "EXIT_PROFILE"},
      {"EXIT_INVITE", mode, "EXIT_INVITE"},
      {"EXIT_LEAVE_RACE", mode, "FromRace"},
      {"EXIT_ERROR", mode, "FromRace_Error"},
      {"EXIT_SESSION_ERROR", mode, "FromRace_SessionError"},
      {"EXIT_ERROR_HOST_ALONE", mode, "FromRace_ErrorHostAlone"},
      {"FORCED_EXIT", mode, "FromRace_Forced"},
      {"FORCED_EXIT_TO_MAIN", mode, "FromRace_ForcedToMain"},
      {"RETIRED_FROM_EVENT", mode, "FromRace_RetiredFromEvent"},
      {"SKIP_SESSION", mode, "FromRace_SkipSession"},
  };

  bool built = true;
  SetInitialState(m_pIntroFlow);
  built = built && AddState(m_pIntroFlow);
  m_pIntroFlow->SetFSMName("InitFlow");
  built = built && DirectorAddTransitions(intro, introRows, 3);
  built = built && AddState(m_pMainMenu);
  m_pMainMenu->SetFSMName("MainMenu");
  built = built && DirectorAddTransitions(main, mainRows, 10);
  built = built && AddState(m_pOnline);
  m_pOnline->SetFSMName("OnlineMenu");
  built = built && DirectorAddTransitions(online, onlineRows, 7);
  built = built && AddState(m_pGameModeConf);
  built = built && DirectorAddTransitions(mode, modeOnlineRows, 2, &IsOnlineControllerAliveCondition);
  built = built && DirectorAddTransitions(mode, modeRows, static_cast<int>(sizeof(modeRows) / sizeof(modeRows[0])));
  built = built && AddState(m_pRace);
  built = built && DirectorAddTransitions(race, raceRows, 10);

  built = built && AddState(m_pQuitDialog);
  m_pQuitDialog->SetFloating(true);
  built = built && AddGlobalState(m_pQuitDialog);
  built = built && AddGlobalTransition("QGE", &CGDController::QuitAllowedCondition, m_pQuitDialog, nullptr, false,
                                       false) != nullptr;
  built = built && m_pQuitDialog->AddTransitionEx("YES", &CGDController::QuitAnswerCondition, nullptr, 1, nullptr,
                                                  false, false) != nullptr;
  built = built && m_pQuitDialog->AddTransitionEx("NO", &CGDController::QuitAnswerCondition, m_pBackTracer, 0,
                                                  nullptr, false, false) != nullptr;
  built = built && m_pQuitDialog->AddTransition("PLAYER_BACK", nullptr, m_pQuitDialog, nullptr, false, false) != nullptr;
  // The dialog's third choice: the player takes back his question, as with "NO". Without it the
  // dialog closed on screen and the director stayed in it, the phase below without its menu.
  built = built && m_pQuitDialog->AddTransitionEx("CANCEL", &CGDController::QuitAnswerCondition, m_pBackTracer, 0,
                                                  nullptr, false, false) != nullptr;
  m_pQuitDialog->SetDialogName("QuitDialog");
  built = built && m_pQuitDialog->AddState(m_pBackTracer);
  built = built && m_pBackTracer->AddTransition("PROCEED", nullptr, nullptr, nullptr, false, false) != nullptr;
  if (!built) DirectorLog().Error("CGDController::BuildTopFSM: the director's machine is incomplete");
  return built;
}

void CGDController::Init() {
  // The page factory opens its pages' movies in the application's 2D movie player.
  Widgets::Descriptors::CPageFactory* pages = Widgets::Descriptors::CPageFactory::GetInstance();
  if (pages == nullptr) {
    DirectorLog().Error("CGDController::Init: no page factory");
  } else if (CZL_App* app = CZL_App::GetApp(); app != nullptr) {
    pages->SetPlayer(app->GetPlayer());
  }
  // Menu times given in seconds become frame counts at this rate.
  State::SetMenuFrameRate(30.0f);
  // The widget framework's registrations come first.
  Widgets::RegisterWidgetClasses();
  RegisterViewControllers();
  RegisterCareerViewControllers();
  MenuFSM::RegisterStateProperties();
  RegisterStatesAndBehaviours();
  RegisterCareerStates();
  // (The phase states build their menu machines with the director as context; the layer manager
  // installs itself as the menus' layer side once it exists.)
  // The pages and the menu machines are the whole of the game's flow: a list of theirs or a file it
  // names that is there but does not read back leaves menus that never come (the game sat on its
  // start to the frame limit). (A missing list is skipped, as a game folder without menus has none.)
  const unsigned damagedBefore = DamagedXmlImageCount();
  if (pages != nullptr && !pages->LoadDescriptorList("Data\\UI\\DescriptorList.xml")) {
    DirectorLog().Error("CGDController::Init: Data\\UI\\DescriptorList.xml not loaded");
  }
  CFSMFactory* factory = CFSMFactory::GetInstance();
  g_directorMenusListed = false;
  if (factory == nullptr) {
    DirectorLog().Error("CGDController::Init: no FSM factory");
  } else if (!factory->LoadDescriptorList("Data\\FSM\\FSMDescriptorList.xml")) {
    DirectorLog().Error("CGDController::Init: Data\\FSM\\FSMDescriptorList.xml not loaded");
  } else {
    g_directorMenusListed = factory->GetFSMCount() > 0;
  }
  // A file a list names that does not load is as broken (its menus never come either).
  const char* unloaded = pages != nullptr && pages->GetUnloadedFile()[0] != '\0' ? pages->GetUnloadedFile()
                         : factory != nullptr                                   ? factory->GetUnloadedFile()
                                                                                : "";
  const bool damaged = DamagedXmlImageCount() != damagedBefore;
  if (damaged) {
    std::fprintf(stderr, "zeph: the menus' descriptor file \"%s\" is damaged: the file is there but does not read "
                         "back as a document; the game ends\n", DamagedXmlImageDocument(damagedBefore).c_str());
  } else if (unloaded[0] != '\0') {
    std::fprintf(stderr, "zeph: the menus' descriptor file \"%s\" named by their lists is missing or does not load; "
                         "the game ends\n", unloaded);
  }
  // A name damaged in an image that still reads back: a machine that would wait for good in a state
  // it does not hold.
  const std::string unheld =
      damaged || unloaded[0] != '\0' || factory == nullptr ? std::string() : factory->FindUnheldName();
  if (!unheld.empty()) {
    std::fprintf(stderr, "zeph: the menus' descriptor files (the lists of \"Data\\FSM\\FSMDescriptorList.xml\") are "
                         "damaged: %s; the game ends\n", unheld.c_str());
  }
  if (damaged || unloaded[0] != '\0' || !unheld.empty()) {
    if (CZL_App* app = CZL_App::GetApp()) app->RequestExit(1);
  }
  // The content handlers of downloaded packages.
  DB::RegisterNamedObject(CObjectId(TextureLibrarySets::kContentKind), TextureLibrarySets::GetInstance());
  DB::RegisterNamedObject(CObjectId(CZL_FlinxPreloader::kContentKind), CZL_FlinxPreloader::GetInstance());
  DB::RegisterNamedObject(CObjectId("EventSoundManager"), CZL_SoundManager::GetInstance());
  DB::RegisterNamedObject(CObjectId("GenericContentFile"), GenericDataContentManager::GetInstance());
  m_GameModel.ApplySettings();
  if (const std::vector<std::string> faults = ControllerScripts::ScriptFaults(); !faults.empty()) {
    for (const std::string& fault : faults) std::fprintf(stderr, "zeph: %s; the game ends\n", fault.c_str());
    if (CZL_App* app = CZL_App::GetApp()) app->RequestExit(1);
  }
  // The language table chooses the folder of every language's files: a damaged one would play the
  // game in another language, or with texts missing, without a word.
  if (const CVEKSettings* settings = m_GameModel.GetSettings();
      settings != nullptr && !settings->GetLanguageTableDamage().empty()) {
    std::fprintf(stderr, "zeph: the language table \"%s\" is damaged: %s; the game ends\n",
                 CVEKSettings::kLanguageTablePath, settings->GetLanguageTableDamage().c_str());
    if (CZL_App* app = CZL_App::GetApp()) app->RequestExit(1);
  }
  // The texts of the game: the movie player's dictionaries named by the list file.
  if (CZL_App* app = CZL_App::GetApp(); app != nullptr && app->GetPlayer() != nullptr) {
    app->GetPlayer()->GetTextDictionaries().LoadDictionaryList("Data\\DictionariesList.xml");
  }
  EndGameOnDamagedTextDictionary();
  if (STEAM_AchievementWrapper::Create() == nullptr) {
    DirectorLog().Error("CGDController::Init: the achievements service could not be created");
  }
  if (!BuildTopFSM()) return;
  DirectorEnableAutomation();
  CFSMMachine::Init();
}

void CGDController::Update(float time, float elapsed) {
  if (m_iRacePhase != kRacePhaseRunning) return;
  if (RaceController* controller = RaceController::GetInstance()) controller->LogicUpdate(time, elapsed);
}

void CGDController::UpdatePresentation(float time, float elapsed) {
  // The pages' own dictionaries load with their movies.
  EndGameOnDamagedTextDictionary();
  // The first frame of the race phase presents nothing.
  if (m_iRacePhase == 1) {
    m_iRacePhase = kRacePhaseRunning;
  } else if (m_iRacePhase == kRacePhaseRunning) {
    if (RaceController* controller = RaceController::GetInstance()) controller->PresentationUpdate(time, elapsed);
  }
  // The menu's render world, once it exists: its own camera manager runs here.
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  // A cached world the engine no longer runs has been freed: look for the menu world again.
  bool running = false;
  for (int i = 0; m_pMenuWorld != nullptr && engine != nullptr && i < engine->GetWorldCount() && !running; ++i) {
    running = engine->GetWorldAt(i) == m_pMenuWorld;
  }
  if (!running) m_pMenuWorld = nullptr;
  if (m_pMenuWorld == nullptr) {
    const KIV::uint64 menuId = KIV::Hash64("MenuWorld");
    for (int i = 0; engine != nullptr && i < engine->GetWorldCount(); ++i) {
      KIV::CWorld* world = engine->GetWorldAt(i);
      if (world != nullptr && world->GetNameId() == menuId) {
        m_pMenuWorld = world;
        break;
      }
    }
  }
  if (m_pMenuWorld != nullptr) {
    auto* world = static_cast<KIV::CWorld*>(m_pMenuWorld);
    auto* base = dynamic_cast<RenderLib::Base3dWorld*>(world);
    if (cameralib::CZL_CameraMng* cameras = base != nullptr ? base->GetCameraManager() : nullptr) {
      cameralib::SZL_CameraFrame frame(world, 0, elapsed);
      // The render world keeps its viewports' cameras itself.
      if (frame.m_pEngineCamera == nullptr) frame.m_pEngineCamera = base->GetCurrentCamera(0);
      cameras->Update(frame);
    }
  }
}

// ---- transition behaviour ---------------------------------------------------------------------------

int CZL_ZFSMTransitionBehaviour::CanGoTo(const char* label) {
  if (m_pMachine == nullptr || label == nullptr) return 0;
  const CFSMTransition* transition = m_pMachine->FindEventTransition(label);
  if (transition == nullptr) return 0;
  CFSMState* target = transition->m_pTarget;
  if (target == nullptr) return 2;
  if (m_pMachine->IsGlobalState(target)) return 1;
  CFSMState* current = m_pMachine->GetCurrentState(0);
  if (current != nullptr && current->IsOnChainOf(target)) return 1;
  return 2;
}

bool CZL_ZFSMTransitionBehaviour::RaiseLabel(const char* label) {
  if (m_pMachine == nullptr) return false;
  m_pMachine->SetEvent(label, 1, 0);
  return true;
}
