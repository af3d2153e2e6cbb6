/*
 * Ties after-effect controllers, which carry the settings, to the engine effects that draw, and
 * feeds those effects their textures. Depth of field, motion blur and haze keep a controller per
 * viewport and rebuild the set when the viewport count changes; ambient occlusion, the depth
 * inverter and the upscaler keep one controller and answer for viewport 0 alone. Refresh turns the
 * controllers' switches into the pass's activation before the base class carries on, and Render is
 * left to the base class with small additions around it. The depth inverter and ambient occlusion
 * are linked through an auxiliary target, so the first has to draw before the second reads it.
 */
#include "renderlib/passes/DepthAfterEffectPasses.h"

#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/afx/ZL_DepthInverter.h"
#include "renderlib/afx/ZL_DepthOfField.h"
#include "renderlib/afx/ZL_Fog.h"
#include "renderlib/afx/ZL_MotionBlur.h"
#include "renderlib/afx/ZL_Ssao.h"
#include "renderlib/afx/ZL_Upscaler.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/passes/AfterEffectSupport.h"
#include "renderlib/targets/RenderTargetConfigurationXML.h"

#include <string>
#include <vector>

namespace RenderLib {

namespace {

using namespace AfxTarget;

// A texture as the pass logs it: its name and size, or "none".
std::string TextureText(const KIV::ITexture* texture) {
  // Accepts null, so a log line can name an input that was not bound. Callers take c_str() of the
  // returned temporary, which holds only for that one logging statement.
  if (texture == nullptr) return "none";
  return std::string("\"") + texture->GetName() + "\" " + std::to_string(texture->GetWidth()) + "x" +
         std::to_string(texture->GetHeight());
}

// Bounds-checked lookup: with two controllers, 0 and 1 give an entry while -1 and 2 give null. The
// sign is tested before the cast, since a negative int turns into a huge size_t.
template <class T>
T* ControllerAt(const std::vector<T*>& list, int i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

// ---- depth of field ----------------------------------------------------------------------------

DofRenderSection::~DofRenderSection() { Release(); }

// Controllers go before the effect because each was given the effect's pointer. Emptying the list
// also resets the size that SetViewportCount compares with, so the next non-zero count builds
// everything anew.
void DofRenderSection::Release() {
  for (CZL_DepthOfField* controller : m_controllers) delete controller;
  m_controllers.clear();
  KIV::SafeRelease(m_pEffect);
}

// Keeps the device for SetViewportCount, which creates the engine effect later; this therefore has
// to run first. The result is 1 when the bloom-and-DOF target group is enabled and -1 otherwise.
int DofRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  CWorldRenderSection::Initialize(device, world);
  m_pDevice = device;
  return TargetGroupEnabled(*this, kGroupBloomAndDOF) ? 1 : -1;
}

CZL_AbstractAfx* DofRenderSection::GetEffect(int viewport) const { return GetDof(viewport); }
CZL_DepthOfField* DofRenderSection::GetDof(int viewport) const { return ControllerAt(m_controllers, viewport); }

// The one effect serves all viewports, so it is reported for viewport 0 only; a caller walking the
// viewports meets it once instead of once per controller.
KIV::AfterFXBase* DofRenderSection::GetEngineEffect(int viewport) const {
  return viewport == 0 && !m_controllers.empty() ? m_pEffect : nullptr;
}

// Rebuilds only when the count differs. Going from 1 to 2 deletes the old controller too, so its
// settings are lost and pointers obtained from GetDof or GetEffect become invalid; a repeated
// count keeps them. A negative count is taken as 0, which leaves no controllers and no effect.
void DofRenderSection::SetViewportCount(int count, Base3dWorld* world) {
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) != m_controllers.size()) {
    Release();
    m_pEffect = count > 0 ? CreateEngineEffect<KIV::AFX_EffectBased_DOF>(kEngineEffectId) : nullptr;
    // The engine may have no effect of this kind. The controllers are still made and receive null,
    // so their settings stay reachable for every viewport.
    if (m_pEffect != nullptr) {
      m_pEffect->Initialize(m_pDevice, static_cast<KIV::uint32>(count), AuxiliaryTarget(*this, kBloomAux2),
                            AuxiliaryTarget(*this, kDofAux[0]), AuxiliaryTarget(*this, kDofAux[1]),
                            AuxiliaryTarget(*this, kDofAux[2]));
    }
    for (int v = 0; v < count; ++v) {
      auto* controller = new CZL_DepthOfField();
      controller->SetEffect(m_pEffect);
      m_controllers.push_back(controller);
    }
  }
  CWorldRenderSection::SetViewportCount(count, world);
}

// Only the colour changes with the target set; the auxiliary targets were handed over when the
// effect was created.
void DofRenderSection::BindInputs() {
  if (m_pEffect != nullptr) m_pEffect->SetInputTexture(GetInputTargets().inputColour);
}

// One active viewport is enough to switch the whole pass on, and with no controllers it is off.
// Activation is set before the base Refresh so that the base works with this frame's state.
void DofRenderSection::Refresh() {
  bool wanted = false;
  for (const CZL_DepthOfField* dof : m_controllers) wanted = wanted || dof->m_Params.Active;
  SetActivation(wanted);
  IAfterEffectRenderSection::Refresh();
}

// ---- motion blur -------------------------------------------------------------------------------

MotionBlurRenderSection::~MotionBlurRenderSection() { Release(); }

// Each viewport owns its controller outright and one counted reference on its effect. The
// controller goes first, as it was given the effect's pointer.
void MotionBlurRenderSection::Release() {
  for (Viewport& v : m_viewports) {
    delete v.controller;
    KIV::SafeRelease(v.effect);
  }
  m_viewports.clear();
}

CZL_AbstractAfx* MotionBlurRenderSection::GetEffect(int viewport) const { return GetBlur(viewport); }

CZL_MotionBlur* MotionBlurRenderSection::GetBlur(int viewport) const {
  return viewport >= 0 && static_cast<size_t>(viewport) < m_viewports.size() ? m_viewports[static_cast<size_t>(viewport)].controller
                                                                             : nullptr;
}

KIV::AfterFXBase* MotionBlurRenderSection::GetEngineEffect(int viewport) const {
  return viewport >= 0 && static_cast<size_t>(viewport) < m_viewports.size() ? m_viewports[static_cast<size_t>(viewport)].effect
                                                                             : nullptr;
}

// As with depth of field, a changed count discards all controllers and effects, while an equal
// count touches nothing. Every viewport here gets an effect of its own.
void MotionBlurRenderSection::SetViewportCount(int count, Base3dWorld* world) {
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) != m_viewports.size()) {
    Release();
    m_viewports.resize(static_cast<size_t>(count));
    // Read once before the loop, so all viewports start with the same mode. Controller and effect
    // must agree on it, which is why the same value goes to both. A later change of the setting is
    // not picked up here until the count changes.
    const bool alphaMask = GetAlphaMask();
    for (Viewport& v : m_viewports) {
      v.controller = new CZL_MotionBlur(alphaMask);
      v.effect = CreateEngineEffect<KIV::AFX_EffectBased_MotionBlur>(kEngineEffectId);
      if (v.effect != nullptr) {
        v.effect->SetAlphaMaskMode(alphaMask);
        v.controller->SetEffect(v.effect);
      }
    }
  }
  CWorldRenderSection::SetViewportCount(count, world);
}

void MotionBlurRenderSection::BindInputs() {
  const RenderTargetSet& set = GetInputTargets();
  for (Viewport& v : m_viewports) {
    // The controller exists even where the engine gave no effect, so effect needs this test while
    // Refresh can use controller without one.
    if (v.effect == nullptr) continue;
    v.effect->SetInputTexture(set.inputColour);
    v.effect->SetInputDepth(set.inputDepth);
  }
}

void MotionBlurRenderSection::Refresh() {
  bool wanted = false;
  for (const Viewport& v : m_viewports) wanted = wanted || v.controller->IsActive();
  SetActivation(wanted);
  IAfterEffectRenderSection::Refresh();
}

// ---- haze --------------------------------------------------------------------------------------

FogRenderSection::~FogRenderSection() { Release(); }

void FogRenderSection::Release() {
  for (CZL_Fog* controller : m_controllers) delete controller;
  m_controllers.clear();
}

CZL_AbstractAfx* FogRenderSection::GetEffect(int viewport) const { return GetFog(viewport); }
CZL_Fog* FogRenderSection::GetFog(int viewport) const { return ControllerAt(m_controllers, viewport); }

// No engine effect is involved: the controllers only store parameters for others to read through
// GetFog. A changed count replaces them all with fresh ones.
void FogRenderSection::SetViewportCount(int count, Base3dWorld* world) {
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) != m_controllers.size()) {
    Release();
    for (int v = 0; v < count; ++v) m_controllers.push_back(new CZL_Fog());
  }
  CWorldRenderSection::SetViewportCount(count, world);
}

// Clears the mask on each refresh, so a mask set from elsewhere does not survive and the pass
// stays undrawn.
void FogRenderSection::Refresh() {
  SetMask(0);
  IAfterEffectRenderSection::Refresh();
}

// ---- ambient occlusion -------------------------------------------------------------------------

SsaoRenderSection::~SsaoRenderSection() {
  delete m_pController;
  KIV::SafeRelease(m_pEffect);
  KIV::SafeRelease(m_pRandomNormals);
}

// Can be called again: the controller and effect are made once and kept, while the effect is sized
// anew from the scene target, or to 0 by 0 when there is none. With the target group off it
// returns -1 before making anything, which is why other methods allow for a null controller.
int SsaoRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  CWorldRenderSection::Initialize(device, world);
  if (!TargetGroupEnabled(*this, kGroupSSAO)) return -1;
  if (m_pController == nullptr) m_pController = new CZL_Ssao();
  if (m_pEffect == nullptr) {
    m_pEffect = CreateEngineEffect<KIV::AFX_EffectBased_Ssao>(kEngineEffectId);
    m_pController->SetEffect(m_pEffect);
  }
  if (m_pEffect != nullptr) {
    KIV::ITexture* scene = AuxiliaryTarget(*this, kScene);
    m_pEffect->Initialize(scene != nullptr ? scene->GetWidth() : 0u, scene != nullptr ? scene->GetHeight() : 0u);
  }
  LookUpRandomNormals();
  return 1;
}

// Notes the texture count before searching, so that a failed search is not repeated by Refresh
// while the count stands still. A texture that is absent or already held leaves the current
// reference alone.
void SsaoRenderSection::LookUpRandomNormals() {
  Base3dWorld* world = GetWorld();
  m_lookedUpAmong = world != nullptr ? world->GetTextures().GetSize() : 0;
  KIV::ITexture* texture = FindWorldTexture(world, "random_normals");
  if (texture == nullptr || texture == m_pRandomNormals) return;
  // The new reference is taken before the old one is dropped, and the effect is told last, once
  // the member holds the texture.
  texture->AddRef();
  KIV::SafeRelease(m_pRandomNormals);
  m_pRandomNormals = texture;
  if (m_pEffect != nullptr) m_pEffect->SetRandomNormals(texture);
}

CZL_AbstractAfx* SsaoRenderSection::GetEffect(int viewport) const { return viewport == 0 ? m_pController : nullptr; }
KIV::AfterFXBase* SsaoRenderSection::GetEngineEffect(int viewport) const { return viewport == 0 ? m_pEffect : nullptr; }

// Reads the depth inverter's target rather than the scene depth in the target set, so the result
// depends on what the inverter left there.
void SsaoRenderSection::BindInputs() {
  if (m_pEffect != nullptr) m_pEffect->SetInputDepth(AuxiliaryTarget(*this, kDepthInverter));
}

void SsaoRenderSection::Refresh() {
  SetActivation(m_pController != nullptr && m_pController->m_Params.SsaoActive);
  IAfterEffectRenderSection::Refresh();
  // Once the texture is held, the search is over for good and the world's count is no longer
  // looked at.
  if (m_pController == nullptr || m_pRandomNormals != nullptr) return;
  // The pass is made with the world, before the track's textures come: it looks again whenever the
  // world holds other textures than at the last look.
  Base3dWorld* world = GetWorld();
  const int textures = world != nullptr ? world->GetTextures().GetSize() : 0;
  // The test compares counts: 40 textures at the last look and 40 now means no search, 41 now
  // means another one. A reload request searches regardless of the count.
  if (m_pController->m_bReload || textures != m_lookedUpAmong) LookUpRandomNormals();
}

// What the engine's effect was last handed: the frame's settings, read back from the effect.
int SsaoRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                              const KIV::uint8* visibility, int reserved, float time, float frameTime) {
  // The render count taken before and after the base call shows whether the effect really drew,
  // since the base's result alone does not tell.
  const int drawn = m_pEffect != nullptr ? m_pEffect->GetRenderCount() : 0;
  const int result = IAfterEffectRenderSection::Render(device, camera, viewport, visibility, reserved, time, frameTime);
  if (RenderLibLog().IsEnabled() && m_pEffect != nullptr && m_pEffect->GetRenderCount() > drawn) {
    const std::vector<float>& sphere = m_pEffect->GetLast("SetSamplingSphereSize");
    const std::vector<float>& settings = m_pEffect->GetLast("SetSettings");
    const std::vector<float>& scaling = m_pEffect->GetLast("SetDistanceScaling");
    // The sizes guard the indexing below, which reads up to settings[9]; a setter not yet called,
    // or called with other arguments, skips the log line instead of reading past the end.
    if (sphere.size() == 3 && settings.size() == 10 && scaling.size() == 2) {
      RENDERLIB_DEBUG(
          "ambient occlusion pass %s: viewport %d, sphere %.3f %.3f %.3f, aperture %.3f, softness %.3f, "
          "occlusion %.3f, distance %.3f, far-plane scale %.3f, depth %s, normals %s",
          GetName().c_str(), viewport, sphere[0], sphere[1], sphere[2], settings[0], settings[4], settings[8],
          settings[9], scaling[0], TextureText(m_pEffect->GetInputDepth()).c_str(),
          TextureText(m_pEffect->GetRandomNormals()).c_str());
    }
  }
  return result;
}

// ---- depth inverter ----------------------------------------------------------------------------

DepthInverterRenderSection::~DepthInverterRenderSection() {
  delete m_pController;
  KIV::SafeRelease(m_pEffect);
}

// Shares the target group with ambient occlusion, so both passes are refused together. The scene
// depth is bound here once, not per frame, so another depth target is seen only after a further
// Initialize.
int DepthInverterRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  CWorldRenderSection::Initialize(device, world);
  if (!TargetGroupEnabled(*this, kGroupSSAO)) return -1;
  if (m_pController == nullptr) m_pController = new CZL_DepthInverter();
  if (m_pEffect == nullptr) {
    m_pEffect = CreateEngineEffect<KIV::AFX_EffectBased_DepthInverter>(kEngineEffectId);
    m_pController->SetEffect(m_pEffect);
  }
  if (m_pEffect != nullptr) {
    m_pEffect->Initialize(AuxiliaryTarget(*this, kDynamicReflectionBlur));
    m_pEffect->SetFlags(false, false);
    m_pEffect->SetInputDepth(AuxiliaryTarget(*this, kSceneDepthForAfx));
  }
  return 1;
}

CZL_AbstractAfx* DepthInverterRenderSection::GetEffect(int viewport) const { return viewport == 0 ? m_pController : nullptr; }
KIV::AfterFXBase* DepthInverterRenderSection::GetEngineEffect(int viewport) const {
  return viewport == 0 ? m_pEffect : nullptr;
}

// A controller missing after a refused Initialize counts as switched off.
void DepthInverterRenderSection::Refresh() {
  SetActivation(m_pController != nullptr && m_pController->Active);
  IAfterEffectRenderSection::Refresh();
}

int DepthInverterRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                      const KIV::uint8* visibility, int reserved, float time, float frameTime) {
  // Same before-and-after comparison as in the ambient occlusion pass: it logs only when the
  // effect drew.
  const int drawn = m_pEffect != nullptr ? m_pEffect->GetRenderCount() : 0;
  const int result = IAfterEffectRenderSection::Render(device, camera, viewport, visibility, reserved, time, frameTime);
  if (m_pEffect != nullptr && m_pEffect->GetRenderCount() > drawn) {
    // The effect draws into the pass's output target; its own target is a work surface.
    RENDERLIB_DEBUG("depth inverter pass %s: viewport %d, scene depth %s into %s", GetName().c_str(), viewport,
                    TextureText(m_pEffect->GetInputDepth()).c_str(), TextureText(GetInputTargets().colour[0]).c_str());
  }
  return result;
}

// ---- upscaler ----------------------------------------------------------------------------------

UpscalerRenderSection::~UpscalerRenderSection() { delete m_pController; }

CZL_AbstractAfx* UpscalerRenderSection::GetEffect(int viewport) const { return viewport == 0 ? m_pController : nullptr; }

// The engine effect belongs to the controller, so this section holds no reference of its own and
// the destructor deletes the controller alone.
KIV::AfterFXBase* UpscalerRenderSection::GetEngineEffect(int viewport) const {
  return viewport == 0 && m_pController != nullptr ? m_pController->GetEffect() : nullptr;
}

// The controller needs both textures, which are known only once a target set is bound, so it is
// made here and not in Initialize. Until then each call tries again, and the base Render runs
// either way.
int UpscalerRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                  const KIV::uint8* visibility, int reserved, float time, float frameTime) {
  const RenderTargetSet& set = GetInputTargets();
  if (m_pController == nullptr && set.inputColour != nullptr && set.colour[0] != nullptr) {
    m_pController = new CZL_Upscaler();
    m_pController->Initialize(set.inputColour, set.colour[0], AuxiliaryTarget(*this, kUpscaler));
  }
  return IAfterEffectRenderSection::Render(device, camera, viewport, visibility, reserved, time, frameTime);
}

// Returns 1 without asking the base class while there is no controller to update.
int UpscalerRenderSection::UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) {
  return m_pController != nullptr ? IAfterEffectRenderSection::UpdateVisibility(cameras, time, frameTime) : 1;
}

// Does nothing without a controller, leaving the mask alone so that the pass can still reach
// Render, where the controller is made. When disabled or inactive it likewise skips the base
// Refresh.
void UpscalerRenderSection::Refresh() {
  if (m_pController == nullptr || IsDisabled() || !m_pController->Active) return;
  SetActivation(true);
  IAfterEffectRenderSection::Refresh();
}

}  // namespace RenderLib
