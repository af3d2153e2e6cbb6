#pragma once
// The render device of an engine: its own, or the device every headless engine shares when it has none.
namespace KIV {
class CEngine;
class CRenderDevice;
}  // namespace KIV

KIV::CRenderDevice* EngineRenderDevice(KIV::CEngine* engine);
