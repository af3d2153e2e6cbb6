/*
 * Carries the clear of the shared targets as a thread synchronisation. Phase two calls the
 * manager's clear and sets m_bDone, which Synchronize reports, and the destructor tells the
 * manager to forget the sync.
 */
#include "renderlib/targets/ClearRenderTargetsHelper.h"

#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"

namespace RenderLib {

CClearRenderTargetsHelper::CClearRenderTargetsHelperSync::~CClearRenderTargetsHelperSync() {
  if (m_pManager != nullptr) m_pManager->ForgetClearSync(this);
}

void CClearRenderTargetsHelper::CClearRenderTargetsHelperSync::RunPhaseTwo() {
  if (m_pManager != nullptr) {
    KIV::CEngine* engine = m_pManager->GetEngine();
    KIV::CRenderDevice* device = engine != nullptr ? engine->GetRenderDevice() : nullptr;
    if (device != nullptr) device->BeginMarker("Clear Render Targets");
    ClearAllRenderTargets(m_pManager);
    if (device != nullptr) device->BeginMarker("End Of Clear Render Targets");
  }
  // Set without a manager too, so a sync whose manager was destroyed first still completes.
  m_bDone = true;
}

bool CClearRenderTargetsHelper::CClearRenderTargetsHelperSync::Synchronize() { return m_bDone; }

CClearRenderTargetsHelper::CClearRenderTargetsHelperSync* CClearRenderTargetsHelper::CreateSync(
    KIV::CThreadManager* threads) {
  // The thread manager makes the sync, but the caller still has to set its manager and add it.
  return threads != nullptr ? threads->CreateSync<CClearRenderTargetsHelperSync>() : nullptr;
}

void CClearRenderTargetsHelper::ClearAllRenderTargets(PrivateRenderTargetManager* manager) {
  if (manager != nullptr) manager->ClearAllRenderTargets();
}

}  // namespace RenderLib
