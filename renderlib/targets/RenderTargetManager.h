#pragma once
// RenderLib::RenderTargetManager: the service the application reaches the shared render targets
// through (KIV::TSingleton<RenderLib::RenderTargetManager>::GetInstance). It has no state of its own:
// its operations forward to PrivateRenderTargetManager::GetShared, and destroying it releases every
// shared target.
#include "renderlib/targets/PrivateRenderTargetManager.h"

namespace RenderLib {

class RenderTargetManager {
 public:
  RenderTargetManager() = default;
  virtual ~RenderTargetManager();
  RenderTargetManager(const RenderTargetManager&) = delete;
  RenderTargetManager& operator=(const RenderTargetManager&) = delete;

  // The service, made on first use (null only when out of memory).
  static RenderTargetManager* GetInstance();

  void Configure(const RenderTargetParams& params);
  bool CreateTargets(KIV::CEngine* engine);
  PrivateRenderTargetManager* GetShared() const { return PrivateRenderTargetManager::GetShared(); }
};

}  // namespace RenderLib
