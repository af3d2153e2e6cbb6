/*
 * Runs the queued resource jobs by forwarding each to its owner, a graphic resource manager or the
 * resource pool. The static registrars announce the classes during start-up, before any job is
 * needed.
 */
#include "gamelibs/resources/CreateResourceWork.h"

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/ResourcesManager.h"

namespace ResourceManagement {

// Start-up registrations of the three work classes.
static const WorkRegistrar<CreateResourceWork> g_createResourceWorkRegistrar;
static const WorkRegistrar<CollectGarbageWork> g_collectGarbageWorkRegistrar;
static const WorkRegistrar<DeferredCollectGarbageWork> g_deferredCollectGarbageWorkRegistrar;

bool CreateResourceWork::Execute() {
  if (m_owner == nullptr) return false;
  const ResourceWorkParams& params = GetParams();
  Resource* resource =
      m_owner->CreateResource(params.resourceId, m_owner->FindDescription(params.typeId, &params.param), params.param);
  if (resource == nullptr) return false;
  resource->Release();
  return true;
}

bool CreateResourceWork::Run() {
  const bool succeeded = Execute();
  // Execute does not call OnFailure itself, so only this path reports the failure from here.
  if (!succeeded) OnFailure();
  return succeeded;
}

bool CollectGarbageWork::Execute() {
  if (m_owner != nullptr) m_owner->CollectGarbage();
  return true;
}

bool DeferredCollectGarbageWork::Execute() {
  // False means that there is no owner or that the hand-over was refused, not that the collection
  // failed.
  return m_owner != nullptr && m_owner->CallOnSynchronize(&ResourcesManager::CollectGarbageNow);
}

}  // namespace ResourceManagement
