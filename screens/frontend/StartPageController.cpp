/*
 * Handles the start page's actions and its idle timer. Input arrives as named actions in OnAction:
 * choosing a pad runs SelectPad, which then raises "PROCEED" through ProcessAction, and Proceed
 * counts the press before sending the action on. Update takes the same kind of route for the
 * attract mode, through "ATTRACT_TRIGGER". The application, player, engine and installed pad
 * access are looked up at the moment of use, and a step whose object is absent is skipped.
 */
#include "screens/frontend/StartPageController.h"

#include "app/ZL_App.h"
#include "app/director/GDController.h"
#include "career/stats/GameStats.h"
#include "db/cheats/Cheats.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/VirtualWindow.h"
#include "kiv/engine/WindowMessages.h"
#include "kiv/input/InputManager.h"
#include "movieplayer/input/ZL_ZInputMng.h"
#include "movieplayer/player/ZL_ZPlayer.h"

namespace {

IStartPagePadAccess* g_pStartPagePadAccess = nullptr;

const KIV::LogContext& StartPageLog() {
  static const KIV::LogContext log("/UI/SCREENS/START_PAGE");
  return log;
}

CZL_ZInputMng* StartPageInputMng() {
  CZL_App* app = CZL_App::GetApp();
  CZL_ZPlayer* player = app != nullptr ? app->GetPlayer() : nullptr;
  return player != nullptr ? &player->GetInputMng() : nullptr;
}

// Slot 0 the only default pad, then every slot re-read.
void StartPageRefreshPads(CZL_ZInputMng* input) {
  // Without an application or a player there is no input manager, and the pads stay as they are.
  if (input == nullptr) return;
  input->SetEnabledOnlyDefPad(0);
  for (int slot = 0; slot < StartPageController::kPadSlots; ++slot) input->RefreshPad(slot);
}

}  // namespace

IStartPagePadAccess* GetStartPagePadAccess() { return g_pStartPagePadAccess; }
void SetStartPagePadAccess(IStartPagePadAccess* access) { g_pStartPagePadAccess = access; }

const ClassID& StartPageController::StaticClassId() {
  static const Screens::PageClassId id("StartPageController");
  return id;
}

StartPageController::StartPageController(const ViewControllerCreationArgs& args) : ViewController(args) {
  // Every connected pad may press start on this page.
  StartPageRefreshPads(StartPageInputMng());
  // The gate is open exactly as long as the page object lives: the destructor closes it again.
  GetCheatActions().SetGate(true);
}

StartPageController::~StartPageController() { GetCheatActions().SetGate(false); }

void StartPageController::Update(float frameTime) {
  // The sum is formed in double and narrowed once. The timer runs from the page's creation, and
  // pad choice does not reset it.
  m_fIdleTime = static_cast<float>(static_cast<double>(m_fIdleTime) + static_cast<double>(frameTime));
  if (m_fIdleTime >= kAttractDelay && m_bAttractAllowed && !m_bAttractSent) {
    KIV::GVariant zero;
    zero.SetInt(0);
    // Set before the action is raised, so a later frame, with the idle time still above the 120
    // second limit, cannot raise it again.
    m_bAttractSent = true;
    ProcessAction(ActionName("ATTRACT_TRIGGER"), zero, CObjectId());
  }
}

void StartPageController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  if (name.Equals("SELECT_PAD")) {
    SelectPad(argument.GetInt());
  } else if (name.Equals("PROCEED")) {
    Proceed();
  } else if (name.Equals("DLG_PROCEED")) {
    // This route reaches the same state action as Proceed but does not add to the start-press
    // statistic.
    SendAction("PROCEED");
  } else if (name.Equals("ATTRACT_TRIGGER")) {
    SendAction("ATTRACT_MODE");
  } else if (name.Equals("QUIT_REQUEST")) {
    RequestQuit();
  }
}

void StartPageController::SelectPad(int pad) {
  IStartPagePadAccess* access = GetStartPagePadAccess();
  if (access != nullptr) access->SetActivePad(pad);
  CZL_ZInputMng* input = StartPageInputMng();
  if (input != nullptr) input->SetEnabledOnlyDefPad(0);
  // The chosen pad drives slot 0 of every map the game reads.
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  if (KIV::CInputManager* devices = engine != nullptr ? engine->GetInputManager() : nullptr) {
    for (const char* map : {"FLINX_MENU_SCRIPT", "GameActionMap", "OrbitScript"}) devices->SwapDevice(map, pad, 0);
  }
  if (input != nullptr) {
    for (int slot = 0; slot < kPadSlots; ++slot) input->RefreshPad(slot);
  }
  // The attract mode is ruled out from here on, even if the page stays up past the limit after the
  // choice.
  m_bAttractAllowed = false;
  if (access != nullptr) access->OnStartPadChosen();
  if (CGDController* director = app != nullptr ? app->GetDirector() : nullptr) director->GetGameModel().SetStartupState(2);
  StartPageLog().Info("pad %d chosen", pad);
  KIV::GVariant zero;
  zero.SetInt(0);
  ProcessAction(ActionName("PROCEED"), zero, CObjectId());
}

void StartPageController::Proceed() {
  // Without a statistics container the press goes uncounted, but the flow still moves on.
  if (GameStats::StatsContainer* stats = GameStats::FindStatsContainer()) {
    stats->m_oAchievementStats.m_uiTotalStartPressed = stats->m_oAchievementStats.m_uiTotalStartPressed + 1;
  }
  SendAction("PROCEED");
}

void StartPageController::RequestQuit() {
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  if (engine == nullptr) return;
  KIV::SEngineParams params;
  engine->GetEngineParameters(params);
  // The page does not end anything itself. It asks the window to close, and a failed post only
  // logs a warning and leaves the page running.
  if (!KIV::PostWindowMessage(params.m_hWnd, KIV::WM_CLOSE, 0, 0)) {
    StartPageLog().Warning("the close request cannot reach the game window");
    return;
  }
  StartPageLog().Info("quit requested: the game window closes");
}
