/*
 * Runs three after-effects as scene passes: sun flares with a radial glow, rain streaks, and water
 * or dirt drops. The flare and rain sections own a controller and an engine effect per viewport
 * and rebuild them when the viewport count changes; the drops share one manager. Refresh turns the
 * controllers' settings into the pass's activation, and Render prepares the engine effect before
 * handing over to the base class or drawing directly. The flare Render tells its scene entries
 * apart by the bound targets, and its glow entry uses the occluders only if an occlusion entry ran
 * before it.
 */
#include "renderlib/passes/LensAfterEffectPasses.h"

#include <cmath>

#include "gamelibs/textures/DrawTexturedQuad.h"
#include "kiv/render/Camera.h"
#include "kiv/render/DirectionalLight.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/afx/ZL_Flare.h"
#include "renderlib/afx/ZL_Rain.h"
#include "renderlib/passes/AfterEffectSupport.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetConfigurationXML.h"

namespace RenderLib {

namespace {

using namespace AfxTarget;
constexpr KIV::uint32 kResolveForOcclusion = 0x10002u;
constexpr int kDepthCopyKeyHalfScene = 1;
constexpr int kSamplerLinearClamp = 1;

// Bounds check shared by the per-viewport getters: with two viewports, -1 and 2 both give null.
// The result points into the vector, so it must not be kept across a change of the viewport count.
template <class V>
auto ViewportAt(const std::vector<V>& list, int i) -> const V* {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

// ---- flares ------------------------------------------------------------------------------------

FlareRenderSection::~FlareRenderSection() {
  Release();
  m_occluders.RemoveAll();
  KIV::SafeRelease(m_pDepth);
  KIV::SafeRelease(m_pDepthHalf);
}

// The controller was given the effect's pointer, so it is deleted before the section drops its
// reference to that effect.
void FlareRenderSection::Release() {
  for (Viewport& v : m_viewports) {
    delete v.controller;
    KIV::SafeRelease(v.effect);
  }
  m_viewports.clear();
}

int FlareRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  CWorldRenderSection::Initialize(device, world);
  // Both target groups are tested before the device and depth targets are stored, so a refused
  // section holds neither.
  if (!TargetGroupEnabled(*this, kGroupRadialGlow) || !TargetGroupEnabled(*this, kGroupAuxiliaryTargets)) return -1;
  m_pDevice = device;
  HoldReference(m_pDepth, AuxiliaryTarget(*this, kHalfSceneDepth));
  HoldReference(m_pDepthHalf, AuxiliaryTarget(*this, kHalfSceneDepthSlot));
  return 1;
}

CZL_AbstractAfx* FlareRenderSection::GetEffect(int viewport) const { return GetFlare(viewport); }

CZL_Flare* FlareRenderSection::GetFlare(int viewport) const {
  const Viewport* v = ViewportAt(m_viewports, viewport);
  return v != nullptr ? v->controller : nullptr;
}

KIV::AfterFXBase* FlareRenderSection::GetEngineEffect(int viewport) const {
  const Viewport* v = ViewportAt(m_viewports, viewport);
  return v != nullptr ? v->effect : nullptr;
}

bool FlareRenderSection::IsBlurRequested(int viewport) const {
  const Viewport* v = ViewportAt(m_viewports, viewport);
  return v != nullptr && v->blur;
}

// An unchanged count keeps the controllers and their settings. Any other count deletes them all,
// so pointers from GetFlare or GetEffect become invalid and parameters start again from a new
// controller's defaults. A negative count is treated as zero.
void FlareRenderSection::SetViewportCount(int count, Base3dWorld* world) {
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) != m_viewports.size()) {
    Release();
    m_viewports.resize(static_cast<size_t>(count));
    for (Viewport& v : m_viewports) {
      v.controller = new CZL_Flare();
      if (world != nullptr) v.controller->SetTextureList(&world->GetTextures());
      v.effect = CreateEngineEffect<KIV::AFX_EffectBased_Flare>(kEngineEffectId);
      // The controller stays without an effect in this case, which is why the rest of the section
      // tests the effect but not the controller.
      if (v.effect == nullptr) continue;
      v.controller->SetEffect(v.effect);  // adds the controller's flare slot
      // The second argument is the total number of viewports, not this one's index. The device is
      // the one stored by Initialize, so that has to run first.
      v.effect->Initialize(m_pDevice, static_cast<KIV::uint32>(count), AuxiliaryTarget(*this, kFlareAux[0]),
                           AuxiliaryTarget(*this, kFlareAux[1]));
    }
  }
  CWorldRenderSection::SetViewportCount(count, world);
}

void FlareRenderSection::BindInputs() {
  for (Viewport& v : m_viewports) {
    if (v.effect != nullptr) v.effect->SetDepthTexture(GetDepthTexture());
  }
}

// One viewport is enough, but it must have both an engine effect and the glow switched on.
bool FlareRenderSection::WantsRadialGlow() const {
  for (const Viewport& v : m_viewports) {
    if (v.controller->GetEffect() != nullptr && v.controller->m_Params.RadialGlowActive) return true;
  }
  return false;
}

// Bit 2 is the drawing bit that Render tests. With an enabled mask of 3 and an active mask of 1,
// an entry with an output colour gives 1. An entry without one gives 3 while some viewport wants
// the glow; otherwise bit 2 is removed first and the result is 1, even if the active mask were 3.
KIV::uint32 FlareRenderSection::MatchesFlags(const SceneSectionEntry& entry) const {
  if (entry.outputColour != kColorNull) return entry.enabledMask & GetActiveMask();
  if (WantsRadialGlow()) return entry.enabledMask;
  return (entry.enabledMask & ~2u) & GetActiveMask();
}

// The pass is wanted as soon as one viewport has an effect and any of glow, flares, radial glow or
// the forced glow. Activation is set before the base refresh runs.
void FlareRenderSection::Refresh() {
  bool wanted = false;
  for (const Viewport& v : m_viewports) {
    const CZL_Flare& flare = *v.controller;
    const CZL_Flare::SZL_Params& p = flare.m_Params;
    if (flare.GetEffect() != nullptr && (p.GlowActive || p.FlaresActive || p.RadialGlowActive || flare.m_bForceGlow)) {
      wanted = true;
    }
  }
  SetActivation(wanted);
  IAfterEffectRenderSection::Refresh();
  for (size_t i = 0; i < m_viewports.size(); ++i) {
    Viewport& v = m_viewports[i];
    const int shown = v.effect != nullptr ? v.effect->GetFlareCount(v.controller->GetFlareSlot()) : 0;
    // Logs only on a change. The stored count starts at 0, so a viewport going from 0 to 3 flares
    // gives one line, and a later refresh still at 3 gives none.
    if (shown == v.shownFlares) continue;
    v.shownFlares = shown;
    RENDERLIB_DEBUG("flare pass %s: viewport %d shows %d lens flare(s) along the sun's line (%d named)", GetName().c_str(),
                    static_cast<int>(i), shown, v.controller->m_Params.UsedFlareCount());
  }
}

void FlareRenderSection::RenderOccluders(KIV::CRenderDevice* device) { RenderObjectList(device, 0, m_occluders); }

// Three cases share this method. A bound depth-stencil means measure the occlusion and stop; a
// colour target without one means draw the flares; neither means draw the radial glow into its
// mask. Returning 1 early means there was nothing to draw for this call.
int FlareRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                               const KIV::uint8* visibility, int reserved, float time, float frameTime) {
  if ((GetActiveMask() & 2u) == 0 || device == nullptr) return 1;
  if (viewport < 0 || static_cast<size_t>(viewport) >= m_viewports.size()) return 1;
  Viewport& v = m_viewports[static_cast<size_t>(viewport)];
  KIV::AFX_EffectBased_Flare* effect = v.effect;
  const bool radialGlow = effect != nullptr && v.controller->m_Params.RadialGlowActive;
  const RenderTargetSet& set = GetInputTargets();
  const bool colourTarget = set.colour[0] != nullptr;
  // This comes before the occlusion branch, so without a colour target the occlusion is measured
  // only for a viewport that wants the radial glow.
  if (!colourTarget && !radialGlow) return 1;
  PrivateRenderTargetManager* targets = GetWorld() != nullptr ? GetWorld()->GetRenderTargets() : nullptr;
  KIV::SViewport scene;
  if (targets != nullptr) scene = *targets->GetViewport();

  if (set.depthStencil != nullptr) {
    // The occlusion pass only: how much of the sun the scene hides.
    v.controller->RenderOcclusion(device, camera, &scene);
    // Remembered until this viewport's next glow pass, which uses it up. Without a new measurement
    // the pass after that draws no occluders.
    v.occlusionPending = true;
    // The sun's position is worked out for the debug line alone.
    if (camera != nullptr && effect != nullptr && RenderLibLog().IsEnabled()) {
      float sun[3];
      v.controller->SourcePosition(camera, sun);
      RenderLibLog().Debug("flare pass %s: viewport %d measures how much of the sun at (%.0f, %.0f, %.0f) the scene hides",
                           GetName().c_str(), viewport, sun[0], sun[1], sun[2]);
    }
    return 1;
  }

  // 1. The device viewport is put back after the effect.
  int saved[4];
  device->GetViewport(saved);
  const KIV::uint32 mode = effect != nullptr ? effect->GetMode() : 0u;
  bool occlusion = false;
  if (colourTarget) {
    // Bit 2 of the mode is off only while drawing to the colour target: a mode of 6 becomes 4 here
    // and is set back to 6 after the base Render.
    if (effect != nullptr) effect->SetMode(mode & ~2u);
  } else {
    // 2. The radial glow into its mask: blur rectangles of every viewport, once the last is known.
    v.blur = (mode & 4u) != 0;
    if (camera != nullptr) {
      const int* rect = camera->GetViewport();
      v.rect.x = rect[0];
      v.rect.y = rect[1];
      v.rect.width = rect[2];
      v.rect.height = rect[3];
    }
    v.rect.minZ = 0.0f;
    v.rect.maxZ = 1.0f;
    // Each call stores only its own rectangle, so viewports have to be rendered in ascending
    // order. With two of them, the call for viewport 1 passes on both rectangles, and the one for
    // viewport 0 only records its own.
    if (static_cast<size_t>(viewport) + 1 == m_viewports.size() && effect != nullptr) {
      bool anyBlur = false;
      for (size_t i = 0; i < m_viewports.size(); ++i) {
        effect->SetBlurViewport(static_cast<int>(i), m_viewports[i].blur, m_viewports[i].rect);
        anyBlur = anyBlur || m_viewports[i].blur;
      }
      // Clears bits 1 and 4, then sets 4 again if any viewport blurs. From a mode of 7 that gives
      // 6 with a blur and 2 without; bit 2 is untouched.
      KIV::uint32 word = effect->GetMode() & ~5u;
      if (anyBlur) word |= 4u;
      effect->SetMode(word);
    }
    if (radialGlow) {
      occlusion = v.occlusionPending;
      v.occlusionPending = false;
      // The depth is copied once, by the first viewport, rather than again for each one. This
      // context is closed before the one for the effect is opened below.
      if (viewport == 0) {
        KIV::CRenderDeviceTargetContext context(device);
        device->Resolve(kResolveForOcclusion);
        if (targets != nullptr) targets->CopyDepth(kDepthCopyKeyHalfScene, &context);
        context.Close();
      }
    }
  }
  // 3. The viewport back; the occluders drawn by the effect when the sun was measured.
  device->SetViewport(saved[0], saved[1], saved[2], saved[3]);
  // Needs a fresh occlusion measurement, so it cannot be true when drawing to a colour target,
  // where the flag stays false.
  const bool drawOccluders = occlusion && m_occluders.GetSize() > 0 && effect != nullptr;
  if (drawOccluders) {
    // The lambda captures nothing, so it can serve as a plain function pointer, and the section
    // travels as the user pointer. It is taken off again after the draw, so the effect keeps no
    // pointer to this section.
    effect->SetOccluderCallback(
        [](KIV::CRenderDevice* d, void* section) { static_cast<FlareRenderSection*>(section)->RenderOccluders(d); }, this);
  }
  // 4. The effect opens its targets in the section's context.
  KIV::CRenderDeviceTargetContext context(device);
  // The context is a local object. The effect's pointer to it must be cleared before this method
  // returns, or it would dangle.
  if (effect != nullptr) effect->SetTargetContext(&context);
  const int result = IAfterEffectRenderSection::Render(device, camera, viewport, visibility, reserved, time, frameTime);
  if (effect != nullptr) {
    if (drawOccluders) effect->SetOccluderCallback(nullptr, nullptr);
    effect->SetTargetContext(nullptr);
    if (colourTarget) effect->SetMode(mode);
  }
  context.Close();
  return result;
}

// ---- rain --------------------------------------------------------------------------------------

RainRenderSection::~RainRenderSection() { Release(); }

void RainRenderSection::Release() {
  for (Viewport& v : m_viewports) {
    delete v.controller;
    KIV::SafeRelease(v.effect);
  }
  m_viewports.clear();
}

CZL_AbstractAfx* RainRenderSection::GetEffect(int viewport) const { return GetRain(viewport); }

CZL_Rain* RainRenderSection::GetRain(int viewport) const {
  const Viewport* v = ViewportAt(m_viewports, viewport);
  return v != nullptr ? v->controller : nullptr;
}

KIV::AfterFXBase* RainRenderSection::GetEngineEffect(int viewport) const {
  const Viewport* v = ViewportAt(m_viewports, viewport);
  return v != nullptr ? v->effect : nullptr;
}

// As with the flares, a new count replaces every controller and effect, so earlier GetRain
// pointers end here.
void RainRenderSection::SetViewportCount(int count, Base3dWorld* world) {
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) != m_viewports.size()) {
    Release();
    m_viewports.resize(static_cast<size_t>(count));
    for (Viewport& v : m_viewports) {
      v.controller = new CZL_Rain();
      v.effect = CreateEngineEffect<KIV::AFX_EffectBased_Rain>(kEngineEffectId);
      v.controller->SetEffect(v.effect);
    }
    // The new effects have no textures yet, so the next Render has to hand them out again.
    m_bTexturesBound = false;
  }
  CWorldRenderSection::SetViewportCount(count, world);
}

void RainRenderSection::BindInputs() {
  KIV::ITexture* depth = AuxiliaryTarget(*this, kSceneDepthForAfx);
  for (Viewport& v : m_viewports) {
    if (v.effect != nullptr) v.effect->SetDepthSource(depth);
  }
}

int RainRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                              const KIV::uint8* visibility, int reserved, float time, float frameTime) {
  // The names are looked up only on the first draw after a rebuild. A texture not found then is
  // not searched for again until the viewport count changes.
  if (!m_bTexturesBound) {
    KIV::ITexture* rain = FindWorldTexture(GetWorld(), "rain");
    KIV::ITexture* noise = FindWorldTexture(GetWorld(), "noise");
    for (Viewport& v : m_viewports) {
      if (v.effect == nullptr) continue;
      if (rain != nullptr) v.effect->SetRainTexture(rain);
      if (noise != nullptr) v.effect->SetNoiseTexture(noise);
    }
    m_bTexturesBound = true;
  }
  return IAfterEffectRenderSection::Render(device, camera, viewport, visibility, reserved, time, frameTime);
}

// A single viewport with active rain is enough to activate the pass for all of them.
void RainRenderSection::Refresh() {
  bool wanted = false;
  for (const Viewport& v : m_viewports) wanted = wanted || v.controller->m_Params.Active;
  SetActivation(wanted);
  IAfterEffectRenderSection::Refresh();
}

// ---- water and dirt drops ----------------------------------------------------------------------

WaterDropRenderSection::~WaterDropRenderSection() {
  // The section has its own reference to the effect, so the effect outlives the manager's release
  // and is dropped last.
  m_drops.Release();
  KIV::SafeRelease(m_pEffect);
}

int WaterDropRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  CWorldRenderSection::Initialize(device, world);
  if (!TargetGroupEnabled(*this, kGroupWindshieldDropsAndDirt)) return -1;
  m_drops.Initialize();
  KIV::AFX_EffectBased_WaterDrops* effect = m_drops.GetEffect();
  // The new reference is taken before the old one is dropped. If Initialize runs again and gets
  // the same effect, its count cannot reach zero in between.
  if (effect != nullptr) effect->AddRef();
  KIV::SafeRelease(m_pEffect);
  m_pEffect = effect;
  if (m_pEffect != nullptr) m_pEffect->Initialize(AuxiliaryTarget(*this, kDrops), AuxiliaryTarget(*this, kDirt));
  return 1;
}

CZL_AbstractAfx* WaterDropRenderSection::GetEffect(int viewport) const {
  // The manager serves the whole frame, so only viewport 0 reports it and it is not listed twice.
  // The cast is needed because this getter is const but returns a pointer that can change the
  // manager.
  return viewport == 0 ? const_cast<CZL_DropManager*>(&m_drops) : nullptr;
}

KIV::AfterFXBase* WaterDropRenderSection::GetEngineEffect(int viewport) const { return viewport == 0 ? m_pEffect : nullptr; }

void WaterDropRenderSection::BindInputs() {
  if (m_pEffect != nullptr) m_pEffect->SetInputTexture(GetInputTargets().inputColour);
}

// Water needs its DoRender setting and bit 1 of the current mask, dirt needs its own setting and
// bit 2. With a mask of 2 and both settings on, only the dirt keeps the pass active.
void WaterDropRenderSection::Refresh() {
  const KIV::uint32 mask = m_drops.GetCurrentMask();
  const bool water = m_drops.m_WaterParams.DoRender && (mask & 1u) != 0;
  const bool dirt = m_drops.m_DirtParams.DoRender && (mask & 2u) != 0;
  SetActivation(water || dirt);
  // Once per drawn frame; an idle pass keeps refreshing so that a new mask can wake it.
  if (m_bRefreshDone && (GetActiveMask() & 2u) != 0) return;
  IAfterEffectRenderSection::Refresh();
  m_bRefreshDone = true;
}

// Elements 12 to 14 of the view matrix, the translation, are not read. With an identity view, (0,
// 3, 4) has length 5 and becomes (0, 0.6, 0.8).
void WaterDropRenderSection::LightInViewSpace(const float d[3], const float view[16], float out[3]) {
  // A direction: the rotation rows only.
  for (int j = 0; j < 3; ++j) out[j] = d[0] * view[j] + d[1] * view[4 + j] + d[2] * view[8 + j];
  // An exact comparison, made before normalising. The flipped vector already has length 1, so it
  // can return at once.
  if (out[0] == 0.0f && out[1] == 0.0f && out[2] == -1.0f) {
    out[2] = 1.0f;
    return;
  }
  const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  // A zero direction stays zero instead of being divided by zero.
  if (length > 0.0f) {
    for (int j = 0; j < 3; ++j) out[j] /= length;
  }
}

int WaterDropRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                   const KIV::uint8* visibility, int reserved, float time, float frameTime) {
  if ((GetActiveMask() & 2u) == 0 || device == nullptr) return 1;
  // Cleared even if there is no effect to draw with, so the next Refresh runs in full.
  m_bRefreshDone = false;
  if (m_pEffect == nullptr) return 1;
  // 1. The sprites, once.
  if (!m_bSpritesBound) {
    // Looked up by the names set at the first draw. Changing a drop name later has no effect here,
    // since the flag is not cleared again in this class.
    m_pEffect->SetDropSprite(FindWorldTexture(GetWorld(), m_drops.m_WaterParams.WaterDropName.c_str()));
    m_pEffect->SetDirtSprite(FindWorldTexture(GetWorld(), m_drops.m_DirtParams.DirtDropName.c_str()));
    m_bSpritesBound = true;
  }
  // 2. The light as the camera sees it.
  KIV::CDirectionalLight* light = GetWorld() != nullptr ? GetWorld()->GetMainLight() : nullptr;
  if (light != nullptr && camera != nullptr) {
    float lightWorld[16];
    light->ComputeWorldMatrix(lightWorld);
    float view[16];
    camera->GetViewMatrix(view);
    float direction[3];
    // The light's direction is the third row of its world matrix, elements 8 to 10.
    LightInViewSpace(&lightWorld[8], view, direction);
    m_pEffect->SetLightDirInViewSpace(direction);
  }
  // 3. Over the view, or on the windscreen objects.
  const RenderTargetSet& set = GetInputTargets();
  if (set.depthStencil == nullptr) {
    return IAfterEffectRenderSection::Render(device, camera, viewport, visibility, reserved, time, frameTime);
  }
  // This path does not go through the base Render, so the input texture is handed over here.
  BindInputs();
  // Copies the input colour over the full target first, so the drops land on top of the scene
  // picture.
  if (set.inputColour != nullptr) {
    KIV::CRenderDeviceStateContext states(device, true);
    states.SetRenderState(KIV::eRenderStateBlend, kAfxBlendState, 0);
    states.SetRenderState(KIV::eRenderStatePixelTest, 20, 0);
    states.SetRenderState(KIV::eRenderStatePixelTest, 1, 0);
    states.SetRenderState(KIV::eRenderStateMisc, kAfxColourWriteState, 0);
    DrawTextureRect(device, set.inputColour, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu,
                    kSamplerLinearClamp, false, &states);
    states.Close();
  }
  // Paired with the pop at the end. There must be no return between the two, or the changed states
  // would stay on the stack.
  device->PushRenderStates();
  device->SetRenderState(KIV::eRenderStateMisc, kAfxColourWriteState, 0);
  // The cast gives null both for an empty reference and for one that is not a 3D object, so either
  // is skipped below.
  auto* first = dynamic_cast<KIV::CObject3d*>(m_drops.GetExtraReference(0));
  auto* second = dynamic_cast<KIV::CObject3d*>(m_drops.GetExtraReference(1));
  // With no windscreen object to draw on, the manager draws the drops itself, using the scene
  // viewport if the world has render targets.
  if (first == nullptr && second == nullptr) {
    KIV::SViewport scene;
    if (GetWorld() != nullptr && GetWorld()->GetRenderTargets() != nullptr) scene = *GetWorld()->GetRenderTargets()->GetViewport();
    m_drops.Render(device, camera, &scene, static_cast<KIV::uint32>(viewport), 1);
  }
  for (KIV::CObject3d* object : {first, second}) {
    if (object == nullptr) continue;
    float world[16];
    object->ComputeWorldMatrix(world);
    for (int m = 0; m < object->GetMeshCount(); ++m) {
      // Every mesh of an object is drawn with that object's world matrix, and empty mesh slots are
      // passed over.
      if (KIV::CMesh* mesh = object->GetMeshAt(m)) m_pEffect->RenderOnMesh(device, mesh, world);
    }
  }
  device->PopRenderStates();
  return 1;
}

}  // namespace RenderLib
