#pragma once
// What the after-effect passes share: the device states they switch off, the render-target
// manager's auxiliary targets and the world's textures by name.
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"
#include "kiv/render/afx/AfterFX.h"

namespace KIV {
class CRenderDevice;
class ITexture;
}  // namespace KIV

namespace RenderLib {

class Base3dWorld;
class CWorldRenderSection;

// Blending (blend group), the pixel tests (pixel-test group) and the colour-write mask (misc group).
inline constexpr int kAfxBlendState = 33;
inline constexpr int kAfxPixelTestStates[3] = {20, 1, 24};
inline constexpr int kAfxColourWriteState = 43;

// Ids of the render-target manager's targets the passes read and write.
namespace AfxTarget {
inline constexpr int kScene = 0;
inline constexpr int kSceneDepthForAfx = 6;
inline constexpr int kParticles = 16;  // "HalfScene"
inline constexpr int kHalfSceneDepthSlot = 18;
inline constexpr int kHalfSceneDepth = 19;
inline constexpr int kDynamicReflectionBlur = 24;
inline constexpr int kGlows = 43;
inline constexpr int kHalo = 44;
inline constexpr int kBloomAux1 = 45;
inline constexpr int kBloomAux2 = 46;
inline constexpr int kLuminance[3] = {47, 48, 49};
inline constexpr int kColourTable = 50;
inline constexpr int kDofAux[3] = {51, 52, 53};
inline constexpr int kFlareAux[2] = {54, 55};
inline constexpr int kDrops = 56;
inline constexpr int kDirt = 57;
inline constexpr int kDepthInverter = 58;
inline constexpr int kUpscaler = 63;
}  // namespace AfxTarget

// A new engine effect of the id as the kind T (null when the engine has none of that kind).
template <class T>
T* CreateEngineEffect(KIV::uint32 id) {
  KIV::AfterFXBase* created = KIV::AfterFXManager::Create(id);
  T* effect = dynamic_cast<T*>(created);
  if (effect == nullptr && created != nullptr) created->Release();
  return effect;
}

// Keeps a reference on the new object in the slot, dropping the old one's.
template <class T>
void HoldReference(T*& slot, T* object) {
  if (slot == object) return;
  if (object != nullptr) object->AddRef();
  KIV::SafeRelease(slot);
  slot = object;
}

// The render-target manager's target of that id (null without a manager or target).
KIV::ITexture* AuxiliaryTarget(const CWorldRenderSection& section, int id);
// The target group is configured and enabled.
bool TargetGroupEnabled(const CWorldRenderSection& section, KIV::int32 group);
// The world's texture whose id is the 64-bit hash of the name (null when absent).
KIV::ITexture* FindWorldTexture(Base3dWorld* world, const char* name);

}  // namespace RenderLib
