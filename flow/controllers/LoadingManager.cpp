/*
 * Keeps the one manager and the installed hooks as file-level state; both start empty.
 */
#include "flow/controllers/LoadingManager.h"

#include "genericlib/MemoryHelpers.h"
#include "widgets/views/View.h"

namespace {

CZL_LoadingManager* g_pLoadingManager = nullptr;
LoadingHooks::Hooks g_Hooks;

}  // namespace

CZL_LoadingManager* CZL_LoadingManager::GetInstance() {
  if (g_pLoadingManager == nullptr) g_pLoadingManager = MemNew<CZL_LoadingManager>();
  return g_pLoadingManager;
}

// May be null: callers that only clean up must test the result.
CZL_LoadingManager* CZL_LoadingManager::FindInstance() { return g_pLoadingManager; }

void CZL_LoadingManager::CloseHeldView() {
  if (m_pHeldView == nullptr || m_bOpen) return;
  Widgets::View* view = m_pHeldView;
  // Cleared before Exit, so that a CloseHeldView or ForgetView arriving during the exit finds
  // nothing left to do.
  m_pHeldView = nullptr;
  view->Exit();
}

void CZL_LoadingManager::Finish() {
  CloseHeldView();
  Notify(kViewFinished, 0);
}

namespace LoadingHooks {

void Install(const Hooks& hooks) { g_Hooks = hooks; }
void Uninstall() { g_Hooks = Hooks(); }

void EnterLoadingMode() {
  // Calling an empty std::function throws, hence the test in each of these.
  if (g_Hooks.enterLoadingMode) g_Hooks.enterLoadingMode();
}
void LeaveLoadingMode() {
  if (g_Hooks.leaveLoadingMode) g_Hooks.leaveLoadingMode();
}
void RaiseLoadingCounter() {
  if (g_Hooks.raiseCounter) g_Hooks.raiseCounter(true);
}
void LowerLoadingCounter() {
  if (g_Hooks.lowerCounter) g_Hooks.lowerCounter(false);
}

}  // namespace LoadingHooks
