/*
 * Draws full-screen after-effects through one controller per viewport and owns the engine effects
 * behind them. In a refresh a pass first decides whether it is active, then the base updates its
 * controllers; a later render tests that decision, binds inputs on viewport 0 and hands over to
 * the viewport's controller. The mixer holds an engine effect per viewport, while bloom shares
 * one, and both use the same auxiliary targets. Changing the viewport count discards controllers
 * and effects, so lights, noises and other per-controller state must be supplied again. The last
 * part enters the pass kinds in the section registry.
 */
#include "renderlib/passes/AfterEffectPasses.h"

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/render/DirectionalLight.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/afx/ZL_AfxMixer.h"
#include "renderlib/afx/ZL_Bloom.h"
#include "renderlib/VignettingRenderSection.h"
#include "renderlib/passes/AfterEffectSupport.h"
#include "renderlib/passes/DepthAfterEffectPasses.h"
#include "renderlib/passes/HeatDistortionPass.h"
#include "renderlib/passes/LensAfterEffectPasses.h"
#include "renderlib/targets/RenderTargetConfiguration.h"
#include "kiv/render/RenderContexts.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetSet.h"

namespace RenderLib {

namespace {

using namespace AfxTarget;
constexpr int kGlowsTarget = kGlows;
constexpr int kHaloTarget = kHalo;
constexpr int kBloomAux2Target = kBloomAux2;
constexpr int kColourTableTarget = kColourTable;
constexpr int kBloomTarget = kBloomAux1;
// Same id as kBloomAux2Target: the texture the mixer binds here is also one bloom is initialised
// with, so its content depends on which pass wrote it last.
constexpr int kDofDownsampledTarget = kBloomAux2;
constexpr int kDofAuxTarget = kDofAux[0];
constexpr int kParticleTarget = kParticles;
constexpr int kRadialGlowMaskTarget = kFlareAux[0];

}  // namespace

// Null when the section has no world or the world has no render targets, so the binding code can
// pass the result on without checking each step.
KIV::ITexture* AuxiliaryTarget(const CWorldRenderSection& section, int id) {
  Base3dWorld* world = section.GetWorld();
  PrivateRenderTargetManager* targets = world != nullptr ? world->GetRenderTargets() : nullptr;
  return targets != nullptr ? targets->GetTarget(id) : nullptr;
}

// A section without a world or render targets counts as having the group disabled.
bool TargetGroupEnabled(const CWorldRenderSection& section, KIV::int32 group) {
  Base3dWorld* world = section.GetWorld();
  PrivateRenderTargetManager* targets = world != nullptr ? world->GetRenderTargets() : nullptr;
  return targets != nullptr && targets->GetConfiguration()->HasTarget(group);
}

// Compares 64-bit name hashes, not strings, in a linear scan; with duplicate names the first
// texture in the list wins. The pointer is returned without taking a reference here.
KIV::ITexture* FindWorldTexture(Base3dWorld* world, const char* name) {
  if (world == nullptr) return nullptr;
  const KIV::uint64 id = KIV::Hash64(name);
  KIV::TManager<KIV::ITexture>& textures = world->GetTextures();
  for (int i = 0; i < textures.GetSize(); ++i) {
    if (textures.GetAt(i)->GetNameId() == id) return textures.GetAt(i);
  }
  return nullptr;
}

// Bit 1 of the mask is the draw bit: SetActivation asks for 3, and 3 & 2 is non-zero, so the pass
// draws; if the allowed bits cut that to 1, 1 & 2 is 0 and it does not. An inactive pass also
// returns 1, so the result does not tell whether anything was drawn.
int IAfterEffectRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8*,
                                      int, float, float) {
  if ((GetActiveMask() & 2u) == 0 || device == nullptr) return 1;
  // The pop at the end has the same condition, so pushes and pops stay balanced; a return added
  // between them would break that.
  if (device->KeepsStateStacks()) device->PushRenderStates();
  device->SetRenderState(KIV::eRenderStateBlend, kAfxBlendState, 0);
  for (int state : kAfxPixelTestStates) device->SetRenderState(KIV::eRenderStatePixelTest, state, 0);
  device->SetRenderState(KIV::eRenderStateMisc, kAfxColourWriteState, 0);
  // The overrides here bind for all their viewports at once, so viewport 0 has to be rendered
  // first; drawing only viewport 1 would use the textures of an earlier bind.
  if (viewport == 0) BindInputs();
  if (CZL_AbstractAfx* controller = GetEffect(viewport)) {
    Base3dWorld* world = GetWorld();
    PrivateRenderTargetManager* targets = world != nullptr ? world->GetRenderTargets() : nullptr;
    // Stays default-constructed when there are no render targets; the controller is still called
    // with it.
    KIV::SViewport scene;
    if (targets != nullptr) scene = *targets->GetViewport();
    controller->Render(device, camera, &scene, static_cast<KIV::uint32>(viewport),
                       static_cast<KIV::uint32>(GetEffectCount()));
    RENDERLIB_DEBUG("after-effect pass %s: viewport %d drawn by its effect", GetName().c_str(), viewport);
  }
  if (device->KeepsStateStacks()) device->PopRenderStates();
  return 1;
}

// The camera's index is the viewport number. With three cameras and two controllers, the third
// lookup gives null and is skipped.
int IAfterEffectRenderSection::UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float, float frameTime) {
  for (size_t i = 0; i < cameras.size(); ++i) {
    if (CZL_AbstractAfx* controller = GetEffect(static_cast<int>(i))) controller->Advance(cameras[i], frameTime);
  }
  return 1;
}

// Derived refreshes set the activation before calling this, so their choice is made on parameters
// the controllers' Update has not yet touched.
void IAfterEffectRenderSection::Refresh() {
  for (int i = 0; i < GetEffectCount(); ++i) {
    if (CZL_AbstractAfx* controller = GetEffect(i)) controller->Update();
  }
  CWorldRenderSection::Refresh();
}

AfxMixerRenderSection::~AfxMixerRenderSection() { ReleaseViewports(); }

// The controller goes before its effect because it was given a pointer to that effect. The effect
// is counted, so it is released, not deleted.
void AfxMixerRenderSection::ReleaseViewports() {
  for (Viewport& v : m_viewports) {
    delete v.controller;
    if (v.effect != nullptr) v.effect->Release();
  }
  m_viewports.clear();
}

CZL_AbstractAfx* AfxMixerRenderSection::GetEffect(int viewport) const { return GetMixer(viewport); }

CZL_AfxMixer* AfxMixerRenderSection::GetMixer(int viewport) const {
  return viewport >= 0 && static_cast<size_t>(viewport) < m_viewports.size()
             ? m_viewports[static_cast<size_t>(viewport)].controller
             : nullptr;
}

KIV::AfterFXBase* AfxMixerRenderSection::GetEngineEffect(int viewport) const {
  return viewport >= 0 && static_cast<size_t>(viewport) < m_viewports.size()
             ? m_viewports[static_cast<size_t>(viewport)].effect
             : nullptr;
}

// An unchanged count keeps the controllers and their state; any other count rebuilds them all,
// even those of viewports that remain. A negative count is treated as 0.
void AfxMixerRenderSection::SetViewportCount(int count, Base3dWorld* world) {
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) != m_viewports.size()) {
    ReleaseViewports();
    m_viewports.resize(static_cast<size_t>(count));
    for (Viewport& v : m_viewports) {
      KIV::AfterFXBase* created = KIV::AfterFXManager::Create(kEngineEffectId);
      v.effect = dynamic_cast<KIV::AFX_EffectBased_Mixer*>(created);
      // An effect of another class fails the cast, and its reference would leak if it were not
      // given back here. The viewport then has a controller but a null effect, which the other
      // methods check for.
      if (v.effect == nullptr && created != nullptr) created->Release();
      v.controller = new CZL_AfxMixer();
      if (v.effect != nullptr) {
        v.effect->Initialize();
        v.controller->SetEffect(v.effect);
      }
    }
    // Noises go to the new mixers at the next refresh.
    m_bNoiseBound = false;
  }
  CWorldRenderSection::SetViewportCount(count, world);
}

// Rebinds every viewport's effect, not just that of viewport 0. Targets that are unavailable are
// bound as null.
void AfxMixerRenderSection::BindInputs() {
  const RenderTargetSet& set = GetInputTargets();
  using M = KIV::AFX_EffectBased_Mixer;
  for (Viewport& v : m_viewports) {
    if (v.effect == nullptr) continue;
    v.effect->SetInputTexture(M::kInputColour, set.inputColour);
    v.effect->SetInputTexture(M::kInputDepth, set.inputDepth);
    v.effect->SetInputTexture(M::kInputBloom, AuxiliaryTarget(*this, kBloomTarget));
    v.effect->SetInputTexture(M::kInputDofDownsampled, AuxiliaryTarget(*this, kDofDownsampledTarget));
    v.effect->SetInputTexture(M::kInputDofAux, AuxiliaryTarget(*this, kDofAuxTarget));
    v.effect->SetInputTexture(M::kInputParticles, AuxiliaryTarget(*this, kParticleTarget));
    v.effect->SetInputTexture(M::kInputRadialGlowMask, AuxiliaryTarget(*this, kRadialGlowMaskTarget));
  }
}

void AfxMixerRenderSection::Refresh() {
  if (!m_bNoiseBound) {
    KIV::ITexture* first = FindWorldTexture(GetWorld(), "HeatNoise01");
    KIV::ITexture* second = FindWorldTexture(GetWorld(), "HeatNoise02");
    // Both noises are needed together; if only one is loaded nothing is bound and the search
    // repeats at the next refresh.
    if (first != nullptr && second != nullptr) {
      for (Viewport& v : m_viewports) {
        if (v.effect != nullptr) v.effect->SetDofNoiseTextures(first, second);
      }
      // Ends the search, so textures replaced later are not picked up until the viewport count
      // changes. It is set even with no viewports, which is why SetViewportCount clears it.
      m_bNoiseBound = true;
    }
  }
  SetActivation(true);
  IAfterEffectRenderSection::Refresh();
}

void AfxMixerRenderSection::OnViewportsChanged() {
  Base3dWorld* world = GetWorld();
  if (world == nullptr) return;
  KIV::CDirectionalLight* light = world->GetLights(GetLightingCategory(), false);
  // No null check is needed on the controller: SetViewportCount makes one for each viewport even
  // when its engine effect could not be created.
  for (Viewport& v : m_viewports) v.controller->SetLight(light);
}

BloomRenderSection::~BloomRenderSection() { ReleaseControllers(); }

// Also clears the effect pointer, since the other methods use null to mean that there is no engine
// effect.
void BloomRenderSection::ReleaseControllers() {
  for (CZL_Bloom* controller : m_controllers) delete controller;
  m_controllers.clear();
  if (m_pEffect != nullptr) m_pEffect->Release();
  m_pEffect = nullptr;
}

CZL_AbstractAfx* BloomRenderSection::GetEffect(int viewport) const { return GetBloom(viewport); }

CZL_Bloom* BloomRenderSection::GetBloom(int viewport) const {
  return viewport >= 0 && static_cast<size_t>(viewport) < m_controllers.size() ? m_controllers[static_cast<size_t>(viewport)]
                                                                               : nullptr;
}

// The effect is shared, yet the index is still checked, so a viewport that does not exist gets
// null.
KIV::AfterFXBase* BloomRenderSection::GetEngineEffect(int viewport) const {
  return viewport >= 0 && static_cast<size_t>(viewport) < m_controllers.size() ? m_pEffect : nullptr;
}

// One engine effect is created for all viewports and told their number at initialisation, so a new
// count needs a new effect as well as new controllers.
void BloomRenderSection::SetViewportCount(int count, Base3dWorld* world) {
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) != m_controllers.size()) {
    ReleaseControllers();
    // With a count of 0 no effect is created; the cast of null gives null and the loops below have
    // nothing to do.
    KIV::AfterFXBase* created = count > 0 ? KIV::AfterFXManager::Create(kEngineEffectId) : nullptr;
    m_pEffect = dynamic_cast<KIV::AFX_EffectBased_Bloom*>(created);
    if (m_pEffect == nullptr && created != nullptr) created->Release();
    if (m_pEffect != nullptr) {
      KIV::ITexture* luminance[3];
      for (int i = 0; i < 3; ++i) luminance[i] = AuxiliaryTarget(*this, kLuminance[i]);
      m_pEffect->Initialize(static_cast<KIV::uint32>(count), AuxiliaryTarget(*this, kBloomTarget),
                            AuxiliaryTarget(*this, kBloomAux2Target), AuxiliaryTarget(*this, kColourTableTarget), luminance,
                            3);
    }
    // Controllers are made even without an engine effect, so parameters and lights can still be
    // set on them. The sources set here are chosen again by BindInputs according to the
    // parameters.
    for (int v = 0; v < count; ++v) {
      if (m_pEffect != nullptr) {
        const auto index = static_cast<KIV::uint32>(v);
        m_pEffect->SetUserSource(0, AuxiliaryTarget(*this, kGlowsTarget), 0, index);
        m_pEffect->SetUserSource(1, AuxiliaryTarget(*this, kHaloTarget), 0, index);
        m_pEffect->SetUserSource(2, AuxiliaryTarget(*this, kParticleTarget), 0, index);
      }
      auto* controller = new CZL_Bloom();
      controller->SetEffect(m_pEffect);
      if (world != nullptr) controller->SetTextureList(&world->GetTextures());
      m_controllers.push_back(controller);
    }
  }
  CWorldRenderSection::SetViewportCount(count, world);
}

void BloomRenderSection::BindInputs() {
  if (m_pEffect == nullptr) return;
  m_pEffect->SetInputTexture(GetInputTargets().inputColour);
  for (size_t v = 0; v < m_controllers.size(); ++v) {
    const CZL_Bloom& bloom = *m_controllers[v];
    const auto index = static_cast<KIV::uint32>(v);
    // Checked at every bind because the parameters can differ between viewports and change between
    // frames; a part that is switched off gets a null source.
    m_pEffect->SetUserSource(0, bloom.m_Params.Bloom.UserSourceEnabled ? AuxiliaryTarget(*this, kGlowsTarget) : nullptr, 0,
                             index);
    m_pEffect->SetUserSource(1, bloom.m_Params.Halo.HaloEnable ? AuxiliaryTarget(*this, kHaloTarget) : nullptr, 0, index);
    const bool particles = bloom.HasParticleSource();
    m_pEffect->SetUserSource(2, particles ? AuxiliaryTarget(*this, kParticleTarget) : nullptr, particles ? 2 : 0, index);
  }
}

int BloomRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                               const KIV::uint8* visibility, int reserved, float time, float frameTime) {
  // The reset must precede the draw, or the frame after a cut would still use the old history. It
  // does not depend on the active mask.
  if (m_pEffect != nullptr && GetViewportFlag(viewport) != 0) m_pEffect->Reset(static_cast<KIV::uint32>(viewport));
  const int result = IAfterEffectRenderSection::Render(device, camera, viewport, visibility, reserved, time, frameTime);
  CZL_Bloom* bloom = GetBloom(viewport);
  // The mask is tested again because the base returns 1 either way; an inactive pass hands the
  // world no values.
  if (GetWorld() != nullptr && bloom != nullptr && m_pEffect != nullptr && (GetActiveMask() & 2u) != 0) {
    GetWorld()->SetViewportBloomValues(viewport, m_pEffect->GetLuminanceWeight(static_cast<KIV::uint32>(viewport)),
                                       bloom->GetExposureRatio());
  }
  return result;
}

// One viewport that needs bloom activates the pass for all of them, as the mask belongs to the
// section.
void BloomRenderSection::Refresh() {
  bool wanted = false;
  for (const CZL_Bloom* bloom : m_controllers) {
    const CZL_Bloom::BloomBlock& p = bloom->m_Params;
    // The light comes from OnViewportsChanged; a controller without one does not count, whatever
    // its parameters enable.
    if (bloom->GetLight() != nullptr &&
        (p.Bloom.BloomEnable || p.CLUT.CLUTEnable || p.Luminance.LuminanceEnable || p.Bloom.UserSourceEnabled ||
         p.Halo.HaloEnable || bloom->HasParticleSource())) {
      wanted = true;
    }
  }
  SetActivation(wanted);
  IAfterEffectRenderSection::Refresh();
}

void BloomRenderSection::OnViewportsChanged() {
  Base3dWorld* world = GetWorld();
  if (world == nullptr) return;
  KIV::CDirectionalLight* light = world->GetLights(GetLightingCategory(), false);
  // The light may be null, which keeps these controllers from activating the pass in Refresh.
  for (CZL_Bloom* bloom : m_controllers) bloom->SetLight(light);
}

namespace {

// Gives each pass type a plain function with the signature the registry stores; T needs a default
// constructor.
template <class T>
CWorldRenderSection* CreateAfterEffectPass() {
  return MemNew<T>();
}

template <class T>
void RegisterAfterEffectPass() {
  CWorldRenderSection::Registry* registry = CWorldRenderSection::GetRegistry();
  // An id already present keeps its creator, so calling the registration repeatedly is harmless.
  if (!registry->Contains(T::kClassId)) registry->Register(T::kClassId, &CreateAfterEffectPass<T>);
}

}  // namespace

// A new after-effect kind needs a line here, and its class needs a kClassId that no other section
// uses, or its registration is skipped.
void RegisterAfterEffectPasses() {
  RegisterAfterEffectPass<WaterDropRenderSection>();
  RegisterAfterEffectPass<DofRenderSection>();
  RegisterAfterEffectPass<BloomRenderSection>();
  RegisterAfterEffectPass<FogRenderSection>();
  RegisterAfterEffectPass<MotionBlurRenderSection>();
  RegisterAfterEffectPass<FlareRenderSection>();
  RegisterAfterEffectPass<AfxMixerRenderSection>();
  RegisterAfterEffectPass<HeatDistortionRenderSection>();
  RegisterAfterEffectPass<RainRenderSection>();
  RegisterAfterEffectPass<SsaoRenderSection>();
  RegisterAfterEffectPass<DepthInverterRenderSection>();
  RegisterAfterEffectPass<UpscalerRenderSection>();
  RegisterAfterEffectPass<VignettingRenderSection>();
}

}  // namespace RenderLib
