#include "renderlib/afx/ZL_Flare.h"

#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

#define FLARE_NUMBERS(X)        \
  X(FadeTime)                   \
  X(OccluderSize)               \
  X(RadialGlowFadeTime)         \
  X(RadialGlowOccluderSize)     \
  X(RadialGlowUnoccludedIntensity) \
  X(RadialGlowOccludedIntensity)   \
  X(RadialGlowRadius)           \
  X(RadialGlowZThreshold)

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

}  // namespace RenderLib
