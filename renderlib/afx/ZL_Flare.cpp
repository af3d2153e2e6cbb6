/*
 * Turns flare and sun glow parameters into settings of the engine's flare effect and places the
 * sun source for it each frame. SetEffect has to run first, because it holds the effect and
 * obtains the slot that the flare calls use. Update latches the camera cut and pushes changed
 * parameters. RenderOcclusion and Render each recompute the same source from the camera, and
 * Render then spends the cut.
 */
#include "renderlib/afx/ZL_Flare.h"

#include <cstring>

#include "genericlib/CObjectId.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

// One list of floats for both BlendTowards and CopyLayered, so the two cover the same members. A
// float added here is blended and copied, but still needs its own entry in GetMetadata.
#define FLARE_NUMBERS(X)        \
  X(FadeTime)                   \
  X(OccluderSize)               \
  X(RadialGlowFadeTime)         \
  X(RadialGlowOccluderSize)     \
  X(RadialGlowUnoccludedIntensity) \
  X(RadialGlowOccludedIntensity)   \
  X(RadialGlowRadius)           \
  X(RadialGlowZThreshold)

// Flags are combined instead of interpolated, so they do not depend on t. Colours and the flare
// list keep this group's values.
void CZL_Flare::SZL_Params::BlendTowards(const SZL_Params& o, float t) {
  Or(GlowActive, o.GlowActive);
  Or(FlaresActive, o.FlaresActive);
  Or(RadialGlowActive, o.RadialGlowActive);
  Or(RadialGlowBlurActive, o.RadialGlowBlurActive);
#define FLARE_LERP(m) Lerp(m, o.m, t);
  FLARE_NUMBERS(FLARE_LERP)
#undef FLARE_LERP
}

void CZL_Flare::SZL_Params::CopyLayered(const SZL_Params& o) {
  GlowActive = o.GlowActive;
  FlaresActive = o.FlaresActive;
  RadialGlowActive = o.RadialGlowActive;
  RadialGlowBlurActive = o.RadialGlowBlurActive;
#define FLARE_COPY(m) m = o.m;
  FLARE_NUMBERS(FLARE_COPY)
#undef FLARE_COPY
}

// Entries past the other's used count keep their old contents, and Update does not reach them.
// NumFlare is copied unclamped: with 40, 32 entries are copied and the member stays 40, so readers
// go through UsedFlareCount.
void CZL_Flare::SZL_Params::CopyUsedFlares(const SZL_Params& o) {
  CopyLayered(o);
  RadialGlowColorStart = o.RadialGlowColorStart;
  RadialGlowColorEnd = o.RadialGlowColorEnd;
  const int used = o.UsedFlareCount();
  for (int i = 0; i < used; ++i) Flares[i] = o.Flares[i];
  NumFlare = o.NumFlare;
}

KIV::Metadata::Class* CZL_Flare::Flare::GetMetadata() {
  using C = Flare;
  return DescribeClass<C, 4, kNotCreatable>({"RenderLib::CZL_Flare::Flare"}, [](ClassProperties& p) {
    p.Add<GChar[kNameSize]>("TxtName", AFX_MEMBER(C, TxtName));
    p.Add<GReal>("Pos", AFX_MEMBER(C, Pos));
    p.Add<GReal>("Size", AFX_MEMBER(C, Size));
    p.Add<GColor>("Color", AFX_MEMBER(C, Color));
  });
}

KIV::Metadata::Class* CZL_Flare::SZL_Params::GetMetadata() {
  using C = SZL_Params;
  // The 16 equals the number of properties added below, so the two change together.
  return DescribeClass<C, 16, kNotCreatable>({"RenderLib::CZL_Flare::SZL_Params"}, [](ClassProperties& p) {
    p.Add<GBool>("GlowActive", AFX_MEMBER(C, GlowActive));
    p.Add<GBool>("FlaresActive", AFX_MEMBER(C, FlaresActive));
    p.Add<GBool>("RadialGlowActive", AFX_MEMBER(C, RadialGlowActive));
    p.Add<GBool>("RadialGlowBlurActive", AFX_MEMBER(C, RadialGlowBlurActive));
    p.Add<GReal>("FadeTime", AFX_MEMBER(C, FadeTime));
    p.Add<GReal>("OccluderSize", AFX_MEMBER(C, OccluderSize));
    p.Add<GReal>("RadialGlowFadeTime", AFX_MEMBER(C, RadialGlowFadeTime));
    p.Add<GReal>("RadialGlowOccluderSize", AFX_MEMBER(C, RadialGlowOccluderSize));
    p.Add<GReal>("RadialGlowUnoccludedIntensity", AFX_MEMBER(C, RadialGlowUnoccludedIntensity));
    p.Add<GReal>("RadialGlowOccludedIntensity", AFX_MEMBER(C, RadialGlowOccludedIntensity));
    p.Add<GReal>("RadialGlowRadius", AFX_MEMBER(C, RadialGlowRadius));
    p.Add<GReal>("RadialGlowZThreshold", AFX_MEMBER(C, RadialGlowZThreshold));
    p.Add<GColor>("RadialGlowColorStart", AFX_MEMBER(C, RadialGlowColorStart));
    p.Add<GColor>("RadialGlowColorEnd", AFX_MEMBER(C, RadialGlowColorEnd));
    p.Add<Flare[kMaxFlares]>("Flares", AFX_MEMBER(C, Flares));
    p.Add<GInt>("NumFlare", AFX_MEMBER(C, NumFlare));
  });
}

CZL_Flare::~CZL_Flare() { KIV::SafeRelease(m_pEffect); }

void CZL_Flare::SetEffect(KIV::AFX_EffectBased_Flare* effect) {
  // Setting the same effect again must not add a second slot to it or forget the flares already
  // built.
  if (effect == m_pEffect) return;
  AfxHold(m_pEffect, effect);
  m_iFlareSlot = effect != nullptr ? effect->AddFlareEffect(false) : 0;
  // The new slot has no flares yet; zero makes the next parameter push add them if any are used.
  m_iBuiltFlares = 0;
}

void CZL_Flare::SourcePosition(KIV::CCamera* camera, float out[3]) const {
  const float* world = camera->GetWorldMatrix();
  const double distance = static_cast<double>(camera->GetFrustumParams()[5]) * static_cast<double>(0.98f);
  // The light direction points away from the sun, hence the subtraction. With the camera at the
  // origin, light (1, 0, 0) and a far distance of 1000, the source lies at x = -980, just inside
  // the far plane.
  out[0] = static_cast<float>(world[12] - m_LightDirection.x * distance);
  out[1] = static_cast<float>(world[13] - m_LightDirection.y * distance);
  out[2] = static_cast<float>(world[14] - m_LightDirection.z * distance);
}

void CZL_Flare::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
                       KIV::uint32 count) {
  if (m_pEffect == nullptr) return;
  // The source needs the viewport's camera; without one only the render runs.
  if (camera != nullptr) {
    float source[3];
    SourcePosition(camera, source);
    m_pEffect->SetRadialGlowSourcePosition(source);
    m_pEffect->SetFlareSourcePosition(m_iFlareSlot, source);
    m_pEffect->CheckOcclusion(m_fFrameTime, m_bCameraCut);
  }
  m_pEffect->Render(device, camera, viewport, index, count);
  // A second Render before the next Update therefore measures occlusion as a continuous view.
  m_bCameraCut = false;
}

// Leaves m_bCameraCut set so that a Render following in the same frame still sees the cut.
void CZL_Flare::RenderOcclusion(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport) {
  if (m_pEffect == nullptr || camera == nullptr) return;
  float source[3];
  SourcePosition(camera, source);
  m_pEffect->SetRadialGlowSourcePosition(source);
  m_pEffect->SetFlareSourcePosition(m_iFlareSlot, source);
  m_pEffect->RenderOcclusion(device, camera, viewport, m_fFrameTime, m_bCameraCut);
}

void CZL_Flare::Update() {
  // Latched ahead of the early return, so a cut takes effect and expires even in frames without
  // new parameters.
  m_bCameraCut = m_bCameraCutRequest;
  m_bCameraCutRequest = false;
  // Without an effect the changed flag stays set, and the parameters are applied once there is
  // one.
  if (!m_bParamsChanged || m_pEffect == nullptr) return;
  m_bParamsChanged = false;
  const SZL_Params& p = m_Params;
  const int used = p.UsedFlareCount();
  if (used != m_iBuiltFlares) {
    m_pEffect->RemoveAllFlares(m_iFlareSlot);
    for (int i = 0; i < used; ++i) {
      const Flare& flare = p.Flares[i];
      // A name may fill all 32 bytes without a terminator, so the length is bounded by the array.
      const int length = static_cast<int>(strnlen(flare.TxtName, Flare::kNameSize));
      const CObjectId id(KIV::GString(flare.TxtName, length));
      KIV::ITexture* texture = m_pTextures != nullptr ? m_pTextures->Find(id.ToUInt64()) : nullptr;
      if (texture == nullptr) continue;
      const float colour[4] = {flare.Color.r / 255.0f, flare.Color.g / 255.0f, flare.Color.b / 255.0f,
                               flare.Color.a / 255.0f};
      m_pEffect->AddFlare(m_iFlareSlot, colour, flare.Size, flare.Pos, texture);
    }
    m_iBuiltFlares = used;
  }
  m_pEffect->SetRadialGlowFadeTime(p.RadialGlowFadeTime);
  // Both occluder sizes are kept at 0.01 or more, which also replaces zero and negative values.
  m_pEffect->SetRadialGlowOccluderSize(p.RadialGlowOccluderSize > 0.01f ? p.RadialGlowOccluderSize : 0.01f);
  m_pEffect->SetFlareOccluderData(m_iFlareSlot, p.FadeTime, p.OccluderSize > 0.01f ? p.OccluderSize : 0.01f);
  // The threshold is squeezed into a narrow band at depth 1: 1 stays 1.0, 0.5 gives about
  // 0.9999945 and 0 about 0.9999891.
  m_pEffect->SetRadialGlowIntensity(p.RadialGlowUnoccludedIntensity, p.RadialGlowOccludedIntensity, p.RadialGlowRadius,
                                    1.0 + (static_cast<double>(p.RadialGlowZThreshold) - 1.0) * 1.0907649993896484e-05);
  const float start[3] = {p.RadialGlowColorStart.r / 255.0f, p.RadialGlowColorStart.g / 255.0f,
                          p.RadialGlowColorStart.b / 255.0f};
  const float end[3] = {p.RadialGlowColorEnd.r / 255.0f, p.RadialGlowColorEnd.g / 255.0f,
                        p.RadialGlowColorEnd.b / 255.0f};
  m_pEffect->SetRadialGlowColors(start, end);
  m_pEffect->SetFlareEnabled(m_iFlareSlot, p.GlowActive, p.FlaresActive);
  // m_bForceGlow sets the glow bit even when both flags passed to SetFlareEnabled are off.
  const KIV::uint32 glow = (p.GlowActive || p.FlaresActive || m_bForceGlow) ? 1u : 0u;
  // Bit 0 is glow or flares, bit 1 radial glow, bit 2 its blur. Flares with radial glow and blur
  // give 1 + 2 + 4 = 7; the default parameters give 4.
  m_pEffect->SetMode((glow + (p.RadialGlowActive ? 2u : 0u)) | (p.RadialGlowBlurActive ? 4u : 0u));
}

}  // namespace RenderLib
