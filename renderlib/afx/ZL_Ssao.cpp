/*
 * Layers the ambient-occlusion parameters, describes them to the metadata system and hands them to
 * the effect. Render does nothing unless SsaoActive is set and an effect is held; otherwise it
 * pushes the complete set on every call and draws. Four fields are blended and pushed but not
 * described, so data read through the metadata cannot set them.
 */
#include "renderlib/afx/ZL_Ssao.h"

#include "kiv/render/afx/AfterFX.h"
#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

// Covers every field, also those without a property. A new field has to be added here by hand,
// whereas CopyLayered picks it up by itself.
void CZL_Ssao::SZL_Params::BlendTowards(const SZL_Params& o, float t) {
  // Either side can switch the effect on, whatever the weight is; the sizes and factors below
  // follow t, so SphereSizeX 0.1 towards 0.3 at t = 0.5 becomes 0.2.
  Or(SsaoActive, o.SsaoActive);
  Lerp(SphereSizeX, o.SphereSizeX, t);
  Lerp(SphereSizeY, o.SphereSizeY, t);
  Lerp(SphereSizeZ, o.SphereSizeZ, t);
  Lerp(SphereScaleOnFarPlane, o.SphereScaleOnFarPlane, t);
  Lerp(DistanceScalingSecond, o.DistanceScalingSecond, t);
  Lerp(DefaultAperture, o.DefaultAperture, t);
  Lerp(DepthSoftness, o.DepthSoftness, t);
  Lerp(HighQualityScale, o.HighQualityScale, t);
  Lerp(ApertureMultiplier, o.ApertureMultiplier, t);
  Lerp(ApertureAdder, o.ApertureAdder, t);
  Lerp(OcclusionRelevance, o.OcclusionRelevance, t);
  Lerp(DistanceRelevance, o.DistanceRelevance, t);
  Or(FirstSwitch, o.FirstSwitch);
  Or(ShowSsao, o.ShowSsao);
  Or(SecondSwitch, o.SecondSwitch);
  Or(ThirdSwitch, o.ThirdSwitch);
}

KIV::Metadata::Class* CZL_Ssao::SZL_Params::GetMetadata() {
  using C = SZL_Params;
  // 13 counts the described properties, not the 17 fields. DistanceScalingSecond, FirstSwitch,
  // SecondSwitch and ThirdSwitch have none and keep their defaults unless code sets them.
  return DescribeClass<C, 13, kNotCreatable>({"RenderLib::CZL_Ssao::SZL_Params"}, [](ClassProperties& p) {
    p.Add<GBool>("SsaoActive", AFX_MEMBER(C, SsaoActive));
    p.Add<GReal>("SphereSizeX", AFX_MEMBER(C, SphereSizeX));
    p.Add<GReal>("SphereSizeY", AFX_MEMBER(C, SphereSizeY));
    p.Add<GReal>("SphereSizeZ", AFX_MEMBER(C, SphereSizeZ));
    p.Add<GReal>("SphereScaleOnFarPlane", AFX_MEMBER(C, SphereScaleOnFarPlane));
    p.Add<GReal>("DefaultAperture", AFX_MEMBER(C, DefaultAperture));
    p.Add<GReal>("DepthSoftness", AFX_MEMBER(C, DepthSoftness));
    p.Add<GReal>("HighQualityScale", AFX_MEMBER(C, HighQualityScale));
    p.Add<GReal>("ApertureMultiplier", AFX_MEMBER(C, ApertureMultiplier));
    p.Add<GReal>("ApertureAdder", AFX_MEMBER(C, ApertureAdder));
    p.Add<GReal>("OcclusionRelevance", AFX_MEMBER(C, OcclusionRelevance));
    p.Add<GReal>("DistanceRelevance", AFX_MEMBER(C, DistanceRelevance));
    p.Add<GBool>("ShowSsao", AFX_MEMBER(C, ShowSsao));
  });
}

CZL_Ssao::~CZL_Ssao() { KIV::SafeRelease(m_pEffect); }

// Replaces the held effect; the destructor releases the last one.
void CZL_Ssao::SetEffect(KIV::AFX_EffectBased_Ssao* effect) { AfxHold(m_pEffect, effect); }

void CZL_Ssao::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
                      KIV::uint32 count) {
  // SsaoActive is tested here, so a switched-off controller costs no effect call, and the effect
  // keeps its earlier settings until the next active frame.
  if (device == nullptr || camera == nullptr || !m_Params.SsaoActive || m_pEffect == nullptr) return;
  const SZL_Params& p = m_Params;
  m_pEffect->SetSamplingSphereSize(p.SphereSizeX, p.SphereSizeY, p.SphereSizeZ);
  // The arguments are positional and mostly floats, so a swapped pair would still compile. Their
  // order differs from the field order: DepthSoftness comes after the aperture values.
  m_pEffect->SetSettings(p.DefaultAperture, p.HighQualityScale, p.ApertureMultiplier, p.ApertureAdder, p.DepthSoftness,
                         p.FirstSwitch, p.ShowSsao, p.SecondSwitch, p.OcclusionRelevance, p.DistanceRelevance);
  m_pEffect->SetDistanceScaling(p.SphereScaleOnFarPlane, p.DistanceScalingSecond);
  m_pEffect->SetThirdSwitch(p.ThirdSwitch);
  m_pEffect->Render(device, camera, viewport, index, count);
}

}  // namespace RenderLib
