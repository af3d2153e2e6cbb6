/*
 * Counts the grants to draw the race HUD and carries that count to the drawing side.
 * EnableOverprintDraw changes the main counter and passes the resulting flag to RaceController,
 * while the side counter moves only when the registered sync object runs one of its two callbacks.
 * The first OverprintManager that finds a thread manager registers that object, and later managers
 * reuse it through g_pDrawSync.
 */
#include "hud/OverprintManager.h"

#include <mutex>

#include "app/ZL_App.h"
#include "gamelib/raceelements/RaceController.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/threads/ThreadManager.h"

namespace {

KIV::int32 g_iOverprintDrawCounter = 1;
KIV::int32 g_iOverprintDrawSideCounter = 1;
OverprintEnableDrawThreadsync* g_pDrawSync = nullptr;
OverprintManager* g_pOverprintManager = nullptr;
KIV::CThreadManager* g_pThreadManager = nullptr;

KIV::CThreadManager* OverprintThreadManager() {
  if (g_pThreadManager != nullptr) return g_pThreadManager;
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  return engine != nullptr ? engine->GetThreadManager() : nullptr;
}

}  // namespace

// Withdrawals stack below zero: from 1, two of them give -1, the next grant gives 0 with the HUD
// still hidden, and one more gives 1 and shows it. Only the steps 1 to 0 and 0 to 1 are logged.
void EnableOverprintDraw(bool grant) {
  const bool before = g_iOverprintDrawCounter > 0;
  g_iOverprintDrawCounter += grant ? 1 : -1;
  const bool visible = g_iOverprintDrawCounter > 0;
  RaceController::SetOverprintVisible(visible);
  if (visible != before) {
    static const KIV::LogContext log("/UI/RACE/HUD/DRAW");
    log.Info("the HUD is %s (draw counter %d)", visible ? "shown" : "hidden", static_cast<int>(g_iOverprintDrawCounter));
  }
}

KIV::int32 GetOverprintDrawCounter() { return g_iOverprintDrawCounter; }
bool IsOverprintDrawVisible() { return RaceController::AreOverprintVisible(); }
KIV::int32 GetOverprintDrawSideCounter() { return g_iOverprintDrawSideCounter; }

OverprintEnableDrawThreadsync::~OverprintEnableDrawThreadsync() {
  if (g_pDrawSync == this) g_pDrawSync = nullptr;
}

bool OverprintEnableDrawThreadsync::ExecuteSynchronize() {
  g_iOverprintDrawSideCounter = g_iOverprintDrawCounter;
  return false;
}

bool OverprintEnableDrawThreadsync::Synchronize() {
  g_iOverprintDrawSideCounter = g_iOverprintDrawCounter;
  return false;
}

OverprintManager* OverprintManager::GetInstance() {
  if (g_pOverprintManager == nullptr) g_pOverprintManager = MemNew<OverprintManager>();
  return g_pOverprintManager;
}

OverprintEnableDrawThreadsync* OverprintManager::GetDrawSync() { return g_pDrawSync; }

void OverprintManager::SetThreadManager(KIV::CThreadManager* manager) { g_pThreadManager = manager; }

OverprintManager::OverprintManager() {
  if (g_pDrawSync != nullptr) return;
  KIV::CThreadManager* threads = OverprintThreadManager();
  if (threads == nullptr) return;
  OverprintEnableDrawThreadsync* sync = threads->CreateSync<OverprintEnableDrawThreadsync>();
  if (sync == nullptr) return;
  // An object that was not added still belongs to this constructor. g_pDrawSync stays null, so a
  // manager constructed later tries again.
  if (!threads->Add(sync)) {
    KIV::ThreadSync::Destroy(sync);
    return;
  }
  g_pDrawSync = sync;
}

// The sync object stays registered, so the side counter keeps following without a manager.
OverprintManager::~OverprintManager() {
  if (g_pOverprintManager == this) g_pOverprintManager = nullptr;
}
