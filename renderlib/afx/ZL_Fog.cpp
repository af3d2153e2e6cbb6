/*
 * Blends, copies and describes the haze parameters of a viewport. The two layering methods touch
 * only part of the group, while the metadata exposes all of it.
 */
#include "renderlib/afx/ZL_Fog.h"

#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

// The flag is combined before the height check, so another layer can switch haze on even when its
// horizon mode differs and its heights are ignored. With equal modes, a HorizonHeight of 3000
// blended towards 1000 at t = 0.25 becomes 2500. Colours, strengths and distances keep this
// group's values.
void CZL_Fog::HazeParamGroup::BlendTowards(const HazeParamGroup& o, float t) {
  Or(HazeActive, o.HazeActive);
  // Absolute and relative horizon heights do not mix.
  if (AbsoluteHorizonHeight != o.AbsoluteHorizonHeight) return;
  Lerp(HorizonNearHeight, o.HorizonNearHeight, t);
  Lerp(FalloffNearRangeFromHorizon, o.FalloffNearRangeFromHorizon, t);
  Lerp(HorizonHeight, o.HorizonHeight, t);
  Lerp(FalloffRangeFromHorizon, o.FalloffRangeFromHorizon, t);
}

void CZL_Fog::HazeParamGroup::CopyLayered(const HazeParamGroup& o) { HazeActive = o.HazeActive; }

KIV::Metadata::Class* CZL_Fog::HazeParamGroup::GetMetadata() {
  using C = HazeParamGroup;
  // The 15 equals the number of properties added below, so a new member changes both.
  return DescribeClass<C, 15, kNotCreatable>({"RenderLib::CZL_Fog::HazeParamGroup"}, [](ClassProperties& p) {
    p.Add<GBool>("HazeActive", AFX_MEMBER(C, HazeActive));
    p.Add<GColor>("NearColor", AFX_MEMBER(C, NearColor));
    p.Add<GColor>("FarColor", AFX_MEMBER(C, FarColor));
    p.Add<GReal>("NearStrength", AFX_MEMBER(C, NearStrength));
    p.Add<GReal>("NearDesat", AFX_MEMBER(C, NearDesat));
    p.Add<GReal>("FarStrength", AFX_MEMBER(C, FarStrength));
    p.Add<GReal>("FarDesat", AFX_MEMBER(C, FarDesat));
    p.Add<GReal>("DeadZone", AFX_MEMBER(C, DeadZone));
    p.Add<GReal>("NearDist", AFX_MEMBER(C, NearDist));
    p.Add<GReal>("FarDist", AFX_MEMBER(C, FarDist));
    p.Add<GReal>("HorizonNearHeight", AFX_MEMBER(C, HorizonNearHeight));
    p.Add<GReal>("FalloffNearRangeFromHorizon", AFX_MEMBER(C, FalloffNearRangeFromHorizon));
    p.Add<GReal>("HorizonHeight", AFX_MEMBER(C, HorizonHeight));
    p.Add<GReal>("FalloffRangeFromHorizon", AFX_MEMBER(C, FalloffRangeFromHorizon));
    p.Add<GBool>("AbsoluteHorizonHeight", AFX_MEMBER(C, AbsoluteHorizonHeight));
  });
}

}  // namespace RenderLib
