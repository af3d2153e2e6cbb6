/*
 * Provides frame steps created by class id: registration enters a creator for each, and Execute
 * then works on the device or on the world's render targets. Execute returns 1 on every path, so a
 * null device or absent world skips work without changing the result. The two particle steps
 * bracket the drawing: one prepares depth and colour, the other resolves.
 */
#include "renderlib/world/RenderFunctions.h"

#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"

namespace RenderLib {

namespace {

// Null when the function has no world; the callers then leave out their depth work.
PrivateRenderTargetManager* WorldTargets(const IRenderFunction& function) {
  return function.GetWorld() != nullptr ? function.GetWorld()->GetRenderTargets() : nullptr;
}

template <class T>
IRenderFunction* NewFunction() {
  return KIV::NewObject<T>();
}

// The initialiser runs the registration, and the function names this variable in turn, which keeps
// it referenced.
const bool g_functionsRegistered = [] {
  RegisterRenderFunctions();
  return true;
}();

}  // namespace

void RegisterRenderFunctions() {
  (void)g_functionsRegistered;
  RenderFunctionRegistry& registry = RenderFunctionRegistry::Instance();
  registry.Register(Class_InvalidateAllTextureBlits::kClassId, &NewFunction<Class_InvalidateAllTextureBlits>);
  registry.Register(Class_LastBeforeAfterFX::kClassId, &NewFunction<Class_LastBeforeAfterFX>);
  registry.Register(Class_ParticleToTexturePrerender::kClassId, &NewFunction<Class_ParticleToTexturePrerender>);
  registry.Register(Class_ParticleToTexturePostRender::kClassId, &NewFunction<Class_ParticleToTexturePostRender>);
}

int Class_InvalidateAllTextureBlits::Execute(KIV::CRenderDevice*) {
  if (PrivateRenderTargetManager* targets = WorldTargets(*this)) targets->ResetDepthCopies();
  return 1;
}

int Class_LastBeforeAfterFX::Execute(KIV::CRenderDevice* device) {
  if (device != nullptr) device->Resolve(kResolve);
  return 1;
}

int Class_ParticleToTexturePrerender::Execute(KIV::CRenderDevice* device) {
  if (device == nullptr) return 1;
  {
    KIV::CRenderDeviceTargetContext targets(device);
    KIV::CRenderDeviceStateContext states(device, true);
    states.SetRenderState(KIV::eRenderStateBlend, kBlendState, 0);
    // Without a target manager the copy is left out, but the clear below still runs.
    if (PrivateRenderTargetManager* manager = WorldTargets(*this)) manager->CopyDepth(1, &targets);
    states.Close();
    targets.Close();
  }
  device->ClearRenderTarget(1, 0xFF000000u, 1.0f, 0);
  return 1;
}

int Class_ParticleToTexturePostRender::Execute(KIV::CRenderDevice* device) {
  if (device != nullptr) device->Resolve(kResolve);
  return 1;
}

}  // namespace RenderLib
