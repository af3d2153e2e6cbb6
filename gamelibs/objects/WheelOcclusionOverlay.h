#pragma once
// The closed box (-1 to 1 on every axis) that the wheel-occlusion pass draws for a vehicle whose
// graphic resource brings no overlay object of its own: one LOD model tagged with the category
// "StencilWheelOcclusionOverlay" so that the pass drawing that category finds it.
namespace KIV {
class CObject3d;
class CRenderDevice;
}  // namespace KIV

// The caller owns the returned reference; null when the device cannot make the buffers.
KIV::CObject3d* CreateWheelOcclusionOverlay(KIV::CRenderDevice* device);
