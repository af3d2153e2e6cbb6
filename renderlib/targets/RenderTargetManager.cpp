/*
 * Forwards set-up calls to the shared PrivateRenderTargetManager and holds no targets here.
 */
#include "renderlib/targets/RenderTargetManager.h"

#include "kiv/core/Singleton.h"

namespace RenderLib {

// Destroying any instance empties the shared slots, so no pass may still depend on them.
RenderTargetManager::~RenderTargetManager() { PrivateRenderTargetManager::GetShared()->ReleaseAll(); }

RenderTargetManager* RenderTargetManager::GetInstance() { return KIV::TSingleton<RenderTargetManager>::GetInstance(); }

void RenderTargetManager::Configure(const RenderTargetParams& params) {
  PrivateRenderTargetManager::GetShared()->Configure(params);
}

bool RenderTargetManager::CreateTargets(KIV::CEngine* engine) {
  return PrivateRenderTargetManager::GetShared()->CreateTargets(engine);
}

}  // namespace RenderLib
