/*
 * A null engine and an engine without a device both end at the shared default device.
 */
#include "gamelibs/textures/RenderAccess.h"

#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"

KIV::CRenderDevice* EngineRenderDevice(KIV::CEngine* engine) {
  KIV::CRenderDevice* device = engine != nullptr ? engine->GetRenderDevice() : nullptr;
  return device != nullptr ? device : KIV::CRenderDevice::GetDefault();
}
