#include "renderlib/afx/ZL_MotionBlur.h"

#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

void CZL_MotionBlur::SZL_Params::BlendTowards(const SZL_Params& o, float t) {
  Or(Active, o.Active);
  Or(TargetModeSpeed, o.TargetModeSpeed);
  Lerp(Desaturation, o.Desaturation, t);
  Lerp(ZThreshold, o.ZThreshold, t);
  Or(Smooth, o.Smooth);
  Lerp(Smoothness, o.Smoothness, t);
  Lerp(Strength, o.Strength, t);
  Lerp(MaxVelocity, o.MaxVelocity, t);
}

KIV::Metadata::Class* CZL_MotionBlur::SZL_Params::GetMetadata() {
  using C = SZL_Params;
  return DescribeClass<C, 8, kNotCreatable>({"RenderLib::CZL_MotionBlur::SZL_Params"}, [](ClassProperties& p) {
    p.Add<GBool>("Active", AFX_MEMBER(C, Active));
    p.Add<GBool>("TargetModeSpeed", AFX_MEMBER(C, TargetModeSpeed));
    p.Add<GReal>("Desaturation", AFX_MEMBER(C, Desaturation));
    p.Add<GReal>("ZThreshold", AFX_MEMBER(C, ZThreshold));
    p.Add<GBool>("Smooth", AFX_MEMBER(C, Smooth));
    p.Add<GReal>("Smoothness", AFX_MEMBER(C, Smoothness));
    p.Add<GReal>("Strength", AFX_MEMBER(C, Strength));
    p.Add<GReal>("MaxVelocity", AFX_MEMBER(C, MaxVelocity));
  });
}

}  // namespace RenderLib
