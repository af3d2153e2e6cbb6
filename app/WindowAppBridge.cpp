#include "app/WindowAppBridge.h"

#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/DialogManager.h"
#include "genericlib/MemoryHelpers.h"
#include "app/AppBehaviour.h"
#include "app/ZL_App.h"
#include "app/director/GDController.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelibs/resources/ResourceGlobals.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/VirtualWindow.h"
#include "kiv/threads/ThreadManager.h"
#include "sound/game/ZL_SoundManager.h"

KIV::uint8 g_bQuitDialogOpen = 0;
KIV::int32 g_iQuitBlockers = 0;
KIV::uint8 g_bClosePending = 0;

namespace {

const KIV::LogContext& WindowBridgeLog() {
  static const KIV::LogContext log("/GAME/APP/WINDOW");
  return log;
}

CZL_WindowAppBridge* g_pWindowAppBridge = nullptr;

// The online manager's state while there is none: offline.
int WindowBridgeOnlineState() { return 0; }

bool WindowBridgeIsWindowed(const KIV::SEngineParams& params) { return params.m_bFullScreen == 0; }

// Keeps the cursor hidden over the client area of the active window, shown elsewhere.
void WindowBridgeUpdateCursor(KIV::CEngine* engine) {
  if (engine == nullptr) return;
  KIV::SEngineParams params;
  engine->GetEngineParameters(params);
  if (!WindowBridgeIsWindowed(params)) return;
  KIV::CVirtualWindow* window = KIV::CVirtualWindow::FromHandle(params.m_hWnd);
  if (window == nullptr) return;
  if (KIV::CVirtualWindow::GetActive() == window && window->IsCursorInClientArea()) {
    window->SetCursor(nullptr);
    while (window->ShowCursor(false) >= 0) {
    }
  } else {
    while (window->ShowCursor(true) < 0) {
    }
  }
}

}  // namespace

KIV::uint32 BackgroundFrameDelay(KIV::int32 base) {
  if (base < 0) return 50;
  const KIV::int64 tripled = static_cast<KIV::int64>(base) * 3;
  return tripled > 50 ? static_cast<KIV::uint32>(tripled > 0xFFFFFFFFll ? 0xFFFFFFFFll : tripled) : 50u;
}

CZL_WindowAppBridge::CZL_WindowAppBridge() : m_pResponse(MemNew<AsyncMessageResponse>()) { SetSyncId(kSyncOrder); }

CZL_WindowAppBridge::~CZL_WindowAppBridge() {
  if (g_pWindowAppBridge == this) g_pWindowAppBridge = nullptr;
  // An open quit dialog must not answer a response that is gone.
  if (m_uQuitDialogRequest != kNoDialogRequest && DialogManager::HasInstance()) {
    DialogManager::GetInstance()->CloseMessage(DialogRequestId::FromUInt64(m_uQuitDialogRequest), nullptr, true);
  }
  MemDelete(m_pResponse);
}

void CZL_WindowAppBridge::PostRequest(KIV::int32 request) {
  if (request == kRequestClose) {
    if (m_iPendingRequest == kRequestNone) {
      m_iPendingRequest = kRequestClose;
    } else if (m_iPendingRequest == kRequestFocusLost) {
      // The close was swallowed: it waits behind the focus loss instead of being lost.
      m_bCloseQueued = 1;
    }
  } else if (request == kRequestFocusLost) {
    // A close request waiting for the latch is not overwritten by a focus change.
    if (m_iPendingRequest != kRequestClose) m_iPendingRequest = kRequestFocusLost;
  }
}

void CZL_WindowAppBridge::Latch() {
  m_iLatchedRequest = m_iPendingRequest;
  m_bAllowClose = m_bAllowCloseNext;
  m_bAllowCloseNext = 0;
  // A close that came after a focus loss is taken at the next latch.
  m_iPendingRequest = m_bCloseQueued != 0 ? kRequestClose : kRequestNone;
  m_bCloseQueued = 0;
}

EQuitDialogHold HoldRaceForQuitDialog(CAbsRace& race) {
  if (race.PauseLock != 0) {
    if (race.PauseLock < 0xFF) ++race.PauseLock;
    return EQuitDialogHold::kJoined;
  }
  if (race.IsPaused()) return EQuitDialogHold::kNone;
  race.SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  race.PauseLock = 1;
  return EQuitDialogHold::kPaused;
}

bool ReleaseRaceFromQuitDialog(CAbsRace& race) {
  // A race that came after the dialog opened holds nothing of it.
  if (race.PauseLock == 0) return false;
  if (--race.PauseLock != 0) return false;
  race.SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
  return true;
}

void CZL_WindowAppBridge::LetRaceGo() {
  if (CAbsRace* race = GetCurrentRace()) {
    if (m_bPausedByBridge != 0 && !ReleaseRaceFromQuitDialog(*race) && race->PauseLock != 0) {
      WindowBridgeLog().Info("quit dialog closed: the race stays paused under the other quit dialog");
    }
    // Under the director's dialog alone the race stands with its sounds on.
    if (m_bSilencedByBridge != 0) {
      if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) sound->EnableGameSounds(true);
    }
  }
  m_bPausedByBridge = 0;
  m_bSilencedByBridge = 0;
}

// The player's "yes" to closing: the application exits and the director's quit flag makes the
// behaviour close the game; no further close request is asked about.
static void WindowBridgeConfirmQuit(CZL_App& app) {
  app.RequestExit(0);
  if (CGDController* director = app.GetDirector()) director->SetQuitRequested();
  ++g_iQuitBlockers;
}

void CZL_WindowAppBridge::TakeQuitDialogAnswer(CZL_App* app) {
  if (m_uQuitDialogRequest == kNoDialogRequest || m_pResponse == nullptr) return;
  const CObjectId answer = m_pResponse->GetResponseId();
  if (answer == DialogResponses::kWaiting || answer == DialogResponses::kClosing) return;
  m_uQuitDialogRequest = kNoDialogRequest;
  g_bQuitDialogOpen = 0;
  if (answer == CObjectId("YES")) {
    WindowBridgeLog().Info("quit dialog: the player quits");
    if (app != nullptr) WindowBridgeConfirmQuit(*app);
  }
  // (On "NO" the race also gets back its hold flag, with the race's first entry.)
  LetRaceGo();
}

bool CZL_WindowAppBridge::AskQuitDialog() {
  if (Widgets::GetDialogViewAccess() == nullptr || m_pResponse == nullptr) return false;
  DialogManager* dialogs = DialogManager::GetInstance();
  if (dialogs == nullptr) return false;
  DialogManager::ExpectedResponses expected;
  DialogManager::DialogParams params;
  const DialogRequestId request =
      dialogs->ShowMessageFull(CObjectId("QuitDialog"), m_pResponse, &expected, &params, nullptr, nullptr);
  if (request.IsNone()) return false;
  m_uQuitDialogRequest = request.ToUInt64();
  g_bQuitDialogOpen = 1;
  m_bPausedByBridge = 0;
  m_bSilencedByBridge = 0;
  if (CAbsRace* race = GetCurrentRace()) {
    const EQuitDialogHold hold = HoldRaceForQuitDialog(*race);
    m_bPausedByBridge = hold != EQuitDialogHold::kNone ? 1 : 0;
    if (hold == EQuitDialogHold::kPaused) {
      if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) sound->EnableGameSounds(false);
      m_bSilencedByBridge = 1;
    }
    // (The race's hold flag is kept here, with the race's first entry.)
  }
  return true;
}

void CZL_WindowAppBridge::MainThreadStep() {
  CZL_App* app = CZL_App::GetApp();
  TakeQuitDialogAnswer(app);

  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  const bool canAsk = engine != nullptr && engine->m_bGameReady != 0 && g_iQuitBlockers <= 0;

  switch (m_iLatchedRequest) {
    case kRequestFocusLost:
      // (During a race, losing the focus opens the pause menu: the race code raises "OPTIONS".)
      m_iLatchedRequest = kRequestNone;
      break;
    case kRequestClose:
      if (!canAsk) {
        g_bClosePending = 1;
        m_bAllowCloseNext = 0;
        m_iLatchedRequest = kRequestNone;
        return;
      }
      if (app == nullptr || app->IsDirectorQuitting()) {
        g_bClosePending = 0;
        return;
      }
      if (m_bSystemClose != 0) {
        // The system's close is not asked about: nobody may be there to answer.
        WindowBridgeLog().Info("close requested by the system: the game ends");
        WindowBridgeConfirmQuit(*app);
      } else if (g_bQuitDialogOpen == 0 && m_uQuitDialogRequest == kNoDialogRequest) {
        // The player is asked through the "QuitDialog" dialog; a close request that cannot be asked
        // about is taken as the answer, so that it is never lost.
        if (!AskQuitDialog()) {
          WindowBridgeLog().Info("close requested: no quit dialog to ask, the game ends");
          WindowBridgeConfirmQuit(*app);
        }
      }
      m_bAllowCloseNext = 0;
      m_iLatchedRequest = kRequestNone;
      break;
    case kRequestNone:
      if (g_bClosePending != 0 && canAsk) {
        if (app != nullptr && !app->IsDirectorQuitting()) WindowBridgeConfirmQuit(*app);
        g_bClosePending = 0;
      }
      break;
    default:
      break;
  }
}

CZL_WindowAppBridge* FindWindowAppBridge() { return g_pWindowAppBridge; }

CZL_WindowAppBridge* GetWindowAppBridge() {
  if (g_pWindowAppBridge != nullptr) return g_pWindowAppBridge;
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  KIV::CThreadManager* threads = engine != nullptr ? engine->GetThreadManager() : nullptr;
  if (threads == nullptr) return nullptr;
  CZL_WindowAppBridge* bridge = threads->CreateSync<CZL_WindowAppBridge>();
  if (bridge == nullptr) return nullptr;
  if (!threads->Add(bridge)) {
    KIV::ThreadSync::Destroy(bridge);
    return nullptr;
  }
  g_pWindowAppBridge = bridge;
  return bridge;
}

KIV::WindowResult WindowMessageHook(void* window, KIV::uint32 message, KIV::WindowParam wParam,
                                    KIV::WindowLParam lParam, bool* handled, void* user) {
  CZL_WindowAppBridge* bridge = g_pWindowAppBridge;
  if (bridge == nullptr || handled == nullptr) return 0;
  *handled = false;
  auto* behaviour = static_cast<KIV::CAppBehaviour*>(user);
  KIV::CEngine* engine = behaviour != nullptr ? behaviour->GetEngine() : nullptr;

  switch (message) {
    case KIV::WM_ACTIVATE: {
      if (engine == nullptr || behaviour == nullptr) break;
      KIV::SEngineParams params;
      engine->GetEngineParameters(params);
      const bool minimised = KIV::HiWord(wParam) != 0;
      const bool activation = KIV::LoWord(wParam) != KIV::WA_INACTIVE || (!minimised && WindowBridgeIsWindowed(params));
      if (activation) {
        // The headless engine's device is never lost, so it can always be used again at once.
        if (!behaviour->IsEnabled()) {
          behaviour->SetEnabled(true);
          SetGlobalStateCode(1, 50);
        }
      } else if (behaviour->IsEnabled()) {
        behaviour->SetEnabled(false);
        SetGlobalStateCode(0, BackgroundFrameDelay(params.m_iBackgroundFrameDelay));
        if (WindowBridgeOnlineState() == 0) bridge->PostRequest(CZL_WindowAppBridge::kRequestFocusLost);
      }
      break;
    }
    case KIV::WM_CLOSE:
      if (wParam == KIV::kCloseBySystem) {
        bridge->PostSystemClose();
      } else {
        bridge->PostRequest(CZL_WindowAppBridge::kRequestClose);
      }
      // Once the game is closing, the window's close is what ends it.
      *handled = !(bridge->IsCloseAllowed() || (behaviour != nullptr && behaviour->IsClosing()));
      break;
    case KIV::WM_SYSKEYDOWN:
    case KIV::WM_SYSKEYUP:
      if (wParam == KIV::VK_RETURN) {
        *handled = true;
        return 0;
      }
      break;
    case KIV::WM_SYSCOMMAND: {
      const KIV::uint32 command = static_cast<KIV::uint32>(wParam & 0xFFF0u);
      if (command == KIV::SC_KEYMENU || command == KIV::SC_SCREENSAVE || command == KIV::SC_MONITORPOWER) {
        *handled = true;
        return 0;
      }
      break;
    }
    case KIV::WM_KEYDOWN:
      *handled = true;
      return KIV::DefaultWindowProc(window, message, wParam, lParam);
    case KIV::WM_SETCURSOR:
    case KIV::WM_MOUSEMOVE:
      WindowBridgeUpdateCursor(engine);
      break;
    default:
      break;
  }

  if (message == KIV::WM_ENTERSIZEMOVE || message == KIV::WM_EXITSIZEMOVE || message == KIV::WM_ENTERMENULOOP ||
      message == KIV::WM_EXITMENULOOP) {
    if (engine != nullptr) {
      KIV::SEngineParams params;
      engine->GetEngineParameters(params);
      const int online = WindowBridgeOnlineState();
      if (WindowBridgeIsWindowed(params) || (online != 0 && online != 17)) *handled = true;
    }
  }
  return 0;
}

int ActivationHook(int /*activation*/, int /*minimised*/, void* user) {
  auto* behaviour = static_cast<KIV::CAppBehaviour*>(user);
  if (g_pWindowAppBridge == nullptr || behaviour == nullptr) return 0;
  if (!behaviour->IsEnabled()) {
    behaviour->SetEnabled(true);
    SetGlobalStateCode(1, 50);
  }
  return 0;
}
