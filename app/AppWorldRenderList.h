#pragma once
// The application's list of rendered worlds, as the menu world joins and leaves it: the engine's own
// world list, which a world enters or leaves only at the thread manager's synchronisation point.
#include "gamelibs/loading/Resources3dModule.h"

namespace KIV {
class CEngine;
class CWorld;
}  // namespace KIV

class CZL_AppWorldRenderList final : public Resources3d::IWorldRenderListAccess {
 public:
  // Raised on the main thread once a world that joined runs with the engine.
  static constexpr const char* kWorldRunningEvent = "MenuWorld/WorldRunning";

  explicit CZL_AppWorldRenderList(KIV::CEngine* engine) : m_pEngine(engine) {}
  ~CZL_AppWorldRenderList() override { Uninstall(); }
  CZL_AppWorldRenderList(const CZL_AppWorldRenderList&) = delete;
  CZL_AppWorldRenderList& operator=(const CZL_AppWorldRenderList&) = delete;
  // The world joins (leaves) the engine's worlds at the next synchronisation point; the command holds
  // a reference to it until then, so a world let go right after its removal lives until it is out.
  void AddWorld(KIV::CWorld* world) override;
  void RemoveWorld(KIV::CWorld* world) override;

  // Becomes the module's render list; Uninstall puts back what it replaced, if it is still the one.
  void Install();
  void Uninstall();

 private:
  void Post(KIV::CWorld* world, int flag);

  KIV::CEngine* m_pEngine;
  Resources3d::IWorldRenderListAccess* m_pReplaced = nullptr;
  bool m_bInstalled = false;
};
