/*
 * Lets worlds join or leave the engine by posting commands instead of changing its list directly.
 * Install puts this object in the Resources3d access slot and keeps the previous one for Uninstall
 * to restore. Once a joining world runs, a callback raises an event that waiting scripts can react
 * to.
 */
#include "app/AppWorldRenderList.h"

#include "genericlib/events/EventRegistry.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/ThreadWorldHelper.h"

namespace {
KIV::LogContext& AppWorldListLog() {
  static KIV::LogContext log("/GAME/APP/WORLDS");
  return log;
}
// At the synchronisation point, on the main thread: the scripts waiting for the menus' world (the
// menu rider) may now find it among the engine's worlds.
void OnMenuWorldRunning(KIV::CWorld* /*world*/) {
  AppWorldListLog().Info("the menus' world runs: \"%s\" is raised", CZL_AppWorldRenderList::kWorldRunningEvent);
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->RaiseEvent(CZL_AppWorldRenderList::kWorldRunningEvent, nullptr, nullptr);
  }
}
}  // namespace

void CZL_AppWorldRenderList::AddWorld(KIV::CWorld* world) { Post(world, 1); }

void CZL_AppWorldRenderList::RemoveWorld(KIV::CWorld* world) { Post(world, 0); }

void CZL_AppWorldRenderList::Post(KIV::CWorld* world, int flag) {
  if (world == nullptr) return;
  // The callback goes along with a join but not with a removal, so a leaving world does not raise
  // the running event.
  if (m_pEngine == nullptr || !KIV::CThreadWorldHelper<KIV::SWorldHelper>::Post(world, m_pEngine, flag,
                                                                           flag != 0 ? &OnMenuWorldRunning : nullptr)) {
    AppWorldListLog().Warning("the world could not be %s the engine's worlds", flag != 0 ? "added to" : "taken off");
    return;
  }
  AppWorldListLog().Info("a world is %s the engine's worlds", flag != 0 ? "joining" : "leaving");
}

void CZL_AppWorldRenderList::Install() {
  // Without this check a second Install would record this object as the one it replaced, and
  // Uninstall would put it back.
  if (m_bInstalled) return;
  m_pReplaced = Resources3d::SetWorldRenderListAccess(this);
  m_bInstalled = true;
}

void CZL_AppWorldRenderList::Uninstall() {
  if (!m_bInstalled) return;
  if (Resources3d::GetWorldRenderListAccess() == this) Resources3d::SetWorldRenderListAccess(m_pReplaced);
  m_pReplaced = nullptr;
  m_bInstalled = false;
}
