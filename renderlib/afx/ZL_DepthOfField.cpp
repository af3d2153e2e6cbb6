#include "renderlib/afx/ZL_DepthOfField.h"

#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

void CZL_DepthOfField::SZL_Params::BlendTowards(const SZL_Params& o, float t) {
  Or(Active, o.Active);
  Or(UseCameraTarget, o.UseCameraTarget);
  Lerp(Intensity, o.Intensity, t);
  Lerp(FocusPlaneDistance, o.FocusPlaneDistance, t);
  Lerp(FocusRange, o.FocusRange, t);
  Lerp(MinToMaxOutOfFocusRange, o.MinToMaxOutOfFocusRange, t);
}

void CZL_DepthOfField::SZL_Params::CopyLayered(const SZL_Params& o) {
  Active = o.Active;
  UseCameraTarget = o.UseCameraTarget;
  Intensity = o.Intensity;
  FocusPlaneDistance = o.FocusPlaneDistance;
  FocusRange = o.FocusRange;
  MinToMaxOutOfFocusRange = o.MinToMaxOutOfFocusRange;
}

KIV::Metadata::Class* CZL_DepthOfField::SZL_Params::GetMetadata() {
  using C = SZL_Params;
  return DescribeClass<C, 10, kNotCreatable>({"RenderLib::CZL_DepthOfField::SZL_Params"}, [](ClassProperties& p) {
    p.Add<GBool>("Active", AFX_MEMBER(C, Active));
    p.Add<GBool>("UseCameraTarget", AFX_MEMBER(C, UseCameraTarget));
    p.Add<GReal>("Intensity", AFX_MEMBER(C, Intensity));
    p.Add<GReal>("FocusPlaneDistance", AFX_MEMBER(C, FocusPlaneDistance));
    p.Add<GReal>("FocusRange", AFX_MEMBER(C, FocusRange));
    p.Add<GReal>("MinToMaxOutOfFocusRange", AFX_MEMBER(C, MinToMaxOutOfFocusRange));
    p.Add<GBool>("HeatEnabled", AFX_MEMBER(C, HeatEnabled));
    p.Add<GReal>("HeatSpeed", AFX_MEMBER(C, HeatSpeed));
    p.Add<GReal>("HeatSlide", AFX_MEMBER(C, HeatSlide));
    p.Add<GReal>("HeatStrength", AFX_MEMBER(C, HeatStrength));
  });
}

}  // namespace RenderLib
