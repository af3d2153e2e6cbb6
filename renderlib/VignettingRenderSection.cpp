/*
 * Draws a vignette for one viewport at a time from that viewport's own parameters.
 * SetViewportCount makes the effect object and the parameter slots, Refresh sets the section's
 * mask from the active viewports, and Render hands shape, colour and scene viewport to the effect.
 * All viewports share the one effect object, so Render sets its mode and parameters again on each
 * call.
 */
#include "renderlib/VignettingRenderSection.h"

#include "kiv/render/RenderDevice.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

// Only Start and Extent depend on t. The flags are merged and the colour replaced whole, so at t =
// 0.25 the colour is already entirely that of o.
void VignettingRenderSection::VignettingParams::BlendTowards(const VignettingParams& o, float t) {
  Or(VignettingActive, o.VignettingActive);
  Or(Rectangular, o.Rectangular);
  Or(Left, o.Left);
  Or(Right, o.Right);
  Or(Top, o.Top);
  Or(Bottom, o.Bottom);
  Color = o.Color;
  Lerp(Start, o.Start, t);
  Lerp(Extent, o.Extent, t);
}

KIV::Metadata::Class* VignettingRenderSection::VignettingParams::GetMetadata() {
  using C = VignettingParams;
  // The 9 equals the number of properties added below; keep the two in step.
  return DescribeClass<C, 9, kNotCreatable>({"RenderLib::VignettingRenderSection::VignettingParams"},
                                            [](ClassProperties& p) {
                                              p.Add<GBool>("VignettingActive", AFX_MEMBER(C, VignettingActive));
                                              p.Add<GBool>("Rectangular", AFX_MEMBER(C, Rectangular));
                                              p.Add<GBool>("Left", AFX_MEMBER(C, Left));
                                              p.Add<GBool>("Right", AFX_MEMBER(C, Right));
                                              p.Add<GBool>("Top", AFX_MEMBER(C, Top));
                                              p.Add<GBool>("Bottom", AFX_MEMBER(C, Bottom));
                                              p.Add<GColor>("Color", AFX_MEMBER(C, Color));
                                              p.Add<GReal>("Start", AFX_MEMBER(C, Start));
                                              p.Add<GReal>("Extent", AFX_MEMBER(C, Extent));
                                            });
}

VignettingRenderSection::~VignettingRenderSection() { KIV::SafeRelease(m_pEffect); }

void VignettingRenderSection::SetViewportCount(int count, Base3dWorld* world) {
  if (count < 0) count = 0;
  // The effect is made anew on each call, even when the count is unchanged, so the old reference
  // has to go first.
  KIV::SafeRelease(m_pEffect);
  KIV::AfterFXBase* created = KIV::AfterFXManager::Create(kEngineEffectId);
  m_pEffect = dynamic_cast<KIV::AFX_EffectBased_Vignetting*>(created);
  // An object of another type fails the cast and would leak unless released here; the section then
  // has no effect and Render draws nothing.
  if (m_pEffect == nullptr && created != nullptr) created->Release();
  // The list only grows: going from 4 viewports to 2 keeps the settings of the last two.
  if (m_viewportParams.size() < static_cast<size_t>(count)) m_viewportParams.resize(static_cast<size_t>(count));
  CWorldRenderSection::SetViewportCount(count, world);
}

void VignettingRenderSection::Refresh() {
  // The mask is set first, so the base class refreshes with the new value.
  SetMask(!m_bDisabled && IsAnyViewportActive() ? 3u : 0u);
  CWorldRenderSection::Refresh();
}

int VignettingRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8*,
                                    int, float, float) {
  const VignettingParams* p = GetViewportParams(viewport);
  // A skipped viewport returns 1 just as a drawn one does, so the result does not tell whether
  // anything was drawn.
  if (p == nullptr || !p->VignettingActive || m_bDisabled || m_pEffect == nullptr || device == nullptr) return 1;
  if (p->Rectangular) {
    const float inner[4] = {p->Start, p->Start, p->Start, p->Start};
    // A side that is switched off gets an extent of 0. With Extent 0.4 and only Left and Top set,
    // outer is {0.4, 0, 0.4, 0}, while inner is Start on all four sides.
    const float outer[4] = {p->Extent * (p->Left ? 1.0f : 0.0f), p->Extent * (p->Right ? 1.0f : 0.0f),
                            p->Extent * (p->Top ? 1.0f : 0.0f), p->Extent * (p->Bottom ? 1.0f : 0.0f)};
    m_pEffect->SetMode(2);
    m_pEffect->SetFreeRectParameters(inner, outer);
  } else {
    m_pEffect->SetMode(0);
    m_pEffect->SetRadialParameters(p->Start, p->Extent);
  }
  // Scales the colour channels from 0..255 to 0..1, so 51 becomes 0.2.
  const float colour[4] = {p->Color.r / 255.0f, p->Color.g / 255.0f, p->Color.b / 255.0f, p->Color.a / 255.0f};
  m_pEffect->SetColor(colour);
  Base3dWorld* world = GetWorld();
  PrivateRenderTargetManager* targets = world != nullptr ? world->GetRenderTargets() : nullptr;
  KIV::SViewport scene;
  // Without a world or its targets, the effect gets a default-constructed viewport.
  if (targets != nullptr) scene = *targets->GetViewport();
  m_pEffect->Render(device, camera, &scene, static_cast<KIV::uint32>(viewport), static_cast<KIV::uint32>(GetViewportCount()));
  RENDERLIB_DEBUG("vignetting pass %s: viewport %d, %s from %.2f over %.2f", GetName().c_str(), viewport,
                  p->Rectangular ? "rectangular" : "radial", p->Start, p->Extent);
  return 1;
}

}  // namespace RenderLib
