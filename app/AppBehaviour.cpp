/*
 * Drives the game from the engine's frame calls: CreateInterface builds the behaviour in allocator
 * memory, and its Update walks a state machine that starts the application, runs its frames and
 * then counts down to closing. FrameThrottle sets a race flag shared across the file, which
 * UpdateLogicEarly reads to decide whether the logic step runs ahead of the frame. Closing takes
 * two routes: an exit object that posts the engine's quit, and a delayed close request to the
 * window.
 */
#include "app/AppBehaviour.h"

#include <new>

#include "app/WindowAppBridge.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/VirtualWindow.h"
#include "kiv/threads/ThreadManager.h"
#include "os/PerformanceCounter.h"

namespace {

const KIV::LogContext& AppBehaviourLog() {
  static const KIV::LogContext log("/GAME/APP/BEHAVIOUR");
  return log;
}

// Main thread only.
bool g_bAppInRaceFlag = false;
bool g_bAppLogicRanEarly = false;

KIV::IAllocator* g_pAppBehaviourAllocator = nullptr;

}  // namespace

// The pause comes on the change from true to false: a second false in a row finds the flag already
// clear and does not sleep.
void FrameThrottle(bool flag) {
  // The pause on leaving the race's "Game" state belongs to real time; a fixed-step frame only waits in it.
  if (!flag && g_bAppInRaceFlag) {
    const CZL_App* app = CZL_App::GetApp();
    if (app == nullptr || !app->RunsFixedStep()) os::SleepMilliseconds(15);
  }
  g_bAppInRaceFlag = flag;
}

bool IsInRaceFlag() { return g_bAppInRaceFlag; }
bool HasLogicRunEarly() { return g_bAppLogicRanEarly; }

KIV::IAllocator* GetBehaviourAllocator() { return g_pAppBehaviourAllocator; }

extern "C" bool CreateInterface(KIV::IBehaviourBase** out, KIV::IAllocator* allocator) {
  if (out == nullptr) return false;
  *out = nullptr;
  if (allocator == nullptr) return false;
  // Remembered before the allocation is tried, so it stays set even when creation fails; Release
  // frees through the behaviour's own m_pOwner instead.
  g_pAppBehaviourAllocator = allocator;
  void* block = allocator->Allocate(sizeof(KIV::CAppBehaviour), "", 0, "", KIV::kAllocObject);
  if (block == nullptr) {
    AppBehaviourLog().Error("out of memory creating the game's behaviour");
    return false;
  }
  // If the constructor throws, nothing else holds the block, so it is freed here; *out stays null
  // and the exception does not cross the C interface.
  try {
    *out = new (block) KIV::CAppBehaviour(allocator);
  } catch (...) {
    allocator->Free(block, "", 0, "", KIV::kAllocObject);
    return false;
  }
  return true;
}

extern "C" void DestroyInterface(KIV::IBehaviourBase** holder) {
  if (holder == nullptr || *holder == nullptr) return;
  (*holder)->Release();
  *holder = nullptr;
}

bool CZL_ExitThreadSync::Synchronize() {
  // The exit waits here for the game's pending writes once the save system holds any.
  if (m_pEngine != nullptr) m_pEngine->PostQuit();
  AppBehaviourLog().Info("the game ends");
  return true;
}

namespace KIV {

void CGameApp::UpdateLogicEarly(float time, float elapsed) {
  // Assigned on both outcomes, so a call outside the race clears what an earlier race frame left
  // set.
  g_bAppLogicRanEarly = g_bAppInRaceFlag;
  if (g_bAppLogicRanEarly) UpdateLogic(time, elapsed);
}

void CGameApp::Frame(float time, float elapsed) {
  if (TakeSkipTimeOnce()) elapsed = 0.0f;
  CZL_App::Frame(time, elapsed);
}

CAppBehaviour::CAppBehaviour(IAllocator* owner) : m_pOwner(owner) {}

CAppBehaviour::~CAppBehaviour() {
  // The window hooks point at this behaviour once it started.
  if (m_pEngine != nullptr && m_iState != kStateConstructed && m_iState != kStateStart) {
    m_pEngine->SetCallback(CEngine::kCallbackWindowMessage, static_cast<CEngine::WindowMessageCallback>(nullptr),
                           nullptr);
    m_pEngine->SetCallback(CEngine::kCallbackActivation, static_cast<CEngine::ActivationCallback>(nullptr), nullptr);
  }
}

void CAppBehaviour::AddRef() { m_refCount.fetch_add(1); }

void CAppBehaviour::Release() {
  // fetch_sub returns the count before the drop, so 1 marks the last reference; with two held, the
  // first call sees 2 and returns.
  if (m_refCount.fetch_sub(1) != 1) return;
  // Copied out first because m_pOwner must not be read once the destructor has run.
  IAllocator* owner = m_pOwner;
  this->~CAppBehaviour();
  if (owner != nullptr) owner->Free(this, "", 0, "", kAllocObject);
}

int CAppBehaviour::Start(CEngine* engine) {
  m_app.SetEngine(engine);
  // The global pointer is set before the application starts, so code reached from its Start can
  // already find it through GetApp.
  CZL_App::SetApp(&m_app);
  m_app.Start();
  if (engine != nullptr) {
    engine->SetCallback(CEngine::kCallbackWindowMessage, WindowMessageHook, this);
    engine->SetCallback(CEngine::kCallbackActivation, ActivationHook, this);
  }
  return 0;
}

int CAppBehaviour::SecondaryUpdate(float time, float elapsed) {
  if (m_iState == kStateRunning) m_app.UpdateLogicEarly(time, elapsed);
  return 0;
}

int CAppBehaviour::Update(float time, float elapsed) {
  switch (m_iState) {
    case kStateConstructed:
      // The start-game step sets the flag again once the game's first screen is ready.
      if (m_pEngine != nullptr) m_pEngine->m_bGameReady = 0;
      m_iState = kStateStart;
      break;
    case kStateStart:
      Start(m_pEngine);
      m_iState = kStateStarted;
      break;
    case kStateStarted:
      m_iState = kStateRunning;
      break;
    case kStateRunning: {
      m_app.Frame(time, elapsed);
      CZL_App* app = CZL_App::GetApp();
      if (app != nullptr && app->IsQuitRequested()) BeginClosing();
      break;
    }
    case kStateClosing:
      // With the countdown at 10, ten updates bring it to 0, the eleventh posts the close message,
      // and -1 keeps later updates from posting it again.
      if (m_app.m_iQuitCountdown > 0) {
        --m_app.m_iQuitCountdown;
      } else if (m_app.m_iQuitCountdown == 0) {
        if (m_pEngine != nullptr) {
          SEngineParams params;
          m_pEngine->GetEngineParameters(params);
          if (!PostWindowMessage(params.m_hWnd, WM_CLOSE, 0, 0)) {
            AppBehaviourLog().Warning("the close request cannot reach the window");
          }
        }
        m_app.m_iQuitCountdown = -1;
      }
      break;
    default:
      break;
  }
  return 0;
}

void CAppBehaviour::BeginClosing() {
  // (The current race is destroyed here once races exist.)
  m_iState = kStateClosing;
  m_app.m_iQuitCountdown = kQuitCountdownFrames;
  // The state and countdown are already set, so closing goes on even when there is no thread
  // manager to take an exit object.
  if (m_pEngine == nullptr || m_pEngine->GetThreadManager() == nullptr) return;
  CThreadManager* threads = m_pEngine->GetThreadManager();
  CZL_ExitThreadSync* exit = threads->CreateSync<CZL_ExitThreadSync>(m_pEngine);
  if (exit == nullptr) {
    // The countdown's close request still ends the game.
    AppBehaviourLog().Warning("out of memory creating the exit object");
    return;
  }
  // An exit object that the thread manager refuses still belongs to this method and is destroyed
  // here.
  if (!threads->Add(exit)) ThreadSync::Destroy(exit);
}

}  // namespace KIV
