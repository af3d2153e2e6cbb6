#pragma once
// The one-time clear of every shared render target: a synchronisation object that the render-target
// manager hands to the engine's thread manager right after creating its targets. Its second phase
// clears them (PrivateRenderTargetManager::ClearAllRenderTargets); the synchronisation that follows
// drops it.
#include "kiv/core/Types.h"
#include "kiv/threads/ThreadSync.h"

namespace KIV {
class CThreadManager;
}

namespace RenderLib {

class PrivateRenderTargetManager;

class CClearRenderTargetsHelper {
 public:
  class CClearRenderTargetsHelperSync : public KIV::ThreadSync {
   public:
    CClearRenderTargetsHelperSync() = default;
    // Tells the manager that its clear is gone.
    ~CClearRenderTargetsHelperSync() override;

    void SetManager(PrivateRenderTargetManager* manager) { m_pManager = manager; }
    PrivateRenderTargetManager* GetManager() const { return m_pManager; }
    bool IsDone() const { return m_bDone; }

    // Clears every target of the manager (when it has one) between the debugging markers.
    void RunPhaseTwo() override;
    // True once the clear ran.
    bool Synchronize() override;

   private:
    KIV::int32 m_iStage = 0;
    PrivateRenderTargetManager* m_pManager = nullptr;  // the process-wide manager, not owned
    bool m_bDone = false;
  };

  // A new sync made through the thread manager (stamped with its buffer indices); null without one.
  static CClearRenderTargetsHelperSync* CreateSync(KIV::CThreadManager* threads);
  static void ClearAllRenderTargets(PrivateRenderTargetManager* manager);
};

}  // namespace RenderLib
