#include "renderlib/passes/AfterEffectPasses.h"

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/afx/ZL_AfxMixer.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetSet.h"

namespace RenderLib {

namespace {

// Device states the after-effects need off: blending, the pixel tests and the colour-write mask.
constexpr int kBlendGroup = 33;
constexpr int kPixelTestGroups[] = {20, 1, 24};
constexpr int kMiscGroup = 43;

constexpr int kBloomTarget = 45;
constexpr int kDofDownsampledTarget = 46;
constexpr int kDofAuxTarget = 51;
constexpr int kParticleTarget = 16;
constexpr int kRadialGlowMaskTarget = 54;

KIV::ITexture* AuxiliaryTarget(const CWorldRenderSection& section, int id) {
  Base3dWorld* world = section.GetWorld();
  PrivateRenderTargetManager* targets = world != nullptr ? world->GetRenderTargets() : nullptr;
  return targets != nullptr ? targets->GetTarget(id) : nullptr;
}

KIV::ITexture* WorldTexture(Base3dWorld* world, const char* name) {
  if (world == nullptr) return nullptr;
  const KIV::uint64 id = KIV::Hash64(name);
  KIV::TManager<KIV::ITexture>& textures = world->GetTextures();
  for (int i = 0; i < textures.GetSize(); ++i) {
    if (textures.GetAt(i)->GetNameId() == id) return textures.GetAt(i);
  }
  return nullptr;
}

}  // namespace

int IAfterEffectRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8*,
                                      int, float, float) {
  if ((GetActiveMask() & 2u) == 0 || device == nullptr) return 1;
  if (device->KeepsStateStacks()) device->PushRenderStates();
  device->SetRenderState(kBlendGroup, 0, 0);
  for (int group : kPixelTestGroups) device->SetRenderState(group, 0, 0);
  device->SetRenderState(kMiscGroup, 0, 0);
  if (viewport == 0) BindInputs();
  if (CZL_AbstractAfx* controller = GetEffect(viewport)) {
    Base3dWorld* world = GetWorld();
    PrivateRenderTargetManager* targets = world != nullptr ? world->GetRenderTargets() : nullptr;
    KIV::SViewport scene;
    if (targets != nullptr) scene = *targets->GetViewport();
    controller->Render(device, camera, &scene, static_cast<KIV::uint32>(viewport),
                       static_cast<KIV::uint32>(GetEffectCount()));
  }
  if (device->KeepsStateStacks()) device->PopRenderStates();
  return 1;
}

int IAfterEffectRenderSection::UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float, float frameTime) {
  for (size_t i = 0; i < cameras.size(); ++i) {
    if (CZL_AbstractAfx* controller = GetEffect(static_cast<int>(i))) controller->Advance(cameras[i], frameTime);
  }
  return 1;
}

void IAfterEffectRenderSection::Refresh() {
  for (int i = 0; i < GetEffectCount(); ++i) {
    if (CZL_AbstractAfx* controller = GetEffect(i)) controller->Update();
  }
  CWorldRenderSection::Refresh();
}

AfxMixerRenderSection::~AfxMixerRenderSection() { ReleaseViewports(); }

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

void AfxMixerRenderSection::SetViewportCount(int count, Base3dWorld* world) {
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) != m_viewports.size()) {
    ReleaseViewports();
    m_viewports.resize(static_cast<size_t>(count));
    for (Viewport& v : m_viewports) {
      KIV::AfterFXBase* created = KIV::AfterFXManager::Create(kEngineEffectId);
      v.effect = dynamic_cast<KIV::AFX_EffectBased_Mixer*>(created);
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
    KIV::ITexture* first = WorldTexture(GetWorld(), "HeatNoise01");
    KIV::ITexture* second = WorldTexture(GetWorld(), "HeatNoise02");
    if (first != nullptr && second != nullptr) {
      for (Viewport& v : m_viewports) {
        if (v.effect != nullptr) v.effect->SetDofNoiseTextures(first, second);
      }
      m_bNoiseBound = true;
    }
  }
  SetActivation(true);
  IAfterEffectRenderSection::Refresh();
}

namespace {

template <class T>
CWorldRenderSection* CreateAfterEffectPass() {
  return MemNew<T>();
}

template <class T>
void RegisterAfterEffectPass() {
  CWorldRenderSection::Registry* registry = CWorldRenderSection::GetRegistry();
  if (!registry->Contains(T::kClassId)) registry->Register(T::kClassId, &CreateAfterEffectPass<T>);
}

}  // namespace

void RegisterAfterEffectPasses() { RegisterAfterEffectPass<AfxMixerRenderSection>(); }

}  // namespace RenderLib
